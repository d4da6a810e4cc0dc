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

}  // namespace integer_text
