/*
 * Walks the bank's web pages through the DOM interface and turns what they show into accounts,
 * transactions and notes of what could not be read. Steps that start a page load, by script or by
 * changing a list, return at once; the matching readiness check has to succeed before the new page
 * is parsed. Account pages are read card by card in a loop of check, parse, last-page test and
 * move on. Transactions then come from a history query or from credit card statements, chosen by
 * AcctNo. Everything gathers in Accounts, its transaction list and that list's LeftOut, until
 * TransactionsDone completes the account and writes the result.
 */
#include "CmbSession.h"

#include "BrowserHelpers.h"
#include "LogUtils.h"
#include "PlugTypePublicUnt.h"
#include "ResultXmlUnt.h"
#include "SysInfoUnt.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Said of a card whose period not yet billed was not read whole: its balance of today is not known.
const QString UnbilledNotRead = QStringLiteral("未出账单的交易没有全部读取，当前余额无法确定");

// Returns the first element with this name, and with this tag if one is given, or 0. A null Doc
// also gives 0, so callers may pass a frame that was not found and test just the element. The tag
// is compared exactly as TagName spells it.
THtmlNode elementNamed(IHtmlDom &Dom, THtmlNode Doc, const QString &Name, const QString &Tag = QString())
{
    if (!Doc)
        return 0;
    for (THtmlNode e : Dom.ElementsByName(Doc, Name))
        if (Tag.isEmpty() || Dom.TagName(e) == Tag)
            return e;
    return 0;
}

// The part after the last blank of the trimmed text: "Card 12345" gives "12345". Text without a
// blank comes back whole, so a bare number matches as well.
QString lastWord(const QString &Text)
{
    const QString t = Text.trimmed();
    const qsizetype blank = t.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? t : t.mid(blank + 1);
}

// The card a debit account page shows: the entry of the page's card list it was loaded with. An entry
// the driver selected since is not shown until the bank's reload brings its page. False without a list.
bool shownCard(IHtmlDom &Dom, THtmlNode Frame, QString &Card, int &Index, int &Count)
{
    const THtmlNode list = elementNamed(Dom, Frame, QStringLiteral("ddlDebitCardList"), QStringLiteral("select"));
    if (!list)
        return false;
    const QList<THtmlNode> options = Dom.Options(list);
    Count = int(options.size());
    Index = Dom.DefaultSelectedIndex(list);
    // An empty list, or one without an entry preset by the page, counts as no list, which keeps
    // the index below valid.
    if (Index < 0 || Index >= Count)
        return false;
    // The cut to 128 characters is made here for every user of the card text, so the text
    // remembered in LastParsedCard and the one compared with it later are cut alike.
    Card = Dom.InnerText(options[Index]).trimmed().left(128);
    return true;
}

// The labels that identify the table of statements. The same list finds the table and then locates
// its header row.
const QStringList &listLabels()
{
    static const QStringList l = {QStringLiteral("账单月份"), QStringLiteral("人民币本期应还总金额"), QStringLiteral("美元本期应还总金额")};
    return l;
}

// These must match the page's own text, signs and blanks included. The second one is also the
// field name under which ParseBilledStatement asks for the previous amount.
const QStringList &summaryLabels()
{
    static const QStringList l = {QStringLiteral("本期应还金额"), QStringLiteral("= 上期账单金额"), QStringLiteral("-  上期已还金额"),
                                  QStringLiteral("+ 本期账单金额"), QStringLiteral("-  本期调整金额"), QStringLiteral("+ 循环利息")};
    return l;
}

// The amount column carries the currency in its name: "美元" gives "美元金额". An account therefore
// finds just the details table of its own currency.
QStringList detailLabels(const QString &Currency)
{
    return {QStringLiteral("交易日期"), QStringLiteral("记账日期"), QStringLiteral("交易摘要"), QStringLiteral("交易地点"),
            Currency + QStringLiteral("金额")};
}

