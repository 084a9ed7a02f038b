#pragma once
// Conversions between the texts and numbers of data-set cells, shared by fields, Locate and filters.
#include <QString>

#include <optional>

namespace jet::detail {

QString formatFloat(double value);          // up to 15 significant digits, exponent as "1E20"
QString formatMoney(qint64 tenThousandths); // "12.34", "1", "-0.5"
std::optional<qint64> parseInteger(const QString &text); // whole numbers; a real number is rounded
std::optional<double> parseFloat(const QString &text);
std::optional<qint64> parseMoney(const QString &text);   // ten-thousandths
std::optional<double> parseDateTime(const QString &text); // "yyyy-MM-dd[ hh:mm[:ss]]"; a number is a serial
std::optional<bool> parseBoolean(const QString &text);    // True/False, Yes/No, numbers (non-zero true)
qint64 roundHalfEven(double value);

} // namespace jet::detail
