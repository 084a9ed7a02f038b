// A bank plug-in's statement that says what it covers: the days asked of the bank and the days this run
// read whole. Only those days prove what the bank holds: their rows replace the book's; on a day read
// only in part (where a page stopped, a row before the days asked) the rows read join those the book
// kept; a kept row on a day not read whole stays, and where it is alike a row read anew both are named,
// for nothing tells a row the bank moved from a second one. The one online adjustment brings the bank's
// balance on its day, and the box says what it carries.
#include "ImportUt.h"

#include "DBAccess.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace importcoverage {

jet::Connection *db() { return CurrentConnection->GetConnection(); }

QString dayText(TDateTime D) { return jetdate::toDate(D).toString(QStringLiteral("yyyy-MM-dd")); }

// The same row of the bank as far as the book can tell: object, amount, text and marker.
template <class TRow> bool alike(const TRow &A, const TRow &B)
{
    return A.object == B.object && A.amount == B.amount && A.text == B.text && A.fiid == B.fiid;
}

void deleteTransaction(qint64 ID)
{
    for (const char *sql : {"DELETE FROM TBStatement WHERE TransID = ?1", "DELETE FROM TBTransaction WHERE ID = ?1"}) {
        jet::Statement st = db()->prepare(QString::fromLatin1(sql));
        st.bindInt(1, ID);
        st.run();
    }
}

// The account's balance adjustments from one day to another (the opening balances statements brought),
// per object.
std::map<int, std::pair<qint64, std::vector<qint64>>> openingAdjustments(int AcctID, TDateTime Day, TDateTime To = 0)
{
    jet::Statement st = db()->prepare(QStringLiteral(
        "SELECT t.ID, s.TransObjectID, sum(s.Amount) FROM TBTransaction t JOIN TBStatement s ON s.TransID = t.ID "
        "WHERE s.AcctID = ?1 AND t.FIID = 'BalaAdjust' AND t.TDate >= ?2 AND t.TDate < ?3 GROUP BY t.ID, s.TransObjectID"));
    st.bindInt(1, AcctID);
    st.bindDouble(2, std::floor(Day));
    st.bindDouble(3, std::floor(qMax(Day, To)) + 1);
    std::map<int, std::pair<qint64, std::vector<qint64>>> out;
    while (st.step()) {
        auto &of = out[int(st.columnInt(1))];
        of.first += qint64(std::llround(st.columnDouble(2) * Currency::Scale));
        of.second.push_back(st.columnInt(0));
    }
    return out;
}

} // namespace importcoverage

namespace ic = importcoverage;

bool TImport::ReadCoverage(const TXmlNode *Acct, TCoverage &Coverage) const
{
    const TXmlNode *node = FindChildNode(const_cast<TXmlNode *>(Acct), QStringLiteral("COVERAGE"));
    if (!node)
        return false;
    try {
        Coverage.askedBegin = std::floor(ReadDate(node, "ASKEDBEGIN"));
        Coverage.askedEnd = std::floor(ReadDate(node, "ASKEDEND"));
        Coverage.wholeBegin = std::floor(ReadDate(node, "WHOLEBEGIN"));
        Coverage.wholeEnd = std::floor(ReadDate(node, "WHOLEEND"));
    } catch (const EImportValue &) {
        return false;
    }
    if (Coverage.askedBegin <= 0 || Coverage.askedEnd < Coverage.askedBegin)
        return false;
    if (Coverage.wholeBegin <= 0 || Coverage.wholeEnd < Coverage.wholeBegin)
        Coverage.wholeBegin = Coverage.wholeEnd = 0;
    return true;
}

std::map<QString, std::pair<std::set<TDateTime>, QSet<QString>>> TImport::ReadRowsOf(const QSet<QString> &Names)
{
    std::map<QString, std::pair<std::set<TDateTime>, QSet<QString>>> rows;
    if (!GetSection(QStringLiteral("TRANSLIST"), false))
        return rows;
    StreamTransList([&](const TXmlNode &Record) {
        TDateTime day = 0;
        try {
            day = std::floor(ReadDate(&Record, "TRANSDATE"));
        } catch (const EImportValue &) {
            return;
        }
        if (day <= 0)
            return;
        const QString fiid = ReadText(&Record, "FIID");
        for (const auto &entry : Record.Children())
            for (const char *slot : {"ACCTNAME", "OUTACCT", "INACCT"}) {
                const QString name = ReadText(entry.get(), slot);
                if (name.isEmpty() || !Names.contains(name))
                    continue;
                auto &of = rows[name];
                of.first.insert(day);
                of.second.insert(fiid);
            }
    });
    return rows;
}