// A whole day number is written as a date, one with a fraction as date and time: 45000.0 has no
// time part, 45000.5 is noon. A fraction occurs, for example, when setPeriodFromTransactions had
// no row and kept the current moment as the begin.
QString periodText(TDateTime Value)
{
    return Value == std::floor(Value) ? jetdate::formatDate(Value) : jetdate::formatDateTime(Value);
}

} // namespace

namespace cmb {

QString HistoryQueryScript()
{
    return QStringLiteral("triggerFunc('am_QueryHistoryTrans.aspx','FORM','_self','panelcontrol=HomeAccountManager')");
}

QString StatementSurveyScript()
{
    return QStringLiteral("triggerFunc('am_QueryReckoningSurvey.aspx','FORM','_self','MainPanel=inline','SIDType=','LoanPWD=')");
}

// Any name other than "美元", an empty one included, selects the RMB system.
QString SystemCode(const QString &CurrencyName)
{
    return CurrencyName.trimmed().compare(QStringLiteral("美元"), Qt::CaseInsensitive) == 0 ? QStringLiteral("USD")
                                                                                          : QStringLiteral("RMB");
}

QString BilledStatementScript(const QString &System, const QString &Month)
{
    // The month comes from page text and goes into a script, so only ASCII digits are let through,
    // and no more than six: "2024年05月" becomes "202405". The test against 128 is needed because
    // isDigit also accepts the digits of other scripts.
    QString month;
    for (const QChar c : Month)
        if (c.isDigit() && c.unicode() < 128)
            month += c;
    month = month.left(6);
    // Mapped to one of two fixed words, as the value becomes part of a page name and of a script
    // argument.
    const QString system = System == QLatin1String("USD") ? QStringLiteral("USD") : QStringLiteral("RMB");
    return QStringLiteral("triggerFunc('../CreditCard/am_QueryReckoningPre%1.aspx','FORM','_self','IN_YYYYMM=%2','SIDType=',"
                          "'MainPanel=none','IN_STMT_SYSTEM=%1');")
        .arg(system, month);
}

QString UnbilledStatementScript(const QString &System)
{
    const QString system = System == QLatin1String("USD") ? QStringLiteral("USD") : QStringLiteral("RMB");
    return QStringLiteral("triggerFunc('am_QueryReckoningNot%1.aspx','FORM','_self','IN_STMT_SYSTEM=%1','MainPanel=inline',"
                          "'SIDType=','LoanPWD=')")
        .arg(system);
}

// Takes the CallFunc call out of a menu link's handler, up to the first semicolon:
// "x();CallFunc('a');return false;" gives "CallFunc('a');". Empty when there is no such call or it
// is not a plain one, and OpenAccountPage then gives up.
QString MenuCallScript(const QString &Handler)
{
    const qsizetype start = Handler.indexOf(QStringLiteral("CallFunc("));
    if (start < 0)
        return {};
    const qsizetype end = Handler.indexOf(QLatin1Char(';'), start);
    const QString call = end < 0 ? Handler.mid(start) : Handler.mid(start, end - start + 1);
    // Only a plain call of the menu's own function with quoted or numeric arguments goes to the page.
    static const QRegularExpression plain(QStringLiteral("^CallFunc\\(([\\w\\s'.,/=&?%-]|[\\x{4e00}-\\x{9fff}])*\\);?$"));
    // The whole call must match the pattern, not just its beginning, and calls longer than 512
    // characters are refused.
    return call.size() <= 512 && plain.match(call).hasMatch() ? call : QString();
}

} // namespace cmb

EPluginException::EPluginException(const QString &Text, int ACode)
    : std::runtime_error(QStringLiteral("插件错误：%1，请联系Tovrin公司．\r\n错误代码：%2．").arg(Text).arg(ACode).toStdString()),
      Code(ACode)
{
}

// Logs first, then throws, and so never returns: code after a call may rely on the condition that
// was tested.
void RaisePluginError(const QString &Text, int Code)
{
    pluglog::LogErr(QStringLiteral("插件异常：%1。错误代码：%2。已抛出异常。").arg(Text).arg(Code));
    throw EPluginException(Text, Code);
}

