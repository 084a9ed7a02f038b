// What the ICBC driver reads from the bank's pages once it has them: balance tables, the fixed-deposit
// details, which account a query page shows, and the statement result pages with their six layouts.
#include "BrowserHelpers.h"
#include "HtmlParseUtils.h"
#include "ICBCAccountUnt.h"
#include "ICBCGlobals.h"
#include "LogUtils.h"
#include "Pacing.h"
#include "PlugTypePublicUnt.h"
#include "StatementCheck.h"

#include <QRegularExpression>

namespace {

QString cellText(IHtmlDom &Dom, THtmlNode Cell) { return Dom.InnerText(Cell).trimmed().left(icbc::MaxFieldLength); }

// The innermost table holding Cell.
THtmlNode tableOf(IHtmlDom &Dom, THtmlNode Doc, THtmlNode Cell)
{
    THtmlNode found = 0;
    for (THtmlNode table : Dom.ElementsByTag(Doc, QStringLiteral("table")))
        if (Dom.ElementsByTag(table, QStringLiteral("td")).contains(Cell))
            found = table;
    return found;
}

THtmlNode firstTdWithText(IHtmlDom &Dom, THtmlNode Doc, const QString &Text)
{
    for (THtmlNode td : Dom.ElementsByTag(Doc, QStringLiteral("td")))
        if (SameLabel(Dom.InnerText(td), Text))
            return td;
    return 0;
}

int columnOf(const QStringList &Heads, const QString &Name)
{
    return IndexOfLabel(Heads, Name);
}

QStringList rowTexts(IHtmlDom &Dom, THtmlNode Row)
{
    QStringList out;
    for (THtmlNode c : Dom.Cells(Row))
        out.append(cellText(Dom, c));
    return out;
}

THtmlNode selectNamed(IHtmlDom &Dom, THtmlNode Doc, const QString &Name)
{
    for (THtmlNode e : Dom.ElementsByName(Doc, Name))
        if (Dom.TagName(e) == QLatin1String("select"))
            return e;
    return 0;
}

bool isDisabled(IHtmlDom &Dom, THtmlNode Node)
{
    const QString d = Dom.Attribute(Node, QStringLiteral("disabled"));
    return !d.isNull() && d.compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0;
}

const QString Unsupported = QStringLiteral("不支持的卡类型，请联系Tovrin公司。");

} // namespace

// ---- balances