void TImport::DeleteMarkedTransactions(int AcctID, TDateTime From, TDateTime To, const QSet<QString> &Markers)
{
    if (Markers.isEmpty() || From > To)
        return;
    QStringList params;
    for (int i = 0; i < Markers.size(); ++i)
        params << QStringLiteral("?%1").arg(i + 4);
    const QString where = QStringLiteral("(AcctNo1 = ?1 OR AcctNo2 = ?1) AND TDate >= ?2 AND TDate < ?3 AND FIID IN (%1)")
                              .arg(params.join(QLatin1Char(',')));
    for (const QString &sql : {QStringLiteral("DELETE FROM TBStatement WHERE TransID IN (SELECT ID FROM TBTransaction WHERE %1)"),
                               QStringLiteral("DELETE FROM TBTransaction WHERE %1")}) {
        jet::Statement st = ic::db()->prepare(sql.arg(where));
        st.bindInt(1, AcctID);
        st.bindDouble(2, std::floor(From));
        st.bindDouble(3, std::floor(To) + 1);
        int slot = 4;
        for (const QString &marker : Markers)
            st.bindText(slot++, marker);
        st.run();
    }
}

void TImport::PrepareCoveredWindow(int AcctID, TXmlNode *Acct, const TXmlNode *Window, TCoveredAccount &Account)
{
    const TCoverage &c = Account.coverage;
    const bool whole = c.wholeBegin > 0;
    const bool online = BringsOnlineBalance(Acct);
    Account.complete = whole && UnreadLines(Acct).isEmpty() && c.wholeBegin <= c.askedBegin && c.wholeEnd >= c.askedEnd;
    // The book's rows of the days read, as they were: the rows read are weighed against them.
    if (!Account.readDays.empty())
        for (const TBookRow &row : BookRows(AcctID, *Account.readDays.begin(), *Account.readDays.rbegin()))
            if (Account.readDays.count(row.day))
                Account.before.push_back(row);
    if (!whole)
        return;
    // A whole statement brings no closing balance of its own: the book's balance at its end stays what
    // it was for the later rows, unless the bank's balance of today comes to set it.
    if (AddTransType == 3 && Account.complete && !online && HasTransactionsAfter(AcctID, c.wholeEnd))
        BookBalancesAt(AcctID, WindowBalances, c.wholeEnd);
    // A whole statement's opening balance, on its first day, where no row it lists lies before the days
    // it read whole (that row's day holds rows of an earlier statement too).
    TDateTime begin = 0, end = 0;
    TBalanceList opening;
    if (AddTransType == 3 && Account.complete && Window && windowDates(Window, begin, end) && begin > 0
        && std::floor(begin) >= c.wholeBegin && (Account.readDays.empty() || *Account.readDays.begin() >= c.wholeBegin))
        WindowOpening(AcctID, Acct, Window, opening);
    // The days asked and read whole lose every row. The adjustments there give way only to new ones: a
    // run that brings no opening balance keeps the one a whole run proved, a run without the bank's
    // balance the online adjustment it has.
    const TDeleted which = !opening.empty() ? (online ? TDeleted::All : TDeleted::AllButOnlineAdjustments)
                                            : TDeleted::AllButAdjustments;
    // The adjustments the days replaced held: what the opening balance changes is weighed against them.
    const auto replaced = opening.empty() ? decltype(ic::openingAdjustments(AcctID, begin))()
                                          : ic::openingAdjustments(AcctID, qMin(c.wholeBegin, std::floor(begin)), c.wholeEnd);
    const TDateTime from = qMax(c.wholeBegin, c.askedBegin), to = qMin(c.wholeEnd, c.askedEnd);
    if (from <= to)
        DeleteAcctTransactions(AcctID, from, to, which);
    // Beyond the days asked (tomorrow, where the bank books ahead) the bank's rows alone: a row the user
    // planned there stays the user's.
    QSet<QString> bank = Account.markers;
    if (!opening.empty())
        bank.insert(QStringLiteral("BalaAdjust"));
    if (c.wholeEnd > c.askedEnd)
        DeleteMarkedTransactions(AcctID, qMax(c.wholeBegin, c.askedEnd + 1), c.wholeEnd, bank);
    if (c.wholeBegin < c.askedBegin)
        DeleteMarkedTransactions(AcctID, c.wholeBegin, qMin(c.wholeEnd, c.askedBegin - 1), bank);
    if (opening.empty())
        return;
    TBalanceList book;
    BookBalancesAt(AcctID, book, std::floor(begin));
    ReconcileBalances(AcctID, book, QStringLiteral("BalaAdjust"), opening, std::floor(begin));
    Account.opening = opening;
    Account.openingDay = std::floor(begin);
    for (const auto &[object, now] : ic::openingAdjustments(AcctID, begin))
        Account.openingShift[object] += now.first;
    for (const auto &[object, was] : replaced)
        Account.openingShift[object] -= was.first;
}