// Without a script runner set, this does nothing and reports nothing.
void TCmbSession::runIn(THtmlNode Doc, const QString &Script)
{
    if (m_run)
        m_run(Doc, Script);
}

// Looked up anew on each call, because a reload brings another document; callers keep the handle
// no longer than one step.
THtmlNode TCmbSession::WorkFrameDoc() { return FindFrameByName(m_dom, m_dom.Document(), cmb::WorkFrame); }

// Starts a new walk over the account pages. True means only that the menu's script was handed
// over; whether the page has arrived is for IsAccountPageReady to tell.
bool TCmbSession::OpenAccountPage()
{
    CardsRead = 0;
    CardsCut = false;
    const THtmlNode top = m_dom.Document();
    const THtmlNode menu = elementNamed(m_dom, top, QStringLiteral("vmenu"));
    pluglog::Log(menu ? QStringLiteral("vmenu succeed") : QStringLiteral("vmenu not found"));
    if (!menu)
        return false;
    const QList<THtmlNode> links = m_dom.ElementsByTag(menu, QStringLiteral("a"));
    if (links.isEmpty())
        pluglog::Log(QStringLiteral("vmenu not tag A"));
    for (THtmlNode a : links) {
        if (!SameLabel(m_dom.InnerText(a), QStringLiteral("账户管理首页")))
            continue;
        const QString script = cmb::MenuCallScript(m_dom.Attribute(a, QStringLiteral("onclick")));
        if (script.isEmpty())
            return false;
        runIn(top, script);
        // Lets IsAccountPageReady send the account query once more for the page now being opened.
        AccountQueryStarted = false;
        return true;
    }
    return false;
}

// Meant to be asked repeatedly until true. For login type "C" it is more than a test: it also
// sends the query that brings the account page.
bool TCmbSession::IsAccountPageReady()
{
    const THtmlNode frame = WorkFrameDoc();
    if (!frame)
        return false;
    if (LoginTypeCode != QLatin1String("C")) {
        if (!elementNamed(m_dom, frame, QStringLiteral("dgSubAccRecSet"), QStringLiteral("table"))
            && !elementNamed(m_dom, frame, QStringLiteral("dgCreditCardInfo"), QStringLiteral("table")))
            return false;
        // The page of the card read last is still there until the bank's reload brings the next.
        QString card;
        int index = 0, count = 0;
        if (HasParsedCard && shownCard(m_dom, frame, card, index, count) && card == LastParsedCard)
            return false;
    } else {
        // The first call that finds the unbilled-statement form runs the query, and later calls
        // just wait for its result. Without the flag each call would submit the query again.
        if (!AccountQueryStarted) {
            if (!elementNamed(m_dom, frame, QStringLiteral("am_QueryReckoningNotRMB"), QStringLiteral("form")))
                return false;
            runIn(frame, QStringLiteral("QueryAccount();"));
            AccountQueryStarted = true;
        }
        if (!elementNamed(m_dom, frame, QStringLiteral("am_QueryAccount"), QStringLiteral("form")))
            return false;
    }
    // Both login types also need a filled client number in the top document, not in the work
    // frame.
    const THtmlNode client = elementNamed(m_dom, m_dom.Document(), QStringLiteral("ClientNo"), QStringLiteral("input"));
    return client && !m_dom.Value(client).trimmed().isEmpty();
}

