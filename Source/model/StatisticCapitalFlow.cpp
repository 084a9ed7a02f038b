// The cash-flow movements (the rows of GetAcctCapitalDetailSQL) from one walk of the period's lines,
// and their sums per kind of movement as the cash-flow page shows them without details.
//
// The select joins every line of the period to its whole transaction row and its kind, and sorts all
// of them by key; a data set then holds every column of every row. The walk reads the lines from the
// covering index TBStatement_AcctDate alone, in an order that keeps the lines of one select row
// together, the transactions of the lines' span of IDs once in file order (only the columns shown),
// the kinds, accounts and money objects once, and sums here, exactly in ten-thousandths.
#include "Statistic.h"
#include "StatisticHeaders.h"

#include "DBAccess.h"
#include "ErrProcess.h"

#include "Currency.h"
#include "JetConnection.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <tuple>

// Names of their own: the model's sources compile in unity batches.
namespace {

// The account kinds whose money the cash flow follows, and the kinds of transaction it leaves out:
// the orders of funds and new shares and the money returned from them.
constexpr const char *FlowAcctKinds = "1,2,3,4,8,9,10,12";
bool flowLeftOut(qint64 Kind) { return Kind == 60 || Kind == 61 || Kind == 66 || Kind == 67; }
// The most IDs a dense table of transactions covers; a wider span goes into a hash.
constexpr qint64 FlowMaxDenseSpan = qint64(1) << 21;
constexpr int FlowNullCategory = std::numeric_limits<int>::min();

// What a movement shows of its transaction.
struct TFlowHeader
{
    int Category = FlowNullCategory;
    qint32 Description = 0; // a place in the texts
    int Kind = 0;
};

// The transactions of a span of IDs that the select's filters keep (person, kind), read once in
// file order, each description held once. The kinds are sorted out here: a list of kinds in the
// statement is looked up in a table of its own for every row.
class TFlowHeaders
{
public:
    // PersonFilter: the person clause; IncExpOnly: incomes and expenses (kinds 1 and 2) alone.
    void Read(jet::Connection *Db, const QString &PersonFilter, bool IncExpOnly, QString &SQL, qint64 First, qint64 Last,
              QStringList &Texts)
    {
        m_headers.Reset(First, Last, FlowMaxDenseSpan);
        // The places of the descriptions by their stored bytes: a text met before is not decoded again.
        QHash<QByteArray, qint32> placeOf;
        SQL = QStringLiteral("SELECT ID, TransType, CategoryID, Description FROM TBTransaction WHERE ID>=?1 AND ID<=?2")
            + PersonFilter;
        jet::Statement st = Db->prepare(SQL);
        st.bindInt(1, First);
        st.bindInt(2, Last);
        while (st.step()) {
            // A transaction without a kind is not joined by the select either.
            if (st.columnIsNull(1))
                continue;
            const qint64 kind = st.columnInt(1);
            if (flowLeftOut(kind) || (IncExpOnly && kind != 1 && kind != 2))
                continue;
            TFlowHeader h;
            h.Kind = int(kind);
            h.Category = st.columnIsNull(2) ? FlowNullCategory : int(st.columnInt(2));
            if (!st.columnIsNull(3)) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st.handle(), 3));
                const int size = sqlite3_column_bytes(st.handle(), 3);
                const QByteArray stored = QByteArray::fromRawData(text ? text : "", size);
                auto place = placeOf.constFind(stored);
                if (place == placeOf.cend()) {
                    place = placeOf.insert(QByteArray(stored.constData(), stored.size()), qint32(Texts.size()));
                    // An empty description is a text of its own, apart from a missing one.
                    Texts << (size ? QString::fromUtf8(stored) : QStringLiteral(""));
                }
                h.Description = *place;
            }
            m_headers.Put(st.columnInt(0), h);
        }
    }
    const TFlowHeader *Find(qint64 ID) const { return m_headers.Find(ID); }

private:
    statisticwalk::TIdTable<TFlowHeader> m_headers;
};

struct TFlowAcct
{
    int Kind = 0, Currency = 0;
};

// A text as the book orders and groups it: the UTF-8 bytes with the ASCII letters in lower case; a
// missing text (place 0) before every other.
struct TFlowFoldedTexts
{
    explicit TFlowFoldedTexts(const QStringList &Texts) : texts(Texts), folded(size_t(Texts.size()), -2) {}
    // The place of the text's folded form among the folded texts; -1 for the missing text.
    int of(int Place)
    {
        int &f = folded[size_t(Place)];
        if (f == -2) {
            if (Place == 0) {
                f = -1;
            } else {
                QByteArray bytes = texts.at(Place).toUtf8();
                for (char &c : bytes)
                    if (c >= 'A' && c <= 'Z')
                        c = char(c - 'A' + 'a');
                auto known = ids.constFind(bytes);
                if (known == ids.cend()) {
                    known = ids.insert(bytes, int(forms.size()));
                    forms.push_back(bytes);
                }
                f = *known;
            }
        }
        return f;
    }
    // Folded places compared in the book's order.
    bool less(int A, int B) const
    {
        if (A == B || B == -1)
            return false;
        if (A == -1)
            return true;
        return forms[size_t(A)] < forms[size_t(B)];
    }

