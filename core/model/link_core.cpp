#include "core/model/link_core.h"

#include "core/model/serial_frames.h"

#include <algorithm>

namespace link_core {

namespace {

constexpr int kLongestAnswerMs = 3000;  // slower is no answer: measurements stop there
constexpr int kLongestEchoMs = 6000;
constexpr qint64 kKeepMs = 30000;  // what arrived this long ago can no longer matter
constexpr int kCleanToTrust = 8;    // clean blocks in a row before a careful upload trusts again
constexpr int kForgetCopiesAfter = 64;  // answers without a copy after which none is expected
constexpr int kFaultyFrames = 64;       // frames after a fault that the line counts as faulty
constexpr unsigned char kQ = 'Q', kL = 'L', kO = 'O', kOne = '1';

Result result_of(Ending ending) {
    Result r;
    r.ending = ending;
    return r;
}

bool is_reply_start(const std::vector<unsigned char>& b, size_t i) {
    return i + 2 < b.size() && b[i] == kQ && b[i + 1] == kL && b[i + 2] == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The pace of the line

void LinkCore::Recent::note(qint64 ms, int most) {
    times[count++ % int(times.size())] = int(std::clamp<qint64>(ms, 0, most));
}

int LinkCore::Recent::slowest() const {
    const auto end = times.begin() + std::min<int>(count, int(times.size()));
    return count == 0 ? 0 : *std::max_element(times.begin(), end);
}


// How long after a frame its answer can still come: twice the slowest recent answer and
// two ticks. Until a frame of the kind has been answered, only the connect's time is
// known, and a controller may answer that at once and its blocks late: so long, no frame
// of the kind is given up.
LinkCore::Pace LinkCore::pace(Kind kind) const {
    auto& cached = pace_cache_[kind == Kind::Read ? 0 : 1];
    if (cached) return *cached;
    Pace p;
    int n = 0, sure = 0, sure_slowest = 0, unsure_slowest = 0;
    for (auto it = sent_.rbegin(); it != sent_.rend() && n < 8 && it->id >= pace_from_; ++it) {
        if (it->kind != kind || !it->matched) continue;
        const int ms = int(std::clamp<qint64>(it->answered_at - it->at, 0, kLongestAnswerMs));
        if (it->sure) {
            p.fastest = sure++ == 0 ? ms : std::min(p.fastest, ms);
            sure_slowest = std::max(sure_slowest, ms);
        } else {
            unsure_slowest = std::max(unsure_slowest, ms);
        }
        ++n;
    }
    p.learnt = n > 0;
    // An answer counted for the oldest of several frames it may have answered says only
    // how late the line may be.
    p.slowest = std::max(sure_slowest, unsure_slowest);
    // How soon to ask again follows only answers known to be their frame's own: one counted
    // for the oldest of several frames sent again would make each loss ask later still.
    p.resend_from = sure > 0 ? sure_slowest : p.slowest;
    if (!p.learnt) p.slowest = p.resend_from = connect_ms_;
    if (sure == 0) p.fastest = 0;
    cached = p;
    return p;
}

// How long after a read its own answer has come, on this line: the slowest recent answer
// and as much again as recent answers have differed (10 ms at least).
int LinkCore::confirm_ms() const {
    const Pace p = pace(Kind::Read);
    return p.learnt ? p.slowest + std::max(10, p.slowest - p.fastest) : late_ms(Kind::Read);
}

int LinkCore::late_ms(Kind kind) const {
    const Pace p = pace(kind);
    return (p.learnt ? 2 * p.slowest : 2 * kLongestAnswerMs) + 2 * kTickMs;
}

// A request goes again after twice the slowest recent answer, at least a tick (a write
// block: three ticks), as the controller expects of a fast line.
int LinkCore::resend_ms(Kind kind) const {
    const int least = kind == Kind::Write ? kWriteRetryTicks * kTickMs : kTickMs;
    const Pace p = pace(kind);
    const int base = std::max(least, 2 * p.resend_from + 10);
    return std::min(base << backoff_[int(kind)], std::max(base, 2 * p.slowest + 10));
}

// A request that went again unanswered doubles the time before the next one, of this
// block and the next, until an answer that can be no other frame's tells the pace again,
// up to the slowest the line may be: an answer to a frame sent again may be the earlier
// one's, and says nothing sure.
void LinkCore::back_off(Kind kind) { backoff_[int(kind)] = std::min(backoff_[int(kind)] + 1, 6); }

// On a line that answers no sooner than some time, an answer that comes well before it
// after a frame answers an earlier one. A fast line gets no such test, and a frame sent
// into a settled line none either: nothing else can answer it.
bool LinkCore::early(const Sent& f, qint64 at) const { return !f.settled && sooner_than_the_line(f, at); }

// The same test for a frame sent into a settled line and a reply that holds another
// block's words: such a reply that comes well before the line answers is a copy.
bool LinkCore::sooner_than_the_line(const Sent& f, qint64 at) const {
    const Pace p = pace(f.kind);
    return p.fastest > 0 && at - f.at < p.fastest - std::max(2 * kTickMs, p.fastest / 2);
}

// The quiet time after anything received before the line counts as settled: longer than
// copies have been seen to follow their answers, none on a line that has never copied one.
int LinkCore::echo_ms(Kind kind) const {
    const Recent& gaps = echo_gaps_[int(kind)];
    if (gaps.count == 0) return 0;
    return std::clamp(gaps.slowest() * 3 / 2 + kTickMs, 2 * kTickMs, kLongestEchoMs);
}

void LinkCore::reset_candidate() {
    candidate_.reset();
    candidate_frames_.clear();
}

// A frame lost, an answer copied or spoilt: for a while the line counts as faulty.
void LinkCore::fault_seen() { last_fault_ = next_id_; }
bool LinkCore::faulty() const { return last_fault_ > 0 && next_id_ - last_fault_ <= kFaultyFrames; }

void LinkCore::copy_seen(Kind kind, qint64 gap) {
    if (trace) trace(QString("copy seen, %1 ms after its answer").arg(gap));
    fault_seen();
    if (gap >= 0 && gap <= kLongestEchoMs) echo_gaps_[int(kind)].note(gap, kLongestEchoMs);
    answers_since_copy_[int(kind)] = 0;
    careful_ = true;
    clean_in_a_row_ = 0;
}

// For a kind of frame: answers of the other kind, and noise, cannot be taken for its own.
bool LinkCore::settled(qint64 now, Kind kind) const {
    if (now - last_answer_at_[int(kind)] < echo_ms(kind)) return false;
    // A reply whose first bytes came may still be completed.
    if (kind == Kind::Read && partial_pending() && now - pieces_.back().at < split_wait_ms()) return false;
    const int late = late_ms(kind);
    for (const Sent& f : sent_) {
        if (f.kind != kind || f.id <= last_counted() || f.matched) continue;
        if (now - f.at < late) return false;
        // While the answers to a block's frames keep coming, the rest of them may still be
        // answered, however late: a line that has become slow answers them all.
        for (const Sent& g : sent_)
            if (g.matched && g.kind == kind && g.address == f.address &&
                (kind == Kind::Write || g.epoch == f.epoch) && now - g.answered_at < late)
                return false;
    }
    return true;
}

void LinkCore::open_line() {
    pace_from_ = next_id_;
    backoff_ = {};
    connect_ms_ = 0;
    pace_cache_ = {};
    echo_gaps_ = {};
    answers_since_copy_ = {};
    split_gaps_ = {};
    careful_ = false;
    clean_in_a_row_ = 0;
}

void LinkCore::connected(qint64 ms) {
    connect_ms_ = int(std::clamp<qint64>(ms, 0, kLongestAnswerMs));
    pace_cache_ = {};
}

// ---------------------------------------------------------------------------------------
// The receive side: every byte with the piece it came in, parsed into read replies,
// acknowledgements and noise.

Out LinkCore::received(const QByteArray& bytes, qint64 at) {
    Out out;
    if (bytes.isEmpty()) return out;
    const qint64 begin = base_ + qint64(bytes_.size());
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    pieces_.push_back({at, begin, begin + bytes.size(), false});
    last_rx_ = at;
    parse();
    prune();
    if (reading()) confirm_at_once(out, at);
    return out;
}

// A reply that needs another read to confirm it, on a line settled as soon as it came:
// the block is asked again at once, so that confirming it costs no tick of its own.
void LinkCore::confirm_at_once(Out& out, qint64 now) {
    bool doubt = false, waiting = false;
    if (pair(now, &doubt, &waiting) || waiting || !doubt || !candidate_ || reads_of_block_ >= kReadRetries) return;
    const Sent* f = newest(Kind::Read);
    if (!f || std::find(candidate_frames_.begin(), candidate_frames_.end(), f->id) == candidate_frames_.end()) return;
    if (candidate_frames_.size() >= confirmations_needed() || !settled(now, Kind::Read)) return;
    in_doubt_ = true;
    doubt_since_ = now;
    if (trace) trace("read again at once: to confirm");
    send_read(out, Purpose::ResendRead, now);
}

int LinkCore::piece_at(qint64 offset) const {
    // The pieces are in stream order; the ones asked for are near the end.
    for (qint64 i = qint64(pieces_.size()) - 1; i >= 0; --i)
        if (pieces_[size_t(i)].begin <= offset) return int(first_piece_ + i);
    return int(first_piece_);
}

// A reply starts at "QL" and a zero byte and has 41 bytes, unless a reply starts again in
// its last three bytes, or at the start of a later piece: then it lost bytes, and the
// next one is not read into it. Whatever lies between replies is noise, in which an
// acknowledgement is "O1".
void LinkCore::parse() {
    const qint64 end = base_ + qint64(bytes_.size());
    while (parsed_ < end) {
        size_t p = size_t(parsed_ - base_);
        while (p < bytes_.size() && !is_reply_start(bytes_, p)) ++p;
        if (p >= bytes_.size()) {
            // What could still begin a reply or an acknowledgement waits for more bytes.
            size_t keep = 0;
            const size_t n = bytes_.size();
            if (n >= 1 && (bytes_[n - 1] == kQ || bytes_[n - 1] == kO)) keep = 1;
            if (n >= 2 && bytes_[n - 2] == kQ && bytes_[n - 1] == kL) keep = 2;
            const qint64 limit = std::max(parsed_, end - qint64(keep));
            noise(parsed_, limit);
            parsed_ = limit;
            return;
        }
        const qint64 start = base_ + qint64(p);
        if (start > parsed_) noise(parsed_, start);
        parsed_ = start;
        qint64 cut = -1;
        for (int o = 3; o < kReplyBytes && p + size_t(o) + 2 < bytes_.size(); ++o) {
            if (!is_reply_start(bytes_, p + size_t(o))) continue;
            const qint64 at = start + o;
            const int piece = piece_at(at);
            if (o >= kReplyBytes - 3 || pieces_[size_t(piece - first_piece_)].begin == at) {
                cut = at;
                break;
            }
        }
        if (cut < 0) {
            if (start + kReplyBytes > end) return;  // still on its way
            cut = start + kReplyBytes;
        }
        reply_found(start, cut);
        parsed_ = cut;
    }
}

void LinkCore::noise(qint64 begin, qint64 end) {
    if (begin >= end) return;
    if (flushed_length_ > 0) {
        // The rest of a reply given up as short: it was split.
        const Piece& p = pieces_[size_t(piece_at(begin) - first_piece_)];
        if (p.begin == begin && flushed_length_ + (end - begin) == kReplyBytes)
            split_gaps_.note(p.at - flushed_at_, kLongestAnswerMs);
        flushed_length_ = 0;
    }
    for (int p = piece_at(begin); p - first_piece_ < qint64(pieces_.size()); ++p) {
        Piece& piece = pieces_[size_t(p - first_piece_)];
        if (piece.begin >= end) break;
        piece.dirty = true;
    }
    // Bytes as many as half a reply and no reply in them: a spoilt answer.
    if (reading() && end - begin >= kReplyBytes / 2)
        answered_badly(pieces_[size_t(piece_at(begin) - first_piece_)].at, pieces_[size_t(piece_at(end - 1) - first_piece_)].at);
    for (qint64 i = begin; i + 1 < end; ++i) {
        const size_t k = size_t(i - base_);
        if (bytes_[k] != kO || bytes_[k + 1] != kOne) {
            if (phase_ == Phase::Writing) write_noise_ = true;
            continue;
        }
        const int pa = piece_at(i), pb = piece_at(i + 1);
        const Piece& piece = pieces_[size_t(pb - first_piece_)];
        Ack a;
        a.at = piece.at;
        a.clean = pa == pb && piece.begin == i && piece.end == i + 2;
        match_ack(a);
        acks_.push_back(a);
        last_ack_ = a.at;
        last_answer_at_[int(Kind::Write)] = a.at;
        ++i;
    }
}

void LinkCore::reply_found(qint64 begin, qint64 end) {
    const int pa = piece_at(begin), pb = piece_at(end - 1);
    const size_t b = size_t(begin - base_);
    const qint64 length = end - begin;
    for (int p = pa; p <= pb; ++p)
        if (pa != pb) pieces_[size_t(p - first_piece_)].dirty = true;
    // Too short for its words, or a count that is no 16 words: no reply.
    if (length < 6 + 2 * kBlockWords || bytes_[b + 5] != 2 * kBlockWords) {
        pieces_[size_t(pa - first_piece_)].dirty = true;
        if (phase_ == Phase::Writing) write_noise_ = true;
        return;
    }
    Reply r;
    r.begin = begin;
    r.end = end;
    r.first_piece = pa;
    r.last_piece = pb;
    r.first_at = pieces_[size_t(pa - first_piece_)].at;
    r.at = pieces_[size_t(pb - first_piece_)].at;
    r.whole = length == kReplyBytes;
    r.piece = pa == pb ? pa : -1;
    if (!r.whole) {
        pieces_[size_t(pa - first_piece_)].dirty = true;
        fault_seen();
    }
    if (pa != pb && r.whole) split_gaps_.note(r.at - r.first_at, kLongestAnswerMs);
    for (int i = 0; i < kBlockWords; ++i)
        r.words.append(quint16((bytes_[b + 6 + 2 * i] << 8) | bytes_[b + 7 + 2 * i]));
    for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
        if (it->at <= r.first_at) {
            r.window = it->id;
            break;
        }
    if (phase_ == Phase::Writing) write_noise_ = true;
    last_answer_at_[int(Kind::Read)] = r.at;
    match_reply(r);
    replies_.push_back(std::move(r));
}

bool LinkCore::partial_pending() const {
    return parsed_ < base_ + qint64(bytes_.size()) && is_reply_start(bytes_, size_t(parsed_ - base_));
}

// How long the rest of a reply that came in part may still take.
int LinkCore::split_wait_ms() const { return std::max(2 * kTickMs, split_gaps_.slowest() * 3 / 2 + kTickMs); }

// A reply whose rest has not come for so long lost bytes: it is taken as it stands, short.
void LinkCore::flush_partial(qint64 now) {
    if (!partial_pending() || now - pieces_.back().at < split_wait_ms()) return;
    const qint64 end = base_ + qint64(bytes_.size());
    flushed_length_ = end - parsed_;
    flushed_at_ = pieces_.back().at;
    reply_found(parsed_, end);
    parsed_ = end;
}

// Whole, and alone in a piece that holds nothing but whole replies.
bool LinkCore::clean(const Reply& r) const {
    if (!r.whole || r.piece < 0 || r.piece < first_piece_) return false;
    const Piece& p = pieces_[size_t(r.piece - first_piece_)];
    return !p.dirty && parsed_ >= p.end;
}

// Whole, and its pieces hold nothing but its bytes; the last more than one of them, since
// a reply that lost a byte and a noise byte after it look like that.
bool LinkCore::trusted(const Reply& r) const {
    if (clean(r)) return true;
    if (!r.whole || r.first_piece < first_piece_) return false;
    for (int p = r.first_piece; p <= r.last_piece; ++p) {
        const Piece& piece = pieces_[size_t(p - first_piece_)];
        if (piece.begin < r.begin || piece.end > r.end) return false;
    }
    const Piece& last = pieces_[size_t(r.last_piece - first_piece_)];
    return last.end - last.begin >= 2;
}

// The answer is counted for the oldest frame not yet answered that it can answer: a read
// whose block's words it holds, or whose block is being read. One that could be a copy
// (these words came within the echo time) is counted for none.
// Whether a reply can answer a frame: its block's words, or a block being read whose
// words it may hold (another block's words only for a frame sent into a settled line).
bool LinkCore::could_answer(const Sent& f, const Reply& r) const {
    if (f.id <= last_counted() || f.matched || f.kind != Kind::Read || f.at > r.first_at) return false;
    bool known = false, holds = false;
    for (const Known& k : known_) {
        if (k.address != f.address || k.epoch != f.epoch) continue;
        known = true;
        holds = holds || k.words == r.words;
    }
    if (known) return holds;
    return f.settled || fresh(r.words, f.address, f.epoch);
}

// A reply that lost bytes holds no words to go by; it answered the oldest frame waiting,
// as the controller answers in order.
bool LinkCore::answered_badly(qint64 first_at, qint64 at) {
    for (Sent& f : sent_) {
        if (f.id <= last_counted() || f.matched || f.kind != Kind::Read || f.at > first_at) continue;
        matched(f, at, false);
        if (trace) trace(QString("spoilt answer counted for frame %1").arg(f.id));
        return true;
    }
    return false;
}

void LinkCore::match_reply(Reply& r) {
    if (!r.whole) {
        if (answered_badly(r.first_at, r.at)) r.matched = last_matched_;
        return;
    }
    bool copy_suspect = false;
    for (auto it = replies_.rbegin(); it != replies_.rend(); ++it) {
        if (it->words != r.words) continue;
        copy_suspect = echo_ms(Kind::Read) > 0 && r.at - it->at < echo_ms(Kind::Read);
        break;
    }
    bool maybe_its_own = false;  // it may have answered a frame it was not counted for
    for (Sent& f : sent_) {
        if (f.id <= last_counted() || f.matched || f.kind != Kind::Read || f.at > r.first_at) continue;
        if (!could_answer(f, r)) {
            maybe_its_own = maybe_its_own || !std::any_of(known_.begin(), known_.end(), [&](const Known& k) {
                return k.address == f.address && k.epoch == f.epoch;
            });
            continue;
        }
        // Words another block holds answer a frame sent into a settled line only if they
        // come no sooner than the line answers: sooner, they are a copy.
        const bool others = !fresh(r.words, f.address, f.epoch) &&
                            std::none_of(known_.begin(), known_.end(), [&](const Known& k) {
                                return k.address == f.address && k.epoch == f.epoch;
                            });
        if ((others && sooner_than_the_line(f, r.at)) || early(f, r.at)) {
            // Sooner than the line answers: a copy, or the line has become faster. What
            // it came after tells nothing of copies either way.
            if (trace) trace("reply counted for no frame: sooner than the line answers");
            fault_seen();
            return;
        }
        if (copy_suspect && !f.settled) break;
        // Its time tells the pace only when no frame sent after it was waiting too: a lost
        // request makes the next frame's answer look like a slow one.
        const bool later_waits = std::any_of(sent_.begin(), sent_.end(), [&](const Sent& g) {
            return g.id > f.id && g.kind == Kind::Read && !g.matched && g.at <= r.first_at;
        });
        r.matched = f.id;
        matched(f, r.at, !later_waits);
        if (trace) trace(QString("reply counted for frame %1 (%2 ms)").arg(f.id).arg(r.at - f.at));
        // Every frame of its block answered, each once: then each answer was its own.
        std::vector<Sent*> block;
        bool all = true;
        for (Sent& g : sent_)
            if (g.kind == Kind::Read && g.address == f.address && g.epoch == f.epoch && g.id > given_up_to_) {
                block.push_back(&g);
                all = all && g.matched;
            }
        if (all)
            for (Sent* g : block)
                if (!g->sure) {
                    g->sure = true;
                    pace_cache_ = {};
                }
        return;
    }
    if (trace) trace(QString("reply counted for no frame%1").arg(copy_suspect ? ", a copy" : ""));
    if (maybe_its_own) return;
    fault_seen();
    copy_of(r, replies_.size());
}

// A reply that answered no frame: a copy of the last one that held its words. How long
// after it came tells the echo time, when those words are no more than one block's (a
// reply of zeros may copy any of many).
void LinkCore::copy_of(const Reply& r, size_t before) {
    // What came in pieces beside other bytes may be spoilt: it tells nothing of copies.
    if (!trusted(r)) return;
    int holders = 0;
    for (const Known& k : known_) holders += k.words == r.words;
    for (size_t j = std::min(before, replies_.size()); j-- > 0;)
        if (replies_[j].words == r.words) {
            if (holders <= 1) copy_seen(Kind::Read, r.at - replies_[j].at);
            return;
        }
}

// An acknowledgement is counted for the oldest write not yet answered; a write that went
// out after a frame into a settled line gives the ones before it up.
void LinkCore::match_ack(Ack& a) {
    const bool copy_suspect = echo_ms(Kind::Write) > 0 && a.at - last_ack_ < echo_ms(Kind::Write);
    for (Sent& f : sent_) {
        if (f.id <= last_counted() || f.matched || f.kind != Kind::Write || f.at > a.at) continue;
        // An acknowledgement holds nothing: one that comes well before the line answers is
        // a copy, also after a frame sent into a settled line; or the line has become
        // faster. What it came after tells nothing of copies either way.
        if (sooner_than_the_line(f, a.at)) {
            if (trace) trace("ack counted for no frame: sooner than the line answers");
            // Sooner after the acknowledgement before it than any answer comes: a copy of
            // that one, which tells the echo time.
            const qint64 gap = a.at - last_counted_ack_;
            if (last_counted_ack_ > 0 && gap < pace(Kind::Write).fastest)
                copy_seen(Kind::Write, gap);
            else
                fault_seen();
            careful_ = true;
            clean_in_a_row_ = 0;
            return;
        }
        if (copy_suspect && !f.settled) break;
        int others = 0;
        for (const Sent& g : sent_)
            others += g.id != f.id && g.id > last_counted() && !g.matched && g.kind == Kind::Write && g.at <= a.at;
        a.matched = f.id;
        matched(f, a.at, others == 0);
        last_counted_ack_ = a.at;
        // Every frame of its block answered, each once: then each answer was its own.
        bool all = true;
        for (const Sent& g : sent_)
            if (g.kind == Kind::Write && g.address == f.address && g.id >= block_first_frame_ && g.id > given_up_to_)
                all = all && g.matched;
        if (all)
            for (Sent& g : sent_)
                if (g.kind == Kind::Write && g.address == f.address && g.id >= block_first_frame_ && !g.sure) {
                    g.sure = true;
                    pace_cache_ = {};
                }
        if (trace) trace(QString("ack counted for frame %1 (%2 ms)").arg(f.id).arg(a.at - f.at));
        return;
    }
    if (trace) trace(QString("ack counted for no frame%1").arg(copy_suspect ? ", a copy" : ""));
    // A copy of the last acknowledgement that answered a frame, or of one before it.
    if (last_counted_ack_ > 0) copy_seen(Kind::Write, a.at - last_counted_ack_);
}

void LinkCore::matched(Sent& f, qint64 at, bool sure) {
    // A line that has not copied an answer for long is taken to copy none now.
    if (++answers_since_copy_[int(f.kind)] >= kForgetCopiesAfter) echo_gaps_[int(f.kind)] = {};
    f.matched = true;
    f.sure = sure;
    f.answered_at = at;
    if (sure) backoff_[int(f.kind)] = 0;
    last_matched_ = std::max(last_matched_, f.id);
    pace_cache_ = {};
    // A frame sent while this answer was on its way was not sent into a settled line.
    for (Sent& g : sent_)
        if (g.id > f.id && g.at <= at) g.settled = false;
}

void LinkCore::prune() {
    const qint64 now = last_rx_;
    // Parsed bytes go once nothing refers to them.
    const qint64 drop_to = std::min<qint64>(parsed_, base_ + qint64(bytes_.size()));
    if (drop_to - base_ > 8192) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + (drop_to - base_));
        base_ = drop_to;
    }
    while (pieces_.size() > 1 && pieces_.front().end <= base_ && now - pieces_.front().at > kKeepMs) {
        pieces_.pop_front();
        ++first_piece_;
    }
    while (!replies_.empty() && now - replies_.front().at > kKeepMs && replies_.front().at < block_started_) {
        replies_.pop_front();
        ++first_reply_;
    }
    while (!acks_.empty() && now - acks_.front().at > kKeepMs) acks_.pop_front();
}

// ---------------------------------------------------------------------------------------
// Frames

LinkCore::Sent& LinkCore::sent(Kind kind, int address, qint64 now, bool again_after_silence) {
    Sent f;
    f.id = next_id_++;
    f.kind = kind;
    f.address = address;
    f.epoch = current_epoch(address);
    f.at = now;
    f.settled = settled(now, kind);
    // Into a settled line: whatever was not answered before it never will be; but a frame
    // sent again because none came in time leaves its block's own frames waiting, since a
    // line that has become slow still answers them.
    if (f.settled) {
        const int keep_from = again_after_silence ? block_first_frame_ : f.id;
        for (const Sent& g : sent_)
            if (g.id > last_counted() && g.id < keep_from && !g.matched) fault_seen();
        given_up_to_ = std::max(given_up_to_, keep_from - 1);
    }
    sent_.push_back(f);
    while (sent_.size() > 512) sent_.pop_front();
    return sent_.back();
}

LinkCore::Sent* LinkCore::newest(Kind kind) {
    for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

int LinkCore::current_epoch(int address) const {
    for (const auto& [a, e] : epochs_)
        if (a == address) return e;
    return 0;
}

int LinkCore::block() const { return at_ < list_.size() ? list_[at_] : (list_.empty() ? 0 : list_.back()); }
int LinkCore::address() const { return start_address_ + kBlockAddresses * block(); }

// A transfer given up gives up its frames too: the next one does not wait for them.
void LinkCore::abort() {
    given_up_to_ = next_id_ - 1;
    phase_ = Phase::Idle;
    in_doubt_ = write_waits_ = finishing_ = false;
    reset_candidate();
}

// ---------------------------------------------------------------------------------------
// Reading: the download, "Update", and the upload's read-back

// A new transfer does not wait for what an earlier one left unanswered long ago: those
// frames are given up.
void LinkCore::give_up_old(qint64 now) {
    const qint64 limit = std::min<qint64>(2000, std::max(late_ms(Kind::Read), late_ms(Kind::Write)));
    for (const Sent& f : sent_)
        if (now - f.at > limit) given_up_to_ = std::max(given_up_to_, f.id);
}

Out LinkCore::start_download(int blocks, int start_address, qint64 now) {
    give_up_old(now);
    blocks_ = blocks;
    start_address_ = start_address;
    std::vector<int> list(size_t(std::max(blocks, 0)));
    for (int i = 0; i < blocks; ++i) list[size_t(i)] = i;
    return begin_reading(Phase::Reading, list, now, Purpose::FirstRead);
}

Out LinkCore::begin_reading(Phase phase, const std::vector<int>& blocks, qint64 now, Purpose first) {
    Out out;
    phase_ = phase;
    list_ = blocks;
    at_ = 0;
    read_errors_ = 0;
    if (list_.empty()) {
        finish_reading(out, now);
        return out;
    }
    send_read(out, first, now);
    return out;
}

void LinkCore::send_read(Out& out, Purpose purpose, qint64 now) {
    if (purpose != Purpose::ResendRead) {
        block_started_ = now;
        block_first_frame_ = next_id_;
        reads_of_block_ = 0;
        reset_candidate();
    }
    const bool after_silence = purpose == Purpose::ResendRead && !in_doubt_;
    in_doubt_ = false;
    frame_bytes_from_ = base_ + qint64(bytes_.size());
    const Sent& f = sent(Kind::Read, address(), now, after_silence);
    if (trace) trace(QString("frame %1%2").arg(f.id).arg(f.settled ? " settled" : ""));
    ++reads_of_block_;
    last_read_ = serial_frames::read_request(f.address);
    out.frames.push_back({last_read_, purpose});
}

Out LinkCore::tick(qint64 now) {
    Out out;
    flush_partial(now);
    if (reading())
        read_tick(out, now);
    else if (writing())
        write_tick(out, now);
    return out;
}

void LinkCore::read_tick(Out& out, qint64 now) {
    bool doubt = false, waiting = false;
    if (const auto words = pair(now, &doubt, &waiting)) {
        take(out, *words, now);
        return;
    }
    if (waiting) return;
    if (doubt && !in_doubt_) {
        in_doubt_ = true;
        doubt_since_ = now;
    }
    const Sent* f = sent_.empty() ? nullptr : &sent_.back();
    // Until the line's pace is known, each request waits twice as long as the one before.
    const int wait = pace(Kind::Read).learnt ? resend_ms(Kind::Read)
                                              : std::min(kTickMs << std::min(reads_of_block_ - 1, 4), 400);
    const bool resend =
        in_doubt_ ? settled(now, kind_now()) || now - doubt_since_ > 2 * (late_ms(Kind::Read) + echo_ms(Kind::Read)) + 1000
                  : !f || now - f->at >= wait;
    if (!resend) return;
    if (trace)
        trace(QString("read again: %1, late %2 ms, echo %3 ms, pace %4 to %5 ms")
                  .arg(in_doubt_ ? "in doubt" : "no answer")
                  .arg(late_ms(Kind::Read))
                  .arg(echo_ms(Kind::Read))
                  .arg(pace(Kind::Read).fastest)
                  .arg(pace(Kind::Read).slowest));
    const bool silence = !in_doubt_;
    if (reads_of_block_ >= kReadRetries) {
        read_error(out, now);
        if (!reading()) return;
    }
    send_read(out, Purpose::ResendRead, now);
    if (silence) back_off(Kind::Read);
}

// The pairing rule of the link (see the header): the words taken for the block, or none.
// In doubt: answers came, but none that can be taken yet; the block is asked for again
// once the line has settled.
std::optional<Words> LinkCore::pair(qint64 now, bool* in_doubt, bool* waiting) {
    const int addr = address(), epoch = current_epoch(addr);
    Sent* f = newest(Kind::Read);
    if (!f) return std::nullopt;
    std::vector<const Reply*> window;
    for (auto it = replies_.rbegin(); it != replies_.rend() && it->at >= block_started_; ++it) {
        if (it->window < block_first_frame_) continue;
        if (trusted(*it) && fresh(it->words, addr, epoch)) return it->words;
        if (it->window == f->id) window.push_back(&*it);
    }
    // A reply of this read still coming in pieces is waited for.
    if (partial_pending() && pieces_[size_t(piece_at(parsed_) - first_piece_)].at >= f->at &&
        now - pieces_.back().at < split_wait_ms()) {
        *waiting = true;
        return std::nullopt;
    }
    if (window.empty()) return std::nullopt;
    *in_doubt = true;
    if (!f->settled) return std::nullopt;
    // Its answer came sooner than the line answered so far, and nothing else came since, up
    // to the time an answer could take: the line has become faster.
    const Reply* first = window.back();  // the window runs from the newest to the oldest
    const bool only_copies_of_first = std::all_of(window.begin(), window.end(), [&](const Reply* r) {
        return r->whole && r->matched < 0 && r->words == first->words;
    });
    if (!f->matched && now - f->at >= late_ms(Kind::Read) && only_copies_of_first) {
        const_cast<Reply*>(first)->matched = f->id;
        matched(*f, first->at, true);
    }
    if (!f->matched) return std::nullopt;
    // A reply that lost bytes, or that came beside other bytes, tells nothing, but beside
    // it no other is alone.
    if (std::any_of(window.begin(), window.end(), [this](const Reply* r) { return !trusted(*r); }))
        return std::nullopt;
    const Words& w = window.front()->words;
    for (const Reply* r : window)
        if (r->words != w) {
            reset_candidate();
            return std::nullopt;
        }
    const bool again = std::find(candidate_frames_.begin(), candidate_frames_.end(), f->id) != candidate_frames_.end();
    if (!again) {
        if (!candidate_ || *candidate_ != w) {
            candidate_ = w;
            candidate_frames_.clear();
        }
        candidate_frames_.push_back(f->id);
    }
    const size_t needed = confirmations_needed();
    if (candidate_frames_.size() < needed) return std::nullopt;
    // The read that confirms is judged once its own answer would have come, however late
    // the line has answered of late: a copy that came before it is then not alone.
    if (now - f->at < confirm_ms()) {
        *in_doubt = false;
        *waiting = true;
        return std::nullopt;
    }
    // A read found later not to have gone into a settled line confirms nothing.
    std::erase_if(candidate_frames_, [&](int id) {
        return std::none_of(sent_.begin(), sent_.end(), [id](const Sent& g) { return g.id == id && g.settled; });
    });
    if (candidate_frames_.size() >= needed) return w;
    return std::nullopt;
}

// Two reads confirm a reply; three on a line that has lost, spoilt or copied answers of
// late, where an answer given up may still come and a copy may stand for a lost one.
size_t LinkCore::confirmations_needed() const { return faulty() ? 3 : 2; }

// Differs from every block's words ever taken, but this block's own since its last write.
bool LinkCore::fresh(const Words& w, int address, int epoch) const {
    for (const Known& k : known_)
        if ((k.address != address || k.epoch != epoch) && k.words == w) return false;
    return true;
}

// Once a block's words are known, a whole reply counted for one of its frames that holds
// other words was a copy: its frame waits again, and a reply that holds the block's words
// and was counted for none answers the oldest frame of the block still waiting.
void LinkCore::recount_block(const Words& w) {
    std::vector<Sent*> frames;
    for (Sent& f : sent_)
        if (f.kind == Kind::Read && f.id >= block_first_frame_) frames.push_back(&f);
    const auto frame_of = [&](int id) -> Sent* {
        for (Sent* f : frames)
            if (f->id == id) return f;
        return nullptr;
    };
    bool changed = false;
    std::vector<Reply*> loose;
    for (size_t i = 0; i < replies_.size(); ++i) {
        Reply& r = replies_[i];
        if (r.at < block_started_ || !r.whole) continue;
        Sent* f = r.matched >= 0 ? frame_of(r.matched) : nullptr;
        if (r.words == w) {
            if (r.matched < 0 && r.window >= block_first_frame_) loose.push_back(&r);
            continue;
        }
        if (!f) continue;
        r.matched = -1;
        f->matched = false;
        changed = true;
        copy_of(r, i);
    }
    for (Reply* r : loose) {
        for (Sent* f : frames) {
            if (f->matched || f->at > r->first_at) continue;
            r->matched = f->id;
            f->matched = true;
            f->sure = f->settled && r->window == f->id;
            f->answered_at = r->at;
            changed = true;
            for (Sent& g : sent_)
                if (g.id > f->id && g.at <= r->at) g.settled = false;
            break;
        }
    }
    if (!changed) return;
    last_matched_ = 0;
    for (const Sent& f : sent_)
        if (f.matched) last_matched_ = std::max(last_matched_, f.id);
    pace_cache_ = {};
}

void LinkCore::take(Out& out, const Words& w, qint64 now) {
    const int addr = address(), epoch = current_epoch(addr);
    recount_block(w);
    // What the block held before stays known as another's: a copy of it may still come.
    for (Known& k : known_)
        if (k.address == addr && k.epoch == epoch && k.words != w) k.epoch = -1;
    if (std::none_of(known_.begin(), known_.end(),
                     [&](const Known& k) { return k.address == addr && k.epoch == epoch; }))
        known_.push_back({addr, epoch, w});
    if (known_.size() > 1024) known_.erase(known_.begin(), known_.begin() + 256);
    const int b = block();
    out.taken.push_back({b, w});
    if (phase_ == Phase::Checking && b < int(read_back_.size())) read_back_[size_t(b)] = w;
    reset_candidate();
    in_doubt_ = false;
    read_errors_ = 0;
    ++at_;
    if (at_ >= list_.size()) {
        finish_reading(out, now);
        return;
    }
    send_read(out, Purpose::NextRead, now);
}

// A read error is counted, not shown: the block is asked for again. Three in a row, with
// no block taken between them, end the reading.
void LinkCore::read_error(Out& out, qint64 now) {
    out.read_error = true;
    const bool noise = block_noise();
    reads_of_block_ = 0;
    reset_candidate();
    if (++read_errors_ < kReadErrorsToStop) return;
    if (phase_ == Phase::Checking) {
        compare(out, now, false);
        if (out.result) {
            out.result->block = block();
            out.result->noise = noise;
        }
        return;
    }
    phase_ = Phase::Idle;
    given_up_to_ = next_id_ - 1;
    Result r = result_of(Ending::DownloadStopped);
    r.block = block();
    r.noise = noise;
    out.result = r;
}

void LinkCore::finish_reading(Out& out, qint64 now) {
    if (phase_ == Phase::Checking) {
        compare(out, now, true);
        return;
    }
    phase_ = Phase::Idle;
    out.result = result_of(Ending::Downloaded);
}

// What the controller holds against what was sent. Blocks read otherwise are written
// again and read back, twice at most; then the upload says what differs.
void LinkCore::compare(Out& out, qint64 now, bool complete) {
    QVector<int> differ, unchecked;
    std::vector<int> again;
    for (int b = 0; b < blocks_; ++b) {
        const auto& got = read_back_[size_t(b)];
        bool block_differs = false;
        for (int i = 0; i < kBlockWords; ++i) {
            const int k = b * kBlockWords + i + 1;
            if (!got) {
                unchecked.append(k);
            } else if ((*got)[i] != values_[size_t(k - 1)]) {
                differ.append(k);
                block_differs = true;
            }
        }
        if (block_differs) again.push_back(b);
    }
    if (complete && differ.isEmpty()) {
        phase_ = Phase::Idle;
        out.result = result_of(Ending::Uploaded);
        return;
    }
    if (complete && repair_round_ < kRepairRounds) {
        ++repair_round_;
        out.frames.push_back({serial_frames::command(serial_frames::SerialCommand::Stop), Purpose::Stop});
        careful_ = true;
        clean_in_a_row_ = 0;
        for (int b : again) read_back_[size_t(b)].reset();
        begin_writing(out, again, now);
        return;
    }
    phase_ = Phase::Idle;
    Result r = result_of(complete ? Ending::UploadDiffers : Ending::UploadUnchecked);
    r.differ = differ;
    r.unchecked = unchecked;
    out.result = r;
}

// ---------------------------------------------------------------------------------------
// Writing: the upload

Out LinkCore::start_upload(const std::vector<quint16>& values, int start_address, qint64 now) {
    Out out;
    give_up_old(now);
    values_ = values;
    blocks_ = int(values.size()) / kBlockWords;
    start_address_ = start_address;
    repair_round_ = 0;
    resends_ = 0;
    acked_through_ = written_through_ = 0;
    careful_ = false;
    clean_in_a_row_ = 0;
    read_back_.assign(size_t(blocks_), std::nullopt);
    out.frames.push_back({serial_frames::command(serial_frames::SerialCommand::Stop), Purpose::Stop});
    // The first block goes twice: once to start, once as the first of the sequence.
    std::vector<int> list{0};
    for (int b = 0; b < blocks_; ++b) list.push_back(b);
    begin_writing(out, list, now);
    return out;
}

void LinkCore::begin_writing(Out& out, const std::vector<int>& blocks, qint64 now) {
    phase_ = Phase::Writing;
    list_ = blocks;
    at_ = 0;
    finishing_ = false;
    write_waits_ = false;
    write_noise_ = false;
    if (list_.empty()) {
        finishing_ = true;
        wait_since_ = now;
        write_tick(out, now);
        return;
    }
    next_block(out, now, repair_round_ == 0 ? Purpose::FirstWrite : Purpose::NextWrite);
}

// The block in hand goes out: at once, or on a careful upload once the line has settled,
// so that no answer to an earlier frame can stand for it.
void LinkCore::next_block(Out& out, qint64 now, Purpose purpose) {
    frames_of_write_ = 0;
    if (careful()) {
        write_waits_ = true;
        wait_since_ = now;
        pending_purpose_ = purpose;
        if (!settled(now, kind_now())) return;
    }
    send_write(out, purpose, now);
}

void LinkCore::send_write(Out& out, Purpose purpose, qint64 now) {
    const int b = block(), addr = address();
    // What the block held before is another block's from now on.
    auto it = std::find_if(epochs_.begin(), epochs_.end(), [&](const auto& e) { return e.first == addr; });
    if (it == epochs_.end())
        epochs_.push_back({addr, 1});
    else
        ++it->second;
    write_waits_ = false;
    if (frames_of_write_ == 0) {
        block_first_frame_ = next_id_;
        write_started_ = now;
    }
    ++frames_of_write_;
    const Sent& f = sent(Kind::Write, addr, now, frames_of_write_ > 1);
    write_frame_ = f.id;
    std::array<int, kBlockWords> words{};
    for (int i = 0; i < kBlockWords; ++i) words[size_t(i)] = values_[size_t(b * kBlockWords + i)];
    last_write_ = serial_frames::write_block(addr, words);
    if (repair_round_ == 0) written_through_ = std::max(written_through_, b + 1);
    out.frames.push_back({last_write_, purpose});
}

void LinkCore::write_tick(Out& out, qint64 now) {
    const bool waited_too_long = now - wait_since_ > 2 * (late_ms(Kind::Write) + echo_ms(Kind::Write)) + 1000;
    if (finishing_) {
        // "ru" and "CS" go out once no block written can still be answered: after an upload
        // that met a fault, not before its last frame is too old to be answered, since a
        // copy or another frame's answer may have stood for its own.
        int longest = 0;
        for (const Sent& f : sent_)
            if (f.kind == Kind::Write && f.matched && f.id >= pace_from_)
                longest = std::max<int>(longest, int(std::min<qint64>(f.answered_at - f.at, kLongestAnswerMs)));
        const int wait = std::max(late_ms(Kind::Write), 2 * longest + 2 * kTickMs);
        const bool last_waited_out = (!careful_ && !faulty() && echo_ms(Kind::Write) == 0) ||
                                     std::none_of(sent_.begin(), sent_.end(), [&](const Sent& f) {
                                         return f.kind == Kind::Write && now - f.at < wait;
                                     });
        if ((!settled(now, kind_now()) || !last_waited_out) && !waited_too_long) return;
        finishing_ = false;
        out.frames.push_back({serial_frames::command(serial_frames::SerialCommand::Run), Purpose::Run});
        out.frames.push_back(
            {serial_frames::command(serial_frames::SerialCommand::EndOfUpload), Purpose::EndOfUpload});
        std::vector<int> list = list_;
        if (repair_round_ == 0) {
            list.clear();
            for (int b = 0; b < blocks_; ++b) list.push_back(b);
        }
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        Out reading = begin_reading(Phase::Checking, list, now, Purpose::FirstRead);
        out.frames.insert(out.frames.end(), reading.frames.begin(), reading.frames.end());
        out.taken = reading.taken;
        if (reading.result) out.result = reading.result;
        return;
    }
    if (write_waits_) {
        if (settled(now, kind_now()) || waited_too_long) send_write(out, pending_purpose_, now);
        return;
    }
    // Its frame went into a settled line, and what came sooner than the line answers was
    // all that came until no answer could still come: the line has become faster.
    for (Sent& f : sent_) {
        if (f.id != write_frame_ || f.matched || !f.settled || now - f.at < late_ms(Kind::Write)) continue;
        Ack* only = nullptr;
        int after = 0;
        for (Ack& a : acks_)
            if (a.at >= f.at) {
                ++after;
                only = &a;
            }
        if (after == 1 && only->matched < 0) {
            only->matched = f.id;
            matched(f, only->at, true);
            last_counted_ack_ = only->at;
        }
    }
    // The block in hand is acknowledged once an answer was counted for one of its frames;
    // cleanly, when that came alone, clean, to its only frame.
    int acks = 0;
    bool mine = false, all_clean = true;
    for (auto it = acks_.rbegin(); it != acks_.rend() && it->at >= write_started_; ++it) {
        ++acks;
        all_clean = all_clean && it->clean;
        mine = mine || it->matched >= block_first_frame_;
    }
    if (mine) {
        if (!(all_clean && acks == 1 && frames_of_write_ == 1)) {
            careful_ = true;
            clean_in_a_row_ = 0;
        } else if (careful_ && ++clean_in_a_row_ >= kCleanToTrust) {
            careful_ = false;
        }
        write_done(out, now);
        return;
    }
    const Sent* last = nullptr;
    for (auto it = sent_.rbegin(); it != sent_.rend() && !last; ++it)
        if (it->id == write_frame_) last = &*it;
    if (last && now - last->at < resend_ms(Kind::Write)) return;
    // An acknowledgement came sooner than the line answers: whether the line has become
    // faster tells itself once no other can still come.
    if (last && last->settled && now - last->at < late_ms(Kind::Write) &&
        std::any_of(acks_.begin(), acks_.end(), [&](const Ack& a) { return a.at >= last->at; }))
        return;
    // Only silence backs off: a spoilt answer came in time.
    if (!last || pieces_.empty() || pieces_.back().at < last->at) back_off(Kind::Write);
    // Written again; a block that had to be sent again makes the upload careful.
    careful_ = true;
    clean_in_a_row_ = 0;
    send_write(out, Purpose::NextWrite, now);
    if (++resends_ >= kWriteResends) give_up(out);
}

void LinkCore::write_done(Out& out, qint64 now) {
    if (repair_round_ == 0) acked_through_ = std::max(acked_through_, block() + 1);
    write_noise_ = false;
    ++at_;
    if (at_ >= list_.size()) {
        finishing_ = true;
        wait_since_ = now;
        write_tick(out, now);
        return;
    }
    next_block(out, now, Purpose::NextWrite);
}

std::vector<int> LinkCore::pass_blocks() const {
    std::vector<int> list = list_;
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// The caller starts the controller again ("ru") and says how far it got.
void LinkCore::give_up(Out& out) {
    phase_ = Phase::Idle;
    given_up_to_ = next_id_ - 1;
    Result r = result_of(Ending::UploadGaveUp);
    r.block = block();
    r.noise = write_noise_;
    r.repairing = repair_round_ > 0;
    out.result = r;
}

}  // namespace link_core