// Handles two page layouts: a table of a debit card's sub-accounts, or the credit card page with
// its limits and balances. A page with neither adds nothing; a credit card page lacking one of its
// two tables raises an error.
void TCmbSession::ParseAccountPage()
{
    const THtmlNode frame = WorkFrameDoc();
    if (!frame)
        RaisePluginError(QStringLiteral("找不到帧"), 1000);
    if (const THtmlNode table = elementNamed(m_dom, frame, QStringLiteral("dgSubAccRecSet"), QStringLiteral("table"))) {
        QString card;
        int index = 0, count = 0;
        // The result is not needed: without a card list the card text stays empty and the rows are
        // still read.
        shownCard(m_dom, frame, card, index, count);
        cmb::SetCurrentCardText(card);
        // Remembered so that IsAccountPageReady can tell this page from the next card's while the
        // reload is under way.
        LastParsedCard = card;
        HasParsedCard = true;
        ++CardsRead;
        TSimpleTableParser rows(m_dom, table);
        for (; !rows.Eof(); rows.Next())
            Accounts.AddDebitRow(card, rows);
        return;
    }
    if (!elementNamed(m_dom, frame, QStringLiteral("am_QueryAccount"), QStringLiteral("form")))
        return;
    const THtmlNode limitsTable = FindTableInDocument(
        m_dom, frame,
        {QStringLiteral("信用额度"), QStringLiteral("可用额度"), QStringLiteral("预借现金额度"), QStringLiteral("每月账单日"),
         QStringLiteral("本期到期还款日")});
    if (!limitsTable)
        RaisePluginError(QStringLiteral("找不到表格"), 1001);
    THorizTableParser limits(m_dom, limitsTable);
    const QStringList balanceLabels = {QStringLiteral("币种"), QStringLiteral("人民币"), QStringLiteral("美元")};
    const THtmlNode balanceTable = FindTableInDocument(m_dom, frame, balanceLabels);
    if (!balanceTable)
        RaisePluginError(QStringLiteral("找不到表格"), 1002);
    TCrossTableParser balances(m_dom, balanceTable);
    balances.LocateHeaders(balanceLabels);
    Accounts.AddCreditCard(CardNumber, limits, Rate(), balances);
}

// Asked after ParseAccountPage, which counts the cards in CardsRead. The credit card page is a
// single page and so is the last at once.
bool TCmbSession::IsLastAccountPage()
{
    const THtmlNode frame = WorkFrameDoc();
    if (!frame)
        RaisePluginError(QStringLiteral("找不到帧"), 1002);
    if (elementNamed(m_dom, frame, QStringLiteral("am_QueryAccount"), QStringLiteral("form")))
        return true;
    QString card;
    int index = 0, count = 0;
    if (!shownCard(m_dom, frame, card, index, count))
        return false;
    // Indexes start at 0: with three cards, the page showing index 2 is the last.
    if (index >= count - 1)
        return true;
    // A list that never ends (or a bank that keeps adding to it) cannot keep the walk going.
    if (CardsRead >= MaxCards) {
        pluglog::Log(QStringLiteral("card walk ends after %1 cards").arg(CardsRead));
        CardsCut = true;
        return true;
    }
    return false;
}

QString TCmbSession::CardsCutText()
{
    return QStringLiteral("网银的卡片列表超过%1张，只读取了前%1张卡片的账户。").arg(MaxCards);
}

// Relies on IsLastAccountPage having returned false, since the next index is not checked against
// the list's length here.
void TCmbSession::NextAccountPage()
{
    const THtmlNode frame = WorkFrameDoc();
    if (!frame)
        RaisePluginError(QStringLiteral("找不到帧"), 1003);
    const THtmlNode list = elementNamed(m_dom, frame, QStringLiteral("ddlDebitCardList"), QStringLiteral("select"));
    QString card;
    int index = 0, count = 0;
    if (!list || !shownCard(m_dom, frame, card, index, count))
        return;
    // The card after the one the page shows.
    m_dom.SetSelectedIndex(list, index + 1);
    // Setting the index alone loads nothing; the list's change handler starts the reload. Until
    // that is through, the page's preset entry is still the old card, which is what shownCard
    // reports.
    m_dom.Invoke(list, QStringLiteral("onchange"));
}

