// Per-account windows of a document: the book's transactions of a window are replaced by the
// document's, and balance adjustments make the book agree with the document's opening, closing and
// online balances. The window bounds are read as dates and reach the book only as bound day numbers.
#include "ImportUt.h"

#include "BalaAdjust.h"
#include "DebtAcct.h"

#include "DBAccess.h"
#include "MoneyText.h"

#include <QDate>

#include <cmath>

namespace {

jet::Connection *db() { return CurrentConnection->GetConnection(); }

} // namespace

bool TImport::windowDates(const TXmlNode *Window, TDateTime &Begin, TDateTime &End) const
{
    // A plug-in's window on a day the book cannot hold is not applied (said by the caller); a file's
    // fails the import.
    try {
        Begin = ReadDate(Window, "BEGINDATE");
        End = ReadDate(Window, "ENDDATE");
        return true;
    } catch (const EImportValue &) {
        if (!PluginResult)
            throw;
        return false;
    }
}

void TImport::DeleteAcctTransactions(int AcctID, TDateTime From, TDateTime To, TDeleted Which)
{
    // The lines first, then the headers, of the account's transactions in [From, To) (0: open).
    QString where = QStringLiteral("(AcctNo1 = ?1 OR AcctNo2 = ?1)");
    if (Which == TDeleted::OnlineAdjustments)
        where += QStringLiteral(" AND FIID = 'OnlineBalaAdjust'");
    else if (Which == TDeleted::AllButOnlineAdjustments)
        where += QStringLiteral(" AND coalesce(FIID, '') <> 'OnlineBalaAdjust'");
    else if (Which == TDeleted::AllButAdjustments)
        where += QStringLiteral(" AND coalesce(FIID, '') NOT IN ('OnlineBalaAdjust', 'BalaAdjust')");
    if (From > 0)
        where += QStringLiteral(" AND TDate >= ?2");
    if (To > 0)
        where += QStringLiteral(" AND TDate < ?3");
    const auto bind = [&](jet::Statement &St) {
        St.bindInt(1, AcctID);
        if (From > 0)
            St.bindDouble(2, std::floor(From));
        if (To > 0)
            St.bindDouble(3, std::floor(To) + 1);
    };
    jet::Statement lines = db()->prepare(
        QStringLiteral("DELETE FROM TBStatement WHERE TransID IN (SELECT ID FROM TBTransaction WHERE %1)").arg(where));
    bind(lines);
    lines.run();
    jet::Statement heads = db()->prepare(QStringLiteral("DELETE FROM TBTransaction WHERE %1").arg(where));
    bind(heads);
    heads.run();
}

bool TImport::HasTransactionsAfter(int AcctID, TDateTime Date)
{
    jet::Statement st = db()->prepare(
        QStringLiteral("SELECT ID FROM TBTransaction WHERE (AcctNo1 = ?1 OR AcctNo2 = ?1) AND TDate >= ?2 LIMIT 1"));
    st.bindInt(1, AcctID);
    st.bindDouble(2, std::floor(Date) + 1);
    return st.step();
}

void TImport::BookBalancesAt(int AcctID, TBalanceList &List, TDateTime Date)
{
    jet::Statement st = db()->prepare(QStringLiteral(
        "SELECT s.TransObjectID, sum(CASE WHEN s.TransDate < ?2 THEN s.Amount ELSE 0 END), sum(s.Amount) "
        "FROM TBStatement s WHERE s.AcctID = ?1 GROUP BY s.TransObjectID"));
    st.bindInt(1, AcctID);
    st.bindDouble(2, std::floor(Date) + 1);
    while (st.step()) {
        const double at = st.columnDouble(1);
        const double all = st.columnDouble(2);
        if (at == 0 && all == 0)
            continue;
        SetBalanceItem(AcctID, int(st.columnInt(0)), List, at);
    }
}

void TImport::SetBalanceItem(int AcctID, int ObjectID, TBalanceList &List, double Quantity)
{
    for (TBalanceItem &item : List)
        if (item.acct == AcctID && item.object == ObjectID) {
            item.quantity = Quantity;
            return;
        }
    List.push_back({AcctID, ObjectID, Quantity});
}

