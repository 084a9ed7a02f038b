// The month balances of TStatistic summed from one walk of the statement lines.
//
// GetMonthBalanceSQL's select looks every line up in TBTransaction (its person, its kind) in the
// order of the account index, that is in random order of the headers, and sorts all lines by
// month: a book of years pays dearly for every line of those years. The walk reads the lines from
// the covering index TBStatement_AcctDate alone and sums per month here. It gives the rows of that
// select, with each sum exact to the ten-thousandth.
//
// A line counts only through its header (its person, its kind, whether it has one). The book's
// checkpoint of line sums (BalanceMark.h) answers that for the lines it covers: where the
// checkpoint shows that every covered line of an account and object has a header of an ordinary
// kind with a person the filter keeps (one person for an account summed per person), and the walk
// reads exactly as many covered lines of that account and object as the checkpoint counts, those
// lines count without their headers. Only the other lines' headers are read, once in file order
// over the span of their IDs; when a count does not match (a line without its header), every
// line's header is read.
#include "Statistic.h"
#include "StatisticHeaders.h"

#include "BalanceMark.h"

#include "DBAccess.h"
#include "ErrProcess.h"

#include "Currency.h"
#include "JetConnection.h"
#include "JetError.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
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

// What the checkpoint says of the covered lines of one account and object.
struct TMarkPart
{
    qint64 Lines = 0;  // covered lines whose header exists
    qint64 Read = 0;   // covered lines the walk read
    qint64 Person = 0; // their one person (for an account summed per person)
    bool Persons = false; // more than one person
    bool Plain = true;    // every one of an ordinary kind (or none) with a person the filter keeps
};

// A line of the walk whose header must be looked up.
struct TPendingLine
{
    qint64 Header = 0;
    double Date = 0;
    qint64 Amount = 0; // ten-thousandths
    int Acct = 0, Object = 0, Category = 0;
    bool CategoryNull = false;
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
    bool again = false;
    const bool read = ReadMonthBalances(Set, BeginDate, Rows, true, again);
    return again ? ReadMonthBalances(Set, BeginDate, Rows, false, again) : read;
}

