#pragma once
// A serial line to the controller on simulated time, that mixes the faults the world has
// at random from a seed, and a run of the link's core against it: connect, download,
// upload with its read-back, and "Update", each checked against what the link promises.
#include "core/model/link_core.h"
#include "tests/support/line/controller_memory.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <cstdint>
#include <map>
#include <vector>

namespace line_sim {

// Where the random choices come from: a seed, or the bytes of a fuzzer's input (then
// zeros once they are used up), so a mixture is the same wherever it is drawn again.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : state_(seed) {}
    Dice(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint32_t next();
    int in(int lo, int hi);    // lo..hi, both included
    bool chance(int percent);  // true in percent of the throws

private:
    std::uint64_t state_ = 0;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0, used_ = 0;
};

// One line: how late, how often copied, lost, spoilt, split or followed by noise, and
// what the controller holds. Every field at 0 is a clean line.
struct Mixture {
    std::uint64_t seed = 0;
    int blocks = 32;      // 32 (VEM701) or 12 (VEM700)
    int latency_ms = 0;   // of reads and writes
    int connect_ms = 0;   // of "CN"
    int jitter_ms = 0;    // added to each answer, 0..jitter; the order stays
    int change_from = 0;  // from this read or write on (0: never) ...
    bool change_writes = false;
    int change_ms = 0;    // ... that kind answers this late
    int again_every = 0;  // every nth answer of a kind comes again ...
    int again_min_ms = 0, again_max_ms = 0;
    enum class Kinds { Both, Reads, Writes };
    Kinds again_of = Kinds::Both;  // ... of these kinds
    int echo_every = 0;            // ... and every nth much later
    int echo_min_ms = 0, echo_max_ms = 0;
    int lose_reply = 0, lose_request = 0, lose_ack = 0, lose_write = 0;  // per cent
    int short_every = 0;                                                 // every nth read reply a byte short
    int short_ack_every = 0;                                             // every nth acknowledgement a byte short
    int split_every = 0;                                                 // every nth read reply in chunks ...
    int split_min_ms = 0, split_max_ms = 0;                              // ... this far apart ...
    int split_chunks = 2;                                                // ... so many
    int trailer_every = 0;                                               // every nth read reply with a spoilt sum
    // Spoilt with their length kept, as a noisy line spoils them: every nth read reply with
    // a data byte changed so that its parity still holds; every nth that loses swap_bytes
    // data bytes and gets as many noise bytes inside it, or (swap_after_ms >= 0) that long
    // after it, in a chunk of their own; every nth with 1-3 noise bytes inside it.
    int parity_every = 0;
    int swap_every = 0, swap_bytes = 1, swap_after_ms = -1;
    int insert_every = 0;
    // The line carries nothing for silence_ms (frames and answers on it are lost), from
    // silence_after_ms into the download (1), the upload's writes (2) or its read-back (3).
    int silence_in = 0, silence_after_ms = 0, silence_ms = 0;
    // The latency grows from latency_ms to ramp_to_ms over the first ramp_over frames of
    // each kind (0: it stays).
    int ramp_to_ms = 0, ramp_over = 0;
    std::vector<int> lost_runs;  // these "ru" (the nth) are lost on the way
    int stray_every = 0;         // after every nth answer noise bytes ...
    int stray_min_ms = 0, stray_max_ms = 0;
    int doubled_lost = 0;  // this answer (counting all kinds) is lost, its copy comes ...
    int doubled_lost_ms = 0;
    // Scripted, as the rows of a table say them: the answers to these reads or writes (the
    // nth of the kind) are lost, these write blocks are lost on the way, and every nth
    // write block.
    std::vector<int> lost_read_answers, lost_write_answers, lost_writes;
    int lose_write_every = 0;
    ControllerMemory::HeaderBytes header = ControllerMemory::HeaderBytes::Address;
    std::vector<int> zero_blocks;  // blocks that hold zeros, before and after the upload
    int equal_pairs = 0;           // blocks that hold what another holds

