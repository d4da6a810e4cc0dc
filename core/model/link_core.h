#pragma once
#include "core/model/serial_frames.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// The decisions of the link to the controller, apart from the port and the timers: it is
// given the bytes received with the time they arrived (a chunk: what one read of the port
// gives) and the ticks of the transfer timer, and it answers with the frames to send and
// the blocks to take. KelLink keeps the port, the timers, the boxes and the table around
// it; a test drives it on simulated time.
//
// What the link assumes of the line: the controller answers every frame it takes, in the
// order it took them. The line may lose a frame or an answer, lose, change or add bytes
// (a changed byte may keep its parity), split an answer into chunks, delay answers (by a
// time that may change), go silent for seconds, and deliver an answer again later (a
// copy). A read reply names no request and carries no check of its own, so no block is
// taken on one read:
//
//   A block is taken only when reads of it in a row, each answered alone, gave the same
//   words: two, or three on a line that has lost, spoilt or copied any of its last 64
//   frames. When those words are another block's (a reserve block of zeros), each of those
//   reads went into a clear line (nothing could still answer it but its own answer), and
//   the last is judged once its own answer can no longer come.
//
// The rules below make that rule work on a line that is late, lossy and copies. Each is
// stated once, here, and numbered by its name; a build with TARVELO_LINK_RULE_SWITCHES
// takes the one named in LINK_CORE_WITHOUT out, and scripts/link-rules takes each out in
// turn and runs the core's tests and the campaign, to show which rows need it.
#define LINK_CORE_RULES(X)                                                                                   \
    /* The receive side */                                                                                   \
    X(CutAtNextReply,                                                                                        \
      "A reply starts at \"QL\" and a zero byte and has 41 bytes, unless a reply starts "                    \
      "again in its last three bytes or at the start of a later chunk: then it lost bytes and "              \
      "ends there.")                                                                                         \
    X(PartialWaitLearnt,                                                                                     \
      "The rest of a reply that came in part is waited for half as long again as the "                       \
      "longest pause seen between the chunks of one reply, and a tick (two ticks at least); "                \
      "then the reply is taken short. The pauses are learnt from every chunk of a reply, "                   \
      "also of one taken short whose rest came in chunks of its own.")                                       \
    X(ShortIsAnswer, "A reply that lost bytes is a spoilt answer: it answers the oldest read waiting.")      \
    X(Trusted,                                                                                               \
      "A reply beside other bytes in a chunk, or whose last chunk is a single byte, is answered "            \
      "with nobody alone (a byte lost and a noise byte after it look like a whole reply).")                  \
    /* Counting answers for frames, in the controller's order */                                             \
    X(KnownWords,                                                                                            \
      "A reply answers a read of a block already taken only when it holds that block's words; "              \
      "another block's words answer a read of the block in hand only when it went into a "                   \
      "settled line.")                                                                                       \
    X(SpoiltAnswers,                                                                                         \
      "A reply a spoilt copy of a block's words (kSpoiltBytes apart at most) may answer a read "             \
      "of that block.")                                                                                      \
    X(SoonerIsCopy,                                                                                          \
      "Another block's words that come well before the line answers (the fastest answer less "               \
      "half of it, two ticks at least), any reply as early after a frame sent into a line that "             \
      "was not settled, and any acknowledgement as early, are copies.")                                      \
    X(SureAlone,                                                                                             \
      "An answer is known to be its frame's own when no later frame of its kind was waiting when "           \
      "it came, or when every frame of its block was answered once.")                                        \
    X(LearnFromCopies,                                                                                       \
      "The echo time is learnt only from copies: a whole reply equal to one counted for a "                  \
      "frame, that came after it later than an answer may take after any read of a block "                   \
      "that holds its words or is not known yet, and whose words one block holds at most.")                  \
    X(SettledGivesUp,                                                                                        \
      "A frame sent into a settled line gives up the unanswered frames before it; one sent "                 \
      "again for lack of an answer keeps its block's own.")                                                  \
    X(SettledEcho, "A line is not settled until nothing of the kind has come for the echo time.")            \
    X(Fence,                                                                                                 \
      "A block's replies count only once no frame of a block read before and never taken can still "         \
      "be answered or copied.")                                                                              \
    X(SpoiltIsFault, "Replies for one block with different words that no block holds make the line faulty.") \
    /* The pace */                                                                                           \
    X(ResendFromOwn,                                                                                         \
      "A request goes again after twice the slowest recent answer known to be its frame's own "              \
      "and 10 ms, a tick at least (a write: three ticks).")                                                  \
    X(BackOff,                                                                                               \
      "Each request sent again because nothing at all came doubles that wait, for the block and "            \
      "the ones after it, until an answer known to be its frame's own comes, up to twice the slowest "       \
      "the line may be and 10 ms, 1 s at least; for writes, no acknowledgement at all.")                     \
    /* Taking a block */                                                                                     \
    X(ThreeOnFaulty,                                                                                         \
      "Three reads confirm on a line that has lost, spoilt or copied any of its last 64 "                    \
      "frames.")                                                                                             \
    X(Majority,                                                                                              \
      "Words no other block holds are taken once they answered at least twice as many reads of the "         \
      "block as were answered otherwise: a line that spoils a reply now and then does not keep a "           \
      "block from agreeing.")                                                                                \
    X(FreshApart,                                                                                            \
      "Words no other block holds are agreed on apart from replies with other blocks' words, "               \
      "which are copies or late answers to other frames.")                                                   \
    X(SpoiltCopy,                                                                                            \
      "Words no other block holds that are a spoilt copy (kSpoiltBytes apart at most) of another "           \
      "block's words that came for the block are not taken.")                                                \
    X(ConfirmAtOnce,                                                                                         \
      "A reply that asks for a read to confirm it, alone among the replies no other block's "                \
      "words, is confirmed by a read sent as it came.")                                                      \
    X(KnownInClear,                                                                                          \
      "Words another block holds are taken only from reads sent into a clear line: nothing at "              \
      "all has come or gone for as long as an answer may take, and nothing with those words for "            \
      "as long as a copy may follow.")                                                                       \
    X(CopyWindow,                                                                                            \
      "A copy comes no sooner after its answer than half the shortest gap seen between an answer "           \
      "and its copy: an answer that came since does not keep a read from going into a clear line.")          \
    X(ClearAfterClear,                                                                                       \
      "A read that went into a clear line and was answered by one reply counted for it alone, "              \
      "no sooner than half as long as first replies take, leaves the line as clear for the "                 \
      "next, but for copies.")                                                                               \
    X(ClearByAnswers,                                                                                        \
      "A line is clear too when every read since the block before began was answered by one "                \
      "whole reply in its own window, counted for it, no sooner than half as long as first "                 \
      "replies take.")                                                                                       \
    X(JudgedLate,                                                                                            \
      "The last read that confirms another block's words is judged once its own answer can no "              \
      "longer come: twice the slowest recent answer and two ticks.")                                         \
    X(FarFresh,                                                                                              \
      "Another block's words are not taken for a block that got a reply with words no block holds "          \
      "and too far from those to be a spoilt copy.")                                                         \
    X(BecameFaster,                                                                                          \
      "A read into a settled line whose window holds nothing but copies of its first reply, "                \
      "once no answer can still come, was answered by it: the line has become faster.")                      \
    X(SilenceByTime,                                                                                         \
      "Three read errors in a row (twenty reads of a block each without taking it) end a "                   \
      "reading on a line that answered during them; silence ends it once nothing at all has "                \
      "come for 10 s with twenty reads into it.")                                                            \
    /* Writing */                                                                                            \
    X(Careful,                                                                                               \
      "After a resend, a copy, a spoilt or early acknowledgement, and while the line copies "                \
      "acknowledgements, each block goes into a settled line, until eight in a row were "                    \
      "acknowledged cleanly.")                                                                               \
    X(AckFaster,                                                                                             \
      "An acknowledgement sooner than the line answers, alone until no answer could still come "             \
      "after a frame sent into a settled line: the line has become faster.")                                 \
    X(AckEcho,                                                                                               \
      "An acknowledgement that answers no frame, or that comes sooner after the one before than any "        \
      "answer comes, is a copy of it and tells the echo time.")                                              \
    X(RunWaitsOut,                                                                                           \
      "\"ru\" and \"CS\" after an upload that met a fault wait until its last frame is older "               \
      "than twice the slowest acknowledgement of this line and two ticks.")                                  \
    X(RunAgain,                                                                                              \
      "\"ru\" goes out again once the read-back has ended, whatever it found, and when an upload "           \
      "gives up.")