bool TICBCBalanceRec::ReadBalanceTable(IHtmlDom &Dom, THtmlNode Doc)
{
    // The balance table: its heading row has both balances, or one "余额" for both.
    const auto isBalanceTable = [&](THtmlNode T) {
        return Dom.InnerText(T).remove(QRegularExpression(QStringLiteral("\\s"))).contains(QStringLiteral("当前余额可用余额"))
               || TableHasAllTexts(Dom, T, {QStringLiteral("卡号"), QStringLiteral("余额")});
    };
    THtmlNode table = 0;
    for (THtmlNode t : Dom.ElementsByTag(Doc, QStringLiteral("table")))
        if (isBalanceTable(t)) {
            table = t;
            break;
        }
    // The innermost such table holds the rows.
    for (bool deeper = table != 0; deeper;) {
        deeper = false;
        for (THtmlNode inner : Dom.ElementsByTag(table, QStringLiteral("table")))
            if (inner != table && isBalanceTable(inner)) {
                table = inner;
                deeper = true;
                break;
            }
    }
    if (!table)
        return false;
    const QList<THtmlNode> rows = Dom.Rows(table);
    if (rows.isEmpty())
        return false;
    const QStringList heads = rowTexts(Dom, rows.first());
    int cCard = columnOf(heads, QStringLiteral("卡号")), cKind = columnOf(heads, QStringLiteral("存款种类")),
        cCode = columnOf(heads, QStringLiteral("账户代码")), cAcct = columnOf(heads, QStringLiteral("账号")),
        cCurr = columnOf(heads, QStringLiteral("币种")), cBal = columnOf(heads, QStringLiteral("当前余额")),
        cUse = columnOf(heads, QStringLiteral("可用余额"));
    const int cBoth = columnOf(heads, QStringLiteral("余额"));
    if (cBal < 0)
        cBal = cBoth;
    if (cUse < 0)
        cUse = cBoth;
    if (cCard < 0 || cKind < 0 || cCode < 0 || cAcct < 0 || cCurr < 0 || cBal < 0 || cUse < 0) {
        Unsupported = ::Unsupported;
        pluglog::Log(QStringLiteral("columns not enough"));
        return false;
    }
    const TICBCAccount *acct = Account();
    const auto same = [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) == 0; };
    for (int r = 1; r < rows.size(); ++r) {
        const QStringList t = rowTexts(Dom, rows[r]);
        const auto at = [&](int c) { return c < t.size() ? t[c] : QString(); };
        const QString kind = at(cKind);
        if (!acct->Group() || !same(at(cCard), acct->Group()->CardNum) || !same(kind, acct->CardType))
            continue;
        const bool credit = IsCreditCardType(kind);
        if (!credit && !same(at(cCode), acct->AccountCode))
            continue;
        QString number = at(cAcct);
        if (number.isEmpty() && Balances()->Count() == 1 && kind.contains(QStringLiteral("活期账户")))
            number = at(cCard);
        if (credit)
            number = at(cCard);
        if (!same(number, acct->CardNum))
            continue;
        if (CurrencyType.isEmpty())
            CurrencyType = at(cCurr);
        else if (!SameCurrency(at(cCurr), CurrencyType))
            continue;
        pluglog::Log(QStringLiteral("balance recfound"));
        Currency balance;
        BalanceKnown = stmtcheck::ReadAmount(at(cBal), balance);
        FBalance = BalanceKnown ? balance : Currency();
        CanUse = ParseMoney(at(cUse));
        Selected = true;
        return true;
    }
    return false;
}

bool TICBCBalanceRec::ReadDepositInfo(IHtmlDom &Dom, THtmlNode Doc)
{
    const THtmlNode start = firstTdWithText(Dom, Doc, QStringLiteral("账户状态"));
    const THtmlNode table = start ? tableOf(Dom, Doc, start) : 0;
    const QList<THtmlNode> rows = table ? Dom.Rows(table) : QList<THtmlNode>();
    if (rows.size() < 2)
        return false;
    const QStringList heads = rowTexts(Dom, rows[0]);
    const int cStatus = columnOf(heads, QStringLiteral("账户状态"));
    const int cOpen = columnOf(heads, QStringLiteral("开户日期"));
    int cCash = columnOf(heads, QStringLiteral("钞汇"));
    if (cCash < 0)
        cCash = columnOf(heads, QStringLiteral("钞/汇"));
    if (cCash < 0)
        cCash = columnOf(heads, QStringLiteral("钞／汇"));
    const int cRoll = columnOf(heads, QStringLiteral("约转存期"));
    int cTerm = -1;
    for (int i = 0; i < heads.size() && cTerm < 0; ++i)
        if (i != cRoll && heads[i].contains(QStringLiteral("存期")))
            cTerm = i;
    if (cStatus < 0 || cOpen < 0 || cCash < 0 || cRoll < 0 || cTerm < 0) {
        Unsupported = QStringLiteral("不支持的卡类型。请联系Tovrin公司。");
        return false;
    }
    QString unit;
    const QString &termHead = heads[cTerm];
    const qsizetype open = termHead.indexOf(QLatin1Char('(')), close = termHead.lastIndexOf(QLatin1Char(')'));
    if (open >= 0 && close > open)
        unit = termHead.mid(open + 1, close - open - 1).trimmed();
    const QList<THtmlNode> cells = Dom.Cells(rows[1]);
    const int rightmost = std::max({cStatus, cOpen, cCash, cRoll, cTerm});
    if (cells.size() < rightmost)
        return false;
    const auto at = [&](int c) { return c < cells.size() ? cellText(Dom, cells[c]) : QString(); };
    Info.Status = at(cStatus);
    Info.OpenDate = at(cOpen);
    Info.CashOrRemit = at(cCash);
    Info.RolloverTerm = at(cRoll);
    Info.Term = at(cTerm);
    Info.TermUnit = unit;
    return true;
}

