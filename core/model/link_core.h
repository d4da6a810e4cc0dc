#pragma once
#include <QByteArray>
#include <QVector>

#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <deque>
#include <optional>
#include <vector>

// The decisions of the link to the controller, apart from the port and the timers: it is
// given the bytes received with the time they arrived and the ticks of the transfer timer,
// and it answers with the frames to send and the blocks to take. KelLink keeps the port,
// the timers, the boxes and the table around it; a test drives it on simulated time.
//
// What the link assumes of the line: the controller answers every frame it takes, in the
// order it took them. The line may lose a frame or an answer, lose or add bytes, split an
// answer into pieces, delay answers (by a time that may change), and deliver an answer
// again later (a copy). A read reply names no request, so it is paired by what it holds:
//
//   A reply is taken for the block at once when it came whole, in pieces that hold nothing
//   else (the last of them more than one byte), and it differs from every reply ever taken
//   for another block, or for this block before it was last written; otherwise only when
//   two reads of the block (three on a line that has lost, spoilt or copied answers of
//   late), each sent into a settled line, were answered with it alone, the last of them
//   judged once its own answer would have come: the slowest recent answer, and as much
//   again as recent answers have differed.
//
// The read that confirms goes out as soon as the reply it confirms came, when the line is
// settled then. The pace is learnt from answers that can be no other frame's (no later
// frame of the kind was waiting), and every request sent again unanswered doubles the
// wait before the next, up to the slowest the line may be, until such an answer comes.
//
// Every reply that comes is the controller's answer to some frame or a copy of one, so a
// reply that equals no other block's is this block's own. A line is settled for a kind of
// frame when none of that kind can still be answered (each answered, or older than the time
// an answer can take while no frame of its block has been answered for that long), no
// reply is still coming in pieces, and nothing of the kind has come for the echo time
// (longer than copies have been seen to follow their answers; none on a line that has not
// copied one of late): a read sent into it is answered by its own answer only. A read whose
// window then receives the answer to an earlier frame was not sent into a settled line.
//
// Answers are counted for frames in the order the controller gives them: each for the
// oldest frame not yet answered that it can answer (a reply for a frame of a block whose
// words it holds, or of the block being read when its words are no other block's; another
// block's words only for a frame sent into a settled line, and not sooner than the line
// answers). When a block is taken, a reply counted for it that holds other words was a
// copy. An acknowledgement carries nothing to go by: it is counted for the oldest write
// not yet answered, and the read-back after an upload checks what no count can tell,
// writing again what it finds otherwise.
namespace link_core {

constexpr int kTickMs = 50;
constexpr int kBlockWords = 16;
constexpr int kBlockAddresses = 32;
constexpr int kReplyBytes = 41;       // "QL", 0, two bytes, the count 0x20, 32 bytes, three more
constexpr int kReadRetries = 20;      // reads of a block without taking it: a read error
constexpr int kReadErrorsToStop = 3;  // read errors in a row end the download
constexpr int kWriteRetryTicks = 3;   // a write block is sent again after this many ticks at least
constexpr int kWriteResends = 40;     // resends of an upload before it gives up
constexpr int kRepairRounds = 2;      // blocks read back otherwise are written again so often

enum class Kind { Read, Write };

// What a frame is for: the link names a failure to send it by this.
enum class Purpose {
    FirstRead,      // the first request of a download or a read-back
    NextRead,       // the request for the next block
    ResendRead,     // a request sent again: nothing usable came
    Stop,           // "sp"
    FirstWrite,     // the first block of an upload
    NextWrite,      // the next block, or one written again
    Run,            // "ru"
    EndOfUpload,    // "CS"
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
    Ending ending;
    int block = -1;          // where it stopped: the block that could not be read or written
    bool noise = false;      // what came for it was bytes, not nothing
    bool repairing = false;  // it stopped while writing again what the read-back found
    QVector<int> differ;     // parameter numbers (from 1)
    QVector<int> unchecked;
};

// What the link does after a call: the frames to send, in this order, the blocks read,
// and how the transfer ended, if it did.
struct Out {
    std::vector<Frame> frames;
    std::vector<Taken> taken;
    bool read_error = false;  // a read error was counted ("Upload to KEL" is enabled again)
    std::optional<Result> result;
    bool empty() const { return frames.empty() && taken.empty() && !result && !read_error; }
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
    bool checking() const { return phase_ == Phase::Checking || (phase_ == Phase::Writing && repair_round_ > 0); }
    // The block being read or written (index in the transfer's list), and its address.
    int block() const;
    int address() const;
    int reads_of_block() const { return reads_of_block_; }
    int resends() const { return resends_; }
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
        std::array<int, 8> times{};
        int count = 0;
        void note(qint64 ms, int most);
        int slowest() const;
    };
    // How soon the line answers a kind of frame: from the last eight frames of the kind
    // answered, else from the connect.
    struct Pace {
        int slowest = 0, fastest = 0;
        int resend_from = 0;  // the slowest of the answers known to be their frame's own
        bool learnt = false;  // an answer to a frame of this kind told it, not only the connect
    };
    struct Piece {
        qint64 at = 0;
        qint64 begin = 0, end = 0;  // absolute offsets in the stream
        bool dirty = false;         // holds bytes that are not whole replies
    };
    struct Reply {
        Words words;
        qint64 at = 0;        // its last byte arrived
        qint64 first_at = 0;  // its first byte arrived
        bool whole = false;   // 41 bytes with the count 0x20
        int piece = -1;       // the one piece that holds it, else -1
        qint64 begin = 0, end = 0;  // where it lies in the stream
        int first_piece = 0, last_piece = 0;
        int matched = -1;     // the frame it answered, -1: none (a copy, or it came early)
        int window = 0;       // the newest frame sent before its first byte came
    };
    struct Ack {
        qint64 at = 0;
        bool clean = false;  // a piece of exactly "O1"
        int matched = -1;
    };
    struct Sent {
        int id = 0;
        Kind kind = Kind::Read;
        int address = 0;
        int epoch = 0;  // of a read: the block's writes before it
        qint64 at = 0;
        bool settled = false;  // sent into a settled line, and nothing since told otherwise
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
    int confirm_ms() const;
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
    int piece_at(qint64 offset) const;
    bool partial_pending() const;
    int split_wait_ms() const;
    void flush_partial(qint64 now);
    void match_reply(Reply& r);
    bool answered_badly(qint64 first_at, qint64 at);
    void match_ack(Ack& a);
    void matched(Sent& f, qint64 at, bool sure);
    bool could_answer(const Sent& f, const Reply& r) const;
    void recount_block(const Words& w);
    void copy_seen(Kind kind, qint64 gap);
    void copy_of(const Reply& r, size_t before);
    void reset_candidate();
    void fault_seen();
    bool faulty() const;
    void prune();
    void give_up_old(qint64 now);

