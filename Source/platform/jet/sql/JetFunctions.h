#pragma once
// Helpers shared by the translator and the Jet functions registered on SQLite.
#include <QString>
#include <QStringView>

namespace jet::detail {

// A number as Jet writes it as text: integers plainly, others with up to 15 significant digits.
QString numberText(double v);

// A plain decimal number written as text (blanks around allowed); false for anything else.
bool parseNumberText(QStringView text, double &out);

// Rounds half to even at the given decimal places, as Jet's Round and currency conversion do.
double bankersRound(double v, int places);

} // namespace jet::detail
