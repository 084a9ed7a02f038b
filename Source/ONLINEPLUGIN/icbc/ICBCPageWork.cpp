/*
 * Drives the bank's web pages from timers: expanding the overview's rows, querying one account's
 * balance and statement, walking every listed account's balances, and reading fixed-deposit
 * details. Each runner polls on its own timer, does at most a small step per tick and returns, so
 * progress lives in its flags (QuerySubmitted, Busy, the Done flags) and not in a waiting call. A
 * tick first checks that the page is idle and is not the timeout page, then finds the "main" frame
 * and acts on what it shows. Results go into the shared account list, while status, completion and
 * failure are reported through optional callbacks. Page requests are announced to an optional
 * TPageDeadline.
 */
#include "ICBCPageWork.h"

#include "BrowserHelpers.h"
#include "FerrowSettings.h"
#include "HtmlParseUtils.h"
#include "ICBCAccountUnt.h"
#include "ICBCGlobals.h"
#include "LogUtils.h"
#include "Pacing.h"
#include "PageDeadline.h"
#include "PlugTypePublicUnt.h"

#include <QDateTime>
#include <cmath>
#include <QUrl>

namespace {

// The frame that holds the bank's working pages; the document is looked up again on every tick,
// because a navigation replaces it.
const QString MainFrame = QStringLiteral("main");
// Footer text taken as the sign that a bank page has arrived: balance and deposit answers are not
// read until the body contains it.
const QString Copyright = QStringLiteral("中国工商银行版权所有");

// Wall-clock milliseconds since 1970. The callers here only compare differences with a wait limit,
// and because a real value is never 0, a zero Tick can mean "not clicked yet".
qint64 msecsSinceStart() { return QDateTime::currentMSecsSinceEpoch(); }

// False when the page has been asked for too often: the walk asks no more, and ends.
bool askPage(TPageDeadline *Deadline, const QString &Account, const QString &Step)
{
    // Without a deadline object there is no limit, so every request is allowed.
    return !Deadline || Deadline->Ask(Account, Step);
}

// An account of the overview as the bank names it.
QString accountText(const TICBCAccount *Account)
{
    if (!Account)
        return {};
    // The group's card number is preferred; the account's own is used only when it belongs to no
    // group.
    return icbc::BankPrefix + (Account->Group() ? Account->Group()->CardNum : Account->CardNum) + QLatin1Char('-')
           + Account->AccountCode;
}

// Turns a text into a double-quoted JavaScript literal for use in RunScript. Backslashes must be
// doubled first: done later, the step would also double the ones added before quotes and line
// breaks. For example, a"b becomes "a\"b".
QString jsString(const QString &Text)
{
    QString out = Text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Different elements of a page can share a name, so the tag decides which one is meant. Tag must
// be given in lower case, since the comparison is exact. Returns 0 when nothing matches, which
// callers treat as "page not there yet" or "no such list".
THtmlNode firstNamed(IHtmlDom &Dom, THtmlNode Doc, const QString &Name, const char *Tag)
{
    for (THtmlNode e : Dom.ElementsByName(Doc, Name))
        if (Dom.TagName(e) == QLatin1String(Tag))
            return e;
    return 0;
}

// A null attribute means it is absent, hence enabled. An attribute that is present disables the
// control even when it is empty, as in HTML; only the text "false", in whatever case, is read as
// enabled.
bool pageWorkIsDisabled(IHtmlDom &Dom, THtmlNode Node)
{
    const QString d = Dom.Attribute(Node, QStringLiteral("disabled"));
    return !d.isNull() && d.compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0;
}

// Selects the option of the page's currency list "CurrType" that names the same currency as Currency
// and fires its change event; true when the page has no such list (nothing to choose), false when the
// list offers no option of that currency.
bool selectCurrency(IHtmlDom &Dom, THtmlNode Doc, const QString &Currency)
{
    const THtmlNode list = firstNamed(Dom, Doc, QStringLiteral("CurrType"), "select");
    if (!list)
        return true;
    const QList<THtmlNode> options = Dom.Options(list);
    for (int i = 0; i < options.size(); ++i)
        if (SameCurrency(Dom.InnerText(options[i]).trimmed(), Currency)) {
            // An option that is already selected fires no event, because the page's change handler
            // could move the account lists again.
            if (Dom.SelectedIndex(list) != i) {
                Dom.SetSelectedIndex(list, i);
                Dom.Invoke(list, QStringLiteral("onchange"));
            }
            return true;
        }
    return false;
}

// Gives an empty string when the document has no body yet, so every "contains" test on it fails
// and the caller waits for another tick.
QString bodyHtml(IHtmlDom &Dom, THtmlNode Doc)
{
    const THtmlNode body = Dom.Body(Doc);
    return body ? Dom.InnerHtml(body) : QString();
}

// The functions the driver adds to the bank's page: SelectAccount walks both account lists until they
// show the account; ShowsAccount says whether they still do. A choice is announced as the user's would
// be (a change event), so that every handler of the page hears of it.
const char *SelectAccountScript = R"JS(
function FireChange(e) {
  if (typeof Event == "function" && e.dispatchEvent) e.dispatchEvent(new Event("change", {bubbles: true}));
  else if (e.onchange) e.onchange();
}
function ShowsAccount(num, code) {
  var sel1 = document.getElementById("acctSelList") || document.getElementsByName("acctSelList")[0];
  var sel2 = document.getElementById("acctSelList2") || document.getElementsByName("acctSelList2")[0];
  if (!sel1 || sel1.value == "no") return false;
  var acct1 = acctList.elementAt(sel1.value);
  if (!acct1) return false;
  if ((code == "信用卡" || code == "贷记卡" || code == "国际卡" || code == "") &&
      (!sel2 || sel2.disabled || sel2.value == "no"))
    return num == acct1.cardNum || num == acct1.acctNum;
  if (!sel2 || sel2.value == "no") return false;
  var acct2 = acctList.elementAt(sel2.value);
  return acct2 != undefined && code == acct2.acctCode && (num == acct1.cardNum || num == acct2.acctNum);
}
function SelectAccount(num, code) {
  var sel1 = document.getElementById("acctSelList") || document.getElementsByName("acctSelList")[0];
  var sel2 = document.getElementById("acctSelList2") || document.getElementsByName("acctSelList2")[0];
  if (!sel1) return false;
  for (var j = 0; j < sel1.options.length; j++) {
    sel1.selectedIndex = j;
    FireChange(sel1);
    if (sel1.value == "no") continue;
    var acct1 = acctList.elementAt(sel1.value);
    if ((code == "信用卡" || code == "贷记卡" || code == "国际卡" || code == "") &&
        (!sel2 || sel2.disabled || sel2.value == "no") && acct1 && (num == acct1.cardNum || num == acct1.acctNum))
      return true;
    if (!sel2) continue;
    for (var i = 0; i < sel2.options.length; i++) {
      if (sel2.value == "no") continue;
      sel2.selectedIndex = i;
      FireChange(sel2);
      var acct2 = acctList.elementAt(sel2.value);
      if (acct2 == undefined) continue;
      if ((acct1 && num == acct1.cardNum && code == acct2.acctCode) || (num == acct2.acctNum && code == acct2.acctCode))
        return true;
    }
  }
  return false;
}
)JS";

} // namespace

