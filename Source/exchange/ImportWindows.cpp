// Per-account windows of a document: the book's transactions of a window are replaced by the
// document's, and balance adjustments make the book agree with the document's opening, closing and
// online balances. The window bounds are read as dates and reach the book only as bound day numbers.
#include "ImportUt.h"

#include "BalaAdjust.h"
#include "DebtAcct.h"

#include "DBAccess.h"
#include "MoneyText.h"

#include <QDate>

#include <algorithm>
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
    CutWindows.clear();
    EarlierOnline.clear();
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
    // The statements that say what they cover are replaced by what they cover.
    Covered.clear();
    if (PluginResult && DelTransDateType == 1 && (AddTransType == 2 || AddTransType == 3)) {
        std::map<int, TCoverage> coverages;
        QSet<QString> names;
        for (const auto &child : section->Children()) {
            TCoverage coverage;
            if (child->Name() != QLatin1String("ACCOUNT") || !ReadCoverage(child.get(), coverage))
                continue;
            const QString name = ReadText(child.get(), "NAME");
            if (const int acct = BookAcctID(name); acct > 0) {
                coverages[acct] = coverage;
                names.insert(name);
            }
        }
        const auto read = names.isEmpty() ? decltype(ReadRowsOf(names))() : ReadRowsOf(names);
        for (const auto &child : section->Children()) {
            if (child->Name() != QLatin1String("ACCOUNT"))
                continue;
            const QString name = ReadText(child.get(), "NAME");
            const auto c = coverages.find(BookAcctID(name));
            if (c == coverages.end() || Covered.count(c->first))
                continue;
            TCoveredAccount &account = Covered[c->first];
            account.coverage = c->second;
            if (const auto rows = read.find(name); rows != read.end()) {
                account.readDays = rows->second.first;
                account.markers = rows->second.second;
            }
        }
    }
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
        if (!KeepOnlineBalance && !keepOnline) {
            // What the earlier one carried stays known: a statement not read whole weighs its rows
            // against the bank's balance as that adjustment left the book.
            jet::Statement earlier = db()->prepare(QStringLiteral(
                "SELECT s.TransObjectID, sum(s.Amount) FROM TBStatement s JOIN TBTransaction t ON t.ID = s.TransID "
                "WHERE s.AcctID = ?1 AND t.FIID = 'OnlineBalaAdjust' GROUP BY s.TransObjectID"));
            earlier.bindInt(1, acct);
            while (earlier.step())
                EarlierOnline[acct][int(earlier.columnInt(0))] = qint64(std::llround(earlier.columnDouble(1) * Currency::Scale));
            DeleteAcctTransactions(acct, 0, 0, TDeleted::OnlineAdjustments);
        }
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
        if (const auto covered = Covered.find(acct); covered != Covered.end()) {
            PrepareCoveredWindow(acct, child.get(), window, covered->second);
            continue;
        }
        TBalanceList opening;
        if (AddTransType == 3 && begin > 0 && !unread)
            WindowOpening(acct, child.get(), window, opening);
        TDateTime from = (DelTransDateType == 1 || DelTransDateType == 2) ? begin : 0;
        TDateTime to = (DelTransDateType == 1 || DelTransDateType == 3) ? end : 0;
        // A plug-in's statement that did not come whole (it brings no balance of the bank) gets no
        // closing adjustment either: the book's balance at the window's end is what was read, as the
        // plug-in told the user, not a figure made up to keep the later transactions' balances. Nor does
        // an account that brings the bank's balance: the one adjustment on the bank's day makes the
        // balance the bank's, the rows after that day are the user's, and a closing adjustment would
        // only bring back the book's old balance for that one to undo.
        if (to > 0 && AddTransType == 3 && !incomplete && !BringsOnlineBalance(child.get()) && HasTransactionsAfter(acct, to))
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
            // The days it was asked for reach as far as its window, or the period it names when wider.
            TDateTime periodFrom = begin > 0 ? begin : from, periodTo = end > 0 ? end : to;
            try {
                if (const TDateTime p = ReadDate(window, "PERIODBEGIN"); p > 0)
                    periodFrom = qMin(periodFrom, p);
                if (const TDateTime p = ReadDate(window, "PERIODEND"); p > 0)
                    periodTo = qMax(periodTo, p);
            } catch (const EImportValue &) {
            }
            CutWindows[acct] = {from, to, periodFrom, periodTo, BookRows(acct, from, to)};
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

