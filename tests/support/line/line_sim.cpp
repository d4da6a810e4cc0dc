/*
 * Runs the link core against a simulated controller on simulated milliseconds, with no event loop.
 * A seed gives a Mixture of line faults through Dice. SimLine carries the core's frames to a
 * ControllerMemory and queues its answers by time: spoilt, lost, split, copied or followed by
 * noise. run() connects, downloads, uploads with read-back and downloads again. It feeds due bytes
 * to the core, ticks it, and records as a violation each point where the core's report disagrees
 * with what the controller holds. Dice, SimLine and the controller's contents all draw from the
 * seed alone.
 */
#include "tests/support/line/line_sim.h"

#include "core/model/serial_frames.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace line_sim {

using link_core::Ending;
using link_core::Out;
using Kind = ControllerMemory::Kind;

namespace {

// 38400 baud, 11 bits a byte.
qint64 wire_ms(qsizetype bytes) { return (bytes * 11 * 1000 + 38399) / 38400; }

// A transfer that has not ended after an hour of simulated ticks is failed, and the core is
// aborted.
constexpr qint64 kTransferLimitMs = 60 * 60 * 1000;  // longer is a link that hangs
// On a line that usable() accepts, a download or an upload must end within 20 minutes.
constexpr qint64 kUsableLimitMs = 20 * 60 * 1000;    // a usable line is done by then

// Words for describe(): 1 gives "every", 2 "every 2nd", 3 "every 3rd", and any other n gives n
// followed by "th".
QString every(int n) {
    if (n == 1) return "every";
    if (n == 2) return "every 2nd";
    if (n == 3) return "every 3rd";
    return QString("every %1th").arg(n);
}

QString range_ms(int lo, int hi) { return lo == hi ? QString("%1 ms").arg(lo) : QString("%1-%2 ms").arg(lo).arg(hi); }

}  // namespace

// ---------------------------------------------------------------------------------------

std::uint32_t Dice::next() {
    // With a byte buffer given, each draw takes the next four bytes high byte first and reads
    // zeros once they run out, so the buffer alone decides every draw.
    if (data_) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | (used_ < size_ ? data_[used_++] : 0);
        return v;
    }
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // The 32 bits kept are bits 16 to 47 of the mixed value.
    return std::uint32_t((z ^ (z >> 31)) >> 16);
}

// Both ends are included; an empty or reversed range gives lo. in(5, 400) chooses among 396 values
// by remainder.
int Dice::in(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + int(next() % std::uint32_t(hi - lo + 1));
}

// A percent of 0 or less never holds, and 100 or more always does, since next() % 100 is below
// 100.
bool Dice::chance(int percent) { return percent > 0 && int(next() % 100) < percent; }

// ---------------------------------------------------------------------------------------