namespace link_core {

enum class Rule {
#define LINK_CORE_RULE_ENUM(name, text) name,
    LINK_CORE_RULES(LINK_CORE_RULE_ENUM)
#undef LINK_CORE_RULE_ENUM
};

#ifdef TARVELO_LINK_RULE_SWITCHES
bool on(Rule rule);  // false for the rule named in LINK_CORE_WITHOUT
#else
constexpr bool on(Rule) { return true; }
#endif

constexpr int kTickMs = 50;
using serial_frames::kBlockAddresses;
using serial_frames::kBlockWords;
constexpr int kReplyBytes = 41;           // "QL", 0, two bytes, the count 0x20, 32 bytes, three more
constexpr int kReadRetries = 20;          // reads of a block without taking it: a read error
constexpr int kReadErrorsToStop = 3;      // read errors in a row end the download
constexpr int kWriteRetryTicks = 3;       // a write block is sent again after this many ticks at least
constexpr int kWriteResends = 40;         // resends of an upload before it gives up
constexpr int kRepairRounds = 2;          // blocks read back otherwise are written again so often
constexpr int kSilenceToStopMs = 10000;   // a reading stops for silence only after this long ...
constexpr int kSilentReadsToStop = 20;    // ... and so many reads into it
constexpr int kBackOffLeastCapMs = 1000;  // requests into silence go at least this seldom
constexpr int kMostBackOffs = 6;          // doublings of the wait at most
constexpr int kSpoiltBytes = 4;           // a spoilt reply differs from its words in this many bytes at most
constexpr int kRecent = 8;                // answers, pauses and first replies a time is learnt from
constexpr int kFaultyFrames = 64;         // frames after a fault that the line counts as faulty
constexpr int kCleanToTrust = 8;          // clean blocks in a row before a careful upload trusts again
constexpr int kLongestAnswerMs = 3000;    // slower is no answer: measurements stop there
constexpr int kLongestEchoMs = 6000;      // the echo time at most
constexpr int kMarginMs = 10;             // added to twice an answer's time before asking again
constexpr int kKeepMs = 30000;            // what arrived this long ago can no longer matter
constexpr int kKeepBytes = 8192, kKeepFrames = 512, kKeepKnown = 1024;  // memory of the stream

enum class Kind { Read, Write };

// What a frame is for: the link names a failure to send it by this.
enum class Purpose {
    FirstRead,    // the first request of a download or a read-back
    NextRead,     // the request for the next block
    ResendRead,   // a request sent again: nothing usable came
    Stop,         // "sp"
    FirstWrite,   // the first block of an upload
    NextWrite,    // the next block, or one written again
    Run,          // "ru"
    EndOfUpload,  // "CS"
};

struct Frame {
    QByteArray bytes;
    Purpose purpose;
};

using Words = QVector<quint16>;

// A block read into column 1: its index in the parameter map (0 for parameters 1 to 16).
struct Taken {
    int block;
    Words words;
};

enum class Ending {
    Downloaded,       // every block read
    DownloadStopped,  // three read errors in a row: nothing is taken over
    Uploaded,         // written and read back: the controller holds every value sent
    UploadDiffers,    // read back: the controller holds other values for `differ`
    UploadUnchecked,  // the read-back stopped: `differ` read otherwise, `unchecked` not read
    UploadGaveUp,     // the writes were not acknowledged: the link gave up
};

struct Result {
    Ending ending{};
    int block = -1;          // where it stopped: the block that could not be read or written
    bool noise = false;      // what came for it was bytes, not nothing
    bool repairing = false;  // it stopped while writing again what the read-back found
    QVector<int> differ;     // parameter numbers (from 1)
    QVector<int> unchecked;  // not read back
    int writes = 0;          // UploadDiffers: each block that differs was written so often
};

// What the link does after a call: the frames to send, in this order, the blocks read,
// and how the transfer ended, if it did.
struct Out {
    std::vector<Frame> frames;
    std::vector<Taken> taken;
    bool read_error = false;  // a read error was counted ("Upload to KEL" is enabled again)
    bool answered = false;    // a read reply or an acknowledgement came whole
    std::optional<Result> result;
    bool empty() const { return frames.empty() && taken.empty() && !result && !read_error && !answered; }
};

// Where a transfer stands.
enum class Phase { Idle, Reading, Writing, Checking };

class LinkCore {
public:
    // A new line, when the port opens: its pace is not known yet. What was taken before
    // is kept, since answers sent before may still arrive.
    void open_line();
    // The controller answered "CN" after ms: all that is known of the line at first.
    void connected(qint64 ms);

