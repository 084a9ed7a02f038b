// The dealing rows of securities, fund or bond accounts in a period (the rows of GetInvestDetailSQL)
// from one walk of the dealing accounts' deals and lines.
//
// The select sums the lines through a grouping sort and joins each sum to its deal and kind again.
// The walk reads the deals of the period whose first account deals (by their account and date
// index) with every line of each (by the line's deal), which gives the dealing accounts' lines of
// those deals and the cash side in other accounts alike; a dealing account's other lines (another
// kind, another first account) are looked up only when the count of its lines of the period says
// there are any. The accounts, objects and kinds are read once, and the lines of one row are summed
// here in exact ten-thousandths.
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
#include <optional>
#include <tuple>

namespace {

// The kinds whose row belongs to the deal's first account and first object.
bool isDealKind(qint64 Kind) { return (Kind >= 11 && Kind <= 32) || (Kind >= 60 && Kind <= 68); }

// A currency the select groups by; a NULL currency is a group of its own.
constexpr qint64 NoCurrency = std::numeric_limits<qint64>::min();

struct TLineAcct
{
    std::optional<qint64> Kind; // AcctType
    qint64 Currency = NoCurrency;
};

// A row's key: the select's grouping.
struct TDealKey
{
    qint64 Trans = 0, Acct = 0, Object = 0, Currency = 0;
    double Date = 0;
    auto tied() const { return std::tie(Trans, Acct, Object, Currency, Date); }
    bool operator<(const TDealKey &o) const { return tied() < o.tied(); }
};

struct TDealSum
{
    qint64 Amt = 0, Cost = 0; // ten-thousandths
    int Kind = 0;
    double Price = 0, Commission = 0, TotalFee = 0, Sum1 = 0;
};

// The columns of the walk's statements, in order.
enum : int {
    LineAcct,
    LineDate,
    LineTrans,
    LineObject,
    LineCategory,
    LineAmount,
    LineCost,
    DealKind,
    DealAcct1,
    DealAsset1,
    DealPrice,
    DealCommission,
    DealTotalFee,
    DealSum1
};

// The columns of one line that every line needs, each read once.
struct TLine
{
    qint64 Acct = 0, Trans = 0, Object = 0, Category = 0, Kind = 0, Acct1 = 0, Asset1 = 0;
    qint64 Amount = 0, Cost = 0; // ten-thousandths
    double Date = 0;
    bool HasAcct = false, HasObject = false, HasCategory = false, HasKind = false, HasAcct1 = false, HasAsset1 = false;
};

// What the statements give for a NULL key: no book holds it.
constexpr qint64 NullKey = std::numeric_limits<qint64>::min() + 1;

void readLine(const jet::Statement &St, TLine &L)
{
    L.Acct = St.columnInt(LineAcct);
    L.Trans = St.columnInt(LineTrans);
    L.Object = St.columnInt(LineObject);
    L.Category = St.columnInt(LineCategory);
    L.Amount = Currency::fromDouble(St.columnDouble(LineAmount)).raw;
    L.Cost = Currency::fromDouble(St.columnDouble(LineCost)).raw;
    L.Kind = St.columnInt(DealKind);
    L.Acct1 = St.columnInt(DealAcct1);
    L.Asset1 = St.columnInt(DealAsset1);
    L.Date = St.columnDouble(LineDate);
    L.HasAcct = L.Acct != NullKey;
    L.HasObject = L.Object != NullKey;
    L.HasCategory = L.Category != NullKey;
    L.HasKind = L.Kind != NullKey;
    L.HasAcct1 = L.Acct1 != NullKey;
    L.HasAsset1 = L.Asset1 != NullKey;
}

// A NULL key reads as NullKey, a NULL amount or cost as 0 (which adds nothing).
const char DealColumns[] =
    "ifnull(a.AcctID,-9223372036854775807), a.TransDate, a.TransID, ifnull(a.TransObjectID,-9223372036854775807), "
    "ifnull(a.CategoryID,-9223372036854775807), ifnull(a.Amount,0), ifnull(a.Cost,0), "
    "ifnull(e.TransType,-9223372036854775807), ifnull(e.AcctNo1,-9223372036854775807), "
    "ifnull(e.AssetID1,-9223372036854775807), e.Price, e.Commission, e.TotalFee, e.Sum1";

} // namespace