// Has three outcomes. True: the sub-account was selected. False with NotListed unset: the lists or
// the wanted card's page are not there yet, so ask again. False with NotListed set: the account is
// not in the lists and asking again is no use.
bool TCmbSession::SelectCardAndSubAccount(bool &NotListed)
{
    NotListed = false;
    const THtmlNode frame = WorkFrameDoc();
    const THtmlNode cards = elementNamed(m_dom, frame, QStringLiteral("ddlDebitCardList"), QStringLiteral("select"));
    const THtmlNode subs = elementNamed(m_dom, frame, QStringLiteral("ddlSubAccountList"), QStringLiteral("select"));
    if (!cards || !subs)
        return false;
    QString number, code, currency;
    ParseAcctTitle(AcctNo, number, code, currency);
    const QList<THtmlNode> cardOptions = m_dom.Options(cards);
    int wanted = -1;
    for (int i = 0; i < cardOptions.size() && wanted < 0; ++i)
        if (lastWord(m_dom.InnerText(cardOptions[i])).compare(number, Qt::CaseInsensitive) == 0)
            wanted = i;
    if (wanted >= 0) {
        pluglog::Log(QStringLiteral("SelCardNum=") + pluglog::MaskNumber(number));
        // The sub-accounts listed are those of the card the page was loaded with: until the bank's
        // reload shows the wanted card, the page is the old one.
        if (m_dom.DefaultSelectedIndex(cards) != wanted) {
            // The change handler is run only when the entry is not selected yet, so calls repeated
            // during the reload do not start it anew.
            if (m_dom.SelectedIndex(cards) != wanted) {
                m_dom.SetSelectedIndex(cards, wanted);
                m_dom.Invoke(cards, QStringLiteral("onchange"));
            }
            return false;
        }
        const QList<THtmlNode> subOptions = m_dom.Options(subs);
        for (int i = 0; i < subOptions.size(); ++i) {
            // Sub-accounts are matched by the option's value, whereas cards are matched by the
            // text shown.
            const QString part = lastWord(m_dom.Value(subOptions[i]));
            if (part.compare(code, Qt::CaseInsensitive) != 0)
                continue;
            pluglog::Log(QStringLiteral("SelAcctCode=") + part);
            m_dom.SetSelectedIndex(subs, i);
            m_dom.Invoke(subs, QStringLiteral("onchange"));
            return true;
        }
    }
    // Reached both when the card is missing from its list and when the card is there but lacks the
    // sub-account code.
    pluglog::LogErr(QStringLiteral("account %1 not found").arg(pluglog::MaskSecrets(AcctNo)));
    NotListed = true;
    return false;
}

bool TCmbSession::IsHistoryQueryReady()
{
    const THtmlNode frame = WorkFrameDoc();
    return frame && elementNamed(m_dom, frame, QStringLiteral("am_QueryHistoryTrans"), QStringLiteral("form"))
           && elementNamed(m_dom, frame, QStringLiteral("ddlDebitCardList"), QStringLiteral("select"))
           && elementNamed(m_dom, frame, QStringLiteral("ddlSubAccountList"), QStringLiteral("select"));
}

void TCmbSession::SubmitHistoryQuery()
{
    const THtmlNode frame = WorkFrameDoc();
    // The form takes days as eight digits: 3 May 2024 is entered as 20240503.
    const auto day = [](TDateTime D) { return jetdate::toDate(D).toString(QStringLiteral("yyyyMMdd")); };
    FillInput(m_dom, frame, QStringLiteral("BeginDate"), day(PeriodBegin));
    FillInput(m_dom, frame, QStringLiteral("EndDate"), day(PeriodEnd));
    if (const THtmlNode ok = elementNamed(m_dom, frame, QStringLiteral("BtnOK"))) {
        m_dom.Invoke(ok, QStringLiteral("onclick"));
        m_dom.Invoke(ok, QStringLiteral("click"));
    }
}

// Both the deposit total's label and the table of rows must be present; the table alone is not
// taken as a finished page.
bool TCmbSession::IsHistoryPageReady()
{
    const THtmlNode frame = WorkFrameDoc();
    return frame && m_dom.InnerHtml(m_dom.Body(frame)).contains(QStringLiteral("存入金额合计"))
           && elementNamed(m_dom, frame, QStringLiteral("dgHistoryTransRecSet"), QStringLiteral("table"));
}

