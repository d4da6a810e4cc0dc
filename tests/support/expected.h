#pragma once
#include <QColor>
#include <QString>

// What the program shows, as the user reads it, for the tests of every page and of the
// link: the colours of a set and a clear bit label, the box that refuses a typed value,
// and the question at connect whether the controller's values go into the table.
namespace expected {
inline const QColor kLime(0, 255, 0);
inline const QColor kSilver(192, 192, 192);
inline const QString kInvalid =
    "This value is invalid and will not be accepted!\rFor the last correct value you have to "
    "refresh the page \ror look in the memo!";
inline const QString kTakeOver = "Do you want to update your parameter\rwith those of the KEL (Online-Parameter)?";
}  // namespace expected
