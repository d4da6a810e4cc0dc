#pragma once
#include <QColor>
#include <QString>

// What the pages show, as the user reads it, for the tests of every page: the colours of a
// set and a clear bit label, and the box that refuses a typed value.
namespace expected {
inline const QColor kLime(0, 255, 0);
inline const QColor kSilver(192, 192, 192);
inline const QString kInvalid =
    "This value is invalid and will not be accepted!\rFor the last correct value you have to "
    "refresh the page \ror look in the memo!";
}  // namespace expected