void TCmbSession::ParseHistoryPage()
{
    const THtmlNode frame = WorkFrameDoc();
    const THtmlNode table = elementNamed(m_dom, frame, QStringLiteral("dgHistoryTransRecSet"), QStringLiteral("table"));
    if (!table)
        return;
    TSimpleTableParser rows(m_dom, table);
    for (; !rows.Eof(); rows.Next())
        Accounts.Transactions.AddHistoryRow(AcctName, rows);
}

bool TCmbSession::StatementListShown()
{
    const THtmlNode frame = WorkFrameDoc();
    return frame && FindTableInDocument(m_dom, frame, listLabels());
}

QStringList TCmbSession::StatementMonths()
{
    QStringList months;
    const THtmlNode frame = WorkFrameDoc();
    const THtmlNode table = frame ? FindTableInDocument(m_dom, frame, listLabels()) : 0;
    if (!table)
        return months;
    TSimpleTableParser rows(m_dom, table);
    rows.LocateHeader(listLabels());
    // Reads at most 240 months, so a list of any length ends the loop.
    for (; !rows.Eof() && months.size() < 240; rows.Next()) {
        const QString month = rows.GetTextDef(QStringLiteral("账单月份"), QString()).trimmed().left(16);
        if (!month.isEmpty())
            months.append(month);
    }
    return months;
}

// An empty Month asks for the period not yet billed. The currency part of AcctNo decides which of
// the two statement systems is queried.
void TCmbSession::OpenStatement(const QString &Month)
{
    QString number, code, currency;
    ParseAcctTitle(AcctNo, number, code, currency);
    const QString system = cmb::SystemCode(currency);
    const QString script = Month.isEmpty() ? cmb::UnbilledStatementScript(system) : cmb::BilledStatementScript(system, Month);
    // Kept for setPeriodFromTransactions, which derives the bill's cycle from it after the page is
    // parsed.
    m_month = Month;
    pluglog::Log(script);
    runIn(WorkFrameDoc(), script);
}

// False means that neither kind of statement was found, and then nothing has been added, so it can
// be asked again. After true, another call on the same page would add its rows a second time.
bool TCmbSession::ParseStatementPage()
{
    const THtmlNode frame = WorkFrameDoc();
    if (!frame)
        return false;
    if (const THtmlNode unbilled = elementNamed(m_dom, frame, QStringLiteral("dgReckoningNotDetail"))) {
        ParseUnbilledStatement(unbilled);
        return true;
    }
    QString number, code, currency;
    ParseAcctTitle(AcctNo, number, code, currency);
    const THtmlNode summary = FindTableInDocument(m_dom, frame, summaryLabels());
    const THtmlNode details = FindTableInDocument(m_dom, frame, detailLabels(currency));
    if (!summary || !details)
        return false;
    ParseBilledStatement(summary, details);
    return true;
}

void TCmbSession::ParseBilledStatement(THtmlNode Summary, THtmlNode Details)
{
    QString number, code, currency;
    ParseAcctTitle(AcctNo, number, code, currency);
    TSimpleTableParser summary(m_dom, Summary);
    summary.LocateHeader(summaryLabels());
    QString previous = summary.GetTextDef(QStringLiteral("= 上期账单金额"), QString());
    // The cell's text may carry the equals sign of its label, which is no part of the figure: "=
    // 500.00" is read as 500.00.
    previous.remove(QLatin1Char('='));
    // The rows' balances run on from the previous statement's amount: without it they are no figures.
    Currency owed;
    if (!stmtcheck::ReadAmount(previous, owed))
        Accounts.Transactions.LeftOut.AddBalance(AcctName, stmtcheck::BadRunningBalance);
    // The statement gives a debt as a positive amount while balances here count it as negative:
    // 500.00 owed starts the rows at -500.00.
    Currency running = -owed;
    TSimpleTableParser rows(m_dom, Details);
    rows.LocateHeader(detailLabels(currency));
    // Statement rows stay in the account's own currency.
    for (; !rows.Eof(); rows.Next())
        Accounts.Transactions.AddCreditRow(AcctName, currency, running, 1.0, rows);
    setPeriodFromTransactions();
}