    static Mixture draw(Dice& dice);
    // At most one answer in ten lost or spoilt, silences of 5 s at most, every frame
    // answered in the end: the link must succeed on such a line.
    bool usable() const;
    // The mixture in words, as a row of the tables would say it.
    QString describe() const;
    // The floor of `count` frames of a kind, the first of them the `first`th of its kind on
    // the line: each waits for its answer, as late as the line answers it on average (the
    // latency of the nth, half the jitter, the pauses of a reply in chunks), and for the
    // tick after it. A download's floor is that of its reads from the first.
    qint64 floor_ms(bool writes, int first, int count) const;
    qint64 floor_ms() const { return floor_ms(false, 1, blocks); }
    // How late the line answers the nth frame of a kind, before jitter.
    int latency_of(bool writes, int nth) const;
};

// The campaign's mixture of this seed, as the tables' rows, the benchmark and the README
// name it: the same seed draws the same line everywhere.
Mixture mixture_of(int seed);

// The line and the controller: frames go in at a time, bytes come out at times.
class SimLine {
public:
    SimLine(const Mixture& m, ControllerMemory& controller);
    void send(const QByteArray& frame, qint64 at);
    // The next bytes due, if any are due by `until`.
    bool pop(qint64 until, qint64* at, QByteArray* bytes);
    qint64 next_due() const { return due_.empty() ? -1 : due_.begin()->first; }
    // "ru" was sent while the answer to a write block was still on its way.
    bool run_before_acknowledged() const { return run_early_; }
    // From now on the line carries nothing in [from, to).
    void set_silence(qint64 from, qint64 to) { silence_from_ = from, silence_to_ = to; }
    bool silent_at(qint64 at) const { return at >= silence_from_ && at < silence_to_; }
    // The last "ru" sent never reached the controller.
    bool last_run_lost() const { return last_run_lost_; }

private:
    void deliver(qint64 at, const QByteArray& bytes);
    // What the line makes of an answer as it goes out, and noise bytes that follow it
    // `after` ms later.
    struct Spoilt {
        QByteArray bytes, noise;
        int after = 0;
    };
    Spoilt spoilt(bool read, QByteArray bytes);

    const Mixture& m_;
    ControllerMemory& controller_;
    Dice dice_;
    std::multimap<qint64, QByteArray> due_;
    qint64 last_answer_ = 0;
    qint64 last_answer_end_ = 0;
    qint64 last_write_answer_ = 0;  // when the answer to the latest write block arrives
    bool run_early_ = false;
    std::multimap<qint64, qint64> busy_;  // transmissions on the line: start -> end
    qint64 free_at(qint64 at, qint64 length);
    int reads_ = 0, writes_ = 0, answers_ = 0;
    int read_answers_ = 0;  // read replies that went out, copies too
    int write_answers_ = 0;
    int shortened_ = 0;
    int runs_ = 0;
    bool last_run_lost_ = false;
    qint64 silence_from_ = -1, silence_to_ = -1;
};

// How one mixture ended, and where the link broke its word.
struct Run {
    bool connected = false;
    bool run_before_acknowledged = false;  // "ru" went out while a block's answer was on its way
    int echo_ms = 0;                       // the longest echo time the link counted with for reads
    link_core::Ending download{}, upload{}, update{};
    qint64 download_ms = 0, upload_ms = 0;
    qint64 writing_ms = 0, readback_ms = 0;  // the upload until its first "ru", and after
    qint64 download_floor_ms = 0, writing_floor_ms = 0, readback_floor_ms = 0;
    int reads = 0, writes = 0;
    QStringList violations;  // empty: the promise held
    QString summary() const;
};

// trace, if given, hears every frame, every chunk received and every block taken.
Run run(const Mixture& m, const std::function<void(const QString&)>& trace = {});

}  // namespace line_sim
