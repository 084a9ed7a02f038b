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
            cardSection = rowHtml(Dom, row).contains(QStringLiteral("信用卡"));
            continue;
        }
        if (cells.size() == 9 || !cardSection || Dom.Attribute(row, QStringLiteral("isFather")).trimmed() != QLatin1String("0"))
            continue;
        const QStringList values = Dom.Attribute(row, QStringLiteral("values")).split(QLatin1Char('|'));
        if (values.size() < 4)
            continue;
        const QString branch = values[0].trimmed();
        const QString card = values[3].trimmed();
        if (card.isEmpty() || isKnownCard(User, card))
            continue;
        const QString curr = cells.size() > 3 ? Dom.InnerText(cells[3]).trimmed() : QString();
        if (curr == QStringLiteral("多币种")) {
            addCard(Bank, User, branch, card + QStringLiteral("_人民币"), QStringLiteral("人民币"));
            addCard(Bank, User, branch, card + QStringLiteral("_美元"), QStringLiteral("美元"));
        } else
            addCard(Bank, User, branch, card, curr);
    }
}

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
        if (!html.contains(Acct->CurrName) || !html.contains(QStringLiteral("信用额度")))
            continue;
        const QList<THtmlNode> cells = Dom.Cells(row);
        if (cells.size() < 6 || Dom.InnerText(cells[1]).trimmed() != Acct->CurrName)
            continue;
        Currency owed;
        if (!ccbval::MoneyOf(ExtractQuotedAmount(Dom.InnerHtml(cells[5])), owed))
            continue; // no figure to read: the balance stays unread
        Acct->Balance = -owed.toDouble();
        Acct->Usable = ccbval::Money(ExtractQuotedAmount(Dom.InnerHtml(cells[2]))).toDouble();
        Acct->BalanceRead = true;
    }
}

void ParseCardStatement(IHtmlDom &Dom, THtmlNode Doc, TAcctInfo *Acct, TUserInfo *User, TDateTime Start, TDateTime End)
{
    if (!Doc || !Acct || !User)
        return;
    const THtmlNode summary = FindTableInDocument(Dom, Doc, {QStringLiteral("上期帐单余额"), QStringLiteral("本期最低还款额")});
    if (!summary)
        throw EHtmlParseException(QStringLiteral("statement summary not found"));
    TSimpleTableParser head(Dom, summary);
    head.LocateHeader({QStringLiteral("上期帐单余额"), QStringLiteral("本期最低还款额")});
    Currency debt = ParseMoney(head.GetText(QStringLiteral("上期帐单余额")));

    const QStringList cols = {QStringLiteral("交易日"), QStringLiteral("交易类型"), QStringLiteral("结算币种"),
                              QStringLiteral("结算金额"), QStringLiteral("交易描述")};
    const THtmlNode table = FindTableInDocument(Dom, Doc, cols);
    if (!table)
        throw EHtmlParseException(QStringLiteral("statement lines not found"));
    TSimpleTableParser p(Dom, table);
    p.LocateHeader(cols);
    const QString startText = jetdate::formatDate(Start), endText = jetdate::formatDate(End);
    auto inPeriod = [&](TDateTime D) {
        const QString t = jetdate::formatDate(std::floor(D));
        return t >= startText && t <= endText;
    };
    auto classify = [User](TTransInfo &T) {
        T.Kind = TTransInfo::TransKind(T.Category, T.Direction);
        if (T.Kind == 2) {
            T.Category = QStringLiteral("其他支出");
            User->Categories.AddCategory(T.Category, 2);
        } else if (T.Kind == 1) {
            T.Category = QStringLiteral("其他收入");
            User->Categories.AddCategory(T.Category, 1);
        }
    };
    std::unique_ptr<TTransInfo> interest;
    for (; !p.Eof(); p.Next()) {
        const QString type = p.GetText(QStringLiteral("交易类型"));
        const TDateTime date = ccbval::Date(p.GetText(QStringLiteral("交易日")));
        auto t = std::make_unique<TTransInfo>();
        t->Date = date;
        t->Memo = type;
        t->Category = type;
        t->Place = p.GetText(QStringLiteral("交易描述"));
        t->Owner = Acct;
        if (!type.contains(QStringLiteral("利息"))) {
            const QString tt = type.trimmed();
            bool repay = tt.contains(QStringLiteral("还款"));
            for (const char16_t *w : {u"利息", u"消费", u"转帐", u"转账", u"取现", u"手续费", u"提款"})
                repay = repay && !tt.contains(QString::fromUtf16(w));
            // The statement prints a credit (a repayment, a refund) with a minus sign or names it so;
            // either way it reduces the debt by the amount's size and never adds to it.
            const Currency printed = ccbval::Money(KeepNumberChars(p.GetText(QStringLiteral("结算金额"))));
            const bool credit = repay || printed < Currency() || tt.contains(QStringLiteral("退货"))
                                || tt.contains(QStringLiteral("退款"));
            t->Direction = credit ? 1 : 0;
            t->Amount = printed < Currency() ? -printed : printed;
            if (t->Direction == 1) {
                t->BalanceAfter = -(debt - t->Amount);
                debt = debt - t->Amount;
            } else {
                t->BalanceAfter = -(debt + t->Amount);
                debt = debt + t->Amount;
            }
            classify(*t);
            if (inPeriod(date))
                Acct->Trans.push_back(std::move(t));
        } else if (inPeriod(date)) {
            t->Direction = 0;
            const Currency printed = ccbval::Money(p.GetText(QStringLiteral("结算金额")));
            t->Amount = printed < Currency() ? -printed : printed;
            classify(*t);
            interest = std::move(t);
        }
    }
    if (interest) {
        interest->BalanceAfter = -(debt + interest->Amount);
        Acct->Trans.push_back(std::move(interest));
    }
}
