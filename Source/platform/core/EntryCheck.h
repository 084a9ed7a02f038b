#pragma once
// The one reading of numbers, amounts and dates that a user types, shared by every entry path
// (dialogs, grids, wizards). A number is written as people write it: an optional sign, digits with
// optional ',' group separators (each group of three digits counted from the point), an optional '.'
// and decimals. What QString::toDouble takes beyond
// that ("nan", "inf", "1e309", "0x10", spaces inside) is no number here. Each check returns the
// Chinese message that names the field, or an empty text when the value is good.
#include "Currency.h"
#include "JetDate.h"

#include <QString>

namespace entrycheck {

// The largest amount a user may enter: twelve whole digits, what the amount edits hold. Sums of
// many such amounts stay far inside the range of Currency.
inline constexpr qint64 MaxAmountRaw = 9'999'999'999'999'900LL; // 999,999,999,999.99
Currency MaxAmount();

// Which amounts a field takes.
enum class TSign { Any, NotNegative, Positive };

// True when Text is a number as above; Out is finite.
bool ReadNumber(const QString &Text, double &Out);

// An amount of the field Field: given, a number, within the money range, of the field's sign.
// Out is exact to the ten-thousandth.
QString CheckAmount(const QString &Text, const QString &Field, TSign Sign, Currency &Out);
// A money amount of the field Field kept to the cent: a written figure below the cent (a third or
// later decimal that is not 0) is refused; the book would keep it while every page shows the cent.
QString CheckCents(const QString &Text, const QString &Field);
// CheckAmount, then CheckCents: a money amount of the field Field, given and kept to the cent.
QString CheckCentAmount(const QString &Text, const QString &Field, TSign Sign, Currency &Out);
// A number of the field Field between Min and Max (both included).
QString CheckNumber(const QString &Text, const QString &Field, double Min, double Max, double &Out);
// A whole count (share quantities, pieces) of the field Field between Min and Max.
QString CheckWhole(const QString &Text, const QString &Field, qint64 Min, qint64 Max, qint64 &Out);
// A date "yyyy-MM-dd" of the field Field that exists and lies in the book's range of dates.
QString CheckDate(const QString &Text, const QString &Field, TDateTime &Out);
// The same rules for a value worked out by the program (an amount computed from a price).
QString CheckAmountValue(Currency Value, const QString &Field, TSign Sign);

} // namespace entrycheck