Mixture Mixture::draw(Dice& d) {
    // Every field is drawn in a fixed order from one Dice, so the seed decides the whole mixture.
    // Moving a draw earlier would change what every later field gets for the same seed.
    Mixture m;
    // 32 blocks four times in five, else 12; run() places the two sizes at different start
    // addresses.
    m.blocks = d.chance(80) ? 32 : 12;
    m.latency_ms = d.chance(30) ? 0 : d.in(0, 600);
    // "CN" is answered quickly, as late as the other answers, or somewhere in between.
    switch (d.in(0, 2)) {
    case 0:
        m.connect_ms = d.in(0, 5);
        break;
    case 1:
        m.connect_ms = m.latency_ms;
        break;
    default:
        m.connect_ms = d.in(0, m.latency_ms);
        break;
    }
    if (d.chance(30)) m.jitter_ms = d.in(1, 300);
    // From the change_from-th frame on, either reads or writes answer change_ms late in place of
    // the usual latency (see latency_of).
    if (d.chance(20)) {
        m.change_from = d.in(1, 40);
        m.change_writes = d.chance(50);
        m.change_ms = d.in(0, 600);
    }
    if (d.chance(30)) {
        m.again_every = d.in(1, 8);
        m.again_min_ms = d.in(5, 400);
        m.again_max_ms = d.in(m.again_min_ms, 400);
    }
    if (d.chance(15)) {
        m.echo_every = d.in(1, 8);
        m.echo_min_ms = d.in(600, 4000);
        m.echo_max_ms = d.in(m.echo_min_ms, 4000);
    }
    if (d.chance(35)) {
        // Each of the four loss rates becomes, half the time, 0, otherwise 1 to 20 percent.
        for (int* loss : {&m.lose_reply, &m.lose_request, &m.lose_ack, &m.lose_write})
            *loss = d.chance(50) ? d.in(1, 20) : 0;
    }
    if (d.chance(25)) m.short_every = d.in(1, 12);
    if (d.chance(15)) m.short_ack_every = d.in(1, 12);
    if (d.chance(20)) {
        m.split_every = d.in(1, 8);
        m.split_min_ms = d.in(5, 200);
        m.split_max_ms = d.in(m.split_min_ms, 200);
    }
    if (d.chance(20)) m.trailer_every = d.in(1, 8);
    if (d.chance(25)) {
        m.stray_every = d.in(1, 8);
        m.stray_min_ms = d.in(1, 100);
        m.stray_max_ms = d.in(m.stray_min_ms, 100);
    }
    if (d.chance(10)) {
        m.doubled_lost = d.in(1, 40);
        m.doubled_lost_ms = d.in(5, 2000);
    }
    m.header = ControllerMemory::HeaderBytes(d.in(0, 2));
    if (d.chance(60)) {
        // Reserve blocks at the end, as a controller's unused parameters, and a few between.
        for (int b = d.in(m.blocks / 2, m.blocks - 1); b < m.blocks; ++b) m.zero_blocks.push_back(b);
        for (int i = d.in(0, 3); i > 0; --i) m.zero_blocks.push_back(d.in(1, m.blocks - 1));
        std::sort(m.zero_blocks.begin(), m.zero_blocks.end());
        m.zero_blocks.erase(std::unique(m.zero_blocks.begin(), m.zero_blocks.end()), m.zero_blocks.end());
    }
    if (d.chance(20)) m.equal_pairs = d.in(1, 3);
    // Drawn after the kinds above, so that a seed keeps what it drew of those.
    if (d.chance(8)) m.latency_ms = d.in(600, 3000);
    // Three chunks only where splitting was drawn at all.
    if (m.split_every > 0 && d.chance(50)) m.split_chunks = 3;
    if (d.chance(12)) m.parity_every = d.in(1, 12);
    if (d.chance(12)) {
        m.swap_every = d.in(1, 12);
        m.swap_bytes = d.in(1, 2);
        // -1 puts the noise bytes inside the reply in place of the lost ones; otherwise they
        // follow it that many milliseconds later.
        m.swap_after_ms = d.chance(50) ? -1 : d.in(1, 20);
    }
    if (d.chance(8)) m.insert_every = d.in(1, 12);
    if (d.chance(12)) {
        // silence_in picks the phase run() starts the silence in: 1 the download, 2 the upload's
        // writes, 3 the read-back.
        m.silence_in = d.in(1, 3);
        m.silence_after_ms = d.in(0, 8000);
        m.silence_ms = d.in(1000, 8000);
    }
    if (d.chance(8)) {
        m.ramp_to_ms = d.in(300, 3000);
        m.ramp_over = d.in(8, 64);
    }
    // The first "ru" is lost, so the controller stays stopped.
    if (d.chance(5)) m.lost_runs = {1};
    return m;
}

Mixture mixture_of(int seed) {
    // The seed is spread before use. The raw seed is kept, so describe() can print it and SimLine
    // and run() can derive their own Dice from it.
    Dice dice(std::uint64_t(seed) * 7919 + 17);
    Mixture m = Mixture::draw(dice);
    m.seed = std::uint64_t(seed);
    return m;
}

bool Mixture::usable() const {
    // percent(every) is 100 / every rounded up; every 3rd gives 34.
    const auto percent = [](int every) { return every > 0 ? (100 + every - 1) / every : 0; };
    const int reads = lose_reply + lose_request + percent(short_every) + percent(parity_every) + percent(swap_every) +
                      percent(insert_every);
    const int writes = lose_ack + lose_write + percent(lose_write_every) + percent(short_ack_every);
    // Loss on reads and on writes must each stay within 10 percent, and silence within 5 s. For
    // example, lose_reply 4 with every 12th reply short gives 4 + 9 = 13, which is not usable.
    return reads <= 10 && writes <= 10 && silence_ms <= 5000;
}

int Mixture::latency_of(bool writes, int nth) const {
    // A change overrides only for its own kind, from its nth frame on. Otherwise a ramp climbs
    // linearly: latency 100 rising to 500 over 8 frames gives 200 at the 2nd frame and 500 from
    // the 8th on.
    if (change_from > 0 && change_writes == writes && nth >= change_from) return change_ms;
    if (ramp_over > 0) return latency_ms + (ramp_to_ms - latency_ms) * std::min(nth, ramp_over) / ramp_over;
    return latency_ms;
}

qint64 Mixture::floor_ms(bool writes, int first, int count) const {
    double ms = 0;
    for (int nth = first; nth < first + count; ++nth) {
        // Each frame costs at least its latency, half the jitter on average, and one tick of the
        // core. Reads also carry the mean extra pauses of split replies, spread over split_every.
        ms += latency_of(writes, nth) + jitter_ms / 2.0 + link_core::kTickMs;
        if (!writes && split_every > 0) ms += (split_chunks - 1) * (split_min_ms + split_max_ms) / 2.0 / split_every;
    }
    return qint64(ms);
}

