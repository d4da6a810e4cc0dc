#include "core/model/link_core.h"

#include "core/model/serial_frames.h"

#include <algorithm>

namespace link_core {

namespace {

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

#ifdef TARVELO_LINK_RULE_SWITCHES
bool on(Rule rule) {
    static const QByteArray without = qgetenv("LINK_CORE_WITHOUT");
    static const char* names[] = {
#define LINK_CORE_RULE_NAME(name, text) #name,
        LINK_CORE_RULES(LINK_CORE_RULE_NAME)
#undef LINK_CORE_RULE_NAME
    };
    return without != names[int(rule)];
}
#endif

std::vector<std::pair<const char*, const char*>> LinkCore::rules() {
    return {
#define LINK_CORE_RULE_PAIR(name, text) {#name, text},
        LINK_CORE_RULES(LINK_CORE_RULE_PAIR)
#undef LINK_CORE_RULE_PAIR
    };
}

// ---------------------------------------------------------------------------------------
// The pace of the line

void LinkCore::Recent::note(qint64 ms, int most) {
    times[count++ % int(times.size())] = int(std::clamp<qint64>(ms, 0, most));
}

int LinkCore::Recent::slowest() const {
    const auto end = times.begin() + std::min<int>(count, int(times.size()));
    return count == 0 ? 0 : *std::max_element(times.begin(), end);
}

int LinkCore::Recent::fastest() const {
    const auto end = times.begin() + std::min<int>(count, int(times.size()));
    return count == 0 ? 0 : *std::min_element(times.begin(), end);
}

int LinkCore::Recent::median() const {
    const int n = std::min<int>(count, int(times.size()));
    if (n == 0) return 0;
    // The middle one of n: greater than or equal to as many as it is smaller than or equal to.
    for (int i = 0; i < n; ++i) {
        int below = 0, same = 0;
        for (int j = 0; j < n; ++j) {
            below += times[size_t(j)] < times[size_t(i)];
            same += times[size_t(j)] == times[size_t(i)];
        }
        if (below <= n / 2 && n / 2 < below + same) return times[size_t(i)];
    }
    return times[0];
}

// How late the line answers a kind of frame: from the last answers counted for frames of
// the kind, else from the connect.
LinkCore::Pace LinkCore::pace(Kind kind) const {
    auto& cached = pace_cache_[kind == Kind::Read ? 0 : 1];
    if (cached) return *cached;
    Pace p;
    int n = 0, sure = 0, sure_slowest = 0, unsure_slowest = 0;
    for (auto it = sent_.rbegin(); it != sent_.rend() && n < kRecent && it->id >= pace_from_; ++it) {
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
    p.resend_from = sure > 0 && on(Rule::ResendFromOwn) ? sure_slowest : p.slowest;
    if (!p.learnt) p.slowest = p.resend_from = connect_ms_;
    if (sure == 0) p.fastest = 0;
    cached = p;
    return p;
}

// How long after a frame its answer can still come: twice the slowest recent answer and
// two ticks. Until a frame of the kind has been answered, only the connect's time is
// known, and a controller may answer that at once and its blocks late: so long, no frame
// of the kind is given up.
int LinkCore::late_ms(Kind kind) const {
    const Pace p = pace(kind);
    return (p.learnt ? 2 * p.slowest : 2 * kLongestAnswerMs) + 2 * kTickMs;
}

// ResendFromOwn, with the doubling of BackOff on top, capped (see the header).
int LinkCore::resend_ms(Kind kind) const {
    const int least = kind == Kind::Write ? kWriteRetryTicks * kTickMs : kTickMs;
    const Pace p = pace(kind);
    const int base = std::max(least, 2 * p.resend_from + kMarginMs);
    return std::min(base << backoff_[int(kind)], std::max({base, 2 * p.slowest + kMarginMs, kBackOffLeastCapMs}));
}

// A request that went again unanswered doubles the time before the next one, of this
// block and the next, until an answer that can be no other frame's tells the pace again,
// up to the slowest the line may be: an answer to a frame sent again may be the earlier
// one's, and says nothing sure.
void LinkCore::back_off(Kind kind) {
    if (on(Rule::BackOff)) backoff_[int(kind)] = std::min(backoff_[int(kind)] + 1, kMostBackOffs);
}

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
    careful_ = true;
    clean_in_a_row_ = 0;
}

// For a kind of frame: answers of the other kind, and noise, cannot be taken for its own.
bool LinkCore::settled(qint64 now, Kind kind) const {
    if (on(Rule::SettledEcho) && now - last_answer_at_[int(kind)] < echo_ms(kind)) return false;
    // A reply whose first bytes came may still be completed.
    if (kind == Kind::Read && partial_pending() && now - chunks_.back().at < split_wait_ms()) return false;
    const int late = late_ms(kind);
    for (const Sent& f : sent_) {
        if (f.kind != kind || f.id <= last_counted() || f.matched) continue;
        if (now - f.at < late) return false;
    }
    return true;
}

void LinkCore::open_line() {
    pace_from_ = next_id_;
    backoff_ = {};
    connect_ms_ = 0;
    pace_cache_ = {};
    echo_gaps_ = {};
    split_gaps_ = {};
    first_fresh_ = {};
    careful_ = false;
    clean_in_a_row_ = 0;
}

void LinkCore::connected(qint64 ms) {
    connect_ms_ = int(std::clamp<qint64>(ms, 0, kLongestAnswerMs));
    pace_cache_ = {};
}

// ---------------------------------------------------------------------------------------
// The receive side: every byte with the chunk it came in, parsed into read replies,
// acknowledgements and noise.

Out LinkCore::received(const QByteArray& bytes, qint64 at) {
    Out out;
    if (bytes.isEmpty()) return out;
    const qint64 begin = base_ + qint64(bytes_.size());
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    chunks_.push_back({at, begin, begin + bytes.size(), false});
    last_rx_ = at;
    heard_answer_ = false;
    parse();
    out.answered = heard_answer_;
    prune();
    if (reading()) confirm_at_once(out, at);
    return out;
}

// A reply that needs another read to confirm it, on a line clear as soon as it came:
// the block is asked again at once, so that confirming it costs no tick of its own.
void LinkCore::confirm_at_once(Out& out, qint64 now) {
    bool doubt = false, waiting = false;
    if (pair(now, &doubt, &waiting) || waiting) return;
    if (confirm_fresh(out, now)) return;
    if (!on(Rule::ConfirmAtOnce) || !doubt || !candidate_ || reads_of_block_ >= kReadRetries) return;
    const Sent* f = newest(Kind::Read);
    if (!f || std::find(candidate_frames_.begin(), candidate_frames_.end(), f->id) == candidate_frames_.end()) return;
    if (candidate_frames_.size() >= confirmations_needed() || !clear(now)) return;
    in_doubt_ = true;
    if (trace) trace("read again at once: to confirm");
    send_read(out, Purpose::ResendRead, now);
}

int LinkCore::chunk_at(qint64 offset) const {
    // The chunks are in stream order; the ones asked for are near the end.
    for (qint64 i = qint64(chunks_.size()) - 1; i >= 0; --i)
        if (chunks_[size_t(i)].begin <= offset) return int(first_chunk_ + i);
    return int(first_chunk_);
}

// A reply starts at "QL" and a zero byte and has 41 bytes, unless a reply starts again in
// its last three bytes, or at the start of a later chunk: then it lost bytes, and the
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
        for (int o = 3; on(Rule::CutAtNextReply) && o < kReplyBytes && p + size_t(o) + 2 < bytes_.size(); ++o) {
            if (!is_reply_start(bytes_, p + size_t(o))) continue;
            const qint64 at = start + o;
            const int chunk = chunk_at(at);
            if (o >= kReplyBytes - 3 || chunks_[size_t(chunk - first_chunk_)].begin == at) {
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
    bool rest_of_flushed = false;
    if (flushed_length_ > 0) {
        // The rest of a reply given up as short, in chunks of its own: it was split, and the
        // longest pause between its chunks is learnt once it is whole.
        const Chunk& p = chunks_[size_t(chunk_at(begin) - first_chunk_)];
        rest_of_flushed = p.begin == begin && begin == flushed_end_ && flushed_length_ + (end - begin) <= kReplyBytes;
        if (rest_of_flushed) {
            flushed_gap_ = std::max(flushed_gap_, p.at - flushed_at_);
            flushed_length_ += end - begin;
            flushed_end_ = end;
            flushed_at_ = p.at;
            if (flushed_length_ == kReplyBytes) {
                split_gaps_.note(flushed_gap_, kLongestAnswerMs);
                flushed_length_ = 0;
            }
        } else {
            flushed_length_ = 0;
        }
    }
    for (int p = chunk_at(begin); p - first_chunk_ < qint64(chunks_.size()); ++p) {
        Chunk& chunk = chunks_[size_t(p - first_chunk_)];
        if (chunk.begin >= end) break;
        chunk.dirty = true;
    }
    for (qint64 i = begin; i + 1 < end; ++i) {
        const size_t k = size_t(i - base_);
        if (bytes_[k] != kO || bytes_[k + 1] != kOne) {
            if (phase_ == Phase::Writing) write_noise_ = true;
            continue;
        }
        const int pa = chunk_at(i), pb = chunk_at(i + 1);
        const Chunk& chunk = chunks_[size_t(pb - first_chunk_)];
        Ack a;
        a.at = chunk.at;
        a.clean = pa == pb && chunk.begin == i && chunk.end == i + 2;
        match_ack(a);
        heard_answer_ = true;
        acks_.push_back(a);
        last_ack_ = a.at;
        last_answer_at_[int(Kind::Write)] = a.at;
        ++i;
    }
}

void LinkCore::reply_found(qint64 begin, qint64 end) {
    const int pa = chunk_at(begin), pb = chunk_at(end - 1);
    const size_t b = size_t(begin - base_);
    const qint64 length = end - begin;
    for (int p = pa; p <= pb; ++p)
        if (pa != pb) chunks_[size_t(p - first_chunk_)].dirty = true;
    // Too short for its words, or a count that is no 16 words: no reply.
    if (length < 6 + 2 * kBlockWords || bytes_[b + 5] != 2 * kBlockWords) {
        chunks_[size_t(pa - first_chunk_)].dirty = true;
        if (phase_ == Phase::Writing) write_noise_ = true;
        return;
    }
    Reply r;
    r.begin = begin;
    r.end = end;
    r.first_chunk = pa;
    r.last_chunk = pb;
    r.first_at = chunks_[size_t(pa - first_chunk_)].at;
    r.at = chunks_[size_t(pb - first_chunk_)].at;
    r.whole = length == kReplyBytes;
    r.chunk = pa == pb ? pa : -1;
    if (!r.whole) {
        chunks_[size_t(pa - first_chunk_)].dirty = true;
        fault_seen();
    }
    if (pa != pb && r.whole) split_gaps_.note(longest_pause(pa, pb), kLongestAnswerMs);
    for (int i = 0; i < kBlockWords; ++i) r.words.append(quint16((bytes_[b + 6 + 2 * i] << 8) | bytes_[b + 7 + 2 * i]));
    for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
        if (it->at <= r.first_at) {
            r.window = it->id;
            break;
        }
    if (phase_ == Phase::Writing) write_noise_ = true;
    last_answer_at_[int(Kind::Read)] = r.at;
    heard_answer_ = heard_answer_ || r.whole;
    match_reply(r);
    if (on(Rule::SpoiltIsFault) && reading() && r.whole && r.window >= block_first_frame_) {
        // Two replies for one block that hold different words: one of them was spoilt.
        const int addr = address(), epoch = current_epoch(addr);
        if (fresh(r.words, addr, epoch) && std::any_of(replies_.begin(), replies_.end(), [&](const Reply& q) {
                return q.at >= block_started_ && q.window >= block_first_frame_ && q.whole && q.words != r.words &&
                       fresh(q.words, addr, epoch);
            }))
            fault_seen();
    }
    replies_.push_back(std::move(r));
}

// The longest time between two chunks in a row of these.
qint64 LinkCore::longest_pause(int first_chunk, int last_chunk) const {
    qint64 gap = 0;
    for (int p = first_chunk + 1; p <= last_chunk; ++p)
        gap = std::max(gap, chunks_[size_t(p - first_chunk_)].at - chunks_[size_t(p - 1 - first_chunk_)].at);
    return gap;
}

bool LinkCore::partial_pending() const {
    return parsed_ < base_ + qint64(bytes_.size()) && is_reply_start(bytes_, size_t(parsed_ - base_));
}

// How long the rest of a reply that came in part may still take.
int LinkCore::split_wait_ms() const {
    return on(Rule::PartialWaitLearnt) ? std::max(2 * kTickMs, split_gaps_.slowest() * 3 / 2 + kTickMs) : 2 * kTickMs;
}

// A reply whose rest has not come for so long lost bytes: it is taken as it stands, short.
void LinkCore::flush_partial(qint64 now) {
    if (!partial_pending() || now - chunks_.back().at < split_wait_ms()) return;
    const qint64 end = base_ + qint64(bytes_.size());
    flushed_length_ = end - parsed_;
    flushed_at_ = chunks_.back().at;
    flushed_end_ = end;
    flushed_gap_ = longest_pause(chunk_at(parsed_), int(first_chunk_ + qint64(chunks_.size()) - 1));
    reply_found(parsed_, end);
    parsed_ = end;
}

// Whole, and alone in a chunk that holds nothing but whole replies.
bool LinkCore::clean(const Reply& r) const {
    if (!r.whole || r.chunk < 0 || r.chunk < first_chunk_) return false;
    const Chunk& p = chunks_[size_t(r.chunk - first_chunk_)];
    return !p.dirty && parsed_ >= p.end;
}

// Whole, and its chunks hold nothing but its bytes; the last more than one of them, since
// a reply that lost a byte and a noise byte after it look like that.
bool LinkCore::trusted(const Reply& r) const {
    if (!on(Rule::Trusted)) return r.whole;
    if (clean(r)) return true;
    if (!r.whole || r.first_chunk < first_chunk_) return false;
    for (int p = r.first_chunk; p <= r.last_chunk; ++p) {
        const Chunk& chunk = chunks_[size_t(p - first_chunk_)];
        if (chunk.begin < r.begin || chunk.end > r.end) return false;
    }
    const Chunk& last = chunks_[size_t(r.last_chunk - first_chunk_)];
    return last.end - last.begin >= 2;
}

// Whether a reply can answer a frame (KnownWords, SpoiltAnswers): the words taken for its
// block, or, for a block not taken yet, words no other block holds or any words when the
// frame went into a settled line.
bool LinkCore::could_answer(const Sent& f, const Reply& r) const {
    if (f.id <= last_counted() || f.matched || f.kind != Kind::Read || f.at > r.first_at) return false;
    if (!on(Rule::KnownWords)) return true;
    if (const Known* k = taken_words(f.address, f.epoch))
        return k->words == r.words || (on(Rule::SpoiltAnswers) && near(k->words, r.words));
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
        if (on(Rule::ShortIsAnswer) && answered_badly(r.first_at, r.at)) r.matched = last_matched_;
        return;
    }
    bool maybe_its_own = false;  // it may have answered a frame it was not counted for
    for (Sent& f : sent_) {
        if (f.id <= last_counted() || f.matched || f.kind != Kind::Read || f.at > r.first_at) continue;
        if (!could_answer(f, r)) {
            maybe_its_own = maybe_its_own || !taken_words(f.address, f.epoch);
            continue;
        }
        // Words another block holds answer a frame sent into a settled line only if they
        // come no sooner than the line answers: sooner, they are a copy.
        const bool others = !fresh(r.words, f.address, f.epoch) && !taken_words(f.address, f.epoch);
        if (on(Rule::SoonerIsCopy) && ((others && sooner_than_the_line(f, r.at)) || early(f, r.at))) {
            // Sooner than the line answers: a copy, or the line has become faster. What
            // it came after tells nothing of copies either way.
            if (trace) trace("reply counted for no frame: sooner than the line answers");
            fault_seen();
            return;
        }
        // Its time tells the pace only when no frame sent after it was waiting too: a lost
        // request makes the next frame's answer look like a slow one.
        const bool later_waits = std::any_of(sent_.begin(), sent_.end(), [&](const Sent& g) {
            return g.id > f.id && g.kind == Kind::Read && !g.matched && g.at <= r.first_at;
        });
        r.matched = f.id;
        matched(f, r.at, !later_waits || !on(Rule::SureAlone));
        if (trace) trace(QString("reply counted for frame %1 (%2 ms)").arg(f.id).arg(r.at - f.at));
        // Every frame of its block answered, each once: then each answer was its own.
        std::vector<Sent*> block;
        bool all = true;
        for (Sent& g : sent_)
            if (g.kind == Kind::Read && g.address == f.address && g.epoch == f.epoch && g.id > given_up_to_) {
                block.push_back(&g);
                all = all && g.matched;
            }
        if (all && on(Rule::SureAlone))
            for (Sent* g : block)
                if (!g->sure) {
                    g->sure = true;
                    pace_cache_ = {};
                }
        return;
    }
    if (trace) trace("reply counted for no frame");
    if (maybe_its_own) return;
    fault_seen();
    copy_of(r, replies_.size());
}

// A reply that answered no frame: a copy of the last one that held its words. How long
// after it came tells the echo time, when those words are no more than one block's (a
// reply of zeros may copy any of many).
void LinkCore::copy_of(const Reply& r, size_t before) {
    // What came in chunks beside other bytes may be spoilt: it tells nothing of copies.
    if (!trusted(r)) return;
    int holders = 0;
    for (const Known& k : known_) holders += k.words == r.words;
    for (size_t j = std::min(before, replies_.size()); j-- > 0;) {
        const Reply& q = replies_[j];
        if (!on(Rule::LearnFromCopies)) {
            if (q.words != r.words) continue;
            copy_seen(Kind::Read, r.at - q.at);
            return;
        }
        if (q.words != r.words || q.matched < 0) continue;
        if (holders <= 1 && !may_answer_a_frame(r)) copy_seen(Kind::Read, r.at - q.at);
        return;
    }
}

// A read went out, as short a time before the reply came as an answer may take, of a block
// that holds its words or is not known yet: the reply may be its answer, however the
// answers were counted, and not a copy.
bool LinkCore::may_answer_a_frame(const Reply& r) const {
    const int wait = late_ms(Kind::Read);
    return std::any_of(sent_.begin(), sent_.end(), [&](const Sent& f) {
        if (f.kind != Kind::Read || f.at > r.first_at || r.first_at - f.at >= wait) return false;
        const Known* k = taken_words(f.address, f.epoch);
        return !k || k->words == r.words;
    });
}

// An acknowledgement is counted for the oldest write not yet answered; a write that went
// out after a frame into a settled line gives the ones before it up.
void LinkCore::match_ack(Ack& a) {
    for (Sent& f : sent_) {
        if (f.id <= last_counted() || f.matched || f.kind != Kind::Write || f.at > a.at) continue;
        // An acknowledgement holds nothing: one that comes well before the line answers is
        // a copy, also after a frame sent into a settled line; or the line has become
        // faster. What it came after tells nothing of copies either way.
        if (on(Rule::SoonerIsCopy) && sooner_than_the_line(f, a.at)) {
            if (trace) trace("ack counted for no frame: sooner than the line answers");
            // Sooner after the acknowledgement before it than any answer comes: a copy of
            // that one, which tells the echo time.
            const qint64 gap = a.at - last_counted_ack_;
            if (on(Rule::AckEcho) && last_counted_ack_ > 0 && gap < pace(Kind::Write).fastest)
                copy_seen(Kind::Write, gap);
            else
                fault_seen();
            careful_ = true;
            clean_in_a_row_ = 0;
            return;
        }
        int others = 0;
        for (const Sent& g : sent_)
            others += g.id != f.id && g.id > last_counted() && !g.matched && g.kind == Kind::Write && g.at <= a.at;
        a.matched = f.id;
        matched(f, a.at, others == 0 || !on(Rule::SureAlone));
        last_counted_ack_ = a.at;
        // Every frame of its block answered, each once: then each answer was its own.
        bool all = true;
        for (const Sent& g : sent_)
            if (g.kind == Kind::Write && g.address == f.address && g.id >= block_first_frame_ && g.id > given_up_to_)
                all = all && g.matched;
        if (all && on(Rule::SureAlone))
            for (Sent& g : sent_)
                if (g.kind == Kind::Write && g.address == f.address && g.id >= block_first_frame_ && !g.sure) {
                    g.sure = true;
                    pace_cache_ = {};
                }
        if (trace) trace(QString("ack counted for frame %1 (%2 ms)").arg(f.id).arg(a.at - f.at));
        return;
    }
    if (trace) trace("ack counted for no frame");
    // A copy of the last acknowledgement that answered a frame, or of one before it.
    if (on(Rule::AckEcho) && last_counted_ack_ > 0) copy_seen(Kind::Write, a.at - last_counted_ack_);
}

void LinkCore::matched(Sent& f, qint64 at, bool sure) {
    f.matched = true;
    f.sure = sure;
    f.answered_at = at;
    if (sure) backoff_[int(f.kind)] = 0;
    last_matched_ = std::max(last_matched_, f.id);
    pace_cache_ = {};
}

void LinkCore::prune() {
    const qint64 now = last_rx_;
    // Parsed bytes go once nothing refers to them.
    const qint64 drop_to = std::min<qint64>(parsed_, base_ + qint64(bytes_.size()));
    if (drop_to - base_ > kKeepBytes) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + (drop_to - base_));
        base_ = drop_to;
    }
    while (chunks_.size() > 1 && chunks_.front().end <= base_ && now - chunks_.front().at > kKeepMs) {
        chunks_.pop_front();
        ++first_chunk_;
    }
    while (!replies_.empty() && now - replies_.front().at > kKeepMs && replies_.front().at < block_started_)
        replies_.pop_front();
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
    if (f.settled && on(Rule::SettledGivesUp)) {
        const int keep_from = again_after_silence ? block_first_frame_ : f.id;
        for (const Sent& g : sent_)
            if (g.id > last_counted() && g.id < keep_from && !g.matched) fault_seen();
        given_up_to_ = std::max(given_up_to_, keep_from - 1);
    }
    sent_.push_back(f);
    while (sent_.size() > size_t(kKeepFrames)) sent_.pop_front();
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

Out LinkCore::start_download(int blocks, int start_address, qint64 now) {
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
    asked_at_ = last_rx_ - 1;  // what an earlier transfer asked into silence counts no more
    if (list_.empty()) {
        finish_reading(out, now);
        return out;
    }
    send_read(out, first, now);
    return out;
}

void LinkCore::send_read(Out& out, Purpose purpose, qint64 now) {
    if (purpose != Purpose::ResendRead) {
        previous_block_first_frame_ = purpose == Purpose::NextRead ? block_first_frame_ : next_id_;
        block_started_ = now;
        block_first_frame_ = next_id_;
        reads_of_block_ = 0;
        error_reads_from_ = now;
        reset_candidate();
        // A block read before and never taken (a transfer that stopped) may still be
        // answered, with words nobody knows, however its answers were counted: until its
        // frames can no longer be answered or copied, nothing counts.
        foreign_quiet_at_ = 0;
        for (const Sent& g : sent_)
            if (g.kind == Kind::Read && !(g.address == address() && g.epoch == current_epoch(address())) &&
                !taken_words(g.address, g.epoch))
                foreign_quiet_at_ =
                    std::max<qint64>(foreign_quiet_at_, g.at + late_ms(Kind::Read) + echo_ms(Kind::Read));
    }
    const bool after_silence = purpose == Purpose::ResendRead && !in_doubt_;
    in_doubt_ = false;
    frame_bytes_from_ = base_ + qint64(bytes_.size());
    const bool is_clear = clear(now);
    if (asked_at_ <= last_rx_) {
        asked_at_ = now;
        reads_into_silence_ = 0;
    }
    ++reads_into_silence_;
    Sent& f = sent(Kind::Read, address(), now, after_silence);
    f.clear = is_clear;
    if (trace) trace(QString("frame %1%2%3").arg(f.id).arg(f.settled ? " settled" : "").arg(f.clear ? " clear" : ""));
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
    // Asked, and nothing at all came for as long as a controller may be busy or a cable
    // moved: the line is gone.
    if (on(Rule::SilenceByTime) && asked_at_ > last_rx_ && now - asked_at_ >= kSilenceToStopMs &&
        reads_into_silence_ >= kSilentReadsToStop) {
        out.read_error = true;
        stop_reading(out, now, false);
        return;
    }
    if (waiting) return;
    if (confirm_fresh(out, now)) return;
    if (doubt && !in_doubt_) {
        in_doubt_ = true;
        doubt_since_ = now;
    }
    const Sent* f = sent_.empty() ? nullptr : &sent_.back();
    const int wait = resend_ms(Kind::Read);
    const bool resend = in_doubt_
                            ? clear(now) || now - doubt_since_ > 2 * (late_ms(Kind::Read) + echo_ms(Kind::Read)) + 1000
                            : !f || now - f->at >= wait;
    if (!resend) return;
    if (trace)
        trace(QString("read again: %1, late %2 ms, echo %3 ms, pace %4 to %5 ms")
                  .arg(in_doubt_ ? "in doubt" : "no answer")
                  .arg(late_ms(Kind::Read))
                  .arg(echo_ms(Kind::Read))
                  .arg(pace(Kind::Read).fastest)
                  .arg(pace(Kind::Read).slowest));
    // Only silence backs off: a line that answers, however badly, is asked at its pace.
    const bool silence = !in_doubt_ && (!f || last_rx_ < f->at);
    if (reads_of_block_ >= kReadRetries) {
        read_error(out, now);
        if (!reading()) return;
    }
    send_read(out, Purpose::ResendRead, now);
    if (silence) back_off(Kind::Read);
}

// The pairing rule of the link (see the header): the words taken for the block, or none.
// In doubt: answers came, but none that can be taken yet; the block is asked for again
// once the line is clear.
std::optional<Words> LinkCore::pair(qint64 now, bool* in_doubt, bool* waiting) {
    const int addr = address(), epoch = current_epoch(addr);
    Sent* f = newest(Kind::Read);
    if (!f) return std::nullopt;
    const size_t needed = confirmations_needed();
    // Words no other block holds: reads in a row that agree, and no spoilt copy of words
    // another block holds that came for the block.
    if (const Agreement a = agreement();
        a.words && fresh(*a.words, addr, epoch) && a.frames.size() >= needed &&
        int(a.frames.size()) >= 2 * a.otherwise &&
        (!on(Rule::SpoiltCopy) || std::none_of(replies_.begin(), replies_.end(), [&](const Reply& r) {
            return of_block(r) && r.whole && !fresh(r.words, addr, epoch) && near(r.words, *a.words);
        })))
        return a.words;
    std::vector<const Reply*> window;
    for (auto it = replies_.rbegin(); it != replies_.rend() && it->at >= block_started_; ++it)
        if (of_block(*it) && it->window == f->id) window.push_back(&*it);
    // A reply of this read still coming in chunks is waited for.
    if (partial_pending() && chunks_[size_t(chunk_at(parsed_) - first_chunk_)].at >= f->at &&
        now - chunks_.back().at < split_wait_ms()) {
        *waiting = true;
        return std::nullopt;
    }
    if (window.empty()) return std::nullopt;
    *in_doubt = true;
    if (!f->settled && !f->clear) return std::nullopt;
    // Its answer came sooner than the line answered so far, and nothing else came since, up
    // to the time an answer could take: the line has become faster.
    const Reply* first = window.back();  // the window runs from the newest to the oldest
    const bool only_copies_of_first = std::all_of(window.begin(), window.end(), [&](const Reply* r) {
        return r->whole && r->matched < 0 && r->words == first->words;
    });
    if (on(Rule::BecameFaster) && !f->matched && now - f->at >= late_ms(Kind::Read) && only_copies_of_first) {
        const_cast<Reply*>(first)->matched = f->id;
        matched(*f, first->at, true);
    }
    if (!f->matched || (on(Rule::KnownInClear) && !f->clear)) return std::nullopt;
    // Words another block holds: reads each sent into a clear line and answered with them
    // alone. A reply that lost bytes, or that came beside other bytes, tells nothing, but
    // beside it no other is alone.
    if (std::any_of(window.begin(), window.end(), [this](const Reply* r) { return !trusted(*r); })) return std::nullopt;
    const Words& w = window.front()->words;
    for (const Reply* r : window)
        if (r->words != w) {
            reset_candidate();
            return std::nullopt;
        }
    if (fresh(w, addr, epoch)) return std::nullopt;
    const bool again = std::find(candidate_frames_.begin(), candidate_frames_.end(), f->id) != candidate_frames_.end();
    if (!again) {
        if (!candidate_ || *candidate_ != w) {
            candidate_ = w;
            candidate_frames_.clear();
        }
        candidate_frames_.push_back(f->id);
    }
    if (candidate_frames_.size() < needed) return std::nullopt;
    // The read that confirms is judged once its own answer would have come, however late
    // the line has answered of late: a copy that came before it is then not alone.
    if (on(Rule::JudgedLate) && now - f->at < late_ms(Kind::Read)) {
        *in_doubt = false;
        *waiting = true;
        return std::nullopt;
    }
    // A reply for the block held words no block holds, too far from these to be a spoilt
    // copy of them: the block holds those, and these came for lost answers.
    if (on(Rule::FarFresh) && std::any_of(replies_.begin(), replies_.end(), [&](const Reply& r) {
            return of_block(r) && r.at >= error_reads_from_ && r.whole && trusted(r) && fresh(r.words, addr, epoch) &&
                   !near(r.words, w);
        }))
        return std::nullopt;
    return w;
}

// The words no other block holds that most of the block's reads answered alone, the reads
// that did, and how many reads were answered otherwise: a read
// whose window holds such replies, all alike and come in chunks of their own, answered
// with them; one whose window holds other such words too, or such a reply beside other
// bytes, answered otherwise; one whose window holds none is not counted. Replies with
// words another block holds are copies or late answers to other frames.
LinkCore::Agreement LinkCore::agreement() const {
    const int addr = address(), epoch = current_epoch(addr);
    std::vector<std::pair<Words, int>> answered;  // words, the read
    int otherwise = 0;
    int window = -1;
    std::optional<Words> in_window;
    bool mixed = false;
    const auto close_window = [&] {
        if (window < 0) return;
        if (mixed)
            ++otherwise;
        else if (in_window)
            answered.push_back({*in_window, window});
        in_window.reset();
        mixed = false;
    };
    for (const Reply& r : replies_) {
        if (!of_block(r) || !r.whole || (on(Rule::FreshApart) && !fresh(r.words, addr, epoch))) continue;
        if (r.window != window) {
            close_window();
            window = r.window;
        }
        if (!trusted(r) || (in_window && *in_window != r.words)) mixed = true;
        in_window = r.words;
    }
    close_window();
    Agreement best;
    for (const auto& [w, id] : answered) {
        Agreement a{w, {}, otherwise};
        for (const auto& [v, read] : answered)
            if (v == w)
                a.frames.push_back(read);
            else
                ++a.otherwise;
        // The most reads; of as many, the latest words.
        if (!best.words || a.frames.size() >= best.frames.size()) best = a;
    }
    if (!on(Rule::Majority)) {
        // Reads in a row only, the last run of them.
        best = {};
        for (const auto& [w, id] : answered) {
            if (!best.words || *best.words != w) best = {w, {}, 0};
            best.frames.push_back(id);
        }
        if (otherwise > 0 && !answered.empty()) best.otherwise = 0;
    }
    return best;
}

// The newest read's window holds a whole reply no other block holds, and it is not
// confirmed yet: the block is asked again at once.
bool LinkCore::confirm_fresh(Out& out, qint64 now) {
    if (!on(Rule::ConfirmAtOnce)) return false;
    const Sent* f = newest(Kind::Read);
    if (!f || reads_of_block_ >= kReadRetries || replies_.empty()) return false;
    // Its answer alone among the replies no other block's words: beside others it may be a
    // late one, and asking at each of them would only add answers that are still to come.
    const int addr = address(), epoch = current_epoch(addr);
    const Reply& r = replies_.back();
    if (r.window != f->id || !r.whole || !of_block(r) || !fresh(r.words, addr, epoch)) return false;
    for (auto it = replies_.rbegin() + 1; it != replies_.rend() && it->window == f->id; ++it)
        if (fresh(it->words, addr, epoch)) return false;
    in_doubt_ = true;
    if (trace) trace("read again at once: to confirm");
    send_read(out, Purpose::ResendRead, now);
    return true;
}

// Whether a read sent now is answered by its own answer alone, as far as the line has shown:
// nothing at all has come or gone for as long as an answer may take, and nothing with the
// words in question for as long as a copy may follow its answer; or every read since the
// block before this one began was answered by one whole reply in its own window, counted
// for it and no sooner than half as long as first replies take, and nothing else came.
bool LinkCore::clear(qint64 now) const {
    if (!on(Rule::KnownInClear)) return settled(now, Kind::Read);
    if (partial_pending()) return false;
    const int wait = late_ms(Kind::Read);
    const Sent* last = sent_.empty() ? nullptr : &sent_.back();
    // Nothing can still come but copies: the line has been quiet, or the last read went
    // into a clear line and its own answer alone came.
    bool answered_alone = false;
    if (on(Rule::ClearAfterClear) && last && last->kind == Kind::Read && last->clear) {
        int in_window = 0;
        for (auto it = replies_.rbegin(); it != replies_.rend() && it->window >= last->id; ++it)
            in_window += it->window != last->id                                                         ? 0
                         : it->whole && trusted(*it) && it->matched == last->id && own_time(*it, *last) ? 1
                                                                                                        : 2;
        answered_alone = in_window == 1;
    }
    if (answered_alone || ((!last || now - last->at >= wait) && now - last_answer_at_[int(Kind::Read)] >= wait &&
                           now - last_ack_ >= wait)) {
        // The words the block's reads were answered with, lately: only a copy of those can
        // stand for a lost answer, since other words make the window hold two.
        std::optional<Words> w = candidate_;
        for (auto it = replies_.rbegin(); it != replies_.rend() && !w; ++it)
            if (of_block(*it) && it->whole) w = it->words;
        // A copy of a reply that came at t comes between t and half the shortest gap seen
        // and t and the echo time: only those whose copies may land in the window of a read
        // sent now stand in the way.
        const int echo = echo_ms(Kind::Read);
        const int soonest = on(Rule::CopyWindow) ? echo_gaps_[int(Kind::Read)].fastest() / 2 : 0;
        const bool copy_may_come = std::any_of(replies_.begin(), replies_.end(), [&](const Reply& r) {
            return (!w || r.words == *w) && r.at + echo > now && r.at + soonest < now + wait;
        });
        if (!copy_may_come) return true;
    }
    if (!on(Rule::ClearByAnswers)) return false;
    int frames = 0;
    for (const Sent& f : sent_) {
        if (f.id < previous_block_first_frame_) continue;
        if (f.kind != Kind::Read) return false;
        ++frames;
        int in_window = 0;
        for (auto it = replies_.rbegin(); it != replies_.rend() && it->window >= previous_block_first_frame_; ++it)
            if (it->window == f.id) {
                if (!it->whole || !trusted(*it) || it->matched != f.id || !own_time(*it, f)) return false;
                ++in_window;
            }
        if (in_window != 1) return false;
    }
    // Nothing between the replies but noise too short to be one.
    int replies = 0;
    for (auto it = replies_.rbegin(); it != replies_.rend() && it->window >= previous_block_first_frame_; ++it)
        ++replies;
    return frames > 0 && replies == frames;
}

// A reply counted for a read came no sooner than half as long after it as first replies
// take: sooner, it answered an earlier frame, however it was counted.
bool LinkCore::own_time(const Reply& r, const Sent& f) const { return 2 * (r.at - f.at) >= first_fresh_.median(); }

// A reply in the window of one of the block's reads, that came when no frame of a block
// not taken before could still be answered.
bool LinkCore::of_block(const Reply& r) const {
    return r.at >= block_started_ && r.window >= block_first_frame_ &&
           (r.first_at >= foreign_quiet_at_ || !on(Rule::Fence));
}

// Words that differ in no more bytes than a spoilt reply does: bytes lost, changed or
// added, kSpoiltBytes at most.
bool LinkCore::near(const Words& a, const Words& b) {
    constexpr int n = 2 * kBlockWords;
    const auto byte = [](const Words& w, int i) { return i % 2 == 0 ? w[i / 2] >> 8 : w[i / 2] & 0xFF; };
    std::array<int, n + 1> row{}, next{};
    for (int j = 0; j <= n; ++j) row[size_t(j)] = j;
    for (int i = 1; i <= n; ++i) {
        next[0] = i;
        for (int j = 1; j <= n; ++j)
            next[size_t(j)] = std::min({row[size_t(j)] + 1, next[size_t(j - 1)] + 1,
                                        row[size_t(j - 1)] + (byte(a, i - 1) == byte(b, j - 1) ? 0 : 1)});
        row = next;
    }
    return row[size_t(n)] <= kSpoiltBytes;
}

// Two reads confirm a reply; three on a line that has lost, spoilt or copied answers of
// late, where an answer given up may still come and a copy may stand for a lost one.
size_t LinkCore::confirmations_needed() const { return faulty() && on(Rule::ThreeOnFaulty) ? 3 : 2; }

// The words taken for a block since its last write; one at most (take()).
const LinkCore::Known* LinkCore::taken_words(int address, int epoch) const {
    for (const Known& k : known_)
        if (k.address == address && k.epoch == epoch) return &k;
    return nullptr;
}

// Differs from every block's words ever taken, but this block's own since its last write.
bool LinkCore::fresh(const Words& w, int address, int epoch) const {
    for (const Known& k : known_)
        if ((k.address != address || k.epoch != epoch) && k.words == w) return false;
    return true;
}

void LinkCore::take(Out& out, const Words& w, qint64 now) {
    const int addr = address(), epoch = current_epoch(addr);
    // Words no other block holds answered one of the block's reads, so the first of them
    // came no sooner after the block's first read than the line answers: a bound on how
    // late it is that no miscounted answer can make shorter.
    if (fresh(w, addr, epoch))
        for (const Reply& r : replies_)
            if (of_block(r) && r.words == w) {
                first_fresh_.note(r.at - block_started_, kLongestAnswerMs);
                break;
            }

    // What the block held before stays known as another's: a copy of it may still come.
    for (Known& k : known_)
        if (k.address == addr && k.epoch == epoch && k.words != w) k.epoch = -1;
    if (!taken_words(addr, epoch)) known_.push_back({addr, epoch, w});
    if (known_.size() > size_t(kKeepKnown)) known_.erase(known_.begin(), known_.begin() + kKeepKnown / 4);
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
    const bool answered = last_rx_ >= error_reads_from_;
    reads_of_block_ = 0;
    error_reads_from_ = now;
    reset_candidate();
    // A line that answers but never usably ends the reading after three read errors in a
    // row; a silent one ends it by time (read_tick).
    if ((on(Rule::SilenceByTime) && !answered) || ++read_errors_ < kReadErrorsToStop) return;
    stop_reading(out, now, noise);
}

void LinkCore::stop_reading(Out& out, qint64 now, bool noise) {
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

Result LinkCore::read_back_so_far() const {
    Result r = result_of(Ending::UploadUnchecked);
    for (int b = 0; b < blocks_ && b < int(read_back_.size()); ++b) {
        const auto& got = read_back_[size_t(b)];
        for (int i = 0; i < kBlockWords; ++i) {
            const int k = b * kBlockWords + i + 1;
            if (!got)
                r.unchecked.append(k);
            else if ((*got)[i] != values_[size_t(k - 1)])
                r.differ.append(k);
        }
    }
    return r;
}

// What the controller holds against what was sent. Blocks read otherwise are written
// again and read back, twice at most; then the upload says what differs.
void LinkCore::compare(Out& out, qint64 now, bool complete) {
    const Result found = read_back_so_far();
    const QVector<int>& differ = found.differ;
    std::vector<int> again;
    for (int k : differ)
        if (again.empty() || again.back() != (k - 1) / kBlockWords) again.push_back((k - 1) / kBlockWords);
    if (complete && differ.isEmpty()) {
        phase_ = Phase::Idle;
        out.result = result_of(Ending::Uploaded);
        run_again(out);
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
    Result r = found;
    r.ending = complete ? Ending::UploadDiffers : Ending::UploadUnchecked;
    r.writes = 1 + repair_round_;
    out.result = r;
    run_again(out);
}

// "ru" goes once more when the read-back has ended, whatever it found: the first may have
// been lost, and a controller left stopped protects nothing.
void LinkCore::run_again(Out& out) {
    if (on(Rule::RunAgain))
        out.frames.push_back({serial_frames::command(serial_frames::SerialCommand::Run), Purpose::Run});
}

// ---------------------------------------------------------------------------------------
// Writing: the upload

Out LinkCore::start_upload(const std::vector<quint16>& values, int start_address, qint64 now) {
    Out out;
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
    if (on(Rule::Careful) && careful()) {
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
        const bool last_waited_out = !on(Rule::RunWaitsOut) || (!careful_ && !faulty() && echo_ms(Kind::Write) == 0) ||
                                     std::none_of(sent_.begin(), sent_.end(), [&](const Sent& f) {
                                         return f.kind == Kind::Write && now - f.at < wait;
                                     });
        if ((!settled(now, kind_now()) || !last_waited_out) && !waited_too_long) return;
        finishing_ = false;
        out.frames.push_back({serial_frames::command(serial_frames::SerialCommand::Run), Purpose::Run});
        out.frames.push_back({serial_frames::command(serial_frames::SerialCommand::EndOfUpload), Purpose::EndOfUpload});
        std::vector<int> list;
        if (repair_round_ == 0)
            for (int b = 0; b < blocks_; ++b) list.push_back(b);
        else
            list = pass_blocks();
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
    // The block's latest frame, and the acknowledgements since it went out.
    Sent* last = nullptr;
    for (auto it = sent_.rbegin(); it != sent_.rend() && !last; ++it)
        if (it->id == write_frame_) last = &*it;
    Ack* only = nullptr;
    int acks_since = 0;
    if (last)
        for (Ack& a : acks_)
            if (a.at >= last->at) {
                ++acks_since;
                only = &a;
            }
    // Its frame went into a settled line, and what came sooner than the line answers was
    // all that came until no answer could still come: the line has become faster.
    if (on(Rule::AckFaster) && last && !last->matched && last->settled && now - last->at >= late_ms(Kind::Write) &&
        acks_since == 1 && only->matched < 0) {
        only->matched = last->id;
        matched(*last, only->at, true);
        last_counted_ack_ = only->at;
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
    if (last && now - last->at < resend_ms(Kind::Write)) return;
    // An acknowledgement came sooner than the line answers: whether the line has become
    // faster tells itself once no other can still come.
    if (on(Rule::AckFaster) && last && last->settled && now - last->at < late_ms(Kind::Write) && acks_since > 0) return;
    // No acknowledgement at all backs off: what else came does not answer a write.
    if (acks_since == 0) back_off(Kind::Write);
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
    run_again(out);
}

}  // namespace link_core
