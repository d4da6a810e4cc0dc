#pragma once
#include <QChar>
#include <QString>
#include <optional>

// Floating-point texts as the pages compute them: reference values derived from
// parameters (95 x 400 / 100 shows "380", 93 x 690 / 100 shows "641.7").
namespace float_text {

// A decimal number with an optional sign, fraction (after decimal_point) and exponent;
// no blanks, no hexadecimal. Nothing else converts.
std::optional<long double> parse(const QString& text, QChar decimal_point);

// The general number format: the shortest form with up to 15 significant digits, no
// trailing zeros, a decimal separator only for a fraction, scientific notation only
// below 0.00001 or beyond 15 digits.
QString general(long double value, QChar decimal_point);

// The message shown when a text that must be a number is not one.
QString conversion_error(const QString& text);

}  // namespace float_text