QString Mixture::describe() const {
    // One phrase for each fault present, joined by commas, for the message of a failing seed.
    QStringList s;
    s << QString("seed %1").arg(seed) << QString("%1 blocks").arg(blocks);
    s << QString("answers %1 ms late, \"CN\" %2 ms").arg(latency_ms).arg(connect_ms);
    if (jitter_ms) s << QString("jitter 0-%1 ms").arg(jitter_ms);
    if (change_from)
        s << QString("%1 %2 ms late from the %3th on")
                 .arg(change_writes ? "writes" : "reads")
                 .arg(change_ms)
                 .arg(change_from);
    if (again_every) s << every(again_every) + " answer again " + range_ms(again_min_ms, again_max_ms) + " later";
    if (echo_every) s << every(echo_every) + " answer again " + range_ms(echo_min_ms, echo_max_ms) + " later";
    if (lose_reply) s << QString("%1 % replies lost").arg(lose_reply);
    if (lose_request) s << QString("%1 % requests lost").arg(lose_request);
    if (lose_ack) s << QString("%1 % acknowledgements lost").arg(lose_ack);
    if (lose_write) s << QString("%1 % write blocks lost").arg(lose_write);
    if (short_every) s << every(short_every) + " reply a byte short";
    if (short_ack_every) s << every(short_ack_every) + " acknowledgement a byte short";
    if (split_every)
        s << every(split_every) + QString(" reply in %1 chunks, ").arg(split_chunks) +
                 range_ms(split_min_ms, split_max_ms) + " apart";
    if (trailer_every) s << every(trailer_every) + " reply a spoilt sum";
    if (parity_every) s << every(parity_every) + " reply a data byte changed, its parity kept";
    if (swap_every)
        s << every(swap_every) + QString(" reply %1 data bytes lost and as many noise bytes ").arg(swap_bytes) +
                 (swap_after_ms < 0 ? QString("inside it") : QString("%1 ms after it").arg(swap_after_ms));
    if (insert_every) s << every(insert_every) + " reply with noise bytes inside it";
    if (silence_ms) {
        // Indexed by silence_in; entry 0 names no phase.
        static const char* phases[] = {"", "download", "upload's writes", "read-back"};
        s << QString("silent for %1 ms from %2 ms into the %3")
                 .arg(silence_ms)
                 .arg(silence_after_ms)
                 .arg(phases[silence_in]);
    }
    if (ramp_over) s << QString("the latency grows to %1 ms over %2 frames").arg(ramp_to_ms).arg(ramp_over);
    if (!lost_runs.empty()) s << "\"ru\" " + QString::number(lost_runs.front()) + " lost";
    if (stray_every) s << "noise " + range_ms(stray_min_ms, stray_max_ms) + " after " + every(stray_every) + " answer";
    if (doubled_lost) s << QString("answer %1 lost, its copy %2 ms later").arg(doubled_lost).arg(doubled_lost_ms);
    const auto nths = [](const std::vector<int>& v) {
        QStringList out;
        for (int n : v) out << QString::number(n);
        return out.join(' ');
    };
    if (!lost_read_answers.empty()) s << "the replies to reads " + nths(lost_read_answers) + " lost";
    if (!lost_write_answers.empty()) s << "the acknowledgements of writes " + nths(lost_write_answers) + " lost";
    if (!lost_writes.empty()) s << "writes " + nths(lost_writes) + " lost";
    if (lose_write_every) s << every(lose_write_every) + " write lost";
    if (again_of != Kinds::Both)
        s << (again_of == Kinds::Reads ? "copies of replies only" : "copies of acknowledgements only");
    // Indexed by the HeaderBytes value.
    static const char* headers[] = {"header the address", "header zero", "header random"};
    s << headers[int(header)];
    if (!zero_blocks.empty()) {
        QStringList z;
        for (int b : zero_blocks) z << QString::number(b);
        s << "zero blocks " + z.join(' ');
    }
    if (equal_pairs) s << QString("%1 blocks equal to another").arg(equal_pairs);
    return s.join(", ");
}

// ---------------------------------------------------------------------------------------

SimLine::SimLine(const Mixture& m, ControllerMemory& controller)
    : m_(m), controller_(controller), dice_(m.seed * 0x2545F4914F6CDD1Dull + 1) {}