// The page gives no opening amount, so the rows' balances first run from zero and are shifted
// afterwards by the account's balance, which up to then is that of the last statement.
void TCmbSession::ParseUnbilledStatement(THtmlNode Table)
{
    QString number, code, currency;
    ParseAcctTitle(AcctNo, number, code, currency);
    Currency running;
    TSimpleTableParser rows(m_dom, Table);
    rows.LocateHeader(detailLabels(currency));
    TCMBTransactionList &list = Accounts.Transactions;
    // Marks where this page's rows begin; rows already in the list must not be shifted with them.
    const int before = list.Count();
    for (; !rows.Eof(); rows.Next())
        list.AddCreditRow(AcctName, currency, running, 1.0, rows);
    if (list.LeftOut.RowCount(AcctName) > 0) {
        // The period's balance is the last statement's and every row since: without all of them it is
        // not known, and no balance of the bank is written.
        if (TCMBAccount *acct = Accounts.FindByKey(AcctNo); acct && acct->BalanceRead) {
            // Both flags are set together: BalanceRead keeps the figure from being taken as known,
            // and m_balanceUnknown tells TransactionsDone that the reason has already been noted.
            acct->BalanceRead = false;
            m_balanceUnknown = true;
            list.LeftOut.AddBalance(AcctName, UnbilledNotRead);
        }
    } else if (list.Count() > before) {
        if (TCMBAccount *acct = Accounts.FindByKey(AcctNo)) {
            // With a statement balance of -1000 and rows of -200 and +50, the rows run to -200 and
            // -150. The account becomes -1150, adjust is -1000, and the rows end up at -1200 and
            // -1150, so the last row agrees with the account. The value is copied before the loop
            // changes that row.
            const Currency last = list.Items(list.Count() - 1)->Balance;
            acct->Balance = acct->Balance + last;
            const Currency adjust = acct->Balance - last;
            pluglog::Log(QStringLiteral("account balance adjusted by the unbilled rows: %1").arg(list.Count() - before));
            for (int i = list.Count() - 1; i >= before; --i)
                list.Items(i)->Balance = list.Items(i)->Balance + adjust;
        } else {
            // With no account there is no balance to start from: the rows keep their balances
            // counted from zero, and the result is flagged instead.
            pluglog::Log(QStringLiteral("account not found, KeepOnlineBalance"));
            if (Result)
                Result->SetKeepAcctOnlineBala(true);
        }
    }
    setPeriodFromTransactions();
}

// Works over all rows in the list and needs m_month from OpenStatement. The begin starts at the
// present moment and the end at 0, so any row narrows them; an end still at 0 afterwards means
// there were no rows.
void TCmbSession::setPeriodFromTransactions()
{
    PeriodBegin = jetdate::now();
    PeriodEnd = 0;
    const TCMBTransactionList &list = Accounts.Transactions;
    for (int i = 0; i < list.Count(); ++i) {
        const TDateTime d = list.Items(i)->TransDate;
        PeriodEnd = qMax(PeriodEnd, d);
        PeriodBegin = qMin(PeriodBegin, d);
    }
    // A statement not read whole names its whole cycle, where a row the bank moved may have stood.
    constexpr int CycleDays = 31;
    // Reaches 31 days back from the last row and 31 days on from the first. Rows on days 45010 to
    // 45030 give 44999 to 45041, which holds any cycle of up to 31 days containing them. Without
    // rows both ends are 0.
    CycleBegin = PeriodEnd > 0 ? std::floor(PeriodEnd) - CycleDays : 0;
    CycleEnd = PeriodEnd > 0 ? std::floor(PeriodBegin) + CycleDays : 0;
    // A whole bill replaces its whole cycle, where the bank may have moved a row from.
    if (TCMBAccount *acct = Accounts.FindByKey(AcctNo)) {
        // Cleared first, so that a cycle from an earlier statement does not remain when BillCycle
        // finds none.
        acct->BillBegin = acct->BillEnd = 0;
        TDateTime begin = 0, end = 0;
        if (cmb::BillCycle(m_month, acct->BillDay, jetdate::today(), begin, end)) {
            acct->BillBegin = begin;
            acct->BillEnd = end;
        }
    }
}

