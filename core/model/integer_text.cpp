/*
 * Converts integer texts and writes hexadecimal forms. parse takes an optional sign, then decimal
 * digits or hexadecimal ones after "$" or "0x"; hex4 and word_text write upper-case hexadecimal,
 * and the message helpers build the conversion-error texts the boxes show.
 */
#include "core/model/integer_text.h"

namespace integer_text {

namespace {
int hex_digit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}
}  // namespace

std::optional<int> parse(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, or a sign or prefix with no digits after it, gives nothing.
    if (i >= n) return std::nullopt;
    qint64 value = 0;
    for (; i < n; ++i) {
        const int d = hex_digit(text[i]);
        if (d < 0 || d >= base) return std::nullopt;
        value = value * base + d;
        // Any run above 0xFFFFFFFF ends the parse at once, so the 64-bit accumulator never
        // overflows.
        if (value > 0xFFFFFFFFLL) return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal is a bit pattern: eight digits wrap like a 32-bit word.
        const qint64 word = static_cast<qint32>(static_cast<quint32>(value));
        return static_cast<int>(negative ? -word : word);
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

QString hex4(int value) {
    // Written into a buffer: a load writes one for every bit word of the file.
    char16_t digits[8];
    int n = 0;
    for (quint32 u = static_cast<quint32>(value); u != 0 || n == 0; u >>= 4) digits[n++] = u"0123456789ABCDEF"[u & 15];
    // Eight digits are cut to the low four, so -1 gives "FFFF"; five to seven digits stay, so
    // 0x12345 gives "12345".
    if (n == 8) n = 4;
    while (n < 4) digits[n++] = u'0';
    QString h(n, Qt::Uninitialized);
    QChar* out = h.data();
    for (int i = 0; i < n; ++i) out[i] = QChar(digits[n - 1 - i]);
    return h;
}

QString word_text(int value) {
    // The value is cut to 16 bits first: -1 gives "$FFFF" and 300 gives "$012C".
    return "$" + QString::number(static_cast<quint16>(value), 16).toUpper().rightJustified(4, '0');
}

QString conversion_error(const QString& text) { return "'" + text + "' is not a valid integer value"; }

QString about_parameter(int n, const QString& message) { return "Parameter " + QString::number(n) + ": " + message; }

QString conversion_error(int n, const QString& text) { return about_parameter(n, conversion_error(text)); }

}  // namespace integer_text
