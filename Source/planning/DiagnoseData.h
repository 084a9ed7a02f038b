#pragma once
// The figures that the household finance diagnosis takes from the book: the monthly averages of the
// last twelve months by kind of income and expense, and the balances by kind of account.
#include "ReportSet.h"
#include "Statistic.h"

#include <array>
#include <vector>

namespace diagnose {

// The web page's fields, in the order they are written.
extern const std::array<QString, 10> IncExpFields; // "i_Salary" .. "o_Other"
extern const std::array<QString, 7> AssetFields;    // "a_Cash" .. "d_Debt"

// The ten amounts of the income and expense fields (units of the base currency, not negative) from
// the monthly averages, read by their kind, parent category and name.
std::array<double, 10> IncExpAmounts(const std::vector<TMonthIncExpEntry> &Averages);

// The report set of the diagnosis: the monthly income and expense report's, as stored for the book
// (BookFile + ".RPTSet"), else its defaults.
void PrepareReportSet(TReportSet &Set, const QString &BookFile);
// The averages of the twelve whole months before this one from the open book.
std::array<double, 10> ImportIncExp(const QString &BookFile);
// The seven asset and debt amounts of the open book (the balance cache) in the base currency.
std::array<double, 7> ImportAssets();

// An amount as the page's field takes it: its absolute value in cents, in the shortest form.
QString FieldText(double Amount);

} // namespace diagnose