double TCmbSession::Rate() const { return cmb::UsdRate(SysInfo); }

bool TCmbSession::HasRequestedAccount() const
{
    for (int i = 0; i < Accounts.Count(); ++i)
        if (Accounts.Items(i)->GetAcctNo().compare(AcctNo, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Records that a statement could not be read, or not to its end. Unless the caller knows the
// balance to be unaffected, the account's balance is withdrawn too, and its reason is noted only
// the first time.
void TCmbSession::StatementNotRead(const QString &Why, bool BalanceKnown)
{
    TCMBTransactionList &list = Accounts.Transactions;
    if (TCMBAccount *acct = Accounts.FindByKey(AcctNo); acct && !BalanceKnown && acct->BalanceRead) {
        acct->BalanceRead = false;
        m_balanceUnknown = true;
        list.LeftOut.AddBalance(AcctName, UnbilledNotRead);
    }
    std::vector<TDateTime> days;
    for (int i = 0; i < list.Count(); ++i)
        days.push_back(list.Items(i)->TransDate);
    TDateTime from = 0, to = 0;
    // Without a period, as after a statement with no rows, both ends stay 0 and the cut is noted
    // without days.
    if (PeriodBegin > 0 && PeriodEnd > 0)
        stmtcheck::UnreadSpan(days, PeriodBegin, PeriodEnd, from, to);
    list.LeftOut.AddCut(AcctName, Why, from, to);
}

// Fills in the account and its rows and writes them. True also when there was nothing to write;
// false only when rows or notes exist but the requested account is not among those read.
bool TCmbSession::TransactionsDone()
{
    TCMBTransactionList &list = Accounts.Transactions;
    // Without a row, the account is written only when something of its statement was not read.
    if (list.Count() == 0 && !list.LeftOut.Touches(AcctName))
        return true;
    TCMBAccount *acct = nullptr;
    for (int i = 0; i < Accounts.Count() && !acct; ++i)
        if (Accounts.Items(i)->GetAcctNo().compare(AcctNo, Qt::CaseInsensitive) == 0)
            acct = Accounts.Items(i);
    if (!acct) {
        pluglog::LogErr(QStringLiteral("cannot find account %1 in accountlist").arg(AcctNo));
        return false;
    }
    acct->SetAcctName(AcctName);
    for (int i = 0; i < list.Count(); ++i) {
        // The rows take the currency and book name of the account, so that both agree in the
        // result.
        list.Items(i)->SetCurrName(acct->CurrName);
        list.Items(i)->SetAcctName(AcctName);
    }
    acct->PeriodBeginText = periodText(PeriodBegin);
    acct->PeriodEndText = periodText(PeriodEnd);
    acct->CycleBegin = CycleBegin;
    acct->CycleEnd = CycleEnd;
    // Names the unread balance here only if no earlier step has done so, which avoids two reasons
    // for one balance.
    if (!acct->BalanceRead && !m_balanceUnknown)
        list.LeftOut.AddBalance(AcctName, stmtcheck::BadOnlineBalance);
    // Comes last, as the names, period, cycle and notes set above must be complete when the
    // account is written.
    WriteOnlineTransactions(Result, &list, SysInfo, acct, &list.LeftOut);
    pluglog::Log(QStringLiteral("TransAllPageOK"));
    return true;
}
