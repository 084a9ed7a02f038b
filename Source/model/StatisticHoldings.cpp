// The holdings of one object type per account up to a date (the rows of GetHoldingOfTypeSQL) from
// one walk of the chosen accounts' lines.
//
// The select joins every line up to the date to its transaction, sums per account and object, then
// joins the sums to the account, the object and the insurance table and sorts them: most of its
// time goes to the transaction lookups of the lines and the sorter. The walk reads the lines from
// the covering index TBStatement_AcctDate alone, tells a line's transaction from a table of the
// transaction IDs (read from a narrow index of the transactions), reads a transaction's kind
// only for the lines whose category makes it matter, and sums here, exactly in ten-thousandths.
#include "Statistic.h"
#include "StatisticHeaders.h"

#include "DBAccess.h"
#include "ErrProcess.h"

#include "Currency.h"
#include "JetConnection.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

namespace {

// A line that is summed as 0: the loss of a given-up right (category 23 of kind 65) and the
// subscription reserve (71 shares, 76 funds), whose money has not left the account.
constexpr int LossCategory = 23, ShareReserve = 71, FundReserve = 76;
constexpr int GivenUpRight = 65;

// The most IDs a dense table of transactions covers (one byte each); a wider span goes into a set.
constexpr qint64 MaxDenseSpan = qint64(1) << 24;

struct TAcctOfHolding
{
    int Kind = 0;
    int Owner = 0;
    bool NoOwner = false;
    int Currency = 0;
};

// A line up to the date as the walk holds it while the transactions are read.
struct THeldLine
{
    qint64 Trans = 0;
    qint64 Amount = 0; // ten-thousandths
    int Acct = 0, Object = 0;
    bool HasAmount = false;
    bool Reserve = false; // a subscription reserve line: counted as 0
    bool Loss = false;    // category 23: counted as 0 when its transaction gives up a right
};

// The transactions that exist among the IDs First..Last. SQL holds each statement while it runs.
class TTransactionIDs
{
public:
    void Read(jet::Connection *Db, qint64 First, qint64 Last, QString &SQL)
    {
        m_ids.Reset(First, Last, MaxDenseSpan);
        // Every ID of the table, from the narrowest index that covers it (the planner's choice):
        // reading the span through the table would step over its wide rows.
        SQL = QStringLiteral("SELECT ID FROM TBTransaction");
        jet::Statement st = Db->prepare(SQL);
        while (st.step()) {
            const qint64 id = st.columnInt(0);
            if (id >= First && id <= Last)
                m_ids.Put(id, 1);
        }
    }
    bool Contains(qint64 ID) const { return m_ids.Find(ID) != nullptr; }

private:
    statisticwalk::TIdTable<quint8> m_ids;
};

} // namespace

