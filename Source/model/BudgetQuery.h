#pragma once
// Budget against actual: the planned amounts of a budget (TBBudgetItem) next to what the book
// recorded per income and expense category, per month, quarter or year of the period or for the
// whole period. Actual amounts count the statement lines that carry a category, of currency
// objects only, converted into the budget's currency at the latest rates.
//
// Budget rows and actual amounts are matched by section and category ID (never by position), so a
// category the budget side leaves out (one without a name, say) loses nothing but its own amounts.
#include "Statistic.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

// One entry of a comparison. Whole-period entries carry 0 in the section fields.
struct BudgetActualRecord
{
    int SectY = 0;
    int SectQ = 0; // 1..4, 0 when not grouped by quarter or month
    int SectM = 0; // 1..12, 0 when not grouped by month
    int CategoryID = 0;
    QString CName; // a child category's name ends in the character 4 (U+0004)
    int CType = 0; // 1 income, 2 expense
    double ActualAMT = 0; // budget currency units, income positive, expense negative
    double BudgetSum = 0; // budget currency units
};

using TBudgetActualList = std::vector<BudgetActualRecord>;

// Actual amounts per section (year, quarter 1..4, month 1..12; 0 where the grouping has none) and
// category, in the budget's currency.
using TBudgetActuals = std::map<std::tuple<int, int, int, int>, double>;

// The marker at the end of a child category's name in the entries.
inline constexpr QChar BudgetChildMark = QChar(4);

class TBudgetQuery : public TStatistic
{
public:
    explicit TBudgetQuery(TLsQuery *Query = nullptr);
    ~TBudgetQuery() override;

    // The section comparison as comma lines, parents net of the children listed after them.
    // Answers the budget currency; 0 with a null Lines.
    int GetBudgetLines(int BudgetID, TReportSet &Set, QStringList *Lines);
    // The whole-period comparison as comma lines (expense budgets negated to the actual's sign).
    int GetBudgetDetailLines(int BudgetID, TReportSet &Set, QStringList *Lines);
    // Whole-month entries of Year/Month for the reminders, on the object's own ReportSet.
    int GetMonthItems(int BudgetID, int Year, int Month, TBudgetActualList &List);
    // Entries per section of Set's grouping (GroupDateSect 0 months, 1 quarters, 2 years).
    int GetSectionItems(int BudgetID, TReportSet &Set, TBudgetActualList &List);
    // Whole-period entries; each month's budget counts as often as the month occurs in the period.
    int GetPeriodItems(int BudgetID, TReportSet &Set, TBudgetActualList &List);
    // Empties TBSectIndex and fills one row per section of Set's period. Start and RangeStart become
    // the first day of the first section (for years RangeStart keeps the caller's value), RangeEnd
    // the last day of the last section.
    void FillSectIndex(TDateTime &Start, TDateTime &RangeStart, TDateTime &RangeEnd, const TReportSet &Set);

    // The actual amounts of Set's accounts and categories from First to Last (whole days), per
    // section of Grouping (0 months, 1 quarters, 2 years, -1 the whole period) and category (its
    // parent unless Set lists children), in Currency: the lines of currency objects with a category,
    // summed exactly per section, category and object, each object's sum converted at the latest
    // rate. Expects the filters prepared (PrepareFilters). Empty when the book cannot be read (the
    // error is logged).
    TBudgetActuals ReadActuals(const TReportSet &Set, const QDate &First, const QDate &Last, int Grouping, int Currency);

    // The budget's currency; the book's base currency when it has none.
    int BudgetCurrency(int BudgetID);

    std::unique_ptr<TLsQuery> ActualQuery;  // the actual amounts
    std::unique_ptr<TLsQuery> SectionQuery; // TBSectIndex
};

// Empties List.
void FreeBudgetActualRecords(TBudgetActualList &List);