void TImport::ReconcileBalances(int AcctID, const TBalanceList &Book, const QString &Marker, const TBalanceList &Targets,
                                TDateTime Date)
{
    const auto money = [](double V) { return Currency::fromRaw(qint64(std::llround(V * Currency::Scale))); };
    bool anyTarget = false;
    for (const TBalanceItem &t : Targets) {
        if (t.acct != AcctID)
            continue;
        anyTarget = true;
        double book = 0;
        for (const TBalanceItem &b : Book)
            if (b.acct == AcctID && b.object == t.object)
                book = b.quantity;
        AddBalanceAdjustment(AcctID, t.object, Marker, money(t.quantity) - money(book), Date);
    }
    if (!anyTarget)
        return;
    for (const TBalanceItem &b : Book) {
        if (b.acct != AcctID)
            continue;
        bool matched = false;
        for (const TBalanceItem &t : Targets)
            matched = matched || (t.acct == AcctID && t.object == b.object);
        if (!matched)
            AddBalanceAdjustment(AcctID, b.object, Marker, -money(b.quantity), Date);
    }
}

void TImport::AddBalanceAdjustment(int AcctID, int ObjectID, const QString &Marker, Currency Amount, TDateTime Date)
{
    if (Amount == Currency())
        return;
    TCashAdjust adjust(TransTableRecorded);
    adjust.Clear();
    adjust.ObjectID = ObjectID;
    adjust.SetAcct(AcctID);
    adjust.SetDirection(Amount > Currency() ? 1 : -1);
    adjust.SetQuantity(Amount > Currency() ? Amount : -Amount);
    adjust.SetTransDate(Date);
    if (AddTransType == 3) {
        adjust.Description = QStringLiteral("联网余额调整");
        adjust.FIID = Marker;
    }
    MustSave(adjust, "adjustment");
}

void TImport::PrepareAccountWindows()
{
    WindowBalances.clear();
    if (AddTransType != 2 && AddTransType != 3 && KeepOnlineBalance)
        return;
    TXmlNode *section = GetSection(QStringLiteral("ACCTLIST"), false);
    if (!section)
        return;
    // A statement that says what it did not read replaces only the days it read.
    QSet<QString> unreadNames;
    if (PluginResult)
        for (const auto &child : section->Children())
            if (child->Name() == QLatin1String("ACCOUNT") && !UnreadLines(child.get()).isEmpty())
                unreadNames.insert(ReadText(child.get(), "NAME"));
    const auto spans = unreadNames.isEmpty() ? decltype(ReadSpans(unreadNames))() : ReadSpans(unreadNames);
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        if (child->Name() != QLatin1String("ACCOUNT"))
            continue;
        const int acct = BookAcctID(ReadText(child.get(), "NAME"));
        if (acct <= 0)
            continue;
        // The earlier online adjustment gives way only to a new one: a record without a balance (the
        // plug-in could not read all of the statement) leaves the balance the book had.
        const bool online = HasOnlineState(child.get());
        const bool keepOnline = !KeepOnlineBalance && !online;
        if (!KeepOnlineBalance && !keepOnline)
            DeleteAcctTransactions(acct, 0, 0, TDeleted::OnlineAdjustments);
        const TXmlNode *window = FindChildNode(child.get(), QStringLiteral("TRANS"));
        // A plug-in's statement it could not read whole proves no balance at its window's edges: it
        // says what it did not read (UNREAD), or, from a plug-in that does not, it leaves out every
        // balance: when the book's balances stay as they are (a statement file) a whole statement still
        // brings its own opening or closing balance; otherwise it brings the bank's balance of today.
        const bool unread = PluginResult && !UnreadLines(child.get()).isEmpty();
        const bool incomplete =
            PluginResult && (unread || (KeepOnlineBalance ? !online && !BringsStatementBalance(window) : keepOnline));
        if (!window || (AddTransType != 2 && AddTransType != 3))
            continue;
        TDateTime begin = 0, end = 0;
        if (!windowDates(window, begin, end)) {
            Notes << QStringLiteral("账户“%1”的下载时间段不正确，没有替换该时间段的交易。").arg(ReadText(child.get(), "NAME"));
            continue;
        }
        TBalanceList opening;
        if (AddTransType == 3 && begin > 0 && !unread) {
            const int currType = ReadInt(child.get(), "CURRTYPE");
            if (!ReadText(window, "BEGINBALA").trimmed().isEmpty())
                if (const int c = CurrencyIdOf(ReadText(child.get(), "CURRNAME"), currType))
                    SetBalanceItem(acct, c, opening, ReadMoney(window, "BEGINBALA").toDouble());
            for (const auto &detail : window->Children()) {
                if (detail->Name() != QLatin1String("TRANSDETAIL"))
                    continue;
                if (const int c = CurrencyIdOf(ReadText(detail.get(), "CURRNAME"), currType))
                    SetBalanceItem(acct, c, opening, ReadMoney(detail.get(), "BEGINBALA").toDouble());
            }
        }
        TDateTime from = (DelTransDateType == 1 || DelTransDateType == 2) ? begin : 0;
        TDateTime to = (DelTransDateType == 1 || DelTransDateType == 3) ? end : 0;
        // A plug-in's statement that did not come whole (it brings no balance of the bank) gets no
        // closing adjustment either: the book's balance at the window's end is what was read, as the
        // plug-in told the user, not a figure made up to keep the later transactions' balances.
        if (to > 0 && AddTransType == 3 && !incomplete && HasTransactionsAfter(acct, to))
            BookBalancesAt(acct, WindowBalances, to);
        // Likewise the window's earlier adjustments (the opening balance a complete statement gave) stay
        // when this statement of the plug-in brings neither an online nor an opening balance. A
        // statement that says what it did not read replaces only the days from its earliest to its
        // latest row and keeps the adjustments a complete run proved: the rows it could not reach are
        // the bank's as much as those it read, and the bank's balance carries what gap remains.
        TDeleted deleted = TDeleted::All;
        if (unread && (from > 0 || to > 0)) {
            deleted = TDeleted::AllButAdjustments;
            const auto span = spans.find(ReadText(child.get(), "NAME"));
            if (span == spans.end())
                continue;
            from = qMax(from, span->second.first);
            to = to > 0 ? qMin(to, span->second.second) : span->second.second;
            if (to < from)
                continue;
        } else if (keepOnline || incomplete) {
            deleted = opening.empty() ? TDeleted::AllButAdjustments : TDeleted::AllButOnlineAdjustments;
        }
        if (from > 0 || to > 0)
            DeleteAcctTransactions(acct, from, to, deleted);
        if (!opening.empty()) {
            TBalanceList book;
            BookBalancesAt(acct, book, begin);
            ReconcileBalances(acct, book, QStringLiteral("BalaAdjust"), opening, begin);
        }
    }
}