bool TICBCAccount::IsCurrentQueryPage(IHtmlDom &Dom, THtmlNode Doc) const
{
    QString g;
    GetSelectText(Dom, Doc, QStringLiteral("acctSelList"), g);
    g = g.trimmed();
    const QString card = m_group ? m_group->CardNum : QString();
    if (g.isEmpty() || card.isEmpty() || !(g.contains(card) || card.contains(g)))
        return false;
    const THtmlNode list2 = selectNamed(Dom, Doc, QStringLiteral("acctSelList2"));
    if (!list2)
        return false;
    if (isDisabled(Dom, list2))
        return true;
    QString s;
    GetSelectText(Dom, Doc, QStringLiteral("acctSelList2"), s);
    s = s.trimmed();
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return s.contains(QStringLiteral("待查")) || s.contains(QStringLiteral("全部"))
               || s.compare(CardNum, Qt::CaseInsensitive) == 0;
    const QString code = s.left(blank).trimmed();
    if (AccountCode == QStringLiteral("信用卡") && s.contains(QStringLiteral("信用卡")))
        return true;
    if (code.compare(AccountCode, Qt::CaseInsensitive) != 0)
        return false;
    return !CardNum.isEmpty() && (s.contains(CardNum) || CardNum.contains(s));
}

bool TICBCAccountGroupList::ReadBalanceQueryResult(IHtmlDom &Dom, THtmlNode Doc)
{
    NoBalanceRow = false;
    bool full = true;
    THtmlNode table = FindTableInDocument(Dom, Doc, {QStringLiteral("账户代码"), QStringLiteral("当前余额")});
    if (!table) {
        full = false;
        table = FindTableInDocument(Dom, Doc, {QStringLiteral("余额"), QStringLiteral("币种")});
    }
    if (!table)
        return false;
    TSimpleTableParser parser(Dom, table);
    parser.LocateHeader(full ? QStringList{QStringLiteral("账户代码"), QStringLiteral("当前余额")}
                             : QStringList{QStringLiteral("余额"), QStringLiteral("币种")});
    if (parser.Eof())
        return false;
    // The row of the account's own currency, as its key names it (and of its sub-account where the
    // table says which): never another currency's balance. A card's key names no sub-account (its code
    // part is the card kind): its row is the one of its card number.
    const bool cardKey = IsCreditCardType(FAccountSerialNo);
    for (; !parser.Eof(); parser.Next()) {
        const QString c = parser.GetTextDef(QStringLiteral("币种"), QString()).trimmed();
        if (c.isEmpty() || !SameCurrency(c, G_CurrencyType))
            continue;
        if (cardKey) {
            const QString card = parser.GetTextDef(QStringLiteral("卡号"), QString()).trimmed();
            if (card.isEmpty() || FAccountCardNum.isEmpty() || card.compare(FAccountCardNum, Qt::CaseInsensitive) == 0)
                break;
            continue;
        }
        const QString code = full ? parser.GetTextDef(QStringLiteral("账户代码"), QString()).trimmed() : QString();
        if (code.isEmpty() || FAccountSerialNo.isEmpty() || code.compare(FAccountSerialNo, Qt::CaseInsensitive) == 0)
            break;
    }
    // Without a row of the account's currency the statement still comes, its balance left alone.
    NoBalanceRow = parser.Eof();
    const QString currency = NoBalanceRow ? G_CurrencyType
                                          : parser.GetTextDef(QStringLiteral("币种"), QString()).left(icbc::MaxFieldLength);
    BalanceRec = nullptr;
    TICBCBalanceRec *rec = FindBalance(FAccountCardNum, FAccountSerialNo, currency);
    if (!rec) {
        TICBCAccount *acct = FindAccountByCard(FAccountCardNum, FAccountSerialNo);
        if (!acct) {
            TICBCAccountGroup *group = AddGroup();
            group->CardNum = FAccountCardNum;
            acct = group->Add();
            acct->CardNum = FAccountCardNum;
            acct->AccountCode = FAccountSerialNo;
            // A card's key names its kind where an account's names its sub-account: it stays a card.
            if (cardKey)
                acct->CardType = acct->AccountType = FAccountSerialNo;
        }
        rec = acct->Balances.Add();
        rec->CurrencyType = CurrencyName(G_CurrencyType);
    }
    // A balance the page does not give readably is none: the book's stays, and the user is told.
    Currency balance;
    rec->BalanceKnown =
        !NoBalanceRow
        && stmtcheck::ReadAmount(parser.GetTextDef(full ? QStringLiteral("当前余额") : QStringLiteral("余额"), QString()), balance);
    rec->FBalance = rec->BalanceKnown ? balance : Currency();
    rec->CanUse = full && !NoBalanceRow ? ParseMoney(parser.GetTextDef(QStringLiteral("可用余额"), QString())) : rec->FBalance;
    if (NoBalanceRow) {
        pluglog::Log(QStringLiteral("no balance row of the account's currency"));
        LeftOut.AddBalance(icbc::StatementAcctName(),
                           QStringLiteral("网银中没有该账户的%1余额").arg(CurrencyName(G_CurrencyType)));
    } else if (!rec->BalanceKnown) {
        pluglog::Log(QStringLiteral("balance not readable"));
        LeftOut.AddBalance(icbc::StatementAcctName(), stmtcheck::BadOnlineBalance);
    }
    BalanceRec = rec;
    rec->BeginDateText = jetdate::toDate(G_BeginDate).toString(QStringLiteral("yyyy-MM-dd"));
    rec->EndDateText = jetdate::toDate(G_EndDate).toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

// ---- statement result pages

namespace {

struct TLayout
{
    QStringList Heads;
};

const QList<TLayout> &layouts()
{
    static const QList<TLayout> l = {
        {{QStringLiteral("序号"), QStringLiteral("交易日期"), QStringLiteral("业务摘要"), QStringLiteral("币种"),
          QStringLiteral("钞/汇"), QStringLiteral("收入金额"), QStringLiteral("支出金额"), QStringLiteral("余额")}},
        {{QStringLiteral("交易日期"), QStringLiteral("业务摘要"), QStringLiteral("币种"), QStringLiteral("钞/汇"),
          QStringLiteral("收入金额"), QStringLiteral("支出金额"), QStringLiteral("余额")}},
        {{QStringLiteral("交易日期"), QStringLiteral("收入金额"), QStringLiteral("支出金额"), QStringLiteral("余额"),
          QStringLiteral("交易场所"), QStringLiteral("摘要")}},
        {{QStringLiteral("序号"), QStringLiteral("卡号"), QStringLiteral("交易日期"), QStringLiteral("收入金额"),
          QStringLiteral("支出金额"), QStringLiteral("余额"), QStringLiteral("交易场所"), QStringLiteral("摘要")}},
        {{QStringLiteral("业务摘要"), QStringLiteral("币种"), QStringLiteral("钞/汇"), QStringLiteral("收入金额"),
          QStringLiteral("支出金额"), QStringLiteral("手续费"), QStringLiteral("对方账号")}},
        {{QStringLiteral("序号"), QStringLiteral("收入金额"), QStringLiteral("支出金额"), QStringLiteral("手续费"),
          QStringLiteral("摘要")}},
    };
    return l;
}

bool otherCurrency(const QString &Currency)
{
    return !G_CurrencyType.isEmpty() && !SameCurrency(Currency, G_CurrencyType);
}

} // namespace

TICBCAccountGroupList::THistoryPage TICBCAccountGroupList::ParseHistoryResult(IHtmlDom &Dom, THtmlNode Doc,
                                                                              QString *ErrorText)
{
    pluglog::Log(QStringLiteral("ParseHistoryResult"));
    const THtmlNode body = Dom.Body(Doc);
    const QString html = body ? Dom.InnerHtml(body) : QString();
    const QString noData = TodayMode ? QStringLiteral("没有当日明细") : QStringLiteral("在您选择的时间段内没有历史明细");
    if (html.contains(noData) || html.contains(QStringLiteral("<B>提示信息: "), Qt::CaseInsensitive))
        return HistoryComplete;
    THtmlNode start = 0;
    for (THtmlNode td : Dom.ElementsByTag(Doc, QStringLiteral("td"))) {
        const QString t = LabelKey(Dom.InnerText(td));
        if (t == QStringLiteral("支出金额")) {
            pluglog::Log(QStringLiteral("支出金额 found"));
            if (ErrorText)
                *ErrorText = t;
            return HistoryError;
        }
        if (t == QStringLiteral("交易日期")
            || (TodayMode && (t == QStringLiteral("业务摘要") || t == QStringLiteral("序号")))) {
            start = td;
            break;
        }
    }
    if (!start) {
        pluglog::Log(QStringLiteral("交易日期...not found"));
        return HistoryWait;
    }
    const THtmlNode table = tableOf(Dom, Doc, start);
    if (!table) {
        pluglog::Log(QStringLiteral("table not found"));
        return HistoryComplete;
    }
    if (Dom.Rows(table).isEmpty())
        return HistoryComplete;
    // A layout whose headings hold another's is tried before it (the card layout 3 before 2).
    int layout = -1;
    for (int i : {0, 1, 3, 2, 4, 5})
        if (layout < 0 && TableHasAllTexts(Dom, table, layouts()[i].Heads))
            layout = i;
    const auto status = [this](const QString &Text) {
        if (OnStatus)
            OnStatus(Text);
    };
    if (layout < 0) {
        status(QStringLiteral("无记录..."));
        pluglog::Log(QStringLiteral("unknown table format"));
        return HistoryComplete;
    }
    status(QStringLiteral("正在处理记录（已完成%1条）...").arg(History.Count()));
    THtmlNode next = 0;
    for (THtmlNode a : Dom.ElementsByTag(Doc, QStringLiteral("a"))) {
        const QString href = Dom.Attribute(a, QStringLiteral("href")).trimmed();
        if (SameLabel(Dom.InnerText(a), QStringLiteral("【下一页】"))
            && (href.startsWith(QStringLiteral("javascript:onNextPage"), Qt::CaseInsensitive)
                || href.startsWith(QStringLiteral("javascript:onsub"), Qt::CaseInsensitive))) {
            next = a;
            break;
        }
    }
    const QString account = icbc::StatementAcctName();
    const QString tableHtml = Dom.InnerHtml(table);
    if (tableHtml == LastTableHtml) {
        // The table read last, still shown: the next page has not come yet. A page that is not loading
        // and stays the same for as many looks as a next-page step is tried did not take the click:
        // it is given again, as one more ask of that page (the walk counts it).
        if (table == LastTable) {
            LastNext = next;
            if (next && ++SameLooks >= plugpace::Pacing().NextPageTries) {
                SameLooks = 0;
                return HistoryAskAgain;
            }
            return HistoryWait;
        }
        // Another page with the same rows: the bank answered the page before again. The walk ends
        // with what it read, and the statement is said to be incomplete.
        pluglog::Log(QStringLiteral("history page %1 repeated: the walk ends").arg(PagesRead));
        CutStatement(stmtcheck::RepeatedPage(PagesRead));
        return HistoryComplete;
    }
    LastTableHtml = tableHtml;
    LastTable = table;
    SameLooks = 0;
    ++PagesRead;
    PageAsked.start();
    TSimpleTableParser parser(Dom, table);
    parser.LocateHeader(layouts()[layout].Heads);
    const auto text = [&](const QString &Name, const QString &Default = QString()) {
        return parser.GetTextDef(Name, Default).left(icbc::MaxFieldLength);
    };
    for (; !parser.Eof(); parser.Next()) {
        // Each column says its direction, whatever sign the bank printed; an empty column is the other
        // direction's row, a text that is no figure is no amount at all.
        Currency credit, debit;
        const bool amountsRead =
            stmtcheck::ReadAmounts(text(QStringLiteral("收入金额")), text(QStringLiteral("支出金额")), credit, debit);
        QString currency = QStringLiteral("人民币");
        QString summary;
        QString cashOrRemit = QStringLiteral("钞");
        QString dateText;
        QString balanceText;
        bool dated = true;
        switch (layout) {
        case 0:
        case 1:
        case 4:
            currency = text(QStringLiteral("币种"), QStringLiteral("人民币"));
            if (currency.isEmpty())
                currency = QStringLiteral("人民币");
            if (otherCurrency(currency))
                continue;
            summary = text(QStringLiteral("业务摘要"));
            cashOrRemit = text(QStringLiteral("钞/汇"), QStringLiteral("钞"));
            if (layout == 4) {
                if (amountsRead && credit.isZero() && debit.isZero())
                    continue;
                dated = false;
            } else {
                dateText = text(QStringLiteral("交易日期"));
                balanceText = text(QStringLiteral("余额")).trimmed();
            }
            break;
        case 2:
        case 3:
            currency = G_CurrencyType;
            dateText = text(QStringLiteral("交易日期"));
            summary = text(layout == 2 ? QStringLiteral("交易场所") : QStringLiteral("摘要"));
            if (layout == 2)
                balanceText = text(QStringLiteral("余额")).trimmed();
            break;
        default:
            if (otherCurrency(currency) || (amountsRead && credit.isZero() && debit.isZero()))
                continue;
            cashOrRemit = text(QStringLiteral("钞/汇"), QStringLiteral("钞"));
            dated = false;
            break;
        }
        // Today's details carry no day: they are today's. A day the page gives must be a possible one.
        TDateTime date = jetdate::now();
        const QString rowName = (dateText + QLatin1Char(' ') + summary).trimmed();
        if (const QString fault = dated ? stmtcheck::DateFault(dateText, date) : QString(); !fault.isEmpty()) {
            pluglog::Log(QStringLiteral("row left out: date"));
            LeftOut.AddRow(account, rowName, fault);
            continue;
        }
        if (!amountsRead) {
            pluglog::Log(QStringLiteral("row left out: amount"));
            LeftOut.AddRow(account, rowName, stmtcheck::BadAmount);
            continue;
        }
        Currency balance;
        bool bankBalance = false;
        if (layout == 3) {
            // The bank's card pages give no running balance: a total of the rows read.
            RunningTotal += credit - debit;
            balance = RunningTotal;
        } else if (!balanceText.isEmpty()) {
            bankBalance = stmtcheck::ReadAmount(balanceText, balance);
            if (!bankBalance)
                LeftOut.AddBalance(account, stmtcheck::BadRunningBalance);
        }
        TICBCTransactionRec *rec = History.Add();
        rec->TransDate = date;
        rec->Summary = summary;
        rec->CurrName = CurrencyName(currency);
        rec->CashOrRemit = cashOrRemit.isEmpty() ? QStringLiteral("钞") : cashOrRemit;
        rec->Credit = credit;
        rec->Debit = debit;
        rec->Balance = balance;
        rec->BankBalance = bankBalance;
    }
    pluglog::Log(QStringLiteral("history rows so far: %1").arg(History.Count()));
    if (next && PagesRead >= stmtcheck::MaxStatementPages) {
        pluglog::Log(QStringLiteral("history walk ends after %1 pages").arg(PagesRead));
        CutStatement(stmtcheck::TooManyPages(stmtcheck::MaxStatementPages));
        return HistoryComplete;
    }
    if (next) {
        Dom.Invoke(next, QStringLiteral("click"));
        return HistoryNextPage;
    }
    return HistoryComplete;
}

void TICBCAccountGroupList::AskNextAgain(IHtmlDom &Dom)
{
    if (!LastNext)
        return;
    pluglog::Log(QStringLiteral("next page asked for again"));
    Dom.Invoke(LastNext, QStringLiteral("click"));
}

void TICBCAccountGroupList::CutStatement(const QString &Why)
{
    std::vector<TDateTime> days;
    for (int i = 0; i < History.Count(); ++i)
        days.push_back(History.Recs(i)->TransDate);
    TDateTime from = 0, to = 0;
    stmtcheck::UnreadSpan(days, G_BeginDate, G_EndDate, from, to);
    LeftOut.AddCut(icbc::StatementAcctName(), Why, from, to);
}
