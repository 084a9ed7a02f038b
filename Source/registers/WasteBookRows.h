#pragma once
// The rows of the income and expense journal without a window: the select of one period, the
// inflow and outflow of each row, the footer totals in the base currency and the search over the
// loaded rows. Money is in ten-thousandths throughout.
#include "JetDate.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class TBaseQuery;

namespace registers {

struct TWasteBookRow
{
    int TransId = 0;
    int ID1 = 0; // parent of the category; 0 for a first-level category or none
    int XX = 0;  // the row's account: AcctNo1 when set, else AcctNo2
    int AcctNo1 = 0;
    int AcctNo2 = 0;
    int TransType = 0;
    int PersonID = 0;
    int CategoryID = 0;
    int CurrType = 0;
    int Cacct = 0; // which side carries the amount (see WasteBookSQL)
    TDateTime TransDate = 0;
    QString Name; // the account's name
    QString CategoryName;
    QString CurrName;
    QString Person;
    QString Description;
    qint64 Sum1 = 0;
    qint64 Sum2 = 0;
    std::optional<qint64> Inc; // at most one of the two is set
    std::optional<qint64> Exp;

    // The row's amount for the search: Inc when set, else Exp (0 when neither).
    qint64 Amount() const { return Inc ? *Inc : Exp.value_or(0); }
};

// The journal's select (Jet text) of the recorded transactions dated Begin to End, both whole days
// inclusive, of every kind that moves money, on accounts neither hidden nor written off.
QString WasteBookSQL(TDateTime Begin, TDateTime End);

// Sets Inc or Exp of a row: a fixed-deposit withdrawal (kind 9) counts both sums; kind 57 is always
// an inflow; a one-sided row is an inflow when positive, an outflow when negative; a transfer (both
// accounts) or a row without amount is an outflow of its magnitude.
void CalcInflowOutflow(TWasteBookRow &Row);

// Opens the select on Query and reads every row with its inflow and outflow. False (no rows) when
// the select fails; the query logs the failure.
bool OpenWasteBook(TBaseQuery &Query, TDateTime Begin, TDateTime End, QVector<TWasteBookRow> &Rows);

// Rate of one unit of a currency in the base currency.
using TRateSource = std::function<double(int CurrType)>;

struct TWasteBookTotals
{
    qint64 Inc = 0;
    qint64 Exp = 0;
    // The difference as the footer prints it: the inflow less the outflow, each as printed (to the
    // cent, half away from zero), so that the three figures add up as they stand.
    qint64 Diff() const;
};

// Footer totals over the given rows in the base currency; rows with a second account (transfers)
// are left out.
TWasteBookTotals CalcWasteBookTotals(const QVector<const TWasteBookRow *> &Rows, const TRateSource &Rate);
// round(Rate × Amount).
qint64 ToBaseCurrency(double Rate, qint64 Amount);
// The rate from the price cache into the book's base currency (1 when nothing is known).
TRateSource BookRateSource();

// The search criteria of the search panel.
struct TWasteBookSearch
{
    QString Keyword;          // trimmed by the filter
    int AcctId = 0;           // > 0: the row's account
    int PersonId = 0;         // > 0: the row's person
    int CategoryKey = -1;     // < 0 none; < 100 a transaction kind; else a category
    bool IncludeChild = true; // a category also matches rows of its second-level categories
    std::optional<qint64> AtLeast;
    std::optional<qint64> AtMost;
};

bool WasteBookRowPasses(const TWasteBookRow &Row, const TWasteBookSearch &Search);

// ",0.00;-,0.00" of an amount in ten-thousandths.
QString WasteBookMoneyText(qint64 Amount);

} // namespace registers
