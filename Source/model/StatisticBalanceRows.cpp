// The balance queries of TStatistic summed in memory from one read of the lines: the pages that need
// several of them (the balances to the end and over the period, the assets and the cash of the
// securities accounts) read the lines once, and the lines are never sorted by the database.
#include "Statistic.h"

#include "BalanceLines.h"

#include "DBAccess.h"
#include "ErrProcess.h"

#include "Currency.h"
#include "JetConnection.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace {

// The lines up to the end date (?1) of the chosen, visible accounts whose transaction has a person
// passing the person filter, in the file's order (row ids from ?3 to before ?4), the account and
// the transaction found by key.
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
    "AND a.PersonID %7 IN (%8) AND b.ID>=?3 AND b.ID<?4";

// The same columns from the sums of a checkpoint of the lines (TBBalanceSums): each row stands for
// lines dated before the period, of one kind of line (kind 0: not a given-up right).
const char MarkSQL[] =
    "SELECT b.AcctID, b.PersonID, b.TransObjectID, b.Amount, b.Cost, 0, "
    "CASE WHEN f.AcctType %1 IN (%2) AND b.TransObjectID %3 IN (%4) THEN 1 ELSE 0 END, "
    "CASE WHEN b.Kind=0 OR b.TransObjectID<>f.CurrType THEN 1 ELSE 0 END, "
    "CASE WHEN f.AcctType IN (8,10) AND b.TransObjectID IN (SELECT TransObjID FROM TBStdTransObject WHERE "
    "ObjectTypeID=1) THEN 1 ELSE 0 END "
    "FROM TBBalanceSums AS b CROSS JOIN TBStdAcct AS f "
    "WHERE f.ID=b.AcctID AND f.ID %5 IN (%6) AND f.HideFlag=0 AND b.PersonID %7 IN (%8)";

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

bool TStatistic::BalanceRead(TReportSet &Set, unsigned Which, balancelines::TRead &Read)
{
    PrepareFilters(Set);
    double end = 0, begin = 0;
    if (!wholeDay(Set.GetEndDate(), end) || ((Which & TBalanceRows::Period) && !wholeDay(Set.GetBeginDate(), begin)))
        return false;
    Read.Sql = QString::fromLatin1(LinesSQL)
                   .arg(KindNot, KindList, ObjNot, ObjList, AcctNot, AcctList, PersonNot, PersonList)
                   .toUtf8();
    Read.MarkSql = QString::fromLatin1(MarkSQL)
                       .arg(KindNot, KindList, ObjNot, ObjList, AcctNot, AcctList, PersonNot, PersonList)
                       .toUtf8();
    // The lines a checkpoint covers by their ID but not by their date, through the date index.
    Read.DatedSql = Read.Sql;
    Read.DatedSql.replace("AS b NOT INDEXED", "AS b INDEXED BY TBStatement_TransDate").append(" AND b.TransDate>?5");
    Read.PeriodSql = Read.Sql;
    Read.PeriodSql.replace("AS b NOT INDEXED", "AS b INDEXED BY TBStatement_TransDate")
        .append(" AND b.TransDate>=?2 AND b.TransDate<=?5");
    Read.End = end;
    Read.Begin = begin;
    Read.Period = (Which & TBalanceRows::Period) != 0;
    return true;
}

TDBConnect *TStatistic::BalanceConnection() const
{
    TDBConnect *connection = Query && Query->GetConnection() ? Query->GetConnection() : CurrentConnection;
    return connection && connection->IsConnected() ? connection : nullptr;
}

void TStatistic::PrefetchBalances(TReportSet &Set, unsigned Which)
{
    balancelines::TRead read;
    TDBConnect *connection = BalanceConnection();
    if (connection && BalanceRead(Set, Which, read))
        balancelines::StartBalancePrefetch(read, connection->GetConnection()->handle());
}

bool TStatistic::ReadBalances(TReportSet &Set, unsigned Which, TBalanceRows &Rows)
{
    Rows = TBalanceRows();
    balancelines::TRead read;
    TDBConnect *connection = BalanceConnection();
    if (!connection || !BalanceRead(Set, Which, read))
        return false;
    sqlite3 *db = connection->GetConnection()->handle();
    balancelines::TLineSums lines;
    if (!balancelines::TakeBalancePrefetch(read, db, lines)) {
        QString error;
        if (!balancelines::SumLines(db, read, lines, error)) {
            TErrProcess::WriteLog(QStringLiteral("TStatistic.ReadBalances: ") + error);
            return false;
        }
    }
    if (lines.Overflowed)
        TErrProcess::WriteLog(QStringLiteral("余额统计：账户余额超出了金额的范围"));
    const std::map<balancelines::TKey, balancelines::TSums> &sums = lines.Sums;
    const QHash<int, balancelines::TAccount> &accounts = lines.Accounts;
    using Key = balancelines::TKey;
    using Sums = balancelines::TSums;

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
        const balancelines::TAccount a = accounts.value(acct);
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
