// The balance queries of TStatistic summed in memory from one read of the lines: the pages that need
// several of them (the balances to the end and over the period, the assets and the cash of the
// securities accounts) read the lines once, and the lines are never sorted by the database.
#include "Statistic.h"

#include "DBAccess.h"
#include "ErrProcess.h"

#include "Currency.h"
#include "JetConnection.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

namespace {

// The lines up to the end date (?1) of the chosen, visible accounts whose transaction has a person
// passing the person filter, in the file's order, the account and the transaction found by key.
// Per line the database tells, with the same tests the selects make: whether it falls on or after
// the period's first day, whether it passes the kind and object filters, whether it is not a
// given-up right on the account's currency, and whether it is cash of a securities or fund account.
// The filters are lists of integers (or NULL) made by PrepareFilters.
const char LinesSQL[] =
    "SELECT b.AcctID, a.PersonID, b.TransObjectID, b.Amount, b.Cost, "
    "CASE WHEN b.TransDate>=?2 THEN 1 ELSE 0 END, "
    "CASE WHEN f.AcctType %1 IN (%2) AND b.TransObjectID %3 IN (%4) THEN 1 ELSE 0 END, "
    "CASE WHEN a.TransType<>65 OR b.TransObjectID<>f.CurrType THEN 1 ELSE 0 END, "
    "CASE WHEN f.AcctType IN (8,10) AND b.TransObjectID IN (SELECT TransObjID FROM TBStdTransObject WHERE "
    "ObjectTypeID=1) THEN 1 ELSE 0 END "
    "FROM TBStatement AS b NOT INDEXED CROSS JOIN TBStdAcct AS f CROSS JOIN TBTransaction AS a "
    "WHERE f.ID=b.AcctID AND a.ID=b.TransID AND f.ID %5 IN (%6) AND f.HideFlag=0 AND b.TransDate<=?1 "
    "AND a.PersonID %7 IN (%8)";

struct Account
{
    QString Name;
    int Type = 0;
    int Curr = 0;
};

// The sums of one account, person and object in each row set; Has tells which sets it is in (a
// group with lines whose amounts cancel out is still a row).
struct Sums
{
    unsigned Has = 0;
    qint64 UpTo = 0, UpToCost = 0, Period = 0, PeriodCost = 0, Asset = 0, AssetCost = 0, Cash = 0;
};

using Key = std::tuple<int, int, int>; // account, person, object

// A whole day as the selects write it between # signs; false when the date is out of range.
bool wholeDay(TDateTime Date, double &Day)
{
    const QDate d = jetdate::toDate(Date);
    if (!d.isValid())
        return false;
    Day = jetdate::fromDate(d);
    return true;
}

} // namespace

bool TStatistic::ReadBalances(TReportSet &Set, unsigned Which, TBalanceRows &Rows)
{
    Rows = TBalanceRows();
    PrepareFilters(Set);
    double end = 0, begin = 0;
    if (!wholeDay(Set.GetEndDate(), end) || ((Which & TBalanceRows::Period) && !wholeDay(Set.GetBeginDate(), begin)))
        return false;
    TDBConnect *connection = Query && Query->GetConnection() ? Query->GetConnection() : CurrentConnection;
    if (!connection || !connection->IsConnected())
        return false;
    std::map<Key, Sums> sums;
    QHash<int, Account> accounts;
    bool overflowed = false;
    // A sum beyond what a Currency holds stops at its end (and is logged) rather than wrap round.
    const auto add = [&overflowed](qint64 &Sum, qint64 Amount) {
        if (__builtin_add_overflow(Sum, Amount, &Sum)) {
            overflowed = true;
            Sum = Amount < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        }
    };
    try {
        jet::Connection *db = connection->GetConnection();
        {
            jet::Statement side = db->prepare(QStringLiteral("SELECT ID, Name, AcctType, CurrType FROM TBStdAcct"));
            while (side.step())
                accounts.insert(int(side.columnInt(0)), {side.columnText(1), int(side.columnInt(2)), int(side.columnInt(3))});
        }
        jet::Statement lines = db->prepare(QString::fromLatin1(LinesSQL)
                                               .arg(KindNot, KindList, ObjNot, ObjList, AcctNot, AcctList, PersonNot, PersonList));
        lines.bindDouble(1, end);
        lines.bindDouble(2, begin);
        Key lastKey{0, 0, 0};
        Sums *last = nullptr;
        while (lines.step()) {
            const Key key{int(lines.columnInt(0)), int(lines.columnInt(1)), int(lines.columnInt(2))};
            if (!last || key != lastKey) {
                last = &sums[key];
                lastKey = key;
            }
            const qint64 amount = Currency::fromDouble(lines.columnDouble(3)).raw;
            const qint64 cost = Currency::fromDouble(lines.columnDouble(4)).raw;
            const bool inPeriod = lines.columnInt(5) != 0, chosen = lines.columnInt(6) != 0,
                       counted = lines.columnInt(7) != 0, cash = lines.columnInt(8) != 0;
            if (chosen) {
                last->Has |= TBalanceRows::UpTo;
                add(last->UpTo, amount);
                add(last->UpToCost, cost);
                if (inPeriod) {
                    last->Has |= TBalanceRows::Period;
                    add(last->Period, amount);
                    add(last->PeriodCost, cost);
                }
                if (counted) {
                    last->Has |= TBalanceRows::Asset;
                    add(last->Asset, amount);
                    add(last->AssetCost, cost);
                }
            }
            if (cash && counted) {
                last->Has |= TBalanceRows::SecuCash;
                add(last->Cash, amount);
            }
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStatistic.ReadBalances"));
        return false;
    }
    if (overflowed)
        TErrProcess::WriteLog(QStringLiteral("余额统计：账户余额超出了金额的范围"));

    // The group order of the selects: kind, account, person, object.
    std::vector<std::pair<Key, const Sums *>> order;
    order.reserve(sums.size());
    for (const auto &[key, sum] : sums)
        order.emplace_back(key, &sum);
    std::stable_sort(order.begin(), order.end(), [&accounts](const auto &A, const auto &B) {
        return accounts.value(std::get<0>(A.first)).Type < accounts.value(std::get<0>(B.first)).Type;
    });
    const auto money = [](qint64 Raw) { return Currency::fromRaw(Raw).toDouble(); };
    for (const auto &[key, sum] : order) {
        const auto [acct, person, object] = key;
        const Account a = accounts.value(acct);
        TBalanceRow row;
        row.AcctId = acct;
        row.AcctName = a.Name;
        row.AcctType = a.Type;
        row.LocalCurr = a.Curr;
        row.PersonID = a.Type == 6 ? person : 0;
        row.TransObjectID = object;
        const auto put = [&](unsigned Part, QList<TBalanceRow> &List, qint64 Bala, qint64 Cost) {
            if (!(Which & Part) || !(sum->Has & Part))
                return;
            row.Bala = money(Bala);
            row.HoldCost = money(Cost);
            List << row;
        };
        put(TBalanceRows::UpTo, Rows.UpToRows, sum->UpTo, sum->UpToCost);
        put(TBalanceRows::Period, Rows.PeriodRows, sum->Period, sum->PeriodCost);
        put(TBalanceRows::Asset, Rows.AssetRows, sum->Asset, sum->AssetCost);
        put(TBalanceRows::SecuCash, Rows.SecuCashRows, sum->Cash, 0);
    }
    return true;
}