bool TStatistic::ReadHoldingsOfType(TReportSet &Set, int ObjectType, std::vector<THoldingRow> &Rows)
{
    Rows.clear();
    PrepareFilters(Set);
    TDBConnect *connection = Query ? Query->GetConnection() : CurrentConnection;
    if (!connection || ObjectType <= 0)
        return false;
    // The date compares as a whole day, as the select's date literal does.
    const QDate endDay = jetdate::toDate(Set.GetEndDate());
    if (!endDay.isValid())
        return false;
    const double end = jetdate::fromDate(endDay);
    jet::Connection *db = connection->GetConnection();
    QString sql;
    try {
        QHash<int, TAcctOfHolding> accounts;
        sql = QStringLiteral("SELECT ID, AcctType, Owner, CurrType FROM TBStdAcct WHERE ID %1 IN (%2) AND HideFlag=0 AND "
                             "AcctType %3 IN (%4)")
                  .arg(AcctNot, AcctList, KindNot, KindList);
        {
            jet::Statement st = db->prepare(sql);
            while (st.step())
                accounts.insert(int(st.columnInt(0)), {int(st.columnInt(1)), int(st.columnInt(2)), st.columnIsNull(2),
                                                       int(st.columnInt(3))});
        }
        if (accounts.isEmpty())
            return true;

        QSet<int> objects;
        sql = QStringLiteral("SELECT TransObjID FROM TBStdTransObject WHERE ObjectTypeID=?1 AND TransObjID %1 IN (%2)")
                  .arg(ObjNot, ObjList);
        {
            jet::Statement st = db->prepare(sql);
            st.bindInt(1, ObjectType);
            while (st.step())
                objects.insert(int(st.columnInt(0)));
        }
        if (objects.isEmpty())
            return true;

        // The chosen accounts' lines up to the date, account by account from the account and date
        // index, which holds every column read here.
        std::vector<THeldLine> lines;
        qint64 firstTrans = std::numeric_limits<qint64>::max(), lastTrans = std::numeric_limits<qint64>::min();
        sql = QStringLiteral("SELECT a.AcctID, a.TransID, a.TransObjectID, a.CategoryID, a.Amount FROM TBStdAcct AS c "
                             "CROSS JOIN TBStatement AS a WHERE a.AcctID=c.ID AND c.ID %1 IN (%2) AND c.HideFlag=0 AND "
                             "c.AcctType %3 IN (%4) AND a.TransDate<=?1")
                  .arg(AcctNot, AcctList, KindNot, KindList);
        {
            jet::Statement st = db->prepare(sql);
            st.bindDouble(1, end);
            while (st.step()) {
                // A line without a transaction or of an object of another type joins nothing.
                if (st.columnIsNull(1) || st.columnIsNull(2))
                    continue;
                const int object = int(st.columnInt(2));
                if (!objects.contains(object))
                    continue;
                const bool hasCategory = !st.columnIsNull(3);
                const qint64 category = st.columnInt(3);
                THeldLine line;
                line.Acct = int(st.columnInt(0));
                line.Trans = st.columnInt(1);
                line.Object = object;
                line.Reserve = hasCategory && (category == ShareReserve || category == FundReserve);
                line.Loss = hasCategory && category == LossCategory;
                line.HasAmount = !st.columnIsNull(4);
                line.Amount = Currency::fromDouble(st.columnDouble(4)).raw; // NULL reads as 0
                firstTrans = std::min(firstTrans, line.Trans);
                lastTrans = std::max(lastTrans, line.Trans);
                lines.push_back(line);
            }
        }
        if (lines.empty())
            return true;
        TTransactionIDs transactions;
        transactions.Read(db, firstTrans, lastTrans, sql);

        // The kinds of the loss lines' transactions, each looked up by its key.
        QHash<qint64, bool> givenUp;
        sql = QStringLiteral("SELECT TransType FROM TBTransaction WHERE ID=?1");
        struct TSum
        {
            qint64 Sum = 0;
            bool Any = false;
        };
        // Per account and object, in the select's order of objects within an account.
        std::map<std::pair<int, int>, TSum> sums;
        // The lines of an account and object mostly follow one another: their sum is found once.
        std::pair<int, int> lastKey;
        TSum *last = nullptr;
        for (const THeldLine &line : lines) {
            if (!transactions.Contains(line.Trans))
                continue;
            const std::pair<int, int> key{line.Acct, line.Object};
            if (!last || key != lastKey) {
                last = &sums[key];
                lastKey = key;
            }
            TSum &sum = *last;
            bool zeroed = line.Reserve;
            if (!zeroed && line.Loss) {
                auto known = givenUp.constFind(line.Trans);
                if (known == givenUp.cend()) {
                    jet::Statement st = db->prepare(sql);
                    st.bindInt(1, line.Trans);
                    known = givenUp.insert(line.Trans, st.step() && !st.columnIsNull(0) && st.columnInt(0) == GivenUpRight);
                }
                zeroed = *known;
            }
            // A zeroed line adds a 0 even where its amount is NULL; a NULL amount adds nothing.
            if (zeroed || line.HasAmount)
                sum.Any = true;
            if (!zeroed)
                sum.Sum += line.Amount;
        }

        // Insurance that is no saving (AsSave false) holds nothing; each insurance row of an
        // account joins its sums once.
        QHash<int, std::vector<bool>> insurance;
        sql = QStringLiteral("SELECT AcctID, AsSave IS NOT NULL AND NOT AsSave FROM TBInsure WHERE AcctID IS NOT NULL");
        {
            jet::Statement st = db->prepare(sql);
            while (st.step()) {
                const int acct = int(st.columnInt(0));
                if (accounts.contains(acct))
                    insurance[acct].push_back(st.columnInt(1) != 0);
            }
        }
        static const std::vector<bool> NoInsurance{false};
        for (const auto &[key, sum] : sums) {
            const TAcctOfHolding &acct = *accounts.constFind(key.first);
            const auto rowsOfInsurance = insurance.constFind(key.first);
            for (const bool zero : rowsOfInsurance == insurance.cend() ? NoInsurance : *rowsOfInsurance) {
                THoldingRow row;
                row.AcctID = key.first;
                row.TransObjectID = key.second;
                row.ObjType = ObjectType;
                row.AType = acct.Kind;
                row.PersonID = acct.Owner;
                row.NoOwner = acct.NoOwner;
                row.ASum = sum.Sum;
                row.NoSum = !sum.Any;
                row.Zero = zero;
                row.Quant = zero || row.NoSum ? 0 : sum.Sum;
                row.LocalCurr = acct.Currency;
                Rows.push_back(row);
            }
        }
        // The select's order: kind, insurance that is no saving first (its flag is -1), owner (none
        // first), account, then object (type and currency are the same within an account).
        std::stable_sort(Rows.begin(), Rows.end(), [](const THoldingRow &A, const THoldingRow &B) {
            return std::make_tuple(A.AType, !A.Zero, !A.NoOwner, A.PersonID, A.AcctID)
                 < std::make_tuple(B.AType, !B.Zero, !B.NoOwner, B.PersonID, B.AcctID);
        });
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, sql);
        Rows.clear();
        return false;
    }
    return true;
}