void TImport::ApplyCoveredBalance(int AcctID, TXmlNode *Acct, const TXmlNode *Window)
{
    const TCoveredAccount &account = Covered[AcctID];
    const TCoverage &c = account.coverage;
    const QString name = ReadText(Acct, "NAME");
    const auto wholeDay = [&](TDateTime D) { return c.wholeBegin > 0 && D >= c.wholeBegin && D <= c.wholeEnd; };
    const auto ofRun = [&](const TBookRow &R) { return R.id > m_lastIdBeforeRows; };

    // The whole statement's closing balance, for the rows after it.
    {
        bool any = false;
        for (const TBalanceItem &b : WindowBalances)
            any = any || b.acct == AcctID;
        if (any) {
            TBalanceList book;
            BookBalancesAt(AcctID, book, c.wholeEnd);
            ReconcileBalances(AcctID, book, QStringLiteral("BalaAdjust"), WindowBalances, c.wholeEnd);
        }
    }

    // Each row read is matched with a row alike the book held on its day before: on a day read whole
    // that one was replaced by it; on a day read in part the book still holds it, and the row read goes.
    // A row read that matches none is news to the book.
    std::vector<TBookRow> had = account.before, fresh;
    std::vector<qint64> held; // the kept rows a row read matched
    std::vector<TBookRow> read; // the rows read on days read whole
    if (!account.readDays.empty())
        for (const TBookRow &row : BookRows(AcctID, *account.readDays.begin(), *account.readDays.rbegin())) {
            if (!ofRun(row) || !account.readDays.count(row.day))
                continue;
            if (wholeDay(row.day))
                read.push_back(row);
            const auto same = std::find_if(had.begin(), had.end(), [&](const TBookRow &H) { return H.day == row.day && ic::alike(H, row); });
            if (same == had.end()) {
                fresh.push_back(row);
                continue;
            }
            if (!wholeDay(row.day)) {
                held.push_back(same->id);
                ic::deleteTransaction(row.id);
            }
            had.erase(same);
        }

    // A kept row before the statement's first day alike a row read on a day read whole, where the bank's
    // balance before that day lacks just that row: the bank moved it into the statement. It goes, and
    // the opening balance's adjustment no longer stands for it.
    std::map<int, qint64> shift = account.openingShift;
    if (account.complete && !account.opening.empty()) {
        std::vector<TBookRow> before;
        for (const TBookRow &row : BookRows(AcctID, c.askedBegin - 3, account.openingDay - 1))
            if (!ofRun(row) && !wholeDay(row.day) && account.markers.contains(row.fiid)
                && std::find(held.begin(), held.end(), row.id) == held.end())
                before.push_back(row);
        for (const TBookRow &row : read) {
            const auto moved = std::find_if(before.begin(), before.end(), [&](const TBookRow &K) {
                return ic::alike(K, row) && K.amount != 0 && shift[K.object] == -K.amount;
            });
            if (moved == before.end())
                continue;
            ic::deleteTransaction(moved->id);
            const auto adjusted = ic::openingAdjustments(AcctID, account.openingDay);
            if (const auto of = adjusted.find(moved->object); of != adjusted.end()) {
                for (const qint64 id : of->second.second)
                    ic::deleteTransaction(id);
                AddBalanceAdjustment(AcctID, moved->object, QStringLiteral("BalaAdjust"),
                                     Currency::fromRaw(of->second.first + moved->amount), account.openingDay);
            }
            shift[moved->object] += moved->amount;
            held.push_back(moved->id);
            before.erase(moved);
        }
    } else if (account.complete && BringsOnlineBalance(Acct) && !account.readDays.empty()) {
        // Without an opening balance the bank's balance of its day proves it: the one difference left
        // after a statement read whole is just that row.
        const TXmlNode *state = FindChildNode(Acct, QStringLiteral("ACCTSTAT"));
        const int object = CurrencyIdOf(ReadText(Acct, "CURRNAME"), ReadInt(Acct, "CURRTYPE"));
        const TDateTime day = qMax(std::floor(ReadDate(state, "LASTDOWNDATE")), *account.readDays.rbegin());
        TBalanceList book;
        BookBalancesAt(AcctID, book, day);
        qint64 gap = BookMoney(book, AcctID, object).raw - ReadMoney(state, "ONLINEBALA").raw;
        std::vector<TBookRow> before;
        for (const TBookRow &row : BookRows(AcctID, c.askedBegin - 3, c.askedBegin - 1))
            if (!ofRun(row) && !wholeDay(row.day) && account.markers.contains(row.fiid) && row.object == object
                && std::find(held.begin(), held.end(), row.id) == held.end())
                before.push_back(row);
        for (const TBookRow &row : read) {
            const auto moved = std::find_if(before.begin(), before.end(),
                                            [&](const TBookRow &K) { return ic::alike(K, row) && K.amount != 0 && gap == K.amount; });
            if (moved == before.end())
                continue;
            ic::deleteTransaction(moved->id);
            gap -= moved->amount;
            held.push_back(moved->id);
            before.erase(moved);
        }
    }

    // A row read anew alike a row of the bank the book keeps on a day not read whole may be that row,
    // moved by the bank, or a second one: both stay and are named.
    QStringList named;
    if (!fresh.empty()) {
        TDateTime from = c.askedBegin - 3, to = qMax(c.askedEnd, *account.readDays.rbegin()) + 1;
        std::vector<TBookRow> kept;
        for (const TBookRow &row : BookRows(AcctID, from, to))
            if (!ofRun(row) && !wholeDay(row.day) && account.markers.contains(row.fiid)
                && std::find(held.begin(), held.end(), row.id) == held.end())
                kept.push_back(row);
        for (const TBookRow &row : fresh) {
            QStringList same, renamed;
            for (const TBookRow &k : kept) {
                if (k.object != row.object || k.amount != row.amount)
                    continue;
                if (ic::alike(k, row))
                    same << ic::dayText(k.day);
                else
                    renamed << RowText(k);
            }
            if (!same.isEmpty())
                named << QStringLiteral("账户“%1”：本次读到的%2与账簿中%3的一笔金额、收支方向和摘要都相同，"
                                        "无法确定是不是银行改了日期的同一笔交易，都留在了账簿中，请核对。")
                             .arg(name, RowText(row), same.join(QStringLiteral("或")));
            else if (!renamed.isEmpty())
                named << QStringLiteral("账户“%1”：本次读到的%2与账簿中%3金额和收支方向相同，可能是银行改了日期和摘要的同一笔交易，"
                                        "都留在了账簿中，请核对。")
                             .arg(name, RowText(row), renamed.join(QStringLiteral("或")));
        }
    }

    // The one adjustment, on the bank's day: the bank's balance holds every row it listed. A row of the
    // user's dated after the day the bank gave its balance (a payment planned) is no part of it.
    const QStringList unread = UnreadLines(Acct);
    QString said = QStringLiteral("账户“%1”的余额没有调整，请核对该账户的余额。").arg(name);
    if (BringsOnlineBalance(Acct)) {
        const TXmlNode *state = FindChildNode(Acct, QStringLiteral("ACCTSTAT"));
        const int object = CurrencyIdOf(ReadText(Acct, "CURRNAME"), ReadInt(Acct, "CURRTYPE"));
        if (object > 0) {
            const Currency online = ReadMoney(state, "ONLINEBALA");
            const TDateTime down = std::floor(ReadDate(state, "LASTDOWNDATE"));
            // Its day: the day it was given, or the latest day of a row listed when later (a row read again
            // on a day read in part is one the bank listed, though the book held it already).
            const TDateTime day = account.readDays.empty() ? down : qMax(down, *account.readDays.rbegin());
            QStringList userRows;
            qint64 planned = 0;
            for (const TBookRow &row : BookRows(AcctID, qMin(down, day), day)) {
                if (ofRun(row) || account.markers.contains(row.fiid) || row.object != object)
                    continue;
                if (row.day > down)
                    planned += row.amount;
                else if (row.day == day)
                    userRows << RowText(row);
            }
            TBalanceList book;
            BookBalancesAt(AcctID, book, day);
            const Currency before = BookMoney(book, AcctID, object) - Currency::fromRaw(planned);
            SetBalanceItem(AcctID, object, book, before.toDouble());
            TBalanceList targets{{AcctID, object, online.toDouble()}};
            ReconcileBalances(AcctID, book, QStringLiteral("OnlineBalaAdjust"), targets, day);
            // The statement's first day: of its window, or the first day asked when it framed none.
            TDateTime first = 0, last = 0;
            if (!Window || !windowDates(Window, first, last) || first <= 0)
                first = c.askedBegin;
            const TDateTime start = unread.isEmpty() ? 0 : UnrecordedBalanceBefore(AcctID, first);
            said = OnlineAdjustmentText(name, online, online - before, day, start, !named.isEmpty(), userRows);
            // The bank's balance before the statement's first day moved that day's adjustment instead.
            if ((online - before).isZero() && shift[object] != 0)
                said = OpeningAdjustmentText(name, online, Currency::fromRaw(shift[object]), account.openingDay, !named.isEmpty());
        }
    }
    if (!unread.isEmpty() || !named.isEmpty())
        Notes << unread << named << said;
}
