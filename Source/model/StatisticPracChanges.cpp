// The changes of goods holdings in a period (the rows of GetPracChangeDetailSQL) from one walk of
// the goods accounts' lines.
//
// The select joins every line to its object, unit, transaction and kind and sorts all of them by its
// grouping. The walk reads each account's lines of the period from the covering account and date
// index, where the lines of one day, transaction and object come one after the other, joins only
// the transaction per line, reads the accounts, goods, units and kinds once, and sums here.
#include "Statistic.h"
#include "StatisticHeaders.h"

#include "DBAccess.h"
#include "ErrProcess.h"

#include "Currency.h"
#include "JetConnection.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {

// The goods an account may hold: name and units of value, as the select joins them.
struct TGoods
{
    QString Name;
    // One entry per unit row (a line joins each); one empty unit when there is none.
    std::vector<std::optional<int>> Units;
};

// A row being summed: the lines of one day, transaction and object of the account.
struct TChange
{
    double Date = 0;
    std::optional<qint64> Trans;
    int Object = 0;
    qint64 Amount = 0; // ten-thousandths
    std::optional<int> Kind;
    double CurrSum = 0;
};

// The goods of the set (objects of type 2) with their names and units of value. SQL holds each
// statement while it runs (for the error log).
QHash<int, TGoods> readGoods(jet::Connection *Db, const QString &ObjNot, const QString &ObjList, QString &SQL)
{
    QHash<int, TGoods> goods;
    SQL = QStringLiteral("SELECT TransObjID, ObjName FROM TBStdTransObject WHERE ObjectTypeID=2 AND TransObjID %1 IN (%2)")
              .arg(ObjNot, ObjList);
    {
        jet::Statement st = Db->prepare(SQL);
        while (st.step())
            goods.insert(int(st.columnInt(0)), {st.columnText(1), {}});
    }
    SQL = QStringLiteral("SELECT TransObjID, MessureObjID FROM TBPracObj WHERE TransObjID IS NOT NULL");
    {
        jet::Statement st = Db->prepare(SQL);
        while (st.step()) {
            const auto it = goods.find(int(st.columnInt(0)));
            if (it != goods.end())
                it->Units.push_back(st.columnIsNull(1) ? std::nullopt : std::optional<int>(int(st.columnInt(1))));
        }
    }
    // In the select's order of units: none first.
    for (TGoods &g : goods) {
        if (g.Units.empty())
            g.Units.push_back(std::nullopt);
        std::sort(g.Units.begin(), g.Units.end());
    }
    return goods;
}


} // namespace

bool TStatistic::ReadPracChanges(TReportSet &Set, std::vector<TPracChangeRow> &Rows)
{
    Rows.clear();
    PrepareFilters(Set);
    TDBConnect *connection = Query ? Query->GetConnection() : CurrentConnection;
    if (!connection)
        return false;
    double begin = 0, end = 0;
    if (!PeriodWholeDays(Set, false, begin, end))
        return false;
    jet::Connection *db = connection->GetConnection();
    QString sql;
    try {
        struct TAcct
        {
            int ID = 0;
            QString Name;
        };
        std::vector<TAcct> accounts;
        sql = QStringLiteral("SELECT ID, Name FROM TBStdAcct WHERE ID %1 IN (%2) AND HideFlag=0 AND AcctType=11 ORDER BY ID")
                  .arg(AcctNot, AcctList);
        {
            jet::Statement st = db->prepare(sql);
            while (st.step())
                accounts.push_back({int(st.columnInt(0)), st.columnText(1)});
        }
        if (accounts.empty())
            return true;

        const QHash<int, TGoods> goods = readGoods(db, ObjNot, ObjList, sql);
        const QHash<int, QString> kindNames = statisticwalk::ReadKindNames(db, sql);

        sql = QStringLiteral("SELECT a.TransDate, a.TransID, a.TransObjectID, a.Amount, e.TransType, e.Sum2 FROM TBStatement AS a "
                             "LEFT JOIN TBTransaction AS e ON e.ID=a.TransID WHERE a.AcctID=?1 AND a.TransDate>=?2 AND "
                             "a.TransDate<=?3 ORDER BY a.TransDate, a.TransID, a.TransObjectID");
        const QString noName;
        std::vector<TChange> changes;
        for (const TAcct &acct : accounts) {
            changes.clear();
            {
                jet::Statement st = db->prepare(sql);
                st.bindInt(1, acct.ID);
                st.bindDouble(2, begin);
                st.bindDouble(3, end);
                while (st.step()) {
                    if (st.columnIsNull(2) || !goods.contains(int(st.columnInt(2))))
                        continue; // not goods of the set
                    const int object = int(st.columnInt(2));
                    const double date = st.columnDouble(0);
                    const std::optional<qint64> trans = st.columnIsNull(1) ? std::nullopt : std::optional<qint64>(st.columnInt(1));
                    if (changes.empty() || changes.back().Date != date || changes.back().Trans != trans
                        || changes.back().Object != object) {
                        TChange c;
                        c.Date = date;
                        c.Trans = trans;
                        c.Object = object;
                        if (!st.columnIsNull(4))
                            c.Kind = int(st.columnInt(4));
                        c.CurrSum = Currency::fromDouble(st.columnDouble(5)).toDouble(); // NULL reads as 0
                        changes.push_back(c);
                    }
                    if (!st.columnIsNull(3))
                        changes.back().Amount += Currency::fromDouble(st.columnDouble(3)).raw;
                }
            }
            // The index gives an account's rows by day; the select's by object first.
            std::stable_sort(changes.begin(), changes.end(), [](const TChange &A, const TChange &B) { return A.Object < B.Object; });
            for (const TChange &c : changes) {
                const TGoods &g = *goods.constFind(c.Object);
                const QString &kind = c.Kind ? kindNames.value(*c.Kind) : noName;
                // A line joins every unit row of its goods: one row per unit, each row summing its
                // lines once per unit row.
                for (size_t u = 0; u < g.Units.size();) {
                    size_t same = u + 1;
                    while (same < g.Units.size() && g.Units[same] == g.Units[u])
                        ++same;
                    TPracChangeRow row;
                    row.AcctID = acct.ID;
                    row.TransObjectID = c.Object;
                    row.TransID = c.Trans ? int(*c.Trans) : 0;
                    row.TransDate = c.Date;
                    row.Amount = Currency::fromRaw(c.Amount * qint64(same - u)).toDouble();
                    row.MessureObjID = g.Units[u] ? *g.Units[u] : 0;
                    row.CurrSum = c.CurrSum;
                    row.TransName = kind;
                    row.AcctName = acct.Name;
                    row.ObjName = g.Name;
                    Rows.push_back(std::move(row));
                    u = same;
                }
            }
        }
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, sql);
        Rows.clear();
        return false;
    }
    return true;
}
