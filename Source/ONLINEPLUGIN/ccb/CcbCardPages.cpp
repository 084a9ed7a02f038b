/*
 * Reads the bank's credit card pages into accounts and transactions. ParseCardList adds card
 * accounts to a bank entry, ParseCardBalance fills in the debt and the usable credit of one of
 * them, and ParseCardStatement turns statement lines into transactions with running balances. Debt
 * is kept as a negative balance throughout. A figure that cannot be read is not taken for zero:
 * the balance stays marked as unread, and a statement row goes to the account's left-out list.
 */
#include "CcbCardPages.h"

#include "CCBParserUnt.h"
#include "CcbValues.h"
#include "HtmlParseUtils.h"
#include "LogUtils.h"

#include <cmath>

namespace {

QString rowHtml(IHtmlDom &Dom, THtmlNode Row) { return Dom.InnerHtml(Row); }

bool isKnownCard(const TUserInfo *User, const QString &Card)
{
    // These are the forms under which ParseCardList stores a card, so reading the list again, or
    // finding the card under another bank entry, adds no duplicate.
    const QStringList names = {Card + QStringLiteral("_人民币"), Card + QStringLiteral("_美元"), Card};
    for (const auto &bank : User->Banks.Items)
        for (const auto &a : bank->Accounts)
            if (names.contains(a->AcctNo))
                return true;
    return false;
}

void addCard(TBankInfo *Bank, TUserInfo *User, const QString &Branch, const QString &Number, const QString &Curr)
{
    TAcctInfo *a = Bank->AddAccount();
    a->BranchCode = Branch;
    a->BranchName = BranchRegionName(Branch);
    a->AcctNo = Number;
    a->Sign = Number;
    a->LinkedAcct = User->LinkedAcctName(Number);
    // This type is what makes UpdateAccount query a card balance and FetchCards pick the account
    // up.
    a->TypeCode = QStringLiteral("11");
    a->CurrName = Curr;
    a->CashFlag = QStringLiteral("0");
    ccbval::FillCurrency(*a, User->Parse);
}

} // namespace

void ParseCardList(IHtmlDom &Dom, THtmlNode Table, TBankInfo *Bank, TUserInfo *User)
{
    if (!Table || !Bank || !User)
        return;
    bool cardSection = false;
    for (THtmlNode row : Dom.Rows(Table)) {
        const QList<THtmlNode> cells = Dom.Cells(row);
        if (cells.size() == 1) {
            // A row of one cell is a section title; the rows after it count as cards until the
            // next title.
            cardSection = rowHtml(Dom, row).contains(QStringLiteral("信用卡"));
            continue;
        }
        if (cells.size() == 9 || !cardSection || Dom.Attribute(row, QStringLiteral("isFather")).trimmed() != QLatin1String("0"))
            continue;
        // The row's data sits in an attribute separated by "|": from "A|B|C|D" the branch is "A"
        // and the card number "D", which is why fewer than four parts are skipped.
        const QStringList values = Dom.Attribute(row, QStringLiteral("values")).split(QLatin1Char('|'));
        if (values.size() < 4)
            continue;
        const QString branch = values[0].trimmed();
        const QString card = values[3].trimmed();
        if (card.isEmpty() || isKnownCard(User, card))
            continue;
        const QString curr = cells.size() > 3 ? Dom.InnerText(cells[3]).trimmed() : QString();
        // A multi-currency card becomes two accounts, one in yuan and one in dollars. The suffix
        // keeps their numbers apart, and BankNumber cuts it off again at the "_".
        if (curr == QStringLiteral("多币种")) {
            addCard(Bank, User, branch, card + QStringLiteral("_人民币"), QStringLiteral("人民币"));
            addCard(Bank, User, branch, card + QStringLiteral("_美元"), QStringLiteral("美元"));
        } else
            addCard(Bank, User, branch, card, curr);
    }
}

// Takes the text between the first quotes, so show('1,234.50') gives 1,234.50. Single quotes are
// preferred, double ones are used when there is no single quote at all; without an opening or
// closing quote the result is empty.
QString ExtractQuotedAmount(const QString &Text)
{
    const QString t = Text.trimmed();
    QChar quote = QLatin1Char('\'');
    qsizetype open = t.indexOf(quote);
    if (open < 0) {
        quote = QLatin1Char('"');
        open = t.indexOf(quote);
    }
    if (open < 0)
        return {};
    const QString rest = t.mid(open + 1);
    qsizetype close = rest.indexOf(QLatin1Char('\''));
    if (close < 0)
        close = rest.indexOf(QLatin1Char('"'));
    return close < 0 ? QString() : rest.left(close).trimmed();
}