void TImport::ApplyOnlineBalances()
{
    TXmlNode *section = GetSection(QStringLiteral("ACCTLIST"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        if (child->Name() != QLatin1String("ACCOUNT"))
            continue;
        const int acct = BookAcctID(ReadText(child.get(), "NAME"));
        if (acct <= 0)
            continue;
        const TXmlNode *window = FindChildNode(child.get(), QStringLiteral("TRANS"));
        TDateTime begin = 0, end = 0;
        if (window && AddTransType == 3 && (DelTransDateType == 1 || DelTransDateType == 3)
            && windowDates(window, begin, end)) {
            if (end > 0 && HasTransactionsAfter(acct, end)) {
                TBalanceList book;
                BookBalancesAt(acct, book, end);
                ReconcileBalances(acct, book, QStringLiteral("BalaAdjust"), WindowBalances, end);
            }
        }
        // What the plug-in did not read of the statement is said with what the online adjustment,
        // the one that now stands for it, carries.
        const QStringList unread = PluginResult ? UnreadLines(child.get()) : QStringList();
        const QString name = ReadText(child.get(), "NAME");
        QString said = QStringLiteral("账户“%1”的余额没有调整，请核对该账户的余额。").arg(name);
        if (BringsOnlineBalance(child.get())) {
            const TXmlNode *state = FindChildNode(child.get(), QStringLiteral("ACCTSTAT"));
            TDateTime date = ReadDate(state, "LASTDOWNDATE");
            jet::Statement last = db()->prepare(
                QStringLiteral("SELECT max(TDate) FROM TBTransaction WHERE AcctNo1 = ?1 OR AcctNo2 = ?1"));
            last.bindInt(1, acct);
            if (last.step() && !last.columnIsNull(0) && last.columnDouble(0) > date)
                date = last.columnDouble(0);
            const int c = CurrencyIdOf(ReadText(child.get(), "CURRNAME"), ReadInt(child.get(), "CURRTYPE"));
            if (c > 0) {
                const Currency online = ReadMoney(state, "ONLINEBALA");
                TBalanceList targets{{acct, c, online.toDouble()}};
                TBalanceList book;
                BookBalancesAt(acct, book, date);
                ReconcileBalances(acct, book, QStringLiteral("OnlineBalaAdjust"), targets, date);
                said = OnlineAdjustmentText(name, online, online - BookMoney(book, acct, c), date);
            }
        }
        if (!unread.isEmpty())
            Notes << unread << said;
    }
    ReapplyDebtState();
}

std::map<QString, std::pair<TDateTime, TDateTime>> TImport::ReadSpans(const QSet<QString> &Names)
{
    std::map<QString, std::pair<TDateTime, TDateTime>> spans;
    if (!GetSection(QStringLiteral("TRANSLIST"), false) || !m_reader)
        return spans;
    StreamTransList([&](const TXmlNode &Record) {
        TDateTime day = 0;
        try {
            day = ReadDate(&Record, "TRANSDATE");
        } catch (const EImportValue &) {
            return;
        }
        if (day <= 0)
            return;
        for (const auto &entry : Record.Children())
            for (const char *slot : {"ACCTNAME", "OUTACCT", "INACCT"}) {
                const QString name = ReadText(entry.get(), slot);
                if (name.isEmpty() || !Names.contains(name))
                    continue;
                const auto [it, added] = spans.try_emplace(name, day, day);
                it->second.first = qMin(it->second.first, day);
                it->second.second = qMax(it->second.second, day);
            }
    });
    return spans;
}

QStringList TImport::UnreadLines(const TXmlNode *Acct) const
{
    QStringList lines;
    for (const auto &line : Acct->Children())
        if (line->Name() == QLatin1String("UNREAD"))
            lines << ReadText(line.get(), "TEXT");
    return lines;
}

Currency TImport::BookMoney(const TBalanceList &Book, int AcctID, int ObjectID)
{
    for (const TBalanceItem &b : Book)
        if (b.acct == AcctID && b.object == ObjectID)
            return Currency::fromRaw(qint64(std::llround(b.quantity * Currency::Scale)));
    return Currency();
}

QString TImport::OnlineAdjustmentText(const QString &Account, Currency Online, Currency Adjusted, TDateTime Date)
{
    const QString balance = moneytext::Grouped(Online);
    if (Adjusted.isZero())
        return QStringLiteral("账户“%1”的余额与网银余额%2元一致，没有做“联网余额调整”。").arg(Account, balance);
    return QStringLiteral("账户“%1”的余额已按网银余额%2元调整：没有导入的交易由%3的一笔“联网余额调整”补足，金额为%4元。")
        .arg(Account, balance, jetdate::toDate(Date).toString(QStringLiteral("yyyy-MM-dd")),
             (Adjusted > Currency() ? QStringLiteral("+") : QString()) + moneytext::Grouped(Adjusted));
}

bool TImport::BringsOnlineBalance(TXmlNode *Acct) const
{
    return !KeepOnlineBalance && HasOnlineState(Acct);
}

bool TImport::HasOnlineState(TXmlNode *Acct) const
{
    const TXmlNode *state = FindChildNode(Acct, QStringLiteral("ACCTSTAT"));
    return state && !ReadText(state, "LASTDOWNDATE").trimmed().isEmpty() && !ReadText(state, "ONLINEBALA").trimmed().isEmpty();
}

bool TImport::BringsStatementBalance(const TXmlNode *Window) const
{
    if (!Window)
        return false;
    if (!ReadText(Window, "BEGINBALA").trimmed().isEmpty() || !ReadText(Window, "ENDBALA").trimmed().isEmpty())
        return true;
    for (const auto &detail : Window->Children())
        if (detail->Name() == QLatin1String("TRANSDETAIL") && !ReadText(detail.get(), "BEGINBALA").trimmed().isEmpty())
            return true;
    return false;
}

void TImport::ReapplyDebtState()
{
    TXmlNode *section = GetSection(QStringLiteral("ACCTLIST"), false);
    if (!section)
        return;
    for (const auto &child : section->Children()) {
        if (child->Name() != QLatin1String("ACCOUNT") || ReadInt(child.get(), "TYPE") != 6)
            continue;
        const int acct = BookAcctID(ReadText(child.get(), "NAME"));
        const TXmlNode *d = FindChildNode(child.get(), QStringLiteral("DEBTACCT"));
        if (acct <= 0 || !d)
            continue;
        // Only a loan of the book takes the document's loan state (the kinds were compared before).
        TDebtAcct debt;
        if (!debt.Load(acct) || debt.GetAcctType() != 6)
            continue;
        MustWrite(debt.SetRemainTimes(qMax(0, ReadInt(d, "REMAINTIMES"))), "loan state");
        MustWrite(debt.SetPaySum(ReadMoney(d, "PAYSUM").toDouble()), "loan state");
        MustWrite(debt.SetRemainSum(ReadMoney(d, "REMAINSUM").toDouble()), "loan state");
        MustWrite(debt.SetFinished(ReadBool(d, "ISFINISHED")), "loan state");
        MustSave(debt, "debt account");
    }
}
