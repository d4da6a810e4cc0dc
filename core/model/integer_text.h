#pragma once
#include <QString>
#include <QStringView>
#include <optional>

// Integer texts as the parameter files and pages hold them: signed decimal, or "$" and
// hexadecimal digits (a 16-bit word is "$" and four upper-case digits).
namespace integer_text {

// Decimal with an optional sign, or "$"/"0x" hexadecimal (up to eight digits, read as
// 32-bit two's complement); no blanks. Nothing else converts.
std::optional<int> parse(QStringView text);

// Upper-case hexadecimal with at least four digits; of a negative value only the
// last four of its eight digits are kept, so -1 gives "FFFF".
QString hex4(int value);

// "$" + the low 16 bits as four upper-case digits: the text a bit word or byte pair holds.
QString word_text(int value);

// The message shown when a text that must be an integer is not one.
QString conversion_error(const QString& text);
// A message about the value of parameter n that names it, so that the user knows where
// to look: "Parameter 161: " + message.
QString about_parameter(int n, const QString& message);
// The conversion error of parameter n's value: "Parameter 161: '$05Z' is not a valid
// integer value". Text typed into a box that names no parameter gets the plain one.
QString conversion_error(int n, const QString& text);

}  // namespace integer_text