namespace icbc {

// Clicks the menu entry labelled Text. The label sits in a table cell, but the click belongs to
// the enclosing element of class "vItem", so those elements are collected first and matched to the
// cell. False means that no labelled cell lies in such an element, or that the click itself
// failed.
bool ClickMenuItem(IHtmlDom &Dom, THtmlNode Doc, const QString &Text)
{
    QList<THtmlNode> items;
    for (THtmlNode e : Dom.ElementsByTag(Doc, QStringLiteral("*")))
        if (Dom.Attribute(e, QStringLiteral("class")).trimmed().compare(QStringLiteral("vItem"), Qt::CaseInsensitive) == 0)
            items.append(e);
    for (THtmlNode td : Dom.ElementsByTag(Doc, QStringLiteral("td"))) {
        // A cell with the right label but outside every menu item does not end the search; a later
        // cell with the same label may still have an owner.
        if (!SameLabel(Dom.InnerText(td), Text))
            continue;
        THtmlNode owner = 0;
        for (THtmlNode item : items)
            if (item == td || Dom.ElementsByTag(item, QStringLiteral("td")).contains(td))
                owner = item; // the last in document order is the innermost
        if (owner)
            return Dom.Invoke(owner, QStringLiteral("click"));
    }
    return false;
}

// Clicks the first link inside the first element named Id. A missing element or link returns false
// silently; only a click that fails is logged.
bool ClickInnerLink(IHtmlDom &Dom, THtmlNode Doc, const QString &Id)
{
    const QList<THtmlNode> found = Dom.ElementsByName(Doc, Id);
    if (found.isEmpty())
        return false;
    const QList<THtmlNode> links = Dom.ElementsByTag(found.first(), QStringLiteral("a"));
    if (links.isEmpty())
        return false;
    if (!Dom.Invoke(links.first(), QStringLiteral("click"))) {
        pluglog::LogErr(QStringLiteral("clickinnerhref failed"));
        return false;
    }
    return true;
}

// Chooses the account in the page's two lists and returns whether it was found. A failed call and
// a "not found" answer look the same to the caller. Note the order of arguments: Code comes before
// Card here, while the script function takes the card number first.
bool SelectAccountByScript(IBankPage &Page, const QString &Frame, const QString &Code, const QString &Card)
{
    pluglog::Log(QStringLiteral("serialno=%1, cardnum=%2").arg(Code, pluglog::MaskNumber(Card)));
    // The functions are defined again before each use, since they live in the frame's document and
    // are gone once it loads another page.
    Page.RunScript(Frame, QString::fromUtf8(SelectAccountScript));
    QVariant answer;
    if (!Page.CallFunction(Frame, QStringLiteral("SelectAccount"), {Card, Code}, answer))
        return false;
    return answer.toBool();
}

// Chooses the account first and the currency second, then checks that the account is still shown.
// SelectCurrency may therefore run twice and must tolerate that. An empty function means that
// there is no currency to choose. False can mean either a missing account or a refused currency,
// so a caller that needs to know which must record it in its own callback, as BalanceQueryTick
// does.
bool SelectAccountAndCurrency(IBankPage &Page, const QString &Frame, const QString &Code, const QString &Card,
                              const std::function<bool()> &SelectCurrency)
{
    if (!SelectAccountByScript(Page, Frame, Code, Card))
        return false;
    if (!SelectCurrency)
        return true;
    if (!SelectCurrency())
        return false;
    // A bank that lists the sub-accounts of the chosen currency may have moved its lists back to the
    // first one: the query asks for the account's own.
    QVariant shown;
    // If the check itself cannot be called, the selection just made is accepted; only a clear "no"
    // from the page leads to a second selection.
    if (!Page.CallFunction(Frame, QStringLiteral("ShowsAccount"), {Card, Code}, shown) || shown.toBool())
        return true;
    pluglog::Log(QStringLiteral("account lists moved by the currency: selected again"));
    return SelectAccountByScript(Page, Frame, Code, Card) && SelectCurrency();
}

bool IsTimeoutPage(IBankPage &Page) { return SamePage(QUrl(Page.Location()), TimeoutPageUrl()); }

} // namespace icbc

// ---- the overview's collapsed rows

TExpandSignsOperator::TExpandSignsOperator(IBankPage *Page, QObject *Parent) : QObject(Parent), m_page(Page)
{
    connect(&Timer, &QTimer::timeout, this, &TExpandSignsOperator::TimerTick);
}

// Only arms the timer; the first look at the page comes one interval later.
void TExpandSignsOperator::Start()
{
    Finished = false;
    Timer.start(plugpace::Pacing().PageInterval);
}

void TExpandSignsOperator::TimerTick()
{
    if (Finished)
        return;
    if (icbc::IsTimeoutPage(*m_page)) {
        // The timer keeps running on the timeout page, so the message is repeated each tick and
        // work resumes if another page appears.
        if (OnStatus)
            OnStatus(QStringLiteral("对不起，您的操作已经超时！"));
        return;
    }
    if (!m_page->Busy())
        Pass();
}