    Out start_download(int blocks, int start_address, qint64 now);
    // values: one word per parameter of every block, from parameter 1.
    Out start_upload(const std::vector<quint16>& values, int start_address, qint64 now);
    // What arrived; a read it makes worth asking again at once goes out with it.
    Out received(const QByteArray& bytes, qint64 at);
    Out tick(qint64 now);
    // The transfer ends here, whatever it was doing (a frame could not be sent, the port
    // went away, the link closed). The frames already sent are still counted.
    void abort();

    Phase phase() const { return phase_; }
    bool reading() const { return phase_ == Phase::Reading || phase_ == Phase::Checking; }
    bool writing() const { return phase_ == Phase::Writing; }
    // The block being read or written (index in the transfer's list), and its address.
    int block() const;
    int address() const;
    int reads_of_block() const { return reads_of_block_; }
    int resends() const { return resends_; }
    // What the read-back found so far, by parameter (from 1): otherwise than sent, and not
    // read back yet; the rest agrees.
    Result read_back_so_far() const;
    // The upload: blocks of the first pass acknowledged in order, and written.
    int acked_blocks() const { return acked_through_; }
    int written_blocks() const { return written_through_; }
    int blocks() const { return blocks_; }
    // Writing again what the read-back found otherwise, and the blocks of the pass.
    bool repairing() const { return repair_round_ > 0; }
    std::vector<int> pass_blocks() const;
    // What came since the last request of the block was bytes (a reply's worth), not
    // nothing.
    bool block_noise() const { return base_ + qint64(bytes_.size()) - frame_bytes_from_ >= kReplyBytes; }
    QByteArray last_frame(Kind kind) const { return kind == Kind::Read ? last_read_ : last_write_; }
    // What is known of the line: how late it answers, and whether it has been seen to
    // copy answers or lose them.
    int answer_ms(Kind kind) const { return pace(kind).slowest; }
    int echo_ms(Kind kind) const;
    // The rules and what each says, for the script that takes them out in turn.
    static std::vector<std::pair<const char*, const char*>> rules();
    // The upload sends each block into a settled line: after a fault, and on a line that
    // copies acknowledgements.
    bool careful() const { return careful_ || echo_ms(Kind::Write) > 0; }
    bool settled(qint64 now, Kind kind) const;
    bool settled(qint64 now) const { return settled(now, kind_now()); }