void TImport::WindowOpening(int AcctID, const TXmlNode *Acct, const TXmlNode *Window, TBalanceList &List)
{
    const int currType = ReadInt(Acct, "CURRTYPE");
    if (!ReadText(Window, "BEGINBALA").trimmed().isEmpty())
        if (const int c = CurrencyIdOf(ReadText(Acct, "CURRNAME"), currType))
            SetBalanceItem(AcctID, c, List, ReadMoney(Window, "BEGINBALA").toDouble());
    for (const auto &detail : Window->Children()) {
        if (detail->Name() != QLatin1String("TRANSDETAIL"))
            continue;
        if (const int c = CurrencyIdOf(ReadText(detail.get(), "CURRNAME"), currType))
            SetBalanceItem(AcctID, c, List, ReadMoney(detail.get(), "BEGINBALA").toDouble());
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
        if (Covered.count(acct)) {
            ApplyCoveredBalance(acct, child.get(), window);
            continue;
        }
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
        const TXmlNode *state = BringsOnlineBalance(child.get()) ? FindChildNode(child.get(), QStringLiteral("ACCTSTAT")) : nullptr;
        const int c = state ? CurrencyIdOf(ReadText(child.get(), "CURRNAME"), ReadInt(child.get(), "CURRTYPE")) : 0;
        const Currency online = state ? ReadMoney(state, "ONLINEBALA") : Currency();
        const TDateTime date = state ? OnlineBalanceDay(acct, state) : 0;
        // A row the statement read anew may be one the book keeps on a day it did not read: the bank's
        // balance tells which where it can, and the box names both where it cannot.
        QStringList moved;
        const bool doubtful = SettleMovedRows(acct, name, c, c > 0 ? &online : nullptr, date, moved);
        if (c > 0) {
            // The first day of a statement not read whole (a plug-in's window is read without failing).
            if (!unread.isEmpty() && window)
                windowDates(window, begin, end);
            const TDateTime before = unread.isEmpty() ? 0 : UnrecordedBalanceBefore(acct, begin);
            TBalanceList targets{{acct, c, online.toDouble()}};
            TBalanceList book;
            BookBalancesAt(acct, book, date);
            ReconcileBalances(acct, book, QStringLiteral("OnlineBalaAdjust"), targets, date);
            said = OnlineAdjustmentText(name, online, online - BookMoney(book, acct, c), date, before, doubtful);
        }
        if (!unread.isEmpty())
            Notes << unread << moved << said;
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

QString TImport::OnlineAdjustmentText(const QString &Account, Currency Online, Currency Adjusted, TDateTime Date,
                                     TDateTime Before, bool Doubtful, const QStringList &UserRows)
{
    const QString balance = moneytext::Grouped(Online);
    if (Adjusted.isZero())
        return QStringLiteral("账户“%1”的余额与网银余额%2元一致，没有做“联网余额调整”。").arg(Account, balance);
    const QString day = jetdate::toDate(Date).toString(QStringLiteral("yyyy-MM-dd"));
    const QString amount = (Adjusted > Currency() ? QStringLiteral("+") : QString()) + moneytext::Grouped(Adjusted);
    // What the adjustment stands for: the rows not read, and the balance the book had no record of.
    QString carried =
        Before > 0 ? QStringLiteral("%1之前的余额和没有导入的交易").arg(jetdate::toDate(Before).toString(QStringLiteral("yyyy-MM-dd")))
        : Before < 0 ? QStringLiteral("账户原有的余额和没有导入的交易")
                     : QStringLiteral("没有导入的交易");
    if (!UserRows.isEmpty())
        carried += QStringLiteral("以及账簿中银行没有列出的") + UserRows.join(QStringLiteral("、"));
    if (Doubtful)
        return QStringLiteral("账户“%1”的余额已按网银余额%2元调整：%3的一笔“联网余额调整”补足差额，金额为%4元；"
                              "差额可能是%5，也可能是上面所列相同的交易重复记下了，请核对。")
            .arg(Account, balance, day, amount, carried);
    return QStringLiteral("账户“%1”的余额已按网银余额%2元调整：%3由%4的一笔“联网余额调整”补足，金额为%5元。")
        .arg(Account, balance, carried, day, amount);
}

QString TImport::OpeningAdjustmentText(const QString &Account, Currency Online, Currency Changed, TDateTime Date, bool Doubtful)
{
    const QString day = jetdate::toDate(Date).toString(QStringLiteral("yyyy-MM-dd"));
    const QString amount = (Changed > Currency() ? QStringLiteral("+") : QString()) + moneytext::Grouped(Changed);
    return QStringLiteral("账户“%1”的余额与网银余额%2元一致；按银行给出的%3之前的余额，%3的“联网余额调整”变动了%4元%5，请核对。")
        .arg(Account, moneytext::Grouped(Online), day, amount,
             Doubtful ? QStringLiteral("，差额可能是上面所列相同的交易重复记下了") : QString());
}

TDateTime TImport::OnlineBalanceDay(int AcctID, const TXmlNode *State)
{
    TDateTime day = std::floor(ReadDate(State, "LASTDOWNDATE"));
    jet::Statement last = db()->prepare(QStringLiteral(
        "SELECT max(s.TransDate) FROM TBStatement s JOIN TBTransaction t ON t.ID = s.TransID WHERE s.AcctID = ?1 "
        "AND t.ID > ?2 AND coalesce(t.FIID, '') NOT IN ('OnlineBalaAdjust', 'BalaAdjust')"));
    last.bindInt(1, AcctID);
    last.bindInt(2, m_lastIdBeforeRows);
    if (last.step() && !last.columnIsNull(0))
        day = qMax(day, std::floor(last.columnDouble(0)));
    return day;
}

std::vector<TImport::TBookRow> TImport::BookRows(int AcctID, TDateTime From, TDateTime To)
{
    QString where = QStringLiteral("s.AcctID = ?1 AND coalesce(t.FIID, '') NOT IN ('OnlineBalaAdjust', 'BalaAdjust')");
    if (From > 0)
        where += QStringLiteral(" AND t.TDate >= ?2");
    if (To > 0)
        where += QStringLiteral(" AND t.TDate < ?3");
    jet::Statement st = db()->prepare(
        QStringLiteral("SELECT t.ID, t.TDate, s.TransObjectID, sum(s.Amount), coalesce(t.Description, ''), coalesce(t.FIID, '') "
                       "FROM TBTransaction t JOIN TBStatement s ON s.TransID = t.ID WHERE %1 "
                       "GROUP BY t.ID, s.TransObjectID ORDER BY t.TDate, t.ID")
            .arg(where));
    st.bindInt(1, AcctID);
    if (From > 0)
        st.bindDouble(2, std::floor(From));
    if (To > 0)
        st.bindDouble(3, std::floor(To) + 1);
    std::vector<TBookRow> rows;
    while (st.step())
        rows.push_back({st.columnInt(0), std::floor(st.columnDouble(1)), int(st.columnInt(2)),
                        qint64(std::llround(st.columnDouble(3) * Currency::Scale)), st.columnText(4), st.columnText(5)});
    return rows;
}

std::vector<TImport::TMovedRow> TImport::MovedRowPairs(int AcctID, std::vector<TMovedRow> *Renamed)
{
    std::vector<TMovedRow> pairs;
    const auto w = CutWindows.find(AcctID);
    if (w == CutWindows.end())
        return pairs;
    const TCutWindow &cut = w->second;
    const auto alike = [](const TBookRow &A, const TBookRow &B) {
        return A.object == B.object && A.amount == B.amount && A.text == B.text && A.fiid == B.fiid;
    };
    // The rows read that the book held on their days already are no news.
    std::vector<TBookRow> had = cut.before, fresh;
    for (const TBookRow &row : BookRows(AcctID, cut.from, cut.to)) {
        const auto same = std::find_if(had.begin(), had.end(), [&](const TBookRow &H) { return H.day == row.day && alike(H, row); });
        if (same != had.end())
            had.erase(same);
        else
            fresh.push_back(row);
    }
    if (fresh.empty())
        return pairs;
    std::vector<TBookRow> kept;
    for (const TBookRow &row : BookRows(AcctID, cut.periodFrom, cut.periodTo))
        if (row.day < std::floor(cut.from) || row.day > std::floor(cut.to))
            kept.push_back(row);
    // Each row read takes the nearest alike row kept; the others alike it could have been are noted.
    std::vector<bool> taken(kept.size(), false);
    std::vector<TBookRow> unpaired;
    for (const TBookRow &row : fresh) {
        TMovedRow pair{row, {}, {}};
        int best = -1;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (taken[i] || !alike(kept[i], row))
                continue;
            pair.others.push_back(kept[i]);
            if (best < 0 || std::fabs(kept[i].day - row.day) < std::fabs(kept[size_t(best)].day - row.day))
                best = int(i);
        }
        if (best < 0) {
            unpaired.push_back(row);
            continue;
        }
        taken[size_t(best)] = true;
        pair.kept = kept[size_t(best)];
        pair.others.erase(std::find_if(pair.others.begin(), pair.others.end(), [&](const TBookRow &O) { return O.id == pair.kept.id; }));
        pairs.push_back(pair);
    }
    // A row whose text the bank changed along with its day is alike the kept one in amount alone.
    if (Renamed)
        for (const TBookRow &row : unpaired) {
            std::vector<TBookRow> same;
            for (size_t i = 0; i < kept.size(); ++i)
                if (!taken[i] && kept[i].object == row.object && kept[i].amount == row.amount)
                    same.push_back(kept[i]);
            if (!same.empty())
                Renamed->push_back({row, same.front(), {same.begin() + 1, same.end()}});
        }
    return pairs;
}

bool TImport::SettleMovedRows(int AcctID, const QString &Name, int ObjectID, const Currency *Online, TDateTime Day,
                              QStringList &Lines)
{
    std::vector<TMovedRow> renamed;
    const auto pairs = MovedRowPairs(AcctID, &renamed);
    if (pairs.empty() && renamed.empty())
        return false;
    const auto dayText = [](TDateTime D) { return jetdate::toDate(D).toString(QStringLiteral("yyyy-MM-dd")); };
    // What the book lacks of the bank's balance beyond what the earlier online adjustment carried.
    const bool weighed = Online && ObjectID > 0;
    const auto gapNow = [&] {
        TBalanceList book;
        BookBalancesAt(AcctID, book, Day);
        qint64 gap = (*Online - BookMoney(book, AcctID, ObjectID)).raw;
        if (const auto earlier = EarlierOnline.find(AcctID); earlier != EarlierOnline.end())
            if (const auto carried = earlier->second.find(ObjectID); carried != earlier->second.end())
                gap -= carried->second;
        return gap;
    };
    bool doubtful = false;
    // With every kept row the book, with what the earlier online adjustment carried, either makes the
    // bank's balance (they are rows of the bank as much as those read) or lacks exactly what they carry
    // (the bank moved them to the days read); which of several alike rows moved the balance cannot tell.
    bool settled = false;
    if (weighed && !pairs.empty()) {
        qint64 kept = 0;
        bool ofBalance = true, sole = true;
        for (const TMovedRow &pair : pairs) {
            kept += pair.kept.amount;
            ofBalance = ofBalance && pair.kept.object == ObjectID;
            sole = sole && pair.others.empty();
        }
        const qint64 gap = gapNow();
        if (ofBalance && kept != 0 && gap == 0) {
            settled = true;
        } else if (ofBalance && sole && kept != 0 && gap == -kept) {
            settled = true;
            for (const TMovedRow &pair : pairs) {
                for (const char *sql : {"DELETE FROM TBStatement WHERE TransID = ?1", "DELETE FROM TBTransaction WHERE ID = ?1"}) {
                    jet::Statement st = db()->prepare(QString::fromLatin1(sql));
                    st.bindInt(1, pair.kept.id);
                    st.run();
                }
                Lines << QStringLiteral("账户“%1”：%2已被银行改记在%3，账簿中只保留%3的这一笔。")
                             .arg(Name, RowText(pair.kept), dayText(pair.read.day));
            }
        }
    }
    if (!settled)
        for (const TMovedRow &pair : pairs) {
            std::vector<TDateTime> days{pair.kept.day};
            for (const TBookRow &other : pair.others)
                days.push_back(other.day);
            std::sort(days.begin(), days.end());
            QStringList texts;
            for (TDateTime d : days)
                texts << dayText(d);
            Lines << QStringLiteral("账户“%1”：本次读到的%2与账簿中%3的一笔金额、收支方向和摘要都相同，"
                                    "无法确定是不是银行改了日期的同一笔交易，都留在了账簿中，请核对。")
                         .arg(Name, RowText(pair.read), texts.join(QStringLiteral("或")));
            doubtful = true;
        }
    // A kept row of the same amount under another text explains the balance's difference where the
    // book holds too much in its direction: the bank may have changed the row's day and text. Nothing
    // tells for sure, so both stay and are named, and the adjustment is not said to carry rows not read.
    const qint64 gap = weighed && !renamed.empty() ? gapNow() : 0;
    for (const TMovedRow &pair : renamed) {
        if (weighed && (pair.kept.object != ObjectID || gap == 0 || (gap > 0) == (pair.kept.amount > 0)))
            continue;
        QStringList texts{RowText(pair.kept)};
        for (const TBookRow &other : pair.others)
            texts << RowText(other);
        Lines << QStringLiteral("账户“%1”：本次读到的%2与账簿中%3金额和收支方向相同，可能是银行改了日期和摘要的同一笔交易，"
                                "都留在了账簿中，请核对。")
                     .arg(Name, RowText(pair.read), texts.join(QStringLiteral("或")));
        doubtful = true;
    }
    return doubtful;
}

QString TImport::RowText(const TBookRow &Row)
{
    const Currency amount = Currency::fromRaw(Row.amount);
    return QStringLiteral("%1的%2%3元")
        .arg(jetdate::toDate(Row.day).toString(QStringLiteral("yyyy-MM-dd")),
             Row.text.trimmed().isEmpty() ? QStringLiteral("一笔") : QStringLiteral("“%1”").arg(Row.text.trimmed()),
             (amount > Currency() ? QStringLiteral("+") : QString()) + moneytext::Grouped(amount));
}

TDateTime TImport::UnrecordedBalanceBefore(int AcctID, TDateTime Start)
{
    const auto any = [&](const QString &Where, TDateTime Day) {
        jet::Statement st = db()->prepare(
            QStringLiteral("SELECT 1 FROM TBStatement s JOIN TBTransaction t ON t.ID = s.TransID WHERE s.AcctID = ?1 AND %1 LIMIT 1").arg(Where));
        st.bindInt(1, AcctID);
        if (Where.contains(QLatin1String("?2")))
            st.bindDouble(2, std::floor(Day));
        return st.step();
    };
    if (Start <= 0)
        return any(QStringLiteral("1"), 0) ? 0 : -1;
    if (any(QStringLiteral("s.TransDate < ?2"), Start)
        || any(QStringLiteral("t.FIID = 'BalaAdjust' AND s.TransDate >= ?2 AND s.TransDate < ?2 + 1"), Start))
        return 0;
    return std::floor(Start);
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