// One pass over the overview: refreshes the state of the rows, then clicks the first collapsed row
// that is due and returns. The end is looked at only in a pass that clicks nothing, and such a
// pass may also mean that clicked rows are still waiting for their page.
void TExpandSignsOperator::Pass()
{
    IHtmlDom &dom = m_page->Dom();
    const THtmlNode doc = FindFrameByName(dom, dom.Document(), MainFrame);
    if (!doc)
        return;
    const THtmlNode form = firstNamed(dom, doc, QStringLiteral("form1"), "form");
    // Both the form and the session field must be present; before that the overview is not
    // complete, and a row list read from it would be fixed too early by Listed.
    if (!form || dom.ElementsByName(doc, QStringLiteral("dse_sessionId")).isEmpty())
        return;
    pluglog::Log(QStringLiteral("GetNeedExpandRow"));
    ReadRows(dom.ElementsByTag(doc, QStringLiteral("a")));
    const qint64 now = msecsSinceStart();
    for (int i = 0; i < Rows.size(); ++i) {
        if (OnStatus)
            OnStatus(QStringLiteral("预处理账户信息：%1 / %2").arg(i + 1).arg(Rows.size()));
        TExpandStateRec &row = Rows[i];
        // A row clicked before waits for its page before it is clicked again.
        if (row.State != 0 || (row.Tick != 0 && now - row.Tick < ReclickWait))
            continue;
        askPage(Deadline, QString(), QStringLiteral("展开账户（%1 / %2）").arg(i + 1).arg(Rows.size()));
        m_page->RunScript(MainFrame, QStringLiteral("setSign(%1,%2)").arg(jsString(row.Id), jsString(QStringLiteral("1"))));
        // The click time starts the ReclickWait period. The state is left alone: only ReadRows,
        // seeing the page's own link change, marks the row as expanded.
        row.Tick = now;
        return;
    }
    if (AllRowsExpanded()) {
        pluglog::Log(QStringLiteral("AllExpanded"));
        if (!Finished) {
            // Finished is set and the timer stopped before the callback, so that nothing done
            // inside it can report the end a second time.
            Finished = true;
            Timer.stop();
            if (OnAllExpanded)
                OnAllExpanded();
        }
    } else
        pluglog::Log(QStringLiteral("not AllExpanded"));
}

