#include "core/model/float_text.h"

#include <QRegularExpression>
#include <cmath>

namespace float_text {

std::optional<long double> parse(const QString& text, QChar decimal_point) {
    const QString dp = QRegularExpression::escape(QString(decimal_point));
    // With ',' as separator it accepts "1,5", ",5", "5," and "2e3", and refuses "", "+" and
    // "1,5,".
    const QRegularExpression shape("^[+-]?(\\d+(" + dp + "\\d*)?|" + dp + "\\d+)([eE][+-]?\\d+)?$");
    if (!shape.match(text).hasMatch()) return std::nullopt;
    QString t = text;
    t.replace(decimal_point, QChar('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);  // independent of the C library's locale
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString general(long double value, QChar decimal_point) {
    const double v = static_cast<double>(value);
    // Zero, -0 included, is written "0".
    if (v == 0) return "0";
    QString s = QString::number(v, 'g', 15);
    const int e = s.indexOf('e');
    if (e >= 0) {
        const int exponent = s.mid(e + 1).toInt();
        // 1.5e-05 is written as "0.000015"; other exponents take the E form, so 1e20 gives "1E20"
        // and 1.5e-6 gives "1.5E-6".
        if (exponent == -5) {
            // Fixed-point down to 0.00001, as the general format has it.
            s = QString::number(v, 'f', 19);
            while (s.endsWith('0')) s.chop(1);
        } else {
            s = s.left(e) + "E" + QString::number(exponent);
        }
    }
    s.replace('.', decimal_point);
    return s;
}

QString conversion_error(const QString& text) { return "'" + text + "' is not a valid floating point value"; }

}  // namespace float_text
