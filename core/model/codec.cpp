/*
 * Converts between Windows-1252 bytes and QString one character per byte. A table is used only for
 * bytes 0x80..0x9F; every other byte maps to the code point of the same number. encode_char
 * reverses this by searching the table and gives -1 for a character with no byte.
 */
#include "core/model/codec.h"

namespace {
// 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined (kept as C1 controls).
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t decode_byte(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) return kHigh[b - 0x80];
    return b;
}

int encode_char(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] == 0) return c;  // an undefined byte read in comes back out unchanged
    return -1;
}
}  // namespace

namespace codec {

QString from_1252(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (char b : bytes) *o++ = QChar(decode_byte(static_cast<unsigned char>(b)));
    return out;
}

QByteArray to_1252(const QString& text) {
    // One byte per UTF-16 unit: a character with no byte becomes '?', and a surrogate pair becomes
    // two of them.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* o = out.data();
    for (QChar c : text) {
        const int b = encode_char(c.unicode());
        *o++ = b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool encodable_1252(const QString& text) {
    for (QChar c : text)
        if (encode_char(c.unicode()) < 0) return false;
    return true;
}

}  // namespace codec
