/*
 * Answers the frames of the serial protocol as the controller would, apart from any line. kind_of
 * and address_of sort a frame by its leading letters and four hex address digits. take checks each
 * format and checksum, stores a write block in the word map and builds the reply; read_reply lays
 * 16 stored words out in the reply format. Among frames, only write blocks change memory, and only
 * "sp" and "ru" change running_.
 */
#include "tests/support/line/controller_memory.h"

namespace {

constexpr char kCr = 0x0D;
constexpr char kEot = 0x04;

// Only upper-case hex digits count; empty input or any other character gives ok false and 0.
// "0C00" gives 3072.
int hex_value(const QByteArray& digits, bool* ok) {
    *ok = !digits.isEmpty();
    int v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else {
            *ok = false;
            return 0;
        }
        v = v * 16 + d;
    }
    return v;
}

int sum_of(const QByteArray& bytes, qsizetype n) {
    int s = 0;
    for (qsizetype i = 0; i < n; ++i) s += static_cast<unsigned char>(bytes[i]);
    return s;
}

}  // namespace

void ControllerMemory::fill(int start_address, int count, const std::function<int(int)>& value_of) {
    for (int k = 1; k <= count; ++k) set_word(start_address + 2 * (k - 1), value_of(k));
}

ControllerMemory::Kind ControllerMemory::kind_of(const QByteArray& bytes) {
    // Two-letter commands must match the whole frame; reads and writes are known by their first
    // two letters alone.
    if (bytes == "CN") return Kind::Connect;
    if (bytes == "sp") return Kind::Stop;
    if (bytes == "ru") return Kind::Run;
    if (bytes == "CS") return Kind::EndOfUpload;
    if (bytes.startsWith("VL")) return Kind::Read;
    if (bytes.startsWith("P1")) return Kind::Write;
    return Kind::Unknown;
}

int ControllerMemory::address_of(const QByteArray& bytes) {
    const Kind kind = kind_of(bytes);
    if (kind != Kind::Read && kind != Kind::Write) return -1;
    bool ok = false;
    const int address = hex_value(bytes.mid(2, 4), &ok);
    return ok ? address : -1;
}

ControllerMemory::Answer ControllerMemory::take(const QByteArray& bytes) {
    Answer a;
    a.kind = kind_of(bytes);
    a.address = address_of(bytes);
    bool ok = false;
    switch (a.kind) {
    case Kind::Connect:
        a.reply = "OC";
        ok = true;
        break;
    case Kind::Read: {
        // "VL" aaaa ",20*" checksum
        const qsizetype star = bytes.indexOf('*');
        bool a_ok = false, c_ok = false;
        const int address = bytes.size() >= 10 ? hex_value(bytes.mid(2, 4), &a_ok) : 0;
        const int checksum = star > 0 ? hex_value(bytes.mid(star + 1), &c_ok) : -1;
        // A request is valid only as "VL", four hex address digits, ",20" and "*" at index 9,
        // followed by the byte sum of those nine bytes in upper-case hex of any length.
        ok = a_ok && c_ok && star == 9 && bytes.mid(6, 3) == ",20" && checksum == sum_of(bytes, star);
        if (ok) a.reply = read_reply(address);
        break;
    }
    case Kind::Write: {
        // "P1" aaaa, 16 x vvvv, checksum cccc, EOT
        bool a_ok = false, c_ok = false;
        const int address = hex_value(bytes.mid(2, 4), &a_ok);
        // A block must be exactly 75 bytes: 2 + 4 + 16 × 4 = 70 summed bytes, four checksum digits
        // and EOT. Any other size refuses it.
        const int checksum = bytes.size() == 75 ? hex_value(bytes.mid(70, 4), &c_ok) : -1;
        ok = a_ok && c_ok && bytes.endsWith(kEot) && checksum == sum_of(bytes, 70);
        int values[16] = {};
        // A single bad value digit refuses the whole block before anything is stored.
        for (int i = 0; ok && i < 16; ++i) {
            bool v_ok = false;
            values[i] = hex_value(bytes.mid(6 + 4 * i, 4), &v_ok);
            ok = v_ok;
        }
        if (ok) {
            for (int i = 0; i < 16; ++i) {
                set_word(address + 2 * i, values[i]);
                written_[(address + 2 * i) & 0xFFFF] = true;
            }
            a.reply = "O1";
        }
        break;
    }
    case Kind::Stop:
    case Kind::Run:
        running_ = a.kind == Kind::Run;
        ok = true;
        break;
    // "CS" and unknown frames are accepted with an empty reply, so nothing goes back on the line.
    default:
        ok = true;  // recorded, never answered
        break;
    }
    a.refused = !ok;
    if (!ok) a.reply = "ER";
    return a;
}

QByteArray ControllerMemory::read_reply(int address) {
    QByteArray r("QL", 2);
    r.append(char(0));
    switch (header_bytes_) {
    case HeaderBytes::Address:
        r.append(char((address >> 8) & 0xFF));
        r.append(char(address & 0xFF));
        break;
    case HeaderBytes::Zero:
        r.append(2, char(0));
        break;
    case HeaderBytes::Random:
        for (int i = 0; i < 2; ++i) {
            // A linear congruential step from a fixed start value, so the random header bytes are
            // the same in every run; only the top byte is used.
            random_ = random_ * 1664525u + 1013904223u;
            r.append(char(random_ >> 24));
        }
        break;
    }
    r.append(char(0x20));
    for (int i = 0; i < 16; ++i) {
        const int w = word(address + 2 * i);
        r.append(char((w >> 8) & 0xFF));
        r.append(char(w & 0xFF));
    }
    // The sum covers every byte before it, "QL" and the header included. It is cut to 16 bits and
    // sent high byte first.
    const int s = sum_of(r, r.size()) & 0xFFFF;
    r.append(char(s >> 8));
    r.append(char(s & 0xFF));
    r.append(kCr);
    return r;  // 41 bytes
}