// The earliest start from `at` on at which the line is free for `length`, now taken.
qint64 SimLine::free_at(qint64 at, qint64 length) {
    while (!busy_.empty() && busy_.begin()->second < at - 10'000) busy_.erase(busy_.begin());
    // busy_ holds the booked intervals keyed by start, after dropping those that ended more than
    // 10 s before `at`. Scanning in order, each interval that overlaps the candidate pushes it to
    // that interval's end. With [100,112) and [115,130) booked, a request at 105 for 12 ms moves
    // to 112, then, since 124 passes 115, to 130.
    qint64 start = at;
    for (auto it = busy_.begin(); it != busy_.end(); ++it) {
        if (it->second <= start) continue;
        if (it->first >= start + length) break;
        start = it->second;
    }
    busy_.emplace(start, start + length);
    return start;
}

void SimLine::deliver(qint64 at, const QByteArray& bytes) {
    // Empty bytes, and bytes due inside the silence, are never queued; the check is made when the
    // bytes are scheduled.
    if (!bytes.isEmpty() && !silent_at(at)) due_.emplace(at, bytes);
}

// What the line makes of an answer as it goes out; copies count too.
SimLine::Spoilt SimLine::spoilt(bool read, QByteArray bytes) {
    Spoilt out;
    // Acknowledgements and replies are counted apart, and every transmission counts, copies
    // included, since out() calls this once per sending. With short_ack_every 3, the 3rd
    // acknowledgement loses byte 1 and the 6th loses byte 0, and so on alternately.
    if (!read) {
        // An acknowledgement a byte short is "O" or "1" alone.
        if (m_.short_ack_every > 0 && ++write_answers_ % m_.short_ack_every == 0)
            bytes.remove(write_answers_ / m_.short_ack_every % 2, 1);
        out.bytes = bytes;
        return out;
    }
    const int nth = ++read_answers_;
    // A reply is "QL", a zero byte, two header bytes and the count, so its 32 data bytes start at
    // index 6.
    constexpr int kData = 6, kDataBytes = 32;  // where the words lie in a reply
    const auto data_byte = [&] { return kData + dice_.in(0, kDataBytes - 1); };
    const auto noise_byte = [&] { return char(dice_.next() & 0xFF); };
    // In an intact reply, the byte three from the end is the sum's high byte, just before its low
    // byte and the CR.
    if (m_.trailer_every > 0 && nth % m_.trailer_every == 0 && bytes.size() >= 3) bytes[bytes.size() - 3] ^= 0x5A;
    // Each shortening removes a different byte: on a 41-byte reply the first removes index 7, the
    // second index 14.
    if (m_.short_every > 0 && nth % m_.short_every == 0) bytes.remove((++shortened_ * 7) % bytes.size(), 1);
    // The size checks keep the data area in reach after a byte was removed; 40 bytes still exceed
    // 38.
    if (m_.parity_every > 0 && nth % m_.parity_every == 0 && bytes.size() >= kData + kDataBytes) {
        // Two bits flipped: even parity holds, and the byte is taken as it came.
        static const unsigned char kTwoBits[] = {0x03, 0x05, 0x0A, 0x11, 0x30, 0x41, 0x84, 0xC0};
        bytes[data_byte()] ^= char(kTwoBits[dice_.in(0, 7)]);
    }
    // The removed data bytes are replaced by as many noise bytes. The noise goes inside the reply,
    // or, when swap_after_ms is set, into Spoilt::noise to be sent after it.
    if (m_.swap_every > 0 && nth % m_.swap_every == 0 && bytes.size() >= kData + kDataBytes) {
        for (int i = 0; i < m_.swap_bytes; ++i) bytes.remove(data_byte(), 1);
        if (m_.swap_after_ms < 0) {
            for (int i = 0; i < m_.swap_bytes; ++i) bytes.insert(data_byte(), noise_byte());
        } else {
            for (int i = 0; i < m_.swap_bytes; ++i) out.noise.append(noise_byte());
            out.after = m_.swap_after_ms;
        }
    }
    // One to three noise bytes are inserted among the data.
    if (m_.insert_every > 0 && nth % m_.insert_every == 0 && bytes.size() >= kData + kDataBytes)
        for (int i = dice_.in(1, 3); i > 0; --i) bytes.insert(data_byte(), noise_byte());
    out.bytes = bytes;
    return out;
}

void SimLine::send(const QByteArray& frame, qint64 at) {
    // The controller sees the frame without its CR. Reads and writes are counted separately, so
    // nth numbers each kind from 1.
    const QByteArray body = frame.endsWith('\r') ? frame.left(frame.size() - 1) : frame;
    const Kind kind = ControllerMemory::kind_of(body);
    const bool read = kind == Kind::Read, write = kind == Kind::Write;
    const int nth = read ? ++reads_ : write ? ++writes_ : 0;
    // A frame arrives when its last byte has crossed at 38400 baud. A 41-byte reply takes 451000 /
    // 38400, rounded up: 12 ms.
    const qint64 arrive = at + wire_ms(frame.size());
    const auto listed = [](const std::vector<int>& v, int n) { return std::find(v.begin(), v.end(), n) != v.end(); };
    // A "ru" sent before the latest acknowledgement has arrived sets run_early_. A lost "ru"
    // returns before the controller takes it, so the controller stays stopped.
    if (kind == Kind::Run) {
        if (at < last_write_answer_) run_early_ = true;
        last_run_lost_ = listed(m_.lost_runs, ++runs_) || silent_at(at) || silent_at(arrive);
        if (last_run_lost_) return;
    }
    // Silence at either end of the frame loses it before the controller takes it.
    if (silent_at(at) || silent_at(arrive)) return;
    // chance(0) draws nothing, and the kind test comes first, so a line without loss keeps the
    // same dice sequence for its other faults.
    if ((read && dice_.chance(m_.lose_request)) || (write && dice_.chance(m_.lose_write))) return;
    if (write && (listed(m_.lost_writes, nth) || (m_.lose_write_every > 0 && nth % m_.lose_write_every == 0))) return;
    // Writes are stored here. "sp", "ru", "CS" and unknown frames get an empty reply, so nothing
    // is sent back, while refused frames get "ER".
    const ControllerMemory::Answer a = controller_.take(body);
    if (a.reply.isEmpty()) return;
    int latency = kind == Kind::Connect ? m_.connect_ms : m_.latency_of(write, nth);
    if (m_.jitter_ms > 0 && kind != Kind::Connect) latency += dice_.in(0, m_.jitter_ms);
    // The controller answers in the order it was asked: no answer overtakes the one before.
    const qint64 due = std::max(arrive + latency, last_answer_);
    last_answer_ = due;
    // "OC" goes straight onto the queue: it is not spoilt, books no line time, and counts neither
    // in answers_ nor for copies.
    if (kind == Kind::Connect) {
        deliver(due + wire_ms(a.reply.size()), a.reply);
        return;
    }
    // answers_ counts every answered read or write, including those then lost; doubled_lost and
    // stray noise are keyed to it.
    ++answers_;
    const int nth_answer = nth;
    // One transmission of the answer: the line carries one at a time, so each waits for a
    // time when the line is free long enough, the pauses of a reply in chunks included;
    // answers keep their order, and noise comes after the answer it follows.
    const auto out = [&](qint64 when, bool answer) {
        // Each transmission is spoilt afresh, so a copy can differ from its original.
        const Spoilt sp = spoilt(read, a.reply);
        const QByteArray& bytes = sp.bytes;
        const bool split =
            read && m_.split_every > 0 && bytes.size() > m_.split_chunks && (read_answers_ % m_.split_every) == 0;
        std::vector<int> cuts;  // where each chunk after the first begins
        std::vector<qint64> pauses;
        if (split) {
            for (int i = 1; i < m_.split_chunks; ++i) {
                // Cuts fall inside the reply and are deduplicated, so no chunk is empty; two cuts
                // at 20 leave two chunks and one pause.
                cuts.push_back(dice_.in(1, int(bytes.size()) - 1));
                pauses.push_back(dice_.in(m_.split_min_ms, m_.split_max_ms));
            }
            std::sort(cuts.begin(), cuts.end());
            cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
            pauses.resize(cuts.size());
        }
        qint64 length = wire_ms(bytes.size());
        for (qint64 p : pauses) length += p;
        // An original waits for a free line and for the end of the previous original, which keeps
        // answers in order; a copy needs only a free line.
        const qint64 start = free_at(answer ? std::max(when, last_answer_end_) : when, length);
        const qint64 end = start + length;
        int from = 0;
        qint64 t = start;
        // Each chunk is queued for the time its last byte arrives, after the pause before it.
        for (size_t i = 0; i <= cuts.size(); ++i) {
            const int to = i < cuts.size() ? cuts[i] : int(bytes.size());
            t += wire_ms(to - from);
            deliver(t, bytes.mid(from, to - from));
            if (i < pauses.size()) t += pauses[i];
            from = to;
        }
        if (answer) last_answer_end_ = end;
        // Swapped-out noise is booked on the line from the reply's end plus its delay, and is
        // delivered when its last byte is in.
        if (!sp.noise.isEmpty()) {
            const qint64 noise_at = free_at(end + sp.after, wire_ms(sp.noise.size()));
            deliver(noise_at + wire_ms(sp.noise.size()), sp.noise);
        }
        // Stray noise follows this transmission whenever answers_ is a multiple of stray_every,
        // copies of that answer included.
        if (m_.stray_every > 0 && (answers_ % m_.stray_every) == 0) {
            QByteArray noise;
            for (int i = dice_.in(1, 3); i > 0; --i) noise.append(char(dice_.next() & 0xFF));
            const qint64 at = free_at(end + dice_.in(m_.stray_min_ms, m_.stray_max_ms), wire_ms(noise.size()));
            deliver(at + wire_ms(noise.size()), noise);
        }
    };
    // The doubled_lost answer always loses its original, and only its copy, doubled_lost_ms later,
    // arrives. Listed nths lose their answer outright.
    const bool lost = answers_ == m_.doubled_lost || (read && dice_.chance(m_.lose_reply)) ||
                      (write && dice_.chance(m_.lose_ack)) || (read && listed(m_.lost_read_answers, nth)) ||
                      (write && listed(m_.lost_write_answers, nth));
    // For a delivered acknowledgement, this is the time by which it has fully arrived, counted
    // from its due time; a later "ru" is compared with it.
    if (write && !lost) last_write_answer_ = std::max(last_write_answer_, due + wire_ms(a.reply.size()));
    if (!lost) out(due, true);
    if (answers_ == m_.doubled_lost) out(due + m_.doubled_lost_ms, false);
    const bool copied_kind = m_.again_of == Mixture::Kinds::Both || (read && m_.again_of == Mixture::Kinds::Reads) ||
                             (write && m_.again_of == Mixture::Kinds::Writes);
    // nth counts per kind, so with again_every 2 every 2nd read and, counted separately, every 2nd
    // write get a copy.
    if (copied_kind && m_.again_every > 0 && nth_answer % m_.again_every == 0)
        out(due + dice_.in(m_.again_min_ms, m_.again_max_ms), false);
    if (copied_kind && m_.echo_every > 0 && nth_answer % m_.echo_every == 0)
        out(due + dice_.in(m_.echo_min_ms, m_.echo_max_ms), false);
}

bool SimLine::pop(qint64 until, qint64* at, QByteArray* bytes) {
    // Only entries due by until come out, earliest first, one per call.
    if (due_.empty() || due_.begin()->first > until) return false;
    *at = due_.begin()->first;
    *bytes = due_.begin()->second;
    due_.erase(due_.begin());
    return true;
}

// ---------------------------------------------------------------------------------------

QString Run::summary() const {
    // Indexed by the Ending value of each phase.
    static const char* names[] = {"downloaded",     "download stopped", "uploaded",
                                  "upload differs", "upload unchecked", "upload gave up"};
    return QString("download %1 (%2 ms), upload %3 (%4 ms), update %5, %6 reads, %7 writes")
        .arg(names[int(download)])
        .arg(download_ms)
        .arg(names[int(upload)])
        .arg(upload_ms)
        .arg(names[int(update)])
        .arg(reads)
        .arg(writes);
}

namespace {

QString params_text(const QVector<int>& ps) {
    QStringList out;
    // At most 12 numbers, then the total: 14 parameters print the first 12 and "... (14)".
    for (int i = 0; i < ps.size() && i < 12; ++i) out << QString::number(ps[i]);
    if (ps.size() > 12) out << QString("... (%1)").arg(ps.size());
    return out.join(' ');
}

}  // namespace

Run run(const Mixture& m, const std::function<void(const QString&)>& trace) {
    // The controller starts with one set of values. The core downloads them, uploads another set
    // with read-back, and downloads again as an update. Violations are collected rather than
    // stopping the run, so one run reports all it found; only a failed connect returns early.
    Run run;
    ControllerMemory controller;
    controller.set_header_bytes(m.header);
    // 32 blocks start at 0x0C00 and 12 blocks at 0x0670; parameter k lies at start + 2 (k - 1).
    const int start = m.blocks == 32 ? 0x0C00 : 0x0670;
    const int count = m.blocks * link_core::kBlockWords;
    const auto address_of = [&](int k) { return start + 2 * (k - 1); };
    const auto is_zero = [&](int b) {
        return std::find(m.zero_blocks.begin(), m.zero_blocks.end(), b) != m.zero_blocks.end();
    };

    // What the controller holds, and what is uploaded: zero blocks stay zero, and a block
    // equal to another stays so.
    Dice content(m.seed ^ 0x5DEECE66Dull);
    // The words come from a Dice of their own, so the line's faults do not change them. A pair
    // copies block `of` into block `copy`; copy is never block 0 but may equal of.
    std::vector<std::pair<int, int>> equal;  // (copy, of)
    for (int i = 0; i < m.equal_pairs; ++i) equal.push_back({content.in(1, m.blocks - 1), content.in(0, m.blocks - 1)});
    // Zero blocks stay zero, and the copies are applied after all words are drawn. new_values
    // continues the same sequence and keeps the same zero blocks and pairs.
    const auto make = [&](std::vector<quint16>& v) {
        v.assign(size_t(count), 0);
        for (int k = 1; k <= count; ++k) v[size_t(k - 1)] = is_zero((k - 1) / 16) ? 0 : quint16(content.next());
        for (const auto& [copy, of] : equal)
            for (int i = 0; i < 16; ++i) v[size_t(copy * 16 + i)] = v[size_t(of * 16 + i)];
    };
    std::vector<quint16> old_values, new_values;
    make(old_values);
    make(new_values);
    // The controller holds the old values; the upload must replace them with new_values.
    for (int k = 1; k <= count; ++k) controller.set_word(address_of(k), old_values[size_t(k - 1)]);

    SimLine line(m, controller);
    // The silence starts silence_after_ms after the start of the given phase.
    const auto silence_from = [&](qint64 begin) {
        line.set_silence(begin + m.silence_after_ms, begin + m.silence_after_ms + m.silence_ms);
    };
    link_core::LinkCore core;
    core.open_line();
    if (trace) core.trace = [&](const QString& t) { trace("          " + t); };
    QByteArray connect_rx;
    qint64 first_rx = -1;
    // A violation is recorded and the run goes on.
    const auto fail = [&](const QString& what) { run.violations << what; };
    qint64 run_at = -1;  // the first "ru" of the upload
    // Block b's 16 words as the controller holds them now; blocks lie 32 bytes apart.
    const auto block_words = [&](int b) {
        link_core::Words w;
        for (int i = 0; i < 16; ++i) w.append(quint16(controller.word(start + 32 * b + 2 * i)));
        return w;
    };
    // What the core did: the blocks it took are checked, its frames go on the line.
    const char* what = "connect";
    std::optional<link_core::Result> ending;
    // Taken blocks are checked against controller memory before this step's frames go out, since a
    // write sent in the same step would change what the controller holds.
    const auto handle = [&](const Out& o, qint64 at) {
        // What was taken came before what the same step sends (a write again).
        for (const link_core::Taken& tk : o.taken) {
            if (trace)
                trace(QString("%1 take block %2 %3")
                          .arg(at, 7)
                          .arg(tk.block)
                          .arg(tk.words == block_words(tk.block) ? "ok" : "WRONG"));
            if (tk.words != block_words(tk.block))
                fail(QString("%1: block %2 taken with words the KEL does not hold there").arg(what).arg(tk.block));
        }
        for (const link_core::Frame& f : o.frames) {
            if (trace)
                trace(QString("%1 tx %2%3")
                          .arg(at, 7)
                          .arg(QString(f.bytes.left(6)))
                          .arg(core.settled(at) ? " (settled)" : ""));
            line.send(f.bytes, at);
            // Reads and writes are counted by prefix, resends included.
            run.reads += f.bytes.startsWith("VL");
            run.writes += f.bytes.startsWith("P1");
            // The first "ru" ends the writing phase and starts the read-back. Its floor covers the
            // next `blocks` reads from here on, and a phase-3 silence starts now.
            if (f.purpose == link_core::Purpose::Run && run_at < 0) {
                run_at = at;
                run.readback_floor_ms = m.floor_ms(false, run.reads + 1, m.blocks);
                if (m.silence_in == 3) silence_from(at);
            }
        }
        if (trace && o.read_error) trace(QString("%1 read error").arg(at, 7));
        if (trace && o.result) trace(QString("%1 end %2").arg(at, 7).arg(int(o.result->ending)));
        if (o.result) ending = o.result;
    };
    // All bytes due by until go to the core in time order. Until the connect succeeds, they are
    // also collected to look for "OC".
    const auto feed = [&](qint64 until) {
        qint64 at;
        QByteArray bytes;
        while (line.pop(until, &at, &bytes)) {
            if (first_rx < 0) first_rx = at;
            if (!run.connected) connect_rx += bytes;
            if (trace) trace(QString("%1 rx %2 %3").arg(at, 7).arg(bytes.size()).arg(QString(bytes.toHex()).left(24)));
            handle(core.received(bytes, at), at);
        }
    };

    // The connect: "CN", and a tick every 40 ms that looks for "OC".
    line.send(serial_frames::command(serial_frames::SerialCommand::Connect), 0);
    qint64 t = 0;
    // The connect waits up to 50 ticks of 40 ms, 2 s in all, for "OC". It searches the hex of
    // everything received so far, so an answer split over several deliveries is still found.
    for (int i = 1; i <= 50 && !run.connected; ++i) {
        t = 40 * i;
        feed(t);
        if (connect_rx.toHex().toUpper().contains("4F43")) run.connected = true;
    }
    if (!run.connected) {
        fail("no connect");
        return run;
    }
    // The core learns of the connect at the time of the first byte received.
    core.connected(first_rx);

    // One transfer, from what its start sent to its end, on ticks of 50 ms.
    const auto transfer = [&](const char* name, Out first, qint64 begin,
                              qint64* ended) -> std::optional<link_core::Result> {
        what = name;
        ending.reset();
        handle(first, begin);
        if (ending) {
            *ended = begin;
            return ending;
        }
        for (qint64 tick = begin + link_core::kTickMs; tick < begin + kTransferLimitMs; tick += link_core::kTickMs) {
            feed(tick);
            if (!ending) handle(core.tick(tick), tick);
            run.echo_ms = std::max(run.echo_ms, core.echo_ms(link_core::Kind::Read));
            if (ending) {
                *ended = tick;
                return ending;
            }
        }
        fail(QString("%1: no end after an hour").arg(what));
        // After an hour, the core is aborted, no result is returned, and the end is set to the
        // limit.
        core.abort();
        *ended = begin + kTransferLimitMs;
        return std::nullopt;
    };
    const auto download = [&](const char* what, qint64 begin, Ending* ending, qint64* took) {
        qint64 ended = begin;
        const auto r = transfer(what, core.start_download(m.blocks, start, begin), begin, &ended);
        *took = ended - begin;
        // A transfer that never ended leaves the ending unset, and its other checks are skipped.
        if (!r) return ended;
        *ending = r->ending;
        if (r->ending != Ending::Downloaded && r->ending != Ending::DownloadStopped)
            fail(QString("%1: ended as an upload").arg(what));
        if (m.usable() && r->ending != Ending::Downloaded)
            fail(QString("%1: stopped at block %2 on a usable line").arg(what).arg(r->block));
        if (m.usable() && *took > kUsableLimitMs) fail(QString("%1: more than 20 minutes on a usable line").arg(what));
        return ended;
    };

    // Floors for the timings: the whole download, and the writing phase of blocks + 1 writes.
    run.download_floor_ms = m.floor_ms();
    run.writing_floor_ms = m.floor_ms(true, 1, m.blocks + 1);
    const qint64 connected_at = t;
    if (m.silence_in == 1) silence_from(connected_at);
    t = download("download", connected_at, &run.download, &run.download_ms);

    // The upload, a moment later, with its read-back.
    t += 500;
    // Bytes still on the line, late copies among them, reach the core before the upload starts.
    feed(t);
    if (m.silence_in == 2) silence_from(t);
    qint64 ended = t;
    const auto r = transfer("upload", core.start_upload(new_values, start, t), t, &ended);
    run.upload_ms = ended - t;
    // The read-back runs from the first "ru" to the end, and the writing from the upload's start
    // to that "ru"; without a "ru", both stay unset.
    if (run_at >= 0) {
        run.readback_ms = ended - run_at;
        run.writing_ms = run_at - t;
    }
    t = ended;
    if (r) {
        run.upload = r->ending;
        // The numbers of the parameters whose controller word is not the uploaded one.
        QVector<int> differ;
        for (int k = 1; k <= count; ++k)
            if (controller.word(address_of(k)) != new_values[size_t(k - 1)]) differ.append(k);
        const std::set<int> differ_set(differ.begin(), differ.end());
        // Uploaded requires no difference. UploadDiffers must name exactly the differing
        // parameters. UploadUnchecked may name only true differences, and must cover each one
        // either as named or as unchecked.
        switch (r->ending) {
        case Ending::Uploaded:
            if (!differ.isEmpty()) fail("upload: success while the KEL holds other values for " + params_text(differ));
            break;
        case Ending::UploadDiffers:
            if (r->differ != differ)
                fail("upload: the box names " + params_text(r->differ) + ", the KEL differs at " + params_text(differ));
            break;
        case Ending::UploadUnchecked: {
            const std::set<int> named(r->differ.begin(), r->differ.end()),
                unchecked(r->unchecked.begin(), r->unchecked.end());
            for (int k : r->differ)
                if (!differ_set.count(k)) fail(QString("upload: the box names %1, which the KEL holds").arg(k));
            for (int k : differ)
                if (!named.count(k) && !unchecked.count(k))
                    fail(QString("upload: the box says nothing of %1, where the KEL differs").arg(k));
            break;
        }
        case Ending::UploadGaveUp:
            // A gave-up upload must not leave a difference inside the blocks the core counts as
            // acknowledged, unless it was repairing.
            for (int k = 1; k <= core.acked_blocks() * 16 && k <= count && !r->repairing; ++k)
                if (differ_set.count(k)) {
                    fail(QString("upload: gave up saying the KEL holds parameter %1, which it does not").arg(k));
                    break;
                }
            break;
        default:
            fail("upload: ended as a download");
        }
        if (m.usable() && r->ending != Ending::Uploaded) fail("upload: no success on a usable line: " + run.summary());
        if (m.usable() && run.upload_ms > kUsableLimitMs) fail("upload: more than 20 minutes on a usable line");
    }
    // The echo time is learnt from copies: a line that copies nothing has none.
    const bool copies_any = m.again_every > 0 || m.echo_every > 0 || m.doubled_lost > 0;
    // Only copies can teach the core an echo time.
    if (!copies_any && run.echo_ms > 0)
        fail(QString("an echo time of %1 ms on a line that copies nothing").arg(run.echo_ms));
    // Whatever the upload ended with, it started the controller again; only a "ru" lost on
    // the way leaves it stopped.
    feed(t + 100);
    // A stopped controller is a violation unless the last "ru" was lost on the line.
    if (!controller.running() && !line.last_run_lost()) fail("upload: the KEL is left stopped");
    run.run_before_acknowledged = line.run_before_acknowledged();
    // A copy that stands for an acknowledgement still on its way cannot be told from it;
    // without copies, no acknowledgement may still be coming when "ru" goes out.
    const bool copies = m.again_every > 0 || m.echo_every > 0 || m.doubled_lost > 0;
    // Without copies, a "ru" sent before an acknowledgement arrived is a violation, except after
    // an upload that gave up.
    if (run.run_before_acknowledged && !copies && run.upload != Ending::UploadGaveUp)
        fail("upload: \"ru\" went out while an acknowledgement was on its way");

    // "Update", a moment later.
    t += 300;
    feed(t);
    qint64 took = 0;
    // The update is a download with the same checks as the first one; its result goes into
    // run.update.
    download("update", t, &run.update, &took);
    return run;
}

}  // namespace line_sim