// Reads each row's id and state from the overview's setSign links. From
// "javascript:setSign('3','0')" the arguments are "'3','0')": the comma is at 3 and the bracket at
// 7, giving id 3 and flag 0. Flag 0 is stored as state 2 (expanded, since the link would now
// collapse the row) and any other flag as 0 (still to be clicked).
void TExpandSignsOperator::ReadRows(const QList<THtmlNode> &Elements)
{
    IHtmlDom &dom = m_page->Dom();
    // Accepts only a single-quoted, non-negative number of at most 12 characters and writes it
    // back in plain form, so '007' becomes 7. The same id thus compares equal between passes, and
    // nothing but a number gets into the script that Pass builds.
    const auto quoted = [](QString T, QString &Out) {
        T = T.trimmed();
        if (T.size() < 3 || !T.startsWith(QLatin1Char('\'')) || !T.endsWith(QLatin1Char('\'')))
            return false;
        T = T.mid(1, T.size() - 2);
        bool ok = false;
        const qint64 n = T.toLongLong(&ok);
        if (!ok || n < 0 || T.size() > 12)
            return false;
        Out = QString::number(n);
        return true;
    };
    for (THtmlNode a : Elements) {
        if (dom.TagName(a) != QLatin1String("a"))
            continue;
        const QString href = dom.Attribute(a, QStringLiteral("href")).trimmed();
        const QString prefix = QStringLiteral("javascript:setSign(");
        if (!href.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString args = href.mid(prefix.size());
        const qsizetype comma = args.indexOf(QLatin1Char(','));
        const qsizetype close = args.indexOf(QLatin1Char(')'));
        // Both separators must exist in this order, otherwise the length passed to mid below would
        // be meaningless.
        if (comma < 0 || close < comma)
            continue;
        QString id, flag;
        if (!quoted(args.left(comma), id) || !quoted(args.mid(comma + 1, close - comma - 1), flag))
            continue;
        const quint8 state = flag != QStringLiteral("0") ? 0 : 2;
        // The first reading fixes the set and order of rows; later readings only update the states
        // of known ids. This keeps Tick, the click time, attached to its row while the page is
        // reloaded. Links that appear later are not added.
        if (Listed) {
            const int i = IndexOfRow(id);
            if (i >= 0)
                Rows[i].State = state;
        } else if (Rows.size() < 1000)
            Rows.append({id, state, 0});
    }
    // Set even when no link matched, so an overview without collapsible rows counts as fully
    // expanded.
    Listed = true;
}

// Returns the first row with this id, or -1 when the list does not hold it.
int TExpandSignsOperator::IndexOfRow(const QString &Id) const
{
    for (int i = 0; i < Rows.size(); ++i)
        if (Rows[i].Id == Id)
            return i;
    return -1;
}

// Before the first reading the answer is no, whatever Rows holds; this separates "nothing read
// yet" from "nothing to expand".
bool TExpandSignsOperator::AllRowsExpanded() const
{
    if (!Listed)
        return false;
    for (const TExpandStateRec &r : Rows)
        if (r.State != 2)
            return false;
    return true;
}

// ---- the one-account queries

TICBCQueryRunner::TICBCQueryRunner(TICBCAccountGroupList *List, IBankPage *Page, QObject *Parent)
    : QObject(Parent), m_list(List), m_page(Page)
{
    // The date is asked for again on every history tick, so a run that passes midnight compares
    // the end date with the new day.
    Today = [] { return jetdate::today(); };
    // A step that fails is logged; the next tick tries again.
    const auto guarded = [](const std::function<void()> &Step) {
        // An exception must not leave a slot, since Qt's event loop does not support exceptions
        // passing through it. The tick methods can therefore throw to give up a step.
        try {
            Step();
        } catch (const std::exception &e) {
            pluglog::LogErr(QStringLiteral("Ferrow exception:") + QString::fromLocal8Bit(e.what()));
        }
    };
    connect(&BalanceQueryTimer, &QTimer::timeout, this, [this, guarded] { guarded([this] { BalanceQueryTick(); }); });
    connect(&HistoryTimer, &QTimer::timeout, this, [this, guarded] { guarded([this] { HistoryTick(); }); });
}

void TICBCQueryRunner::status(const QString &Text)
{
    if (OnStatus)
        OnStatus(Text);
}

// Asks for one more page under the statement account's name; the step text tells the requests
// apart, so callers must use the same text when repeating a request.
bool TICBCQueryRunner::ask(const QString &Step) { return askPage(Deadline, icbc::StatementAcctName(), Step); }

// The page number counts from 1, so callers that have read PagesRead pages ask for PagesRead + 1.
// In today's mode page 2 gives "当日明细第2页".
QString TICBCQueryRunner::resultStep(int Page) const
{
    return (m_list->TodayMode ? QStringLiteral("当日明细第%1页") : QStringLiteral("历史明细第%1页")).arg(Page);
}

// Opens the balance page from the menu and starts polling it. False means that the frame or the
// menu entry was missing; the earlier results and flags are then untouched and no timer has been
// started.
bool TICBCQueryRunner::StartBalanceQuery()
{
    IHtmlDom &dom = m_page->Dom();
    const THtmlNode doc = FindFrameByName(dom, dom.Document(), MainFrame);
    if (!doc)
        return false;
    // The currency parsed from the title is only logged here; the balance query chooses by
    // G_CurrencyType, whereas the statement query uses the one from the title.
    QString currency;
    ParseAcctTitle(G_AccountNo, m_list->FAccountCardNum, m_list->FAccountSerialNo, currency);
    pluglog::Log(QStringLiteral("FAccountCardNum=%1 FAccountSerialNo=%2 CurrType=%3")
                     .arg(pluglog::MaskNumber(m_list->FAccountCardNum), m_list->FAccountSerialNo, currency));
    if (!icbc::ClickMenuItem(dom, doc, QStringLiteral("账户余额查询")))
        return false;
    ask(QStringLiteral("余额查询页面"));
    // The old results are dropped only after the menu click has succeeded. HistoryDone is cleared
    // here too, and not in StartHistory, so another statement after a finished one needs this call
    // first.
    m_list->History.Clear();
    m_list->LeftOut.Clear();
    BalanceDone = HistoryDone = QuerySubmitted = false;
    m_list->BalanceRec = nullptr;
    BalanceQueryTimer.start(plugpace::Pacing().PageInterval);
    return true;
}

// Works in two phases told apart by QuerySubmitted: first the account and currency are chosen and
// the form is submitted, then later ticks try to read the answer until ReadBalanceQueryResult
// accepts it.
void TICBCQueryRunner::BalanceQueryTick()
{
    if (BalanceDone || m_page->Busy())
        return;
    if (icbc::IsTimeoutPage(*m_page)) {
        status(QStringLiteral("对不起，您的操作已经超时！"));
        return;
    }
    IHtmlDom &dom = m_page->Dom();
    const THtmlNode doc = FindFrameByName(dom, dom.Document(), MainFrame);
    if (!doc || !bodyHtml(dom, doc).contains(Copyright))
        return;
    if (!QuerySubmitted) {
        // The query page is the one with the balance form: until it is shown, the page of the step
        // before is still there.
        if (!firstNamed(dom, doc, QStringLiteral("balanceForm"), "form"))
            return;
        // Tells the two failures of SelectAccountAndCurrency apart. The callback runs only once
        // the account has been found, so a false result with offered still true means a missing
        // account, and offered false means a missing currency.
        bool offered = true;
        const auto currency = [&] {
            // An empty G_CurrencyType leaves the page's own choice in place and counts as offered.
            offered = G_CurrencyType.isEmpty() || selectCurrency(dom, doc, G_CurrencyType);
            return offered;
        };
        if (icbc::SelectAccountAndCurrency(*m_page, MainFrame, m_list->FAccountSerialNo, m_list->FAccountCardNum, currency)
            || !offered) {
            // A currency the page does not offer for the account has no balance to read here.
            if (!offered) {
                pluglog::Log(QStringLiteral("currency not offered: ") + G_CurrencyType);
                BalanceQueryTimer.stop();
                noBalance();
                return;
            }
            QVariant answer;
            // The page's own on_balance function prepares the form, and the form is submitted only
            // when it answers true.
            if (m_page->CallFunction(MainFrame, QStringLiteral("on_balance"),
                                     {QStringLiteral("balanceForm"), QStringLiteral("0"), QStringLiteral("00")}, answer)
                && answer.toBool())
                if (const THtmlNode form = firstNamed(dom, doc, QStringLiteral("balanceForm"), "form"))
                    dom.Invoke(form, QStringLiteral("submit"));
            ask(QStringLiteral("余额"));
            QuerySubmitted = true;
        } else {
            BalanceQueryTimer.stop();
            if (OnAccountNotFound)
                OnAccountNotFound();
        }
        return;
    }
    // An answer that cannot be read yet changes nothing; the timer goes on and the same document
    // is tried at the next tick.
    if (m_list->ReadBalanceQueryResult(dom, doc)) {
        BalanceDone = true;
        BalanceQueryTimer.stop();
        if (OnBalanceDone)
            OnBalanceDone();
    }
}

// Reports a currency without a balance; an owner that does not listen for this case is told that
// the account was not found, so the run never ends in silence if either callback is set.
void TICBCQueryRunner::noBalance()
{
    if (OnNoBalance)
        OnNoBalance(CurrencyName(G_CurrencyType));
    else if (OnAccountNotFound)
        OnAccountNotFound();
}

// Resets the three flags that order the statement's two parts. The menu click itself happens in
// the first HistoryTick.
void TICBCQueryRunner::StartHistory()
{
    HistoryPartDone = TodayQueryStarted = HistoryQueryStarted = false;
    HistoryTimer.start(plugpace::Pacing().PageInterval);
}

// The common end of the statement, whether complete, cut short or without the account. The
// HistoryDone guard lets OnHistoryDone fire once per run, and the timer is stopped before the
// callback so that the callback may start something new.
void TICBCQueryRunner::historyDone()
{
    if (HistoryDone)
        return;
    HistoryDone = true;
    HistoryTimer.stop();
    if (Deadline)
        Deadline->Read();
    if (OnHistoryDone)
        OnHistoryDone();
}

// Ends the statement early: the reason is stored in the list first, so that it is already there
// when OnHistoryDone runs.
void TICBCQueryRunner::CutStatement(const QString &Why)
{
    if (HistoryDone)
        return;
    m_list->CutStatement(Why);
    QuerySubmitted = false;
    historyDone();
}

// Fetches the statement in up to two parts: the history page first, then today's page if the
// period reaches today. In each part the menu is clicked, the form is filled and submitted, and
// the answer pages are parsed, spread over ticks by QuerySubmitted. The order of the tests
// matters, because opening a part has to come before anything that reads the page.
void TICBCQueryRunner::HistoryTick()
{
    IHtmlDom &dom = m_page->Dom();
    // Whole days are compared: an end date of 45000.75 on day 45000 is not before today, so
    // today's page is queried as well.
    const bool endsBeforeToday = std::floor(G_EndDate) < std::floor(Today());
    const auto clickMenu = [&](const QString &Item) {
        const THtmlNode doc = FindFrameByName(dom, dom.Document(), MainFrame);
        if (!doc)
            throw EHtmlParseException(QStringLiteral("frame not found"));
        QString currency;
        ParseAcctTitle(G_AccountNo, m_list->FAccountCardNum, m_list->FAccountSerialNo, currency);
        if (!icbc::ClickMenuItem(dom, doc, Item))
            throw EHtmlParseException(QStringLiteral("menu entry not found for query history"));
        pluglog::Log(QStringLiteral("ClickVItem ") + Item);
        ask(m_list->TodayMode ? QStringLiteral("当日明细查询页面") : QStringLiteral("历史明细查询页面"));
        // The newly opened page shows an unfilled form, so the tick after it must go to
        // FillHistoryQuery and not parse an answer.
        QuerySubmitted = false;
    };
    if (!HistoryQueryStarted) {
        pluglog::Log(QStringLiteral("查询历史明细"));
        HistoryQueryStarted = true;
        m_list->TodayMode = false;
        clickMenu(QStringLiteral("账户历史明细查询"));
        return;
    }
    // Reached on the tick after the history part is complete. QuerySubmitted is still true from
    // that part, so this test has to stand before the page wait and the parsing below; clickMenu
    // then clears it.
    if (HistoryPartDone && !endsBeforeToday && !TodayQueryStarted) {
        pluglog::Log(QStringLiteral("查询当日明细"));
        TodayQueryStarted = true;
        m_list->TodayMode = true;
        clickMenu(QStringLiteral("账户当日明细查询"));
        return;
    }
    if (HistoryDone)
        return;
    // A page of the statement that does not come within the page wait ends the statement there: the
    // rows read stay, and what may be missing is said.
    if (QuerySubmitted && m_list->PageAsked.isValid() && m_list->PageAsked.elapsed() >= plugpace::Pacing().PageWaitLimit) {
        pluglog::Log(QStringLiteral("history page %1 not answered: the walk ends").arg(m_list->PagesRead + 1));
        CutStatement(stmtcheck::PageNotAnswered(m_list->PagesRead + 1));
        return;
    }
    if (icbc::IsTimeoutPage(*m_page)) {
        status(QStringLiteral("对不起，您的操作已经超时！"));
        return;
    }
    const THtmlNode doc = FindFrameByName(dom, dom.Document(), MainFrame);
    if (!doc || !IsQueryPageReady(doc) || m_page->Busy())
        return;
    // The bank's notice page. The case is ignored because browsers differ in how they write tag
    // names in the inner HTML.
    const bool notice = bodyHtml(dom, doc).contains(QStringLiteral("<B>提示信息: "), Qt::CaseInsensitive);
    if (QuerySubmitted && !notice) {
        QString errorText;
        const auto answer = m_list->ParseHistoryResult(dom, doc, &errorText);
        if (answer == TICBCAccountGroupList::HistoryNextPage)
            ask(resultStep(m_list->PagesRead + 1));
        // The next page asked for once more: one ask of its three, none once they are spent (the walk
        // then ends at the page's deadline).
        if (answer == TICBCAccountGroupList::HistoryAskAgain && ask(resultStep(m_list->PagesRead + 1)))
            m_list->AskNextAgain(dom);
        if (answer == TICBCAccountGroupList::HistoryComplete) {
            if (HistoryQueryStarted && !HistoryPartDone)
                HistoryPartDone = true;
            // With an end date of today, the first complete answer only sets HistoryPartDone and
            // the next tick opens today's page; the second complete answer, with TodayQueryStarted
            // set, ends the run. With an earlier end date the first one ends it at once.
            if (endsBeforeToday || TodayQueryStarted) {
                QuerySubmitted = false;
                historyDone();
            }
        } else if (answer == TICBCAccountGroupList::HistoryError) {
            // In the last part the timer is stopped before the user is asked, and only an accepted
            // retry starts it again. The history part of a period that reaches today keeps its
            // timer.
            if (endsBeforeToday || m_list->TodayMode)
                HistoryTimer.stop();
            if (AskRetry && AskRetry(errorText)) {
                m_page->RunScript(MainFrame, QStringLiteral("history.go(-1)"));
                HistoryTimer.start(plugpace::Pacing().PageInterval);
            } else if (OnCancel) {
                OnCancel();
            }
            // After a retry the page goes back to the form, which has to be filled and submitted
            // again.
            QuerySubmitted = false;
        }
        return;
    }
    // A notice in reply to a query is not parsed: the page goes back and the form is filled anew.
    // This cannot repeat without end when a deadline is set, since each new submit has to be
    // granted by ask in FillHistoryQuery.
    if (QuerySubmitted && notice) {
        m_page->RunScript(MainFrame, QStringLiteral("history.go(-1)"));
        QuerySubmitted = false;
        return;
    }
    QString currency;
    // Also refreshes the card and serial number in the list, which FillHistoryQuery uses to choose
    // the account.
    ParseAcctTitle(G_AccountNo, m_list->FAccountCardNum, m_list->FAccountSerialNo, currency);
    FillHistoryQuery(doc, currency);
    status(QStringLiteral("开始账户查询..."));
}

// Decides whether the page can be acted on, either as a form to fill or as an answer to read. The
// caller tells these apart by QuerySubmitted and the notice text, not by this result.
bool TICBCQueryRunner::IsQueryPageReady(THtmlNode Doc)
{
    IHtmlDom &dom = m_page->Dom();
    if (!dom.Body(Doc))
        return false;
    const QString html = bodyHtml(dom, Doc);
    if (html.contains(QStringLiteral("信息代码:")))
        return true;
    if (!html.contains(Copyright))
        return false;
    // The bank's word that there are no rows is its answer, whether or not the page shows the query
    // form again.
    if (html.contains(QStringLiteral("<B>提示信息: "), Qt::CaseInsensitive) || html.contains(QStringLiteral("在您选择的时间段内没有历史明细"))
        || (m_list->TodayMode && html.contains(QStringLiteral("没有当日明细"))))
        return true;
    if (firstNamed(dom, Doc, m_list->TodayMode ? QStringLiteral("currForm") : QStringLiteral("histForm"), "form"))
        return true;
    // The answer to a query may show its table without the query form above it: a page with the
    // table's heading (or the bank's error layout) is ready to be read.
    if (!QuerySubmitted)
        return false;
    // Headings are compared through LabelKey. Today's table may be recognised by two further
    // headings, which are not accepted in history mode.
    for (THtmlNode td : dom.ElementsByTag(Doc, QStringLiteral("td"))) {
        const QString t = LabelKey(dom.InnerText(td));
        if (t == QStringLiteral("交易日期") || t == QStringLiteral("支出金额")
            || (m_list->TodayMode && (t == QStringLiteral("业务摘要") || t == QStringLiteral("序号"))))
            return true;
    }
    return false;
}

// Fills in the query form and submits it. Each early return for a missing field leaves
// QuerySubmitted false, so the next tick simply tries again; only a missing account ends the run.
void TICBCQueryRunner::FillHistoryQuery(THtmlNode Doc, const QString &Currency)
{
    if (HistoryDone)
        return;
    IHtmlDom &dom = m_page->Dom();
    // Only the history form takes a period; today's form has no date fields to fill.
    if (!m_list->TodayMode) {
        const THtmlNode begin = firstNamed(dom, Doc, QStringLiteral("begDate"), "input");
        const THtmlNode end = firstNamed(dom, Doc, QStringLiteral("endDate"), "input");
        if (!begin || !end)
            return;
        dom.SetValue(begin, jetdate::toDate(G_BeginDate).toString(QStringLiteral("yyyy-MM-dd")));
        dom.SetValue(end, jetdate::toDate(G_EndDate).toString(QStringLiteral("yyyy-MM-dd")));
    }
    m_list->StartHistoryPages();
    if (!firstNamed(dom, Doc, QStringLiteral("acctSelList"), "select") || !firstNamed(dom, Doc, QStringLiteral("acctSelList2"), "select"))
        return;
    status(QStringLiteral("查找账户..."));
    const auto currency = [&] {
        // A currency already chosen is left as it is: choosing it again would move the lists again.
        QString shown;
        GetSelectText(dom, Doc, QStringLiteral("CurrType"), shown);
        if (!Currency.isEmpty() && shown.trimmed().compare(Currency, Qt::CaseInsensitive) != 0)
            SelectOptionByText(dom, Doc, QStringLiteral("CurrType"), Currency);
        // Unlike in the balance query, a currency missing from the list does not stop the
        // statement: the page's current choice is used.
        return true;
    };
    if (!icbc::SelectAccountAndCurrency(*m_page, MainFrame, m_list->FAccountSerialNo, m_list->FAccountCardNum, currency)) {
        pluglog::Log(QStringLiteral("account not found"));
        // A missing account ends the statement through OnHistoryDone, not through
        // OnAccountNotFound.
        historyDone();
        return;
    }
    // The result's first page is asked for: a bank that keeps answering with its notice is asked a few
    // times, then the run ends.
    if (!ask(resultStep(1)))
        return;
    pluglog::Log(QStringLiteral("now submit"));
    if (const THtmlNode form = firstNamed(dom, Doc, m_list->TodayMode ? QStringLiteral("currForm") : QStringLiteral("histForm"), "form")) {
        // Submitting a form from script does not fire its submit event, so the page's onsubmit
        // handler has to be called explicitly beforehand.
        InvokeDispatch(dom, form, QStringLiteral("onsubmit"));
        dom.Invoke(form, QStringLiteral("submit"));
    }
    pluglog::Log(QStringLiteral("submit done"));
    // From here on ticks parse the page instead of filling it, and the page wait in HistoryTick
    // applies.
    QuerySubmitted = true;
    m_list->StartHistoryPages();
    status(QStringLiteral("已找到账户，正在查询交易明细..."));
}

// ---- the balance walk

TICBCBalanceWalker::TICBCBalanceWalker(TICBCAccountGroupList *List, IBankPage *Page, QObject *Parent)
    : QObject(Parent), m_list(List), m_page(Page)
{
    connect(&BalanceWalkTimer, &QTimer::timeout, this, [this] {
        try {
            CheckCurrentAccount();
        } catch (const std::exception &e) {
            pluglog::LogErr(QStringLiteral("Ferrow exception:") + QString::fromLocal8Bit(e.what()));
        }
    });
}

// Starts at -1 for both indices, which NextAccount turns into the first account. It is called
// outside the timer's guard: if the frame cannot be navigated, the exception reaches the caller
// and the timer is not started.
void TICBCBalanceWalker::StartBalanceWalk()
{
    FCurrentGroupIndex = FCurrentAccountIndex = -1;
    AccountsWalked = false;
    NextAccount();
    BalanceWalkTimer.start(plugpace::Pacing().PageInterval);
}

// The account the walk stands on, or null before the start and after the last group.
TICBCAccount *TICBCBalanceWalker::current() const
{
    if (FCurrentGroupIndex < 0 || FCurrentGroupIndex >= m_list->GroupCount())
        return nullptr;
    const TICBCAccountGroup *g = m_list->Groups(FCurrentGroupIndex);
    return FCurrentAccountIndex >= 0 && FCurrentAccountIndex < g->Count() ? g->Accounts(FCurrentAccountIndex) : nullptr;
}

// Moves to the next account that has a balance page and opens it, or reports the end once. With
// groups of 2, 0 and 1 accounts the positions are (0,0), (0,1), (2,0) and then group 3, which is
// past the end: current() gives null, and the next turn of the loop stops the timer and reports.
void TICBCBalanceWalker::NextAccount()
{
    for (;;) {
        FCurrentGroupIndex = qMax(FCurrentGroupIndex, 0);
        if (FCurrentGroupIndex >= m_list->GroupCount()) {
            if (!AccountsWalked) {
                AccountsWalked = true;
                BalanceWalkTimer.stop();
                if (OnAccountsWalked)
                    OnAccountsWalked();
            }
            return;
        }
        ++FCurrentAccountIndex;
        // An empty group (all its rows unsupported) is passed over.
        while (FCurrentGroupIndex < m_list->GroupCount() && FCurrentAccountIndex >= m_list->Groups(FCurrentGroupIndex)->Count()) {
            // The account index restarts at 0 with each group, and the loop condition checks it
            // against the new group's count, so several empty groups in a row are passed over.
            ++FCurrentGroupIndex;
            FCurrentAccountIndex = 0;
        }
        TICBCAccount *acct = current();
        if (!acct)
            continue; // past the last group: reported above
        // An account without a balance address cannot be opened; the loop goes on to the next one.
        if (acct->QueryBalanceUrl.isEmpty()) {
            pluglog::Log(QStringLiteral("Error:QueryBalanceUrl is empty"));
            continue;
        }
        askPage(Deadline, accountText(acct), QStringLiteral("余额查询页面"));
        if (!m_page->NavigateFrame(MainFrame, acct->QueryBalanceUrl))
            throw EHtmlParseException(QStringLiteral("cannot find frame"));
        return;
    }
}

// One tick of the walk. CheckDocument does one step for the current account and returns true only
// when all its currencies are dealt with; then the walk moves on. DoneFired keeps an account from
// advancing the walk twice.
void TICBCBalanceWalker::CheckCurrentAccount()
{
    if (AccountsWalked || m_page->Busy())
        return;
    if (icbc::IsTimeoutPage(*m_page)) {
        if (OnStatus)
            OnStatus(QStringLiteral("对不起，您的操作已经超时！"));
        return;
    }
    TICBCAccount *acct = current();
    IHtmlDom &dom = m_page->Dom();
    const THtmlNode doc = FindFrameByName(dom, dom.Document(), MainFrame);
    if (acct && doc && CheckDocument(acct, doc) && !acct->DoneFired) {
        acct->DoneFired = true;
        NextAccount();
    }
}

// Reads one account's balances, one query per currency record. While the account's Busy flag is
// clear, the currency is chosen and the form submitted; while it is set, the page is read as the
// answer. False means "call again on the next tick", true that every record has been handled.
bool TICBCBalanceWalker::CheckDocument(TICBCAccount *Account, THtmlNode Doc)
{
    IHtmlDom &dom = m_page->Dom();
    // The records are created from the account's first page. If that page yields none yet, nothing
    // is queried and the next tick tries again.
    if (Account->Balances.Count() == 0) {
        Account->MakeBalanceRecs(dom, Doc);
        Account->FCurrentQueryIndex = 0;
    }
    if (Account->Balances.Count() == 0)
        return false;
    const THtmlNode currList = firstNamed(dom, Doc, QStringLiteral("currType"), "select");
    bool finished = false;
    if (!Account->Busy) {
        // After a navigation the previous account's page may still be displayed; querying it would
        // assign the balance to the wrong account.
        if (!Account->IsCurrentQueryPage(dom, Doc))
            return false;
        // With a single record the page's currency list is not touched, and the account may have
        // no such list at all.
        if (Account->Balances.Count() == 1)
            Account->CurrentCurrency = Account->Balances.Recs(0)->CurrencyType;
        else {
            // The option of the record's currency (the list also offers "全部", which has no record).
            if (!currList || Account->FCurrentQueryIndex >= Account->Balances.Count())
                return false;
            const QString wanted = Account->Balances.Recs(Account->FCurrentQueryIndex)->CurrencyType;
            const QList<THtmlNode> options = dom.Options(currList);
            int index = -1;
            for (int i = 0; i < options.size() && index < 0; ++i)
                if (dom.InnerText(options[i]).trimmed() == wanted)
                    index = i;
            if (index < 0)
                return false;
            dom.SetSelectedIndex(currList, index);
            // Changing a selection from script fires no change event, so the page's handler is
            // called by hand.
            InvokeDispatch(dom, currList, QStringLiteral("onchange"));
            Account->CurrentCurrency = wanted;
        }
        const THtmlNode form = firstNamed(dom, Doc, QStringLiteral("balanceForm"), "form");
        if (!form)
            return false;
        if (!askPage(Deadline, accountText(Account),
                     Account->CurrentCurrency.isEmpty() ? QStringLiteral("余额")
                                                        : QStringLiteral("余额（%1）").arg(Account->CurrentCurrency)))
            return false;
        QVariant answer;
        if (m_page->CallFunction(MainFrame, QStringLiteral("on_balance"),
                                 {QStringLiteral("balanceForm"), QStringLiteral("0"), QStringLiteral("00")}, answer)
            && answer.toBool())
            dom.Invoke(form, QStringLiteral("submit"));
        pluglog::Log(QStringLiteral("submitted"));
        Account->Busy = true;
        // Starts the wait after which an unanswered query may be sent again.
        Account->SubmitTick = msecsSinceStart();
        return false;
    }
    const QString html = bodyHtml(dom, Doc);
    const int records = Account->Balances.Count();
    if (OnStatus)
        OnStatus(QStringLiteral("正在查询账户余额：组 %1 / %2  账户 %3 / %4  明细 %5")
                     .arg(FCurrentGroupIndex + 1)
                     .arg(m_list->GroupCount())
                     .arg(FCurrentAccountIndex + 1)
                     .arg(Account->Group() ? Account->Group()->Count() : 0)
                     .arg(records ? QStringLiteral("(%1%)").arg(Account->FCurrentQueryIndex * 100 / records) : QString()));
    // The bank's answers for a missing account, a wrong currency or a cancelled card. The record
    // is deselected, the page goes back, and the query counts as handled so that the walk does not
    // stop here.
    if ((html.contains(QStringLiteral("对不起！该")) && html.contains(QStringLiteral("户不存在。")))
        || html.contains(QStringLiteral("选择的币种错误")) || html.contains(QStringLiteral("该卡为作废卡"))) {
        pluglog::Log(QStringLiteral("账户不存在"));
        const int i = Account->Balances.IndexOfCurrency(Account->CurrentCurrency);
        if (i >= 0)
            Account->Balances.Recs(i)->Selected = false;
        m_page->RunScript(MainFrame, QStringLiteral("history.go(-1)"));
        finished = true;
    } else {
        QString c;
        GetSelectText(dom, Doc, QStringLiteral("currType"), c);
        // The record is found by the currency the answer page shows. When there is no such list or
        // no matching record, record 0 is used; it exists because the count was checked above.
        const int i = Account->Balances.IndexOfCurrency(c.trimmed());
        TICBCBalanceRec *rec = Account->Balances.Recs(i >= 0 && !c.trimmed().isEmpty() ? i : 0);
        if (rec->ReadBalanceTable(dom, Doc))
            finished = true;
        else if (html.contains(QStringLiteral("【下一页】"))) {
            pluglog::Log(QStringLiteral("now click next page"));
            // A readable table was not found but a further page is offered: it is requested, and
            // Busy stays set so that the next tick reads it as part of the same answer.
            m_page->RunScript(MainFrame, QStringLiteral("onsub2('balanceForm','20','00')"));
        } else if (msecsSinceStart() - Account->SubmitTick > RequeryWait)
            Account->Busy = false;
    }
    if (!finished)
        return false;
    Account->Busy = false;
    // With 3 records the calls that finish them leave the index at 1, 2 and 3, and only the last
    // returns true; after the others the next tick queries the following currency.
    ++Account->FCurrentQueryIndex;
    return records == 1 || Account->FCurrentQueryIndex >= records;
}

// ---- fixed-deposit details

TICBCDepositInfoRunner::TICBCDepositInfoRunner(TICBCAccountGroupList *List, IBankPage *Page, QObject *Parent)
    : QObject(Parent), m_list(List), m_page(Page)
{
    connect(&AccountInfoTimer, &QTimer::timeout, this, [this] {
        try {
            AccountInfoTick();
        } catch (const std::exception &e) {
            pluglog::LogErr(QStringLiteral("Ferrow exception:") + QString::fromLocal8Bit(e.what()));
        }
    });
}

// Queues every balance record of the accounts whose card type contains "定期" and opens the
// basic-information page. The queue holds account numbers, not pointers, so each tick looks its
// record up afresh. False means that the frame or menu entry was missing and the timer was not
// started.
bool TICBCDepositInfoRunner::StartAccountInfo()
{
    if (OnStatus)
        OnStatus(QStringLiteral("查询账户基本情况..."));
    InfoQueue.clear();
    for (int g = 0; g < m_list->GroupCount(); ++g)
        for (int a = 0; a < m_list->Groups(g)->Count(); ++a) {
            const TICBCAccount *acct = m_list->Groups(g)->Accounts(a);
            if (acct->CardType.contains(QStringLiteral("定期")))
                for (int r = 0; r < acct->Balances.Count(); ++r)
                    InfoQueue.append(acct->Balances.Recs(r)->GetAcctNo());
        }
    IHtmlDom &dom = m_page->Dom();
    const THtmlNode doc = FindFrameByName(dom, dom.Document(), MainFrame);
    if (!doc || !icbc::ClickMenuItem(dom, doc, QStringLiteral("账户基本信息查询")))
        return false;
    QuerySubmitted = false;
    AccountInfoTimer.start(plugpace::Pacing().PageInterval);
    return true;
}

// Handles the record at the head of the queue in two phases: choose account and currency and
// submit, then read the answer. A record leaves the queue when it is read, can no longer be found,
// or has a currency that the page does not offer.
void TICBCDepositInfoRunner::AccountInfoTick()
{
    if (AccountInfoDone)
        return;
    if (icbc::IsTimeoutPage(*m_page)) {
        if (OnStatus)
            OnStatus(QStringLiteral("对不起，您的操作已经超时！"));
        return;
    }
    // Also true on the first tick when there were no fixed deposits, so completion is reported in
    // that case too.
    if (InfoQueue.isEmpty()) {
        AccountInfoDone = true;
        AccountInfoTimer.stop();
        if (Deadline)
            Deadline->Read();
        if (OnAccountInfoDone)
            OnAccountInfoDone();
        return;
    }
    TICBCBalanceRec *rec = m_list->FindBalanceByKey(InfoQueue.first());
    if (!rec) {
        InfoQueue.removeFirst();
        return;
    }
    if (OnStatus)
        OnStatus(QStringLiteral("查询账户基本情况（还剩%1个）").arg(InfoQueue.size()));
    if (m_page->Busy())
        return;
    IHtmlDom &dom = m_page->Dom();
    const THtmlNode doc = FindFrameByName(dom, dom.Document(), MainFrame);
    if (!doc)
        return;
    if (QuerySubmitted) {
        // Until the details can be read the record stays at the head of the queue and the page is
        // tried again on the next tick.
        if (bodyHtml(dom, doc).contains(Copyright) && rec->ReadDepositInfo(dom, doc)) {
            InfoQueue.removeFirst();
            askPage(Deadline, QString(), QStringLiteral("账户基本信息查询页面"));
            // Goes back two steps; the next record is not started until a page with the currency
            // list is shown again.
            m_page->RunScript(QString(), QStringLiteral("history.go(-2)"));
            QuerySubmitted = false;
        } else if (!rec->Unsupported.isEmpty() && OnStatus)
            OnStatus(rec->Unsupported);
        return;
    }
    const THtmlNode currList = firstNamed(dom, doc, QStringLiteral("CurrType"), "select");
    if (!currList)
        return;
    const TICBCAccount *acct = rec->Account();
    if (!icbc::SelectAccountByScript(*m_page, MainFrame, acct->AccountCode, acct->Group() ? acct->Group()->CardNum : QString()))
        return;
    bool found = false;
    const QList<THtmlNode> options = dom.Options(currList);
    // A disabled list cannot be changed, so the record is only matched if the currency already
    // shown is its own.
    if (pageWorkIsDisabled(dom, currList)) {
        const int i = dom.SelectedIndex(currList);
        found = i >= 0 && i < options.size() && SameCurrency(dom.InnerText(options[i]).trimmed(), rec->CurrencyType);
    } else {
        for (int i = 0; i < options.size() && !found; ++i)
            if (SameCurrency(dom.InnerText(options[i]).trimmed(), rec->CurrencyType)) {
                dom.SetSelectedIndex(currList, i);
                // The first matching option is selected and announced to the page's handler, and
                // the loop then stops.
                InvokeDispatch(dom, currList, QStringLiteral("onchange"));
                found = true;
            }
    }
    if (!found) {
        // The bank does not offer the record's currency for this account: it keeps no details.
        InfoQueue.removeFirst();
        return;
    }
    if (const THtmlNode form = firstNamed(dom, doc, QStringLiteral("InfoForm"), "form")) {
        InvokeDispatch(dom, form, QStringLiteral("onsubmit"));
        dom.Invoke(form, QStringLiteral("submit"));
    }
    pluglog::Log(QStringLiteral("submit done"));
    askPage(Deadline, rec->GetAcctNo(), QStringLiteral("账户基本信息"));
    QuerySubmitted = true;
}
