#pragma once
#include <QByteArray>
#include <QHash>
#include <functional>

// The controller itself, apart from any line: its parameter memory and what it answers to
// a frame. "CN" gets "OC"; a read request a 41-byte reply ("QL", a zero byte, two bytes
// (the address, unless told otherwise), the byte count 0x20, 16 words high byte first, a
// 16-bit sum and CR) from its memory; a write block "O1" once its checksum is right (the
// values are then stored); "sp", "ru" and "CS" nothing. Its checks are written apart from
// the program's frame builders, so the two test each other.
class ControllerMemory {
public:
    enum class Kind { Connect, Read, Write, Stop, Run, EndOfUpload, Unknown };
    // What a read reply carries in its two bytes after "QL" and the zero byte.
    enum class HeaderBytes { Address, Zero, Random };
    struct Answer {
        Kind kind = Kind::Unknown;
        int address = -1;  // of a read or write
        bool refused = false;
        QByteArray reply;  // empty: no answer
    };

    // The frame as it arrived, without its CR. A write is stored here.
    Answer take(const QByteArray& frame);
    static Kind kind_of(const QByteArray& frame);
    static int address_of(const QByteArray& frame);  // of a read or write, else -1

    void set_word(int address, int value) { memory_[address & 0xFFFF] = static_cast<quint16>(value); }
    int word(int address) const { return memory_.value(address & 0xFFFF, 0); }
    bool written(int address) const { return written_.contains(address & 0xFFFF); }
    // Parameter k (from 1) lives at start + 2 (k - 1).
    void fill(int start_address, int count, const std::function<int(int)>& value_of);
    int parameter(int start_address, int k) const { return word(start_address + 2 * (k - 1)); }
    void set_header_bytes(HeaderBytes h) { header_bytes_ = h; }
    // "sp" stops it, "ru" starts it again.
    bool running() const { return running_; }

    QByteArray read_reply(int address);

private:
    QHash<int, quint16> memory_;
    QHash<int, bool> written_;
    HeaderBytes header_bytes_ = HeaderBytes::Address;
    bool running_ = true;
    quint32 random_ = 0x2545F491;  // the header's random bytes, the same in every run
};