QString KeepNumberChars(const QString &Text)
{
    QString out;
    // The test below 128 shuts out full-width and other non-ASCII digits, which isDigit accepts.
    // "-1,234.50元" becomes "-1234.50".
    for (QChar c : Text)
        if ((c.isDigit() && c.unicode() < 128) || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            out.append(c);
    return out;
}

void ParseCardBalance(IHtmlDom &Dom, THtmlNode Table, TAcctInfo *Acct)
{
    if (!Table || !Acct)
        return;
    for (THtmlNode row : Dom.Rows(Table)) {
        const QString html = rowHtml(Dom, row);
        // A quick test on the raw markup; the exact comparison of the second cell below decides,
        // since the currency name may occur elsewhere in the row.
        if (!html.contains(Acct->CurrName) || !html.contains(QStringLiteral("信用额度")))
            continue;
        const QList<THtmlNode> cells = Dom.Cells(row);
        if (cells.size() < 6 || Dom.InnerText(cells[1]).trimmed() != Acct->CurrName)
            continue;
        Currency owed;
        if (!ccbval::MoneyOf(ExtractQuotedAmount(Dom.InnerHtml(cells[5])), owed))
            continue; // no figure to read: the balance stays unread
        // The page prints what is owed, the account holds what is owned: 1500.00 owed becomes a
        // balance of -1500. A negative figure, an overpaid card, becomes positive.
        Acct->Balance = -owed.toDouble();
        Acct->Usable = ccbval::Money(ExtractQuotedAmount(Dom.InnerHtml(cells[2]))).toDouble();
        Acct->BalanceRead = true;
    }
}

namespace {

// A money figure of a statement cell, with its currency signs and thousands separators; false when the
// cell holds no figure.
bool statementMoney(const QString &Text, Currency &Value)
{
    QString t = Text;
    for (const char16_t *sign : {u"＄", u"￥", u",", u"¥", u"$"})
        t.remove(QString::fromUtf16(sign));
    t = t.trimmed();
    // A blank cell is refused before the conversion, so it is not read as 0; "￥1,234.50" gives
    // 1234.50.
    return !t.isEmpty() && ccbval::MoneyOf(t, Value);
}

} // namespace

// The word 还款 alone is not enough: "还款利息" also names interest, so a type with one of the listed
// charge words is no repayment.
bool IsCardRepayment(const QString &Type)
{
    const QString t = Type.trimmed();
    if (!t.contains(QStringLiteral("还款")))
        return false;
    for (const char16_t *w : {u"利息", u"消费", u"转帐", u"转账", u"取现", u"手续费", u"提款"})
        if (t.contains(QString::fromUtf16(w)))
            return false;
    return true;
}

// Starts from the previous statement's balance and carries the debt through the rows in page
// order, giving each transaction the balance after it. Throws when the summary or the table of
// lines is missing.
void ParseCardStatement(IHtmlDom &Dom, THtmlNode Doc, TAcctInfo *Acct, TUserInfo *User, TDateTime Start, TDateTime End)
{
    if (!Doc || !Acct || !User)
        return;
    const THtmlNode summary = FindTableInDocument(Dom, Doc, {QStringLiteral("上期帐单余额"), QStringLiteral("本期最低还款额")});
    if (!summary)
        throw EHtmlParseException(QStringLiteral("statement summary not found"));
    TSimpleTableParser head(Dom, summary);
    head.LocateHeader({QStringLiteral("上期帐单余额"), QStringLiteral("本期最低还款额")});
    // The running debt; once a figure it rests on cannot be read, no later balance is known.
    Currency debt;
    bool debtKnown = statementMoney(head.GetText(QStringLiteral("上期帐单余额")), debt);

    const QStringList cols = {QStringLiteral("交易日"), QStringLiteral("交易类型"), QStringLiteral("结算币种"),
                              QStringLiteral("结算金额"), QStringLiteral("交易描述")};
    const THtmlNode table = FindTableInDocument(Dom, Doc, cols);
    if (!table)
        throw EHtmlParseException(QStringLiteral("statement lines not found"));
    TSimpleTableParser p(Dom, table);
    p.LocateHeader(cols);
    // Dates are compared as formatted text, both ends included and the time of day dropped. This
    // holds while formatDate gives texts that sort in date order.
    const QString startText = jetdate::formatDate(Start), endText = jetdate::formatDate(End);
    auto inPeriod = [&](TDateTime D) {
        const QString t = jetdate::formatDate(std::floor(D));
        return t >= startText && t <= endText;
    };
    auto classify = [User](TTransInfo &T) {
        // Category still holds the bank's type text here, which TransKind searches for opening and
        // closing words. Kind 0 keeps that text; the others get a general category, and Memo still
        // has the original.
        T.Kind = TTransInfo::TransKind(T.Category, T.Direction);
        if (T.Kind == 2) {
            T.Category = QStringLiteral("其他支出");
            User->Categories.AddCategory(T.Category, 2);
        } else if (T.Kind == 1) {
            T.Category = QStringLiteral("其他收入");
            User->Categories.AddCategory(T.Category, 1);
        }
    };
    // Interest is held back until the loop ends, because its balance builds on the debt after all
    // the other rows.
    std::unique_ptr<TTransInfo> interest;
    for (; !p.Eof(); p.Next()) {
        const QString type = p.GetText(QStringLiteral("交易类型"));
        const QString dateText = p.GetText(QStringLiteral("交易日"));
        const QString amountText = p.GetText(QStringLiteral("结算金额"));
        TDateTime date = 0;
        const QString dateFault = ccbcheck::RowDateFault(dateText, date);
        const bool dateOk = dateFault.isEmpty();
        auto t = std::make_unique<TTransInfo>();
        t->Date = date;
        t->Memo = type;
        t->Category = type;
        t->Place = p.GetText(QStringLiteral("交易描述"));
        t->Owner = Acct;
        if (!type.contains(QStringLiteral("利息"))) {
            // A repayment by its name, or any row the statement prints with a minus sign, is a credit.
            Currency printed;
            if (!ccbval::MoneyOf(KeepNumberChars(amountText), printed) || KeepNumberChars(amountText).isEmpty()) {
                Acct->LeaveOut({dateText, type, amountText, BadAmountWhy});
                // Later rows are still taken, but their balances are marked unread, since this
                // amount is missing from the debt.
                debtKnown = false;
                continue;
            }
            // The sign goes into Direction and Amount stays positive: a printed -80 becomes money
            // in of 80.
            const bool credit = IsCardRepayment(type) || printed < Currency();
            t->Direction = credit ? 1 : 0;
            t->Amount = printed < Currency() ? -printed : printed;
            // From a debt of 1000, a purchase of 200 gives 1200 and a balance of -1200; a
            // repayment of 500 then gives 700 and -700.
            debt = t->Direction == 1 ? debt - t->Amount : debt + t->Amount;
            t->BalanceAfter = -debt;
            t->BalanceRead = debtKnown;
            classify(*t);
            // The debt was moved before these tests on purpose: a row outside the period, or with
            // an unreadable date, still counts in the balances of the rows after it.
            if (!dateOk)
                Acct->LeaveOut({dateText, type, amountText, dateFault});
            else if (inPeriod(date))
                Acct->Trans.push_back(std::move(t));
        } else if (!dateOk) {
            Acct->LeaveOut({dateText, type, amountText, dateFault});
        } else if (inPeriod(date)) {
            // Interest is the printed figure as it stands: a negative one lowers the debt.
            Currency printed;
            if (!statementMoney(amountText, printed)) {
                Acct->LeaveOut({dateText, type, amountText, BadAmountWhy});
                continue;
            }
            t->Direction = printed < Currency() ? 1 : 0;
            t->Amount = printed < Currency() ? -printed : printed;
            classify(*t);
            interest = std::move(t);
        }
    }
    if (interest) {
        // With a debt of 700, interest of 5 gives -705; a printed -5 has direction 1 and gives
        // -695.
        interest->BalanceAfter = interest->Direction == 1 ? -(debt - interest->Amount) : -(debt + interest->Amount);
        interest->BalanceRead = debtKnown;
        // Appended after the other rows whatever its date, which matches the order in which the
        // balances were worked out.
        Acct->Trans.push_back(std::move(interest));
    }
}
