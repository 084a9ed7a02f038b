/*
 * Puts planned and recorded amounts side by side by reading each on its own and joining them on
 * section and category ID. loadBudgetRows fetches the categories with their twelve monthly
 * amounts, ReadActuals sums the statement lines into a map, and mergeSection walks the rows once
 * per section, looking each category up in that map. GetSectionItems and GetPeriodItems drive
 * this, and both must run PrepareFilters first because the two readers build their SQL from the
 * inherited filter strings. GetBudgetLines and GetBudgetDetailLines turn the resulting entries
 * into comma lines, relying on a parent's children standing directly behind it.
 */
#include "BudgetQuery.h"

#include "Book.h"
#include "BusiSetting.h"
#include "PriceMemory.h"
#include "StatisticHeaders.h"

#include "DBAccess.h"
#include "ErrProcess.h"

#include "Currency.h"
#include "JetConnection.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <tuple>

namespace {

QDate firstOfMonth(TDateTime Date)
{
    const QDate d = jetdate::toDate(Date);
    return QDate(d.year(), d.month(), 1);
}

QDate lastOfMonth(TDateTime Date)
{
    const QDate d = jetdate::toDate(Date);
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// Integer division groups the months by three: March gives (3 - 1) / 3 + 1 = 1, April gives 2 and
// December gives 4.
int quarterOf(int Month) { return (Month - 1) / 3 + 1; }

// Identifies one section; a part the grouping does not use stays 0, and all three at 0 stand for
// the whole period. The ordering by year, quarter and month lets it serve as part of the map key
// in ReadActuals.
struct Section
{
    int Y = 0, Q = 0, M = 0;
    bool operator<(const Section &o) const { return std::tie(Y, Q, M) < std::tie(o.Y, o.Q, o.M); }
};

// The section of a day under the grouping.
Section sectionOf(const QDate &Day, int Grouping)
{
    switch (Grouping) {
    case 0:
        // A month section carries its quarter too, so May 2024 is {2024, 2, 5}. FillSectIndex and
        // ReadActuals both get their sections from here; filling the parts differently on one side
        // would make every lookup in mergeSection miss.
        return {Day.year(), quarterOf(Day.month()), Day.month()};
    case 1:
        return {Day.year(), quarterOf(Day.month()), 0};
    default:
        return {Day.year(), 0, 0};
    }
}

// One budget row: a category with its twelve monthly amounts.
struct BudgetRow
{
    int ID = 0;
    // The parent's ID; 0 for a top-level category, and for every row when children are not listed.
    int ID1 = 0;
    QString CName;
    int CType = 0;
    // Indexed from 0, so January is Sums[0]; the callers subtract 1 from the month.
    std::array<double, 12> Sums{};
};

// The year plays no part: the same twelve amounts apply to every year of the period. Quarter 2
// adds months (2 - 1) * 3 + 1 = 4 to 6, and a section with neither month nor quarter adds all
// twelve.
double sectionBudget(const BudgetRow &Row, const Section &S)
{
    // The month has to be tested first, since a month section also has its quarter set and would
    // otherwise get three months of budget.
    if (S.M != 0)
        return Row.Sums[static_cast<size_t>(S.M - 1)];
    int from = 1, to = 12;
    if (S.Q >= 1 && S.Q <= 4) {
        from = (S.Q - 1) * 3 + 1;
        to = from + 2;
    }
    double sum = 0;
    for (int m = from; m <= to; ++m)
        sum += Row.Sums[static_cast<size_t>(m - 1)];
    return sum;
}

QString sectionText(const BudgetActualRecord &E, int Grouping)
{
    switch (Grouping) {
    case 0:
        return QStringLiteral("%1年%2月").arg(E.SectY).arg(E.SectM, 2, 10, QLatin1Char('0'));
    case 1:
        return QStringLiteral("%1年第%2季度").arg(E.SectY).arg(E.SectQ);
    default:
        return QStringLiteral("%1年").arg(E.SectY);
    }
}

QString padded(int Value, int Width)
{
    QString r;
    PadLeftChar(QLatin1Char('0'), QString::number(Value), Width, r);
    return r;
}

// Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 comes out as 0.3.
// Trailing zeros are dropped, so 12.50 is written as 12.5.
QString floatText(double Value) { return QString::number(Value, 'g', 15); }

// Relies on the mark mergeSection appends to a child's name. The mark may stand anywhere in the
// name, so a category name must not contain it itself.
bool isChild(const BudgetActualRecord &E) { return E.CName.contains(BudgetChildMark); }

} // namespace

TBudgetQuery::TBudgetQuery(TLsQuery *Query)
    : TStatistic(Query), ActualQuery(std::make_unique<TLsQuery>()), SectionQuery(std::make_unique<TLsQuery>())
{
    // Both queries stay on the connection that is current at construction, whereas ReadActuals
    // takes CurrentConnection at the time of the call.
    ActualQuery->SetConnection(CurrentConnection);
    SectionQuery->SetConnection(CurrentConnection);
}

TBudgetQuery::~TBudgetQuery()
{
    ActualQuery->Close();
    SectionQuery->Close();
}

int TBudgetQuery::BudgetCurrency(int BudgetID)
{
    QString text;
    Query->GetSQLValue(SqlFormat("select *  from TBBudget where ID=%d", BudgetID), QStringLiteral("CurrTypeID"), text);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Text that is not a whole number above 0, the empty string included, falls through to the
    // base currency, or to 1 when no settings object exists.
    if (ok && value > 0)
        return value;
    return TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1;
}

// Widens the period to whole sections. With quarters, 10 February to 20 May 2024 becomes 1 January
// to 30 June and writes the rows (2024,1,0) and (2024,2,0).
void TBudgetQuery::FillSectIndex(TDateTime &Start, TDateTime &RangeStart, TDateTime &RangeEnd, const TReportSet &Set)
{
    TLsQuery q;
    q.SetConnection(CurrentConnection);
    // The table keeps its rows between calls; sections of an earlier period would otherwise be
    // walked by GetSectionItems as well.
    q.ExecSQL(QStringLiteral("delete * from TBSectIndex"));
    const QDate begin = jetdate::toDate(Set.GetBeginDate());
    const QDate end = jetdate::toDate(Set.GetEndDate());
    QDate start, rangeEnd;
    int step = 1;
    switch (Set.GroupDateSect) {
    case 0:
        start = QDate(begin.year(), begin.month(), 1);
        rangeEnd = lastOfMonth(Set.GetEndDate());
        RangeStart = jetdate::fromDate(start);
        break;
    case 1: {
        start = QDate(begin.year(), (quarterOf(begin.month()) - 1) * 3 + 1, 1);
        // The first day of the quarter's last month, needed to ask for that month's length: May
        // lies in quarter 2, which ends in month 6 with 30 days.
        const QDate last(end.year(), quarterOf(end.month()) * 3, 1);
        rangeEnd = QDate(last.year(), last.month(), last.daysInMonth());
        RangeStart = jetdate::fromDate(start);
        step = 3;
        break;
    }
    default:
        start = QDate(begin.year(), 1, 1);
        rangeEnd = QDate(end.year(), 12, 31);
        step = 12;
        break;
    }
    // Each d is the first day of a section and rangeEnd the last day of one, so the strict
    // comparison still takes in the final section. Starting on day 1 also keeps addMonths from
    // ever shortening the day.
    for (QDate d = start; d < rangeEnd; d = d.addMonths(step)) {
        const Section s = sectionOf(d, Set.GroupDateSect);
        q.ExecSQL(SqlFormat("Insert into TBSectIndex(SectY,SectQ,SectM) values(%d,%d,%d)", s.Y, s.Q, s.M));
    }
    Start = jetdate::fromDate(start);
    RangeEnd = jetdate::fromDate(rangeEnd);
    // Drops a time of day from the caller's value, which is still in place when grouping by years.
    RangeStart = std::floor(RangeStart);
}

namespace {

// The budget rows of BudgetID in walk order: each parent followed by its children (top-level
// categories only without ListChild). A repeated category adds its amounts to its first row.
std::vector<BudgetRow> loadBudgetRows(TLsQuery *Query, int BudgetID, bool ListChild, const QString &CateNot,
                                      const QString &CateList, bool ExpenseFirst)
{
    const QString cond = ListChild ? QString() : QStringLiteral("and a.ID1=0 ");
    // The first key gives a parent and its children the same value, and ID1 = 0 then puts the
    // parent ahead. Parent 5 with children 9 and 12 sorts as 5, 9, 12, before parent 7.
    // mergeSection depends on this order.
    const QString order = ListChild ? QStringLiteral("iif(a.ID1=0,a.ID,a.ID1),a.ID1,a.ID")
                                    : QStringLiteral("iif(a.ID1=0,a.ID,a.ID1),a.ID1");
    // The left join keeps categories without a budget item, as they may still have actual amounts
    // to show. The name condition also drops null names, because a comparison with null is not
    // true.
    const QString sql = QStringLiteral("SELECT a.ID AS categoryID,a.ID1,a.CName,a.CType,Sum1,Sum2,Sum3,Sum4,Sum5,Sum6,Sum7,"
                                       "Sum8,Sum9,Sum10,Sum11,Sum12 FROM TBcategory AS a LEFT JOIN (select * from "
                                       "TBBudgetItem where BudgetID=%1) AS b ON a.ID=b.categoryID WHERE a.Id %2 In (%3) "
                                       "And a.cname<>\"\" %4ORDER BY a.CType%5,%6")
                            .arg(QString::number(BudgetID), CateNot, CateList, cond,
                                 ExpenseFirst ? QStringLiteral(" DESC") : QString(), order);
    std::vector<BudgetRow> rows;
    // Without rows mergeSection has nothing to walk, so a failed read ends in an empty list even
    // when there are actual amounts.
    if (!Query->OpenSQL(sql))
        return rows;
    for (Query->First(); !Query->Eof(); Query->Next()) {
        BudgetRow row;
        row.ID = Query->FieldByName(u"categoryID")->AsInteger();
        row.ID1 = ListChild ? Query->FieldByName(u"ID1")->AsInteger() : 0;
        row.CName = Query->FieldByName(u"CName")->AsString();
        row.CType = Query->FieldByName(u"CType")->AsInteger();
        for (int m = 1; m <= 12; ++m)
            row.Sums[static_cast<size_t>(m - 1)] = Query->FieldByName(QStringLiteral("Sum%1").arg(m))->AsFloat();
        // Several budget items for one category make the join repeat it. The sort puts the repeats
        // next to each other, so comparing with the last row is enough. Without this the category
        // would get several entries, each with the full actual amount.
        if (!rows.empty() && rows.back().ID == row.ID) {
            for (size_t i = 0; i < 12; ++i)
                rows.back().Sums[i] += row.Sums[i];
            continue;
        }
        rows.push_back(row);
    }
    return rows;
}


} // namespace

// The actual lines from First to Last, summed per section (Grouping -1: one whole-period section)
// and category in Currency. Only currency objects count. The lines of the chosen accounts are read
// from the covering account and date index and summed exactly per section, category and object,
// each object's sum converted once.
TBudgetActuals TBudgetQuery::ReadActuals(const TReportSet &Set, const QDate &First, const QDate &Last, int Grouping,
                                         int Currency)
{
    TBudgetActuals sums;
    // An empty result is not an error to the callers: every actual amount then reads as 0.
    if (!CurrentConnection || !First.isValid() || !Last.isValid())
        return sums;
    jet::Connection *db = CurrentConnection->GetConnection();
    // Declared outside the try so that the handler can log the statement being worked on.
    QString sql;
    try {
        const QSet<int> money = statisticwalk::ReadMoneyObjects(db, sql);
        // Each category the lines count for: itself with children listed, else its parent.
        QHash<int, int> countsFor;
        // The filter tests the line's own category, not its parent. If category 12 belongs to
        // parent 5, its lines count for 12 with children listed and for 5 without; a category the
        // filter leaves out gets no mapping and its lines are skipped.
        sql = QStringLiteral("SELECT ID, CASE WHEN ID1=0 THEN ID ELSE ID1 END FROM TBCategory WHERE ID %1 IN (%2)")
                  .arg(CateNot, CateList);
        {
            jet::Statement st = db->prepare(sql);
            while (st.step())
                countsFor.insert(int(st.columnInt(0)), Set.ListChild ? int(st.columnInt(0)) : int(st.columnInt(1)));
        }
        sql = QStringLiteral("SELECT a.TransObjectID, a.CategoryID, a.TransDate, a.Amount FROM TBStdAcct AS d CROSS JOIN "
                             "TBStatement AS a WHERE a.AcctID=d.ID AND d.ID %1 IN (%2) AND d.HideFlag=0 AND d.AcctType %3 "
                             "IN (%4) AND d.CAcct=0 AND a.CategoryID<>0 AND a.TransDate>=?1 AND a.TransDate<?2")
                  .arg(AcctNot, AcctList, KindNot, KindList);
        // Whole numbers keep the sums free of rounding drift: ten lines of 0.1 add up to 10 * 1000
        // = 10000 ten-thousandths, exactly 1.
        std::map<std::tuple<Section, int, int>, qint64> exact; // section, category, object -> ten-thousandths
        jet::Statement st = db->prepare(sql);
        st.bindDouble(1, jetdate::fromDate(First));
        // The upper bound is the day after Last and is itself excluded, so lines with a time of
        // day on the last day still count.
        st.bindDouble(2, jetdate::fromDate(Last.addDays(1)));
        // Lines of one day mostly follow each other: its section is worked out once.
        double lastDay = -1;
        Section section;
        while (st.step()) {
            if (st.columnIsNull(0) || st.columnIsNull(1) || !money.contains(int(st.columnInt(0))))
                continue;
            const auto category = countsFor.constFind(int(st.columnInt(1)));
            if (category == countsFor.cend())
                continue;
            const double date = st.columnDouble(2);
            // The comparison includes any time of day; two times on one day merely work out the
            // same section twice.
            if (date != lastDay) {
                lastDay = date;
                // The all-zero section is the key GetPeriodItems looks up through its own
                // Section{}.
                section = Grouping < 0 ? Section{} : sectionOf(jetdate::toDate(date), Grouping);
            }
            // Creates the sum at 0 if it is new, even when the amount turns out to be null;
            // mergeSection treats such a 0 like a missing amount.
            qint64 &sum = exact[{section, *category, int(st.columnInt(0))}];
            if (!st.columnIsNull(3))
                sum += Currency::fromDouble(st.columnDouble(3)).raw;
        }
        for (const auto &[key, sum] : exact) {
            const auto &[s, category, object] = key;
            // Without price data only amounts already in the target currency can be used; the
            // others get rate 0 and so add nothing.
            const double rate = PriceMemory ? PriceMemory->GetRate(object, Currency) : (object == Currency ? 1.0 : 0.0);
            // Here the objects of one category come together: 100 at rate 7 and 50 at rate 1 give
            // 750.
            sums[{s.Y, s.Q, s.M, category}] += rate * Currency::fromRaw(sum).toDouble();
        }
    } catch (const std::exception &e) {
        // Part of the sums would look like a complete answer, so a failure leaves none.
        sums.clear();
        TErrProcess::WriteExceptionLog(e, sql);
    }
    return sums;
}

namespace {

// Walks the budget rows for one section: each parent's entry carries its own and its children's
// actual amounts, its children's entries follow it. Categories with neither budget nor actual make
// no entry; a parent whose children have entries always gets one, so that no child is listed
// under (and netted from) another parent.
template <typename BudgetOf>
void mergeSection(const std::vector<BudgetRow> &Rows, const TBudgetActuals &Actuals, const Section &S, const QString &ChildPrefix,
                  BudgetOf budgetOf, TBudgetActualList &List)
{
    // A category without lines in the section has no key in the map and counts as 0.
    auto actualOf = [&](int ID) {
        const auto it = Actuals.find({S.Y, S.Q, S.M, ID});
        return it == Actuals.end() ? 0.0 : it->second;
    };
    size_t i = 0;
    while (i < Rows.size()) {
        // Whatever row comes next is taken as a parent. A child whose parent the filter left out
        // therefore gets an entry of its own, without the child mark.
        const BudgetRow &parent = Rows[i++];
        BudgetActualRecord entry{S.Y, S.Q, S.M, parent.ID, parent.CName, parent.CType, actualOf(parent.ID), budgetOf(parent)};
        TBudgetActualList held;
        while (i < Rows.size() && Rows[i].ID1 != 0 && Rows[i].ID1 == parent.ID) {
            const BudgetRow &child = Rows[i++];
            const double actual = actualOf(child.ID);
            const double budget = budgetOf(child);
            // Only the actual amounts are added up. With -100 of its own and children at -30 and
            // -20 the parent shows -150, while its BudgetSum stays that of its own row.
            entry.ActualAMT += actual;
            if (actual != 0 || budget != 0)
                held.push_back({S.Y, S.Q, S.M, child.ID, ChildPrefix + child.CName + BudgetChildMark, child.CType, actual, budget});
        }
        // Testing held matters when children cancel out: +30 and -30 leave the parent at 0, yet
        // both children are listed and need it in front of them.
        if (entry.ActualAMT == 0 && entry.BudgetSum == 0 && held.empty())
            continue;
        List.push_back(entry);
        List.insert(List.end(), held.begin(), held.end());
    }
}

} // namespace

int TBudgetQuery::GetSectionItems(int BudgetID, TReportSet &Set, TBudgetActualList &List)
{
    List.clear();
    const int currency = BudgetCurrency(BudgetID);
    // loadBudgetRows reads through this query, and a filter left on it could hide budget rows.
    Query->SetFiltered(false);
    try {
        PrepareFilters(Set);
        TDateTime start = jetdate::fromDate(firstOfMonth(Set.GetBeginDate()));
        TDateTime rangeStart = start;
        TDateTime rangeEnd = jetdate::fromDate(lastOfMonth(Set.GetEndDate()));
        // Must come before ReadActuals, which takes the widened range from it; the first and last
        // section would otherwise lack part of their actual amounts.
        FillSectIndex(start, rangeStart, rangeEnd, Set);
        const std::vector<BudgetRow> rows = loadBudgetRows(Query, BudgetID, Set.ListChild, CateNot, CateList, false);
        // The grouping has to be the one TBSectIndex was filled with, or the keys would not match
        // the sections walked below.
        const TBudgetActuals actuals = ReadActuals(Set, jetdate::toDate(rangeStart), jetdate::toDate(rangeEnd),
                                              Set.GroupDateSect, currency);
        if (!SectionQuery->OpenSQL(QStringLiteral("Select * from TBSectIndex Order By SectY,SectQ,SectM")))
            return currency;
        for (SectionQuery->First(); !SectionQuery->Eof(); SectionQuery->Next()) {
            const Section s{SectionQuery->FieldByName(u"SectY")->AsInteger(), SectionQuery->FieldByName(u"SectQ")->AsInteger(),
                            SectionQuery->FieldByName(u"SectM")->AsInteger()};
            // The same rows and sums serve every section, only the budget function changes with s;
            // the entries are appended in section order.
            mergeSection(rows, actuals, s, QStringLiteral("  "), [&](const BudgetRow &r) { return sectionBudget(r, s); }, List);
        }
    } catch (const std::exception &) {
        // The caller gets the entries made so far.
    }
    return currency;
}

int TBudgetQuery::GetPeriodItems(int BudgetID, TReportSet &Set, TBudgetActualList &List)
{
    List.clear();
    const int currency = BudgetCurrency(BudgetID);
    try {
        PrepareFilters(Set);
        const QDate first = firstOfMonth(Set.GetBeginDate());
        const QDate last = lastOfMonth(Set.GetEndDate());
        // How often each calendar month occurs in the period.
        std::array<int, 12> times{};
        // From 15 November 2023 to 10 January 2025 November, December and January are counted
        // twice and the other months once. A period that ends before it begins leaves every count
        // at 0, and so every budget.
        for (QDate d = first; d <= last; d = d.addMonths(1))
            ++times[static_cast<size_t>(d.month() - 1)];
        const std::vector<BudgetRow> rows = loadBudgetRows(Query, BudgetID, Set.ListChild, CateNot, CateList, true);
        const TBudgetActuals actuals = ReadActuals(Set, first, last, -1, currency);
        mergeSection(rows, actuals, Section{}, QString(),
                     [&](const BudgetRow &r) {
                         double sum = 0;
                         // A January budget of 100 adds 200 when the period holds two Januaries.
                         for (size_t m = 0; m < 12; ++m)
                             sum += r.Sums[m] * times[m];
                         return sum;
                     },
                     List);
    } catch (const std::exception &) {
        // The caller gets the entries made so far.
    }
    return currency;
}

// Overwrites the category choice, dates and grouping of ReportSet and leaves them so. Its other
// fields, ListChild among them, keep their values and still shape the result.
int TBudgetQuery::GetMonthItems(int BudgetID, int Year, int Month, TBudgetActualList &List)
{
    const QDate first(Year, Month, 1);
    ReportSet.CategorySetStr.clear();
    ReportSet.SetBeginDate(jetdate::fromDate(first));
    ReportSet.SetEndDate(jetdate::fromDate(QDate(Year, Month, first.daysInMonth())));
    ReportSet.GroupDateSect = 0;
    Query->SetFiltered(false);
    return GetPeriodItems(BudgetID, ReportSet, List);
}

int TBudgetQuery::GetBudgetLines(int BudgetID, TReportSet &Set, QStringList *Lines)
{
    if (!Lines)
        return 0;
    Lines->clear();
    TBudgetActualList list;
    const int currency = GetSectionItems(BudgetID, Set, list);
    for (size_t i = 0; i < list.size(); ++i) {
        const BudgetActualRecord &e = list[i];
        double a = 0, b = 0;
        // The children run up to the next unmarked entry. A parent at -150 with children at -30
        // and -20 is written as -100, so the lines can be added up without counting a child twice.
        // The budgets are netted the same way, and a child's own line subtracts nothing.
        if (!isChild(e))
            for (size_t j = i + 1; j < list.size() && isChild(list[j]); ++j) {
                a += list[j].ActualAMT;
                b += list[j].BudgetSum;
            }
        Lines->append(sectionText(e, Set.GroupDateSect) + QLatin1Char(',') + padded(e.CType, 4) + QLatin1Char(',') + e.CName
                      + QLatin1Char(',') + padded(e.CategoryID, 10) + QLatin1Char(',') + floatText(e.ActualAMT - a)
                      + QLatin1Char(',') + floatText(e.BudgetSum - b));
    }
    return currency;
}

int TBudgetQuery::GetBudgetDetailLines(int BudgetID, TReportSet &Set, QStringList *Lines)
{
    if (!Lines)
        return 0;
    Lines->clear();
    TBudgetActualList list;
    const int currency = GetPeriodItems(BudgetID, Set, list);
    for (BudgetActualRecord &e : list) {
        // An expense budget of 300 becomes -300 and can stand beside an actual amount of -280.
        // Unlike in GetBudgetLines, parents keep their children's amounts here.
        if (e.CType == 2)
            e.BudgetSum = -e.BudgetSum;
        // The third field is the name joined directly to the padded ID; the name alone follows as
        // the fourth.
        Lines->append(sectionText(e, Set.GroupDateSect) + QLatin1Char(',') + padded(e.CType, 4) + QLatin1Char(',') + e.CName
                      + padded(e.CategoryID, 10) + QLatin1Char(',') + e.CName + QLatin1Char(',') + floatText(e.ActualAMT)
                      + QLatin1Char(',') + floatText(e.BudgetSum));
    }
    return currency;
}

void FreeBudgetActualRecords(TBudgetActualList &List) { List.clear(); }