bool TStatistic::ReadInvestDeals(TReportSet &Set, std::vector<TInvestDealRow> &Rows)
{
    Rows.clear();
    PrepareFilters(Set);
    TDBConnect *connection = Query ? Query->GetConnection() : CurrentConnection;
    if (!connection)
        return false;
    double begin = 0, end = 0;
    if (!PeriodWholeDays(Set, false, begin, end))
        return false;
    const int kind = Set.InvestKind == 4 ? 10 : Set.InvestKind == 5 ? 9 : 8;
    const bool filtered = !SecuTypeFilter.isEmpty();
    bool filterOk = false;
    const int filter = SecuTypeFilter.trimmed().toInt(&filterOk);
    if (filtered && !filterOk)
        return true; // a filter that is no number keeps no row
    jet::Connection *db = connection->GetConnection();
    QString sql;
    try {
        // The dealing accounts: the rows belong to them.
        QSet<qint64> dealing;
        std::vector<qint64> dealingOrder;
        if (kind == 8 && filtered) {
            sql = QStringLiteral("SELECT AcctID FROM TBSecurityAcct WHERE SecuAcctType=?1 AND AcctID IS NOT NULL");
        } else {
            sql = QStringLiteral("SELECT ID FROM TBStdAcct WHERE AcctType=?1");
        }
        {
            jet::Statement st = db->prepare(sql);
            st.bindInt(1, kind == 8 && filtered ? filter : kind);
            while (st.step())
                if (!dealing.contains(st.columnInt(0))) {
                    dealing.insert(st.columnInt(0));
                    dealingOrder.push_back(st.columnInt(0));
                }
        }
        if (dealing.isEmpty())
            return true;
        std::sort(dealingOrder.begin(), dealingOrder.end());

        // The accounts whose lines count: chosen, shown, not household goods (and of the chosen
        // currency for funds and bonds).
        QHash<qint64, TLineAcct> lineAccts;
        sql = QStringLiteral("SELECT ID, AcctType, CurrType FROM TBStdAcct WHERE ID %1 IN (%2) AND HideFlag=0 AND AcctType<>11")
                  .arg(AcctNot, AcctList);
        if (kind != 8 && filtered)
            sql += QStringLiteral(" AND CurrType=?1");
        {
            jet::Statement st = db->prepare(sql);
            if (kind != 8 && filtered)
                st.bindInt(1, filter);
            while (st.step())
                lineAccts.insert(st.columnInt(0), {st.columnIsNull(1) ? std::nullopt : std::optional<qint64>(st.columnInt(1)),
                                                   st.columnIsNull(2) ? NoCurrency : st.columnInt(2)});
        }

        // The objects the set keeps, each asked once.
        QHash<qint64, bool> objectKept;
        sql = QStringLiteral("SELECT 1 WHERE ?1 %1 IN (%2)").arg(ObjNot, ObjList);
        jet::Statement objectTest = db->prepare(sql);
        qint64 lastObject = std::numeric_limits<qint64>::min();
        bool lastKept = false;
        auto keepsObject = [&](qint64 Object) {
            if (Object == lastObject)
                return lastKept;
            auto it = objectKept.constFind(Object);
            if (it == objectKept.cend()) {
                objectTest.reset();
                objectTest.bindInt(1, Object);
                it = objectKept.insert(Object, objectTest.step());
            }
            lastObject = Object;
            lastKept = *it;
            return lastKept;
        };

        std::map<TDealKey, TDealSum> sums;
        // The lines of one row mostly follow one another: the last row is tried first.
        auto last = sums.end();
        // One line: its row found or made, its money and cost added.
        auto add = [&](const jet::Statement &St, const TLine &L, qint64 RowAcct, qint64 RowObject, const TLineAcct &Acct) {
            const qint64 dealKind = L.Kind;
            const TDealKey key{L.Trans, RowAcct, RowObject, Acct.Currency, L.Date};
            auto it = last != sums.end() && !(last->first < key) && !(key < last->first) ? last : sums.find(key);
            if (it == sums.end()) {
                TDealSum s;
                s.Kind = int(dealKind);
                s.Price = St.columnDouble(DealPrice); // NULL reads as 0
                s.Commission = St.columnDouble(DealCommission);
                s.TotalFee = St.columnDouble(DealTotalFee);
                s.Sum1 = St.columnDouble(DealSum1);
                it = sums.emplace(key, s).first;
            }
            last = it;
            if (L.HasObject && L.Object == Acct.Currency) {
                const bool order = dealKind == 60 || dealKind == 61 || dealKind == 66 || dealKind == 67;
                // An order moves no money but its frozen sums (71, 76); a kind 65 line of category 23
                // counts nothing; the money of an order counts against it.
                if ((order || dealKind == 68) && L.HasCategory && L.Category != 71 && L.Category != 76) {
                } else if (dealKind == 65 && L.HasCategory && L.Category == 23) {
                } else {
                    it->second.Amt += order ? -L.Amount : L.Amount;
                }
            }
            it->second.Cost += L.Cost;
        };

        // A line's row: a deal's line counts under the deal's first account and object, where it is
        // a dealing account; on a dealing account a line of another kind of transaction counts under
        // the line's own account and object, when the account is of the report's kind; on any other
        // account only deals count.
        qint64 lastAcct = std::numeric_limits<qint64>::min();
        auto acct = lineAccts.cend();
        auto take = [&](const jet::Statement &St, const TLine &L) {
            if (!L.HasAcct || !L.HasKind)
                return; // a transaction without a kind makes no row
            if (L.Acct != lastAcct) {
                lastAcct = L.Acct;
                acct = lineAccts.constFind(L.Acct);
            }
            if (acct == lineAccts.cend())
                return;
            qint64 rowAcct = L.Acct, rowObject = 0;
            if (isDealKind(L.Kind)) {
                if (!L.HasAcct1 || !dealing.contains(L.Acct1) || !L.HasAsset1)
                    return;
                rowAcct = L.Acct1;
                rowObject = L.Asset1;
            } else {
                if (!dealing.contains(L.Acct) || acct->Kind != kind || !L.HasObject)
                    return;
                rowObject = L.Object;
            }
            if (keepsObject(rowObject))
                add(St, L, rowAcct, rowObject, *acct);
        };

        // The deals of the period whose first account deals, each with every line of the period:
        // the lines of the dealing accounts and the cash side in other accounts.
        QSet<qint64> deals;
        QHash<qint64, qint64> dealLines; // per dealing account, its lines read with the deals
        sql = QStringLiteral("SELECT %1 FROM TBTransaction AS e CROSS JOIN TBStatement AS a WHERE e.AcctNo1=?1 AND "
                             "e.TDate>=?2 AND e.TDate<=?3 AND a.TransID=e.ID AND a.TransDate>=?2 AND a.TransDate<=?3 AND "
                             "e.PersonID %2 IN (%3)")
                  .arg(QLatin1String(DealColumns), PersonNot, PersonList);
        for (const qint64 acctID : dealingOrder) {
            jet::Statement st = db->prepare(sql);
            st.bindInt(1, acctID);
            st.bindDouble(2, begin);
            st.bindDouble(3, end);
            qint64 lastDeal = std::numeric_limits<qint64>::min();
            qint64 own = 0; // the lines of the deal's first account
            TLine line;
            while (st.step()) {
                readLine(st, line);
                if (line.Trans != lastDeal) { // a deal's lines follow one another
                    lastDeal = line.Trans;
                    deals.insert(lastDeal);
                }
                if (line.Acct == acctID)
                    ++own;
                else if (dealing.contains(line.Acct))
                    ++dealLines[line.Acct];
                take(st, line);
            }
            dealLines[acctID] += own;
        }
        // The dealing accounts' other lines of the period: their account and date index tells the
        // transaction of each line without the line's row, so only the lines of no deal read above
        // are looked up with their transaction.
        // An account whose lines of the period are all lines of those deals (the count of its index
        // entries tells) has no other line.
        std::vector<qint64> others;
        const QString count =
            QStringLiteral("SELECT count(*) FROM TBStatement WHERE AcctID=?1 AND TransDate>=?2 AND TransDate<=?3");
        sql = QStringLiteral("SELECT rowid, TransID FROM TBStatement WHERE AcctID=?1 AND TransDate>=?2 AND TransDate<=?3");
        for (const qint64 acctID : dealingOrder) {
            if (!lineAccts.contains(acctID))
                continue;
            {
                jet::Statement counted = db->prepare(count);
                counted.bindInt(1, acctID);
                counted.bindDouble(2, begin);
                counted.bindDouble(3, end);
                if (counted.step() && counted.columnInt(0) == dealLines.value(acctID))
                    continue;
            }
            jet::Statement st = db->prepare(sql);
            st.bindInt(1, acctID);
            st.bindDouble(2, begin);
            st.bindDouble(3, end);
            while (st.step())
                if (!st.columnIsNull(1) && !deals.contains(st.columnInt(1)))
                    others.push_back(st.columnInt(0));
        }
        if (!others.empty()) {
            sql = QStringLiteral("SELECT %1 FROM TBStatement AS a CROSS JOIN TBTransaction AS e WHERE a.rowid=?1 AND "
                                 "e.ID=a.TransID AND e.PersonID %2 IN (%3)")
                      .arg(QLatin1String(DealColumns), PersonNot, PersonList);
            jet::Statement st = db->prepare(sql);
            TLine line;
            for (const qint64 id : others) {
                st.reset();
                st.bindInt(1, id);
                if (st.step()) {
                    readLine(st, line);
                    take(st, line);
                }
            }
        }

        const QHash<int, QString> kindNames = statisticwalk::ReadKindNames(db, sql);

        Rows.reserve(sums.size());
        for (const auto &[key, sum] : sums) {
            TInvestDealRow row;
            row.AcctId = int(key.Acct);
            row.TransObjectID = int(key.Object);
            row.TransID = int(key.Trans);
            row.TransDate = key.Date;
            row.AMT = Currency::fromRaw(sum.Amt).toDouble();
            row.DCost = Currency::fromRaw(sum.Cost).toDouble();
            row.TransType = sum.Kind;
            row.TransName = kindNames.value(sum.Kind);
            row.MessureID = key.Currency == NoCurrency ? 0 : int(key.Currency);
            row.Price = sum.Price;
            row.Commission = sum.Kind == 64 ? 0 : sum.Commission;
            row.TotalFee = sum.TotalFee;
            const bool counted = (sum.Kind >= 11 && sum.Kind <= 32) || (sum.Kind >= 60 && sum.Kind <= 65) || sum.Kind == 69;
            row.Quantity = !counted ? 0 : sum.Kind == 64 ? sum.Commission * sum.Sum1 : sum.Sum1;
            Rows.push_back(std::move(row));
        }
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, sql);
        Rows.clear();
        return false;
    }
    return true;
}
