/*
 * Builds the controller's serial frames and turns read replies into parameter table text.
 * Addresses and values go through hex4, which keeps only the low 16 bits and pads them to four
 * upper-case digits. Each checksum is the plain sum of the frame body's bytes, written by
 * checksum_text. Received bytes pile up as hex text in the link's buffer until clear_received
 * empties it. store_read_words writes the words of one reply into column 1 of grid1, one row per
 * word.
 */
#include "core/model/serial_frames.h"

#include "core/model/app_state.h"
#include "core/model/integer_text.h"

namespace serial_frames {

namespace {

// The cast to quint16 keeps only the low 16 bits, so -1 becomes "FFFF" and 0x12345 becomes "2345";
// rightJustified pads 0x1A to "001A".
QString hex4(int value) { return QString::number(static_cast<quint16>(value), 16).toUpper().rightJustified(4, '0'); }

// Each byte is added as unsigned, so a byte above 0x7F adds 128..255, never a negative amount.
int byte_sum(const QByteArray& bytes) {
    int sum = 0;
    for (char c : bytes) sum += static_cast<unsigned char>(c);
    return sum;
}

}  // namespace

QByteArray command(SerialCommand c) {
    switch (c) {
    case SerialCommand::Connect:
        return QByteArray("CN") + kCr;
    case SerialCommand::Stop:
        return QByteArray("sp") + kCr;
    case SerialCommand::Run:
        return QByteArray("ru") + kCr;
    case SerialCommand::EndOfUpload:
        return QByteArray("CS") + kCr;
    }
    // Reached only for a value outside the four enumerators; such a value gets an empty frame.
    return {};
}

// rightJustified only pads and never cuts, so a sum above 0xFFFF keeps all its digits: 0x1ABCD
// gives "1ABCD".
QString checksum_text(int sum) { return QString::number(sum, 16).toUpper().rightJustified(4, '0'); }

QByteArray read_request(int address) {
    // The checksum covers "VL", the four address digits and ",20", but not the "*" placed after
    // them.
    const QByteArray body = "VL" + hex4(address).toLatin1() + ",20";
    return body + '*' + checksum_text(byte_sum(body)).toLatin1() + kCr;
}

QByteArray write_block(int address, const std::array<int, kBlockWords>& values) {
    // The body is "P1", four address digits and 16 times four value digits, 70 bytes in all. The
    // checksum follows it with no separator, then EOT and CR.
    QByteArray body = "P1" + hex4(address).toLatin1();
    for (int v : values) body += hex4(v).toLatin1();
    return body + checksum_text(byte_sum(body)).toLatin1() + kEot + kCr;
}

bool has_connect_answer(const QString& hex) { return hex.contains(kConnectAnswer); }

void append_received(LinkState& link, const QByteArray& bytes) {
    link.rx_text = bytes;
    link.rx_hex_buffer += QString::fromLatin1(bytes.toHex().toUpper());
    // Two characters per byte received since the last clear, so 3 bytes give a length of 6.
    link.rx_hex_length = link.rx_hex_buffer.size();
    link.rx_text.clear();
}

void clear_received(LinkState& link) {
    link.rx_hex_buffer.clear();
    link.rx_text.clear();
    link.rx_hex_length = 0;
}

namespace {

// A row counts as unsigned only when its maximum reads as a plain integer above 32767. A "$"
// maximum or unreadable text fails toInt, so that row counts as signed.
bool parameter_is_unsigned(const ParameterTable& t, int row) {
    bool ok = false;
    const int maximum = t.cell(kMaximum, row).trimmed().toInt(&ok);
    return ok && maximum > 32767;
}

}  // namespace

QVector<int> store_read_words(AppState& state, int offset, const QVector<quint16>& words) {
    QVector<int> rows;
    ParameterTable& t = state.grid1;
    // At most 16 words are used; any further words in the reply are ignored.
    for (int i = 0; i < words.size() && i < kBlockWords; ++i) {
        // Rows are 1-based, so word 0 lands in row offset + 1. Rows outside 1..kLastRow are
        // skipped and left out of the returned list.
        const int row = offset + i + 1;
        if (row < 1 || row > kLastRow) continue;
        const int word = words[i];
        // Example for the word 0xFFFE: a hex row gets "$FFFE", a row whose maximum lies above
        // 32767 gets "65534", and any other row gets 65534 - 65536 = "-2".
        QString text;
        if (t.is_hex(row))
            text = "$" + integer_text::hex4(word);
        else if (parameter_is_unsigned(t, row))
            text = QString::number(word);
        else
            text = QString::number(word >= 0x8000 ? word - 0x10000 : word);
        t.set_cell(kLoaded, row, text);
        rows.append(row);
    }
    return rows;
}

}  // namespace serial_frames