    // Hears how each answer was counted and why a block was asked for again; for the wire
    // log and for a test that shows a mixture step by step.
    std::function<void(const QString&)> trace;

private:
    // The last eight of some time, each kept below a bound.
    struct Recent {
        std::array<int, kRecent> times{};
        int count = 0;
        void note(qint64 ms, int most);
        int slowest() const;
        int median() const;
        int fastest() const;
    };
    // How soon the line answers a kind of frame: from the last eight frames of the kind
    // answered, else from the connect.
    struct Pace {
        int slowest = 0, fastest = 0;
        int resend_from = 0;  // the slowest of the answers known to be their frame's own
        bool learnt = false;  // an answer to a frame of this kind told it, not only the connect
    };
    struct Chunk {
        qint64 at = 0;
        qint64 begin = 0, end = 0;  // absolute offsets in the stream
        bool dirty = false;         // holds bytes that are not whole replies
    };
    struct Reply {
        Words words;
        qint64 at = 0;              // its last byte arrived
        qint64 first_at = 0;        // its first byte arrived
        bool whole = false;         // 41 bytes with the count 0x20
        int chunk = -1;             // the one chunk that holds it, else -1
        qint64 begin = 0, end = 0;  // where it lies in the stream
        int first_chunk = 0, last_chunk = 0;
        int matched = -1;  // the frame it answered, -1: none (a copy, or it came early)
        int window = 0;    // the newest frame sent before its first byte came
    };
    struct Ack {
        qint64 at = 0;
        bool clean = false;  // a chunk of exactly "O1"
        int matched = -1;
    };
    struct Sent {
        int id = 0;
        Kind kind = Kind::Read;
        int address = 0;
        int epoch = 0;  // of a read: the block's writes before it
        qint64 at = 0;
        bool settled = false;  // sent into a settled line
        bool clear = false;    // a read sent when its own answer alone would come (clear())
        bool matched = false;
        bool sure = false;  // the answer counted for it can have been no other frame's
        qint64 answered_at = 0;
    };
    // A block's words as taken, for the test of a reply that equals another block's.
    struct Known {
        int address;
        int epoch;
        Words words;
    };

