#pragma once
// The writers of the four advice reports: each fills its kind's template (html/Plan/<kind>/) with the
// values of the answers and saves the report beside it, or under the user's data folder when the
// installation cannot be written. The house report also gets its chart, "RealtyChart.bmp", in the
// same folder. A missing template gives an empty name and writes nothing; a template that asks for
// more values than there are, or answers out of range, raise ELsError with the reason.
#include "PlanAdvice.h"

#include <QString>

class QWidget;

namespace advice {

QString WritePersonReport(const TPersonInsurance &P);
QString WriteCarReport(const TCarInsurance &C);
QString WriteExchangeReport(const TExchange &X);
QString WriteHouseReport(const THouseInvest &H);

// Draws the house's cash flows over 32 years from this year (640 x 240) and saves them as a bitmap
// at Path; false when the picture could not be saved.
bool DrawRealtyChart(const THouseInvest &H, const QString &Path);
// The chart as a widget, for showing (the caller owns it).
QWidget *MakeRealtyChart(const THouseInvest &H, int FirstYear);

// Installs the four writers into the advice classes.
void InstallAdviceWriters();

} // namespace advice