    // The transfers.
    Out begin_reading(Phase phase, const std::vector<int>& blocks, qint64 now, Purpose first);
    void send_read(Out& out, Purpose purpose, qint64 now);
    void read_tick(Out& out, qint64 now);
    std::optional<Words> pair(qint64 now, bool* in_doubt, bool* waiting);
    void confirm_at_once(Out& out, qint64 now);
    size_t confirmations_needed() const;
    bool fresh(const Words& w, int address, int epoch) const;
    void take(Out& out, const Words& w, qint64 now);
    void read_error(Out& out, qint64 now);
    void finish_reading(Out& out, qint64 now);
    void compare(Out& out, qint64 now, bool complete);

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
    std::array<Recent, 2> echo_gaps_;           // by kind
    std::array<int, 2> backoff_{};              // by kind: resends unanswered since a sure answer
    std::array<int, 2> answers_since_copy_{};   // by kind
    std::array<qint64, 2> last_answer_at_{-1'000'000, -1'000'000};
    Recent split_gaps_;
    bool careful_ = false;
    int clean_in_a_row_ = 0;

    // Every byte received, with the pieces it came in, parsed as far as it can be.
    std::vector<unsigned char> bytes_;
    qint64 base_ = 0;    // absolute offset of bytes_[0]
    qint64 parsed_ = 0;  // absolute offset up to which the stream is parsed
    std::deque<Piece> pieces_;
    qint64 first_piece_ = 0;  // the number of the first piece kept
    qint64 last_rx_ = -1'000'000;
    std::deque<Reply> replies_;
    qint64 first_reply_ = 0;
    std::deque<Ack> acks_;
    qint64 last_ack_ = -1'000'000;
    qint64 last_counted_ack_ = 0;  // the last acknowledgement that answered a frame
    // A reply given up as short while its last bytes might still come: if they do, it was
    // split, and the gap is learnt.
    qint64 flushed_length_ = 0, flushed_at_ = 0;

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
    qint64 block_started_ = 0;
    int reads_of_block_ = 0;
    int read_errors_ = 0;
    qint64 frame_bytes_from_ = 0;  // bytes received since its last request
    std::optional<Words> candidate_;
    std::vector<int> candidate_frames_;  // the settled reads it answered alone
    int last_fault_ = 0;
    bool in_doubt_ = false;  // the next read of the block waits for a settled line
    qint64 doubt_since_ = 0;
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
};

}  // namespace link_core