    Pace pace(Kind kind) const;
    int late_ms(Kind kind) const;
    int resend_ms(Kind kind) const;
    void back_off(Kind kind);
    bool early(const Sent& f, qint64 at) const;
    bool sooner_than_the_line(const Sent& f, qint64 at) const;

    // The receive side.
    void parse();
    void noise(qint64 begin, qint64 end);
    void reply_found(qint64 begin, qint64 end);
    bool clean(const Reply& r) const;
    bool trusted(const Reply& r) const;
    int chunk_at(qint64 offset) const;
    qint64 longest_pause(int first_chunk, int last_chunk) const;
    bool partial_pending() const;
    int split_wait_ms() const;
    void flush_partial(qint64 now);
    void match_reply(Reply& r);
    bool answered_badly(qint64 first_at, qint64 at);
    void match_ack(Ack& a);
    void matched(Sent& f, qint64 at, bool sure);
    bool could_answer(const Sent& f, const Reply& r) const;
    void copy_seen(Kind kind, qint64 gap);
    void copy_of(const Reply& r, size_t before);
    bool may_answer_a_frame(const Reply& r) const;
    void fault_seen();
    bool faulty() const;
    void prune();

    // The transfers.
    Out begin_reading(Phase phase, const std::vector<int>& blocks, qint64 now, Purpose first);
    void send_read(Out& out, Purpose purpose, qint64 now);
    void read_tick(Out& out, qint64 now);
    std::optional<Words> pair(qint64 now, bool* in_doubt, bool* waiting);
    struct Agreement {
        std::optional<Words> words;
        std::vector<int> frames;  // the reads answered with them
        int otherwise = 0;        // the reads answered otherwise
    };
    Agreement agreement() const;
    void reset_candidate();
    bool confirm_fresh(Out& out, qint64 now);
    bool of_block(const Reply& r) const;
    bool clear(qint64 now) const;
    bool own_time(const Reply& r, const Sent& f) const;
    static bool near(const Words& a, const Words& b);
    void confirm_at_once(Out& out, qint64 now);
    size_t confirmations_needed() const;
    bool fresh(const Words& w, int address, int epoch) const;
    const Known* taken_words(int address, int epoch) const;
    void take(Out& out, const Words& w, qint64 now);
    void read_error(Out& out, qint64 now);
    void stop_reading(Out& out, qint64 now, bool noise);
    void finish_reading(Out& out, qint64 now);
    void compare(Out& out, qint64 now, bool complete);
    void run_again(Out& out);

    void begin_writing(Out& out, const std::vector<int>& blocks, qint64 now);
    void next_block(Out& out, qint64 now, Purpose purpose);
    void send_write(Out& out, Purpose purpose, qint64 now);
    void write_tick(Out& out, qint64 now);
    void write_done(Out& out, qint64 now);
    void give_up(Out& out);