    const QStringList &texts;
    std::vector<int> folded;
    QHash<QByteArray, int> ids;
    std::vector<QByteArray> forms;
};

// The key of a sum without details.
struct TFlowSumKey
{
    int Acct = 0, Kind = 0, Object = 0, Currency = 0, AcctType = 0, Description = 0;
    bool Inflow = false;
    bool operator==(const TFlowSumKey &o) const
    {
        return std::tie(Acct, Kind, Object, Currency, AcctType, Description, Inflow)
            == std::tie(o.Acct, o.Kind, o.Object, o.Currency, o.AcctType, o.Description, o.Inflow);
    }
};

size_t qHash(const TFlowSumKey &Key, size_t Seed = 0) noexcept
{
    return qHashMulti(Seed, Key.Acct, Key.Kind, Key.Object, Key.Currency, Key.AcctType, Key.Description, Key.Inflow);
}

} // namespace

bool TStatistic::ReadAcctCapitalMoves(TReportSet &Set, TCapitalFlowMoves &Moves, const std::function<void(int)> &Step)
{
    Moves.Rows.clear();
    Moves.Texts = QStringList{QString()};
    PrepareFilters(Set);
    if (!CurrentConnection)
        return false;
    double from = 0, to = 0;
    if (!PeriodWholeDays(Set, false, from, to))
        return false;
    jet::Connection *db = CurrentConnection->GetConnection();
    // A chosen category list keeps only incomes and expenses of those categories.
    const bool chosen = !CateList.isEmpty() && CateList != QLatin1String("-1") && CateList != QLatin1String("0");
    const QString acctFilter = QStringLiteral(" c.ID %1 IN (%2) AND c.HideFlag=0 AND c.AcctType IN (%3) AND c.CAcct=0")
                                   .arg(AcctNot, AcctList, QLatin1String(FlowAcctKinds));
    QString sql;
    try {
        const QSet<int> money = statisticwalk::ReadMoneyObjects(db, sql);
        QHash<int, TFlowAcct> accts;
        sql = QStringLiteral("SELECT c.ID, c.AcctType, c.CurrType FROM TBStdAcct AS c WHERE") + acctFilter;
        {
            jet::Statement st = db->prepare(sql);
            while (st.step())
                accts.insert(int(st.columnInt(0)), {int(st.columnInt(1)), int(st.columnInt(2))});
        }
        // The lines of one account, day, transaction and object come one after the other in the
        // index's order: one row of the select. They are read once and held (with the span of
        // transaction IDs they refer to) while the transactions of that span are read.
        struct TLine
        {
            qint64 Trans = 0;
            double Date = 0;
            qint64 Amount = 0;
            int Acct = 0, Object = 0;
            bool NoAmount = false;
        };
        std::vector<TLine> period;
        qint64 first = std::numeric_limits<qint64>::max(), last = std::numeric_limits<qint64>::min();
        sql = QStringLiteral("SELECT a.AcctID, a.TransID, a.TransObjectID, a.Amount, a.TransDate FROM TBStdAcct AS c CROSS JOIN "
                             "TBStatement AS a WHERE a.AcctID=c.ID AND")
            + acctFilter
            + QStringLiteral(" AND a.TransDate>=?1 AND a.TransDate<=?2 AND a.TransObjectID %1 IN (%2) AND a.CategoryID %3 IN (%4) "
                             "ORDER BY c.ID, a.TransDate, a.TransID, a.TransObjectID")
                  .arg(ObjNot, ObjList, CateNot, CateList);
        {
            jet::Statement st = db->prepare(sql);
            st.bindDouble(1, from);
            st.bindDouble(2, to);
            int read = 0;
            while (st.step()) {
                if (Step)
                    Step(++read);
                // A line without its money object or its transaction is not joined by the select.
                const int object = int(st.columnInt(2));
                if (!money.contains(object) || st.columnIsNull(1))
                    continue;
                TLine line;
                line.Trans = st.columnInt(1);
                line.Acct = int(st.columnInt(0));
                line.Object = object;
                line.NoAmount = st.columnIsNull(3);
                line.Amount = line.NoAmount ? 0 : Currency::fromDouble(st.columnDouble(3)).raw;
                line.Date = st.columnDouble(4);
                first = std::min(first, line.Trans);
                last = std::max(last, line.Trans);
                period.push_back(line);
            }
        }
        if (period.empty())
            return true;
        TFlowHeaders headers;
        headers.Read(db,
                     QStringLiteral(" AND PersonID %1 IN (%2)").arg(PersonNot, PersonList), chosen, sql, first, last, Moves.Texts);
        // The places of the kinds' names, taken in the order of the kinds' IDs.
        QHash<int, int> kindNames;
        {
            const QHash<int, QString> names = statisticwalk::ReadKindNames(db, sql);
            QList<int> ids = names.keys();
            std::sort(ids.begin(), ids.end());
            for (const int id : std::as_const(ids))
                if (!names.value(id).isNull()) {
                    kindNames.insert(id, int(Moves.Texts.size()));
                    Moves.Texts << names.value(id);
                }
        }

        // An account's rows are held until its last and then put in the select's order, by object
        // first (the index gives them by day first); an account of one object needs no reordering.
        std::vector<TCapitalFlowMove> &rows = Moves.Rows;
        size_t accountStart = 0;
        bool objects = false;
        auto closeAccount = [&] {
            if (objects)
                std::stable_sort(rows.begin() + qptrdiff(accountStart), rows.end(),
                                 [](const TCapitalFlowMove &A, const TCapitalFlowMove &B) { return A.TransObjectID < B.TransObjectID; });
            accountStart = rows.size();
            objects = false;
        };
        TCapitalFlowMove *open = nullptr;
        for (const TLine &line : period) {
            if (open && line.Acct == open->AcctID && line.Object == open->TransObjectID && line.Date == open->TransDate
                && line.Trans == open->TransID) {
                open->Amount += line.Amount;
                open->NoAmount = open->NoAmount && line.NoAmount;
                continue;
            }
            const TFlowHeader *header = headers.Find(line.Trans);
            if (!header)
                continue;
            if (rows.size() > accountStart && rows.back().AcctID != line.Acct)
                closeAccount();
            objects = objects || (rows.size() > accountStart && rows[accountStart].TransObjectID != line.Object);
            TCapitalFlowMove &move = rows.emplace_back();
            const TFlowAcct acct = accts.value(line.Acct);
            move.AcctID = line.Acct;
            move.AcctType = acct.Kind;
            move.AcctCurrType = acct.Currency;
            move.TransObjectID = line.Object;
            move.TransType = header->Kind;
            move.CategoryID = header->Category == FlowNullCategory ? 0 : header->Category;
            move.TransDate = line.Date;
            move.TransID = line.Trans;
            move.Amount = line.Amount;
            move.NoAmount = line.NoAmount;
            move.TransName = kindNames.value(header->Kind, 0);
            move.Description = header->Description;
            open = &move;
        }
        closeAccount();
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, sql);
        Moves.Rows.clear();
        return false;
    }
    return true;
}