bool TStatistic::ReadMonthBalances(TReportSet &Set, TDateTime BeginDate, std::vector<TMonthBalanceRow> &Rows, bool TakeMark,
                                   bool &Again)
{
    Again = false;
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
    // The checkpoint, its sums and the lines in one state of the book.
    const balancemark::TReadScope scope(db->handle());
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
        // A person account's lines are summed per person.
        auto perPerson = [](const TAcctOfWalk &Acct) { return Acct.AcctType == 6; };

        // The checkpoint serves only the filter that keeps every person, and a range that holds
        // every covered line: none of the book's lines dated before it, none covered after it.
        balancemark::TMark mark;
        const bool everyPerson = PersonNot == QLatin1String("not") && PersonList == QLatin1String("-1");
        const bool useMark = TakeMark && scope.Ok() && everyPerson && balancemark::CoversWholePeriod(db->handle(), from, to, mark);
        std::map<std::pair<int, int>, TMarkPart> parts; // account, object
        if (useMark) {
            sql = QStringLiteral("SELECT AcctID, PersonID, TransObjectID, Kind, Lines FROM TBBalanceSums");
            jet::Statement st = db->prepare(sql);
            while (st.step()) {
                const auto acct = accts.constFind(int(st.columnInt(0)));
                if (acct == accts.cend())
                    continue;
                TMarkPart &part = parts[{acct.key(), int(st.columnInt(2))}];
                const qint64 person = st.columnIsNull(1) ? balancemark::NullPerson : st.columnInt(1);
                const int kind = int(st.columnInt(3));
                if (person == balancemark::NullPerson || person == -1
                    || (kind != balancemark::PlainLine && kind != balancemark::NoKindLine))
                    part.Plain = false;
                if (part.Lines > 0 && person != part.Person)
                    part.Persons = true;
                part.Person = person;
                part.Lines += st.columnInt(4);
            }
        }

        using TKey = std::tuple<int, int, int, int>; // month, account, person, object
        std::map<TKey, qint64> sums;                 // ten-thousandths
        TMonthOfDay months;
        // Lines in date order mostly add to the sum of the line before.
        TKey lastKey{-1, 0, 0, 0};
        qint64 *last = nullptr;
        auto add = [&](int Acct, const TAcctOfWalk &A, qint64 Person, int Object, double Date, qint64 Amount) {
            const TKey key{months.Of(Date), Acct, perPerson(A) ? int(Person) : 0, Object};
            if (!last || key != lastKey) {
                last = &sums[key];
                lastKey = key;
            }
            *last += Amount * A.Copies;
        };

        // The lines in account and date order from the covering index.
        sql = QStringLiteral("SELECT b.AcctID, b.TransObjectID, b.TransDate, b.Amount, b.TransID, b.CategoryID, b.ID "
                             "FROM TBStdAcct AS f CROSS JOIN TBStatement AS b WHERE b.AcctID=f.ID AND ")
            + accounts
            + QStringLiteral(" AND b.TransObjectID %1 IN (%2) AND b.TransDate>=?1 AND b.TransDate<=?2").arg(ObjNot, ObjList);
        std::vector<TPendingLine> pending;
        qint64 firstHeader = std::numeric_limits<qint64>::max(), lastHeader = std::numeric_limits<qint64>::min();
        {
            jet::Statement st = db->prepare(sql);
            st.bindDouble(1, from);
            st.bindDouble(2, to);
            int lastAcct = 0, partAcct = 0, partObject = 0;
            bool any = false, partFound = false;
            TAcctOfWalk lineAcct;
            TMarkPart *part = nullptr;
            while (st.step()) {
                const int acctID = int(st.columnInt(0));
                const int object = int(st.columnInt(1));
                if (!any || acctID != lastAcct) {
                    lineAcct = accts.value(acctID);
                    lastAcct = acctID;
                }
                any = true;
                if (useMark && (!partFound || acctID != partAcct || object != partObject)) {
                    const auto found = parts.find({acctID, object});
                    part = found == parts.end() ? nullptr : &found->second;
                    partAcct = acctID;
                    partObject = object;
                    partFound = true;
                }
                const double date = st.columnDouble(2);
                const qint64 amount = Currency::fromDouble(st.columnDouble(3)).raw;
                if (part && part->Plain && (!part->Persons || !perPerson(lineAcct)) && st.columnInt(6) <= mark.LastLineID
                    && date <= mark.LastDay) {
                    ++part->Read;
                    if (lineAcct.Copies != 0)
                        add(acctID, lineAcct, part->Person, object, date, amount);
                    continue;
                }
                if (lineAcct.Copies == 0)
                    continue;
                const qint64 header = st.columnInt(4);
                firstHeader = std::min(firstHeader, header);
                lastHeader = std::max(lastHeader, header);
                pending.push_back({header, date, amount, acctID, object, int(st.columnInt(5)), st.columnIsNull(5)});
            }
        }
        // A line without its header among those counted so: start again and look every line up.
        for (const auto &[key, part] : parts)
            if (part.Read != 0 && part.Read != part.Lines) {
                Again = true;
                return false;
            }

        // A line without a kept header is not counted, as the select's join leaves it without a person.
        if (!pending.empty()) {
            statisticwalk::TKeptHeaders headers;
            headers.Read(db, PersonNot, PersonList, sql, firstHeader, lastHeader);
            last = nullptr;
            for (const TPendingLine &line : pending) {
                const statisticwalk::THeader *header = headers.Find(line.Header);
                if (!header)
                    continue;
                // The line that gives up a warrant counts 0 (its month still has a row).
                const bool zero = header->Kind == 65 && !line.CategoryNull && line.Category == 23;
                add(line.Acct, accts.value(line.Acct), header->Person, line.Object, line.Date, zero ? 0 : line.Amount);
            }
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
