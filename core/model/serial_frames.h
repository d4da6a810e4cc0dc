#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>
#include <array>

class AppState;
struct LinkState;

// The controller's serial protocol: ASCII frames ended by CR, four-digit upper-case
// hexadecimal addresses, values and checksums. Everything here is pure: it builds bytes,
// or works on the receive buffer and the parameter table it is given. Which reply answers
// which request the link's core decides (link_core.h).
namespace serial_frames {

constexpr int kBlockWords = 16;      // parameters per read or write block
constexpr int kBlockAddresses = 32;  // one 16-bit word per two addresses
constexpr char kEot = 0x04;
constexpr char kCr = 0x0D;

enum class SerialCommand { Connect, Stop, Run, EndOfUpload };

// "CN", "sp", "ru" or "CS", then CR.
QByteArray command(SerialCommand c);

// A sum as upper-case hexadecimal with at least four digits.
QString checksum_text(int sum);

// "VL", the address, ",20*", the sum of every byte before the "*", CR.
QByteArray read_request(int address);

// "P1", the address, 16 words (two's complement, a negative value plus 0x10000), the sum
// of those 70 bytes, EOT, CR: 76 bytes. Only the low 16 bits of each value are sent, so
// callers check the range first.
QByteArray write_block(int address, const std::array<int, kBlockWords>& values);

// The connect's answer, found anywhere in the receive text, also across byte boundaries.
inline const QString kConnectAnswer = QStringLiteral("4F43");  // "OC"

bool has_connect_answer(const QString& hex);

// Received bytes appended to rx_hex_buffer as two upper-case digits each. rx_hex_length
// follows the buffer at every change, so a test of it never sees a stale length.
void append_received(LinkState& link, const QByteArray& bytes);
void clear_received(LinkState& link);

// The words of one read reply as the controller sent them (0..65535), written into column
// 1 of the rows offset + 1 and on: as "$" and four digits where the row's maximum starts
// with "$", else as decimal text, read as signed unless the row's maximum lies above
// 32767 (such a parameter holds 0..65535). Only rows offset + 1 to offset + 16 that
// exist in the table are written; returns them.
QVector<int> store_read_words(AppState& state, int offset, const QVector<quint16>& words);

}  // namespace serial_frames