void TStatistic::SumCapitalMoves(TCapitalFlowMoves &Moves, bool ByAcct)
{
    TFlowFoldedTexts folded(Moves.Texts);
    struct TSum
    {
        TCapitalFlowMove Move;
        TFlowSumKey Key;
        int NameFolded = -1;
        bool Category = false; // a category seen (the greatest is kept)
    };
    std::vector<TSum> sums;
    QHash<TFlowSumKey, size_t> at;
    for (const TCapitalFlowMove &m : Moves.Rows) {
        const TFlowSumKey key{ByAcct ? m.AcctID : 0, m.TransType, m.TransObjectID, m.AcctCurrType, ByAcct ? m.AcctType : 0,
                          folded.of(m.Description), m.Inflow()};
        auto it = at.constFind(key);
        if (it == at.cend()) {
            it = at.insert(key, sums.size());
            TSum &s = sums.emplace_back();
            s.Key = key;
            s.NameFolded = folded.of(m.TransName);
            s.Move.AcctID = key.Acct;
            s.Move.AcctType = key.AcctType;
            s.Move.AcctCurrType = m.AcctCurrType;
            s.Move.TransObjectID = m.TransObjectID;
            s.Move.TransType = m.TransType;
            s.Move.TransName = m.TransName;
            s.Move.Description = m.Description;
            s.Move.TransDate = m.TransDate;
            s.Move.NoAmount = true;
        }
        TSum &s = sums[*it];
        s.Move.Amount += m.Amount;
        s.Move.NoAmount = s.Move.NoAmount && m.NoAmount;
        // The group shows the description of its first row of the latest day.
        if (m.TransDate > s.Move.TransDate) {
            s.Move.TransDate = m.TransDate;
            s.Move.Description = m.Description;
        }
        s.Move.CategoryID = s.Category ? std::max(s.Move.CategoryID, m.CategoryID) : m.CategoryID;
        s.Category = true;
    }
    // The grouping's order: account, kind's name, object, kind, account currency, account kind,
    // inflows ("流入") before outflows ("流出"), description.
    std::sort(sums.begin(), sums.end(), [&folded](const TSum &A, const TSum &B) {
        if (A.Key.Acct != B.Key.Acct)
            return A.Key.Acct < B.Key.Acct;
        if (A.NameFolded != B.NameFolded)
            return folded.less(A.NameFolded, B.NameFolded);
        const auto a = std::tuple(A.Key.Object, A.Key.Kind, A.Key.Currency, A.Key.AcctType, !A.Key.Inflow);
        const auto b = std::tuple(B.Key.Object, B.Key.Kind, B.Key.Currency, B.Key.AcctType, !B.Key.Inflow);
        if (a != b)
            return a < b;
        return folded.less(A.Key.Description, B.Key.Description);
    });
    Moves.Rows.clear();
    Moves.Rows.reserve(sums.size());
    for (const TSum &s : sums)
        Moves.Rows.push_back(s.Move);
}
