// The month balances of TStatistic summed from one walk of the statement lines.
//
// GetMonthBalanceSQL's select looks every line up in TBTransaction (its person, its kind) in the
// order of the account index, that is in random order of the headers, and sorts all lines by
// month: a book of years pays dearly for every line of those years. The walk reads the headers of
// the chosen persons once in file order into memory, then the lines from the covering index
// TBStatement_AcctDate alone, and sums per month here. It gives the rows of that select, with each
// sum exact to the ten-thousandth.
#include "Statistic.h"
#include "StatisticHeaders.h"

#include "DBAccess.h"
#include "ErrProcess.h"

#include "Currency.h"
#include "JetConnection.h"
#include "JetError.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// The year and month (year * 100 + month) of a date as the database's Year and Month give them:
// the whole day, a time that rounds to midnight counting as the next day.
class TMonthOfDay
{
public:
    int Of(double Date)
    {
        const double whole = std::trunc(Date);
        qint64 day = qint64(whole);
        if (std::llround(std::fabs(Date - whole) * 86400.0) >= 86400)
            ++day;
        if (day < m_first || day >= m_next) {
            const QDate d = jetdate::epoch().addDays(day);
            const QDate first(d.year(), d.month(), 1);
            m_first = jetdate::epoch().daysTo(first);
            m_next = jetdate::epoch().daysTo(first.addMonths(1));
            m_month = d.year() * 100 + d.month();
        }
        return m_month;
    }

private:
    qint64 m_first = 1, m_next = 0; // the month held: [m_first, m_next)
    int m_month = 0;
};

struct TAcctOfWalk
{
    int AcctType = 0;
    int CurrType = 0;
    int Copies = 1; // the rows the insurance join makes of each line (0: a policy not counted as savings)
};

} // namespace

bool TStatistic::GetMonthBalances(TReportSet &Set, TDateTime BeginDate, std::vector<TMonthBalanceRow> &Rows)
{
    Rows.clear();
    PrepareFilters(Set);
    if (!CurrentConnection)
        return false;
    jet::Connection *db = CurrentConnection->GetConnection();
    const QString accounts = QStringLiteral("f.ID %1 IN (%2) AND f.HideFlag=0 AND f.AcctType %3 IN (%4)")
                                 .arg(AcctNot, AcctList, KindNot, KindList);
    // The dates compare as whole days, as the select's date literals do.
    const double from = std::trunc(BeginDate), to = std::trunc(Set.GetEndDate());
    QString sql;
    try {
        // The accounts, and how many rows the select's join to TBInsure makes of each of their
        // lines: one without a policy row, else one per row counted as savings.
        QHash<int, TAcctOfWalk> accts;
        sql = QStringLiteral("SELECT f.ID, f.AcctType, f.CurrType, (SELECT count(*) FROM TBInsure e WHERE e.AcctID=f.ID), "
                             "(SELECT count(*) FROM TBInsure e WHERE e.AcctID=f.ID AND (e.AsSave IS NULL OR e.AsSave=-1)) "
                             "FROM TBStdAcct f WHERE ")
            + accounts;
        {
            jet::Statement st = db->prepare(sql);
            while (st.step())
                accts.insert(int(st.columnInt(0)), {int(st.columnInt(1)), int(st.columnInt(2)),
                                                    st.columnInt(3) == 0 ? 1 : int(st.columnInt(4))});
        }
        QHash<int, int> objectTypes;
        sql = QStringLiteral("SELECT TransObjID, ObjectTypeID FROM TBStdTransObject");
        {
            jet::Statement st = db->prepare(sql);
            while (st.step())
                objectTypes.insert(int(st.columnInt(0)), int(st.columnInt(1)));
        }

        // A line without a kept header is not counted, as the select's join leaves it without a person.
        statisticwalk::TKeptHeaders headers;
        headers.Read(db, PersonNot, PersonList, sql);

        // The lines in account and date order from the covering index.
        sql = QStringLiteral("SELECT b.AcctID, b.TransObjectID, b.TransDate, b.Amount, b.TransID, b.CategoryID "
                             "FROM TBStdAcct AS f CROSS JOIN TBStatement AS b WHERE b.AcctID=f.ID AND ")
            + accounts
            + QStringLiteral(" AND b.TransObjectID %1 IN (%2) AND b.TransDate>=?1 AND b.TransDate<=?2").arg(ObjNot, ObjList);
        using TKey = std::tuple<int, int, int, int>; // month, account, person, object
        std::map<TKey, qint64> sums;                 // ten-thousandths
        TMonthOfDay months;
        jet::Statement st = db->prepare(sql);
        st.bindDouble(1, from);
        st.bindDouble(2, to);
        // Lines in date order mostly add to the sum of the line before.
        TKey lastKey{-1, 0, 0, 0};
        qint64 *last = nullptr;
        int lastAcct = 0;
        TAcctOfWalk lineAcct;
        while (st.step()) {
            const statisticwalk::THeader *header = headers.Find(st.columnInt(4));
            if (!header)
                continue;
            const bool warrant = header->Kind == 65;
            const qint32 person = header->Person;
            const int acctID = int(st.columnInt(0));
            if (acctID != lastAcct || !last) {
                lineAcct = accts.value(acctID);
                lastAcct = acctID;
            }
            if (lineAcct.Copies == 0)
                continue;
            // The line that gives up a warrant counts 0 (its month still has a row).
            const bool zero = warrant && !st.columnIsNull(5) && st.columnInt(5) == 23;
            const TKey key{months.Of(st.columnDouble(2)), acctID, lineAcct.AcctType == 6 ? person : 0, int(st.columnInt(1))};
            if (!last || key != lastKey) {
                last = &sums[key];
                lastKey = key;
            }
            if (!zero)
                *last += Currency::fromDouble(st.columnDouble(3)).raw * lineAcct.Copies;
        }

        Rows.reserve(sums.size());
        for (const auto &[key, sum] : sums) {
            const auto &[month, acct, person, object] = key;
            const TAcctOfWalk &a = accts[acct];
            Rows.push_back({acct, a.AcctType, a.CurrType, person, object, objectTypes.value(object), month,
                            Currency::fromRaw(sum).toDouble()});
        }
    } catch (const std::exception &e) {
        Rows.clear();
        TErrProcess::WriteExceptionLog(e, sql);
        return false;
    }
    // The select's order: month, account kind, account, person, object.
    std::sort(Rows.begin(), Rows.end(), [](const TMonthBalanceRow &A, const TMonthBalanceRow &B) {
        return std::tie(A.TransMonth, A.AcctType, A.AcctID, A.PersonID, A.TransObjectID)
             < std::tie(B.TransMonth, B.AcctType, B.AcctID, B.PersonID, B.TransObjectID);
    });
    return true;
}