    Sent& sent(Kind kind, int address, qint64 now, bool again_after_silence);
    int current_epoch(int address) const;
    Sent* newest(Kind kind);  // the newest frame of the kind sent

    int connect_ms_ = 0;
    int pace_from_ = 0;  // frames before this one were sent on another line
    mutable std::array<std::optional<Pace>, 2> pace_cache_;
    Kind kind_now() const { return writing() ? Kind::Write : Kind::Read; }
    std::array<Recent, 2> echo_gaps_;  // by kind
    std::array<int, 2> backoff_{};     // by kind: resends unanswered since a sure answer
    std::array<qint64, 2> last_answer_at_{-1'000'000, -1'000'000};
    Recent split_gaps_;
    Recent first_fresh_;  // from a block's first read to the first reply with its words
    bool careful_ = false;
    int clean_in_a_row_ = 0;

    // Every byte received, with the chunks it came in, parsed as far as it can be.
    std::vector<unsigned char> bytes_;
    qint64 base_ = 0;    // absolute offset of bytes_[0]
    qint64 parsed_ = 0;  // absolute offset up to which the stream is parsed
    std::deque<Chunk> chunks_;
    qint64 first_chunk_ = 0;  // the number of the first chunk kept
    qint64 last_rx_ = -1'000'000;
    std::deque<Reply> replies_;
    std::deque<Ack> acks_;
    qint64 last_ack_ = -1'000'000;
    qint64 last_counted_ack_ = 0;  // the last acknowledgement that answered a frame
    // A reply given up as short while its last bytes might still come: if they do, it was
    // split, and the gap is learnt.
    qint64 flushed_length_ = 0, flushed_at_ = 0, flushed_end_ = 0, flushed_gap_ = 0;

    std::deque<Sent> sent_;
    int next_id_ = 1;
    int last_matched_ = 0;  // the newest frame answered: older ones unanswered are lost
    int given_up_to_ = 0;   // the frames before the last one sent into a settled line
    int last_counted() const { return std::max(last_matched_, given_up_to_); }
    std::vector<Known> known_;
    std::vector<std::pair<int, int>> epochs_;  // address -> writes sent to it

    // The transfer.
    Phase phase_ = Phase::Idle;
    int start_address_ = 0;
    int blocks_ = 0;
    std::vector<int> list_;  // the blocks of this pass, in order
    size_t at_ = 0;          // the one in hand
    std::vector<quint16> values_;
    QByteArray last_read_, last_write_;

    // The block being read.
    int block_first_frame_ = 0;  // its first frame's id
    int previous_block_first_frame_ = 0;
    qint64 block_started_ = 0;
    int reads_of_block_ = 0;
    int read_errors_ = 0;
    qint64 asked_at_ = -1'000'001;  // the first read sent since anything was received
    int reads_into_silence_ = 0;    // and the reads sent since
    qint64 error_reads_from_ = 0;   // the reads that make the next read error began
    qint64 foreign_quiet_at_ = 0;   // no frame of a block never taken can be answered after
    qint64 frame_bytes_from_ = 0;   // bytes received since its last request
    int last_fault_ = 0;
    bool in_doubt_ = false;  // the next read of the block waits for a clear line
    qint64 doubt_since_ = 0;
    std::optional<Words> candidate_;     // words another block holds, and ...
    std::vector<int> candidate_frames_;  // ... the reads into a clear line it answered alone
    std::vector<std::optional<Words>> read_back_;

    // The block being written.
    int write_frame_ = 0;  // its latest frame
    int frames_of_write_ = 0;
    qint64 write_started_ = 0;  // its first frame went out
    bool write_waits_ = false;  // its next frame waits for a settled line
    Purpose pending_purpose_ = Purpose::NextWrite;
    qint64 wait_since_ = 0;
    bool finishing_ = false;  // every block acknowledged: "ru" waits for a settled line
    int resends_ = 0;
    int acked_through_ = 0;
    int written_through_ = 0;
    int repair_round_ = 0;
    bool write_noise_ = false;
    bool heard_answer_ = false;  // in the bytes just received
};

}  // namespace link_core
