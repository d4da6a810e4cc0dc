#pragma once
#include "core/model/parameter_table.h"
#include "core/model/serial_frames.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <array>
#include <deque>
#include <map>
#include <optional>

// Every frame sent to and received from the controller, at debug level; off unless
// QT_LOGGING_RULES="tarvelo.wire.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcWire)

class AppState;
class Dialogs;
struct LinkState;

// The "Open" panel's colour: black closed, yellow opening, lime (0,255,0) connected,
// red (255,0,0) no answer.
enum class LinkPanel { Closed, Opening, Connected, NoAnswer };

// How the diary shows "Upload to KEL": yellow text on black (its layout, and each tick
// of the caption reset), black on aqua (0,255,255) while uploading, black on lime
// (0,255,0) once every block is written and the KEL, read back, holds what was sent.
enum class UploadLook { YellowOnBlack, BlackOnAqua, BlackOnLime };

// The link to the controller: the serial port and the timers that connect, read every
// parameter into column 1 (download, and the diary's "Update") and write every current
// value to the controller (upload). It owns no window; the windows follow its signals.
//
// The controller's answers name no request, so everything rests on one rule for pairing a
// read reply with the block asked for (pair_read): a reply is taken for the block at once
// when the block's answer holds nothing but whole replies and it is the only one among
// them that differs from every reply taken for another block of this download; otherwise
// only when two reads of the block in a row, each sent into a settled line, answered with
// it alone. A late copy of an earlier answer, or a late answer to an earlier block's
// resend, always equals the reply taken for its own block, so it is never taken at once
// for another block; on a settled line (every frame sent answered or past the time its
// answer could still come, nothing received for the echo time) no such answer is on its
// way, so two reads there cannot both be answered by one. Two blocks that really are equal
// cost one read more.
//
// A write acknowledgement ("O1") carries nothing to go by: it is taken at once when it
// comes alone and in time to the block's only frame, else once the line has settled
// (ack_arrived). What no rule can tell, the read-back tells: once every block is
// acknowledged, the link reads the controller back and compares it with what was sent.
//
// The pace (how long before a frame is sent again, and how long its answer can still
// come) is learnt from every block, for reads and writes apart. The controller answers in
// the order it is asked, so a block tells the time from the frame its first answer is
// known to answer: its only frame, one sent into a settled line, or its first when every
// frame was answered; else only the time from its last frame, until a late answer to its
// other frames that holds its words tells the rest. The time is never shorter than the
// line answers, and a lost answer does not make it longer with each loss. Until a block of
// a kind has been answered, no frame of that kind is given up.
//
// All of it runs on the one user-interface thread. A timer handler that shows a box stops
// its timer first, so boxes never pile up and no handler runs inside itself.
class KelLink : public QObject {
    Q_OBJECT
public:
    explicit KelLink(AppState& state, QObject* parent = nullptr);
    // Starts a controller that an upload stopped, then closes the port.
    ~KelLink() override;

    // The connection window.
    void choose_variant(int index);              // VEM_devicetype: 0, 1 or 2
    void choose_port(const QString& item_text);  // ComboBox1: "COM 1" .. "COM 6"
    void activate();                             // its share of the window's activation
    void open_or_close();                        // the "Open" panel

    // The main window's Disconnect, also run by Exit while ONLINE.
    void disconnect_link();
    // The diary's "Update" and "Upload to KEL".
    void update();
    void upload();

    bool port_open() const { return port_.isOpen(); }
    LinkPanel panel() const { return panel_; }
    bool open_enabled() const { return open_enabled_; }
    // An upload runs until what the controller holds has been read back and compared.
    bool uploading() const { return writing() || step_ == Step::Checking; }
    bool downloading() const { return step_ == Step::Reading; }

    // The device a port name of the chooser stands for: the key of that name in the
    // [ports] group of the installation's tarvelo.ini (an absolute path to a character
    // device under /dev), else the name itself. Empty when the mapping is refused.
    QString device_for(const QString& port_name) const;

    // What the link has learnt of this line: the slowest of its recent answers, and
    // whether a fault has made the running (or the last) upload careful.
    int answer_ms() const;
    bool careful() const { return careful_; }

    QTimer connect_timer;        // 40 ms: waits for the answer to "CN"
    QTimer download_timer;       // 50 ms: one read block per answered tick
    QTimer upload_timer;         // 50 ms: one write block per acknowledged tick
    QTimer caption_reset_timer;  // 1000 ms: runs on once an upload has ended

signals:
    void panel_changed(LinkPanel panel);
    void open_enabled_changed(bool enabled);
    // The controller answered the connect command: the connection window hides.
    void connection_window_hide_requested();
    // true once the controller answered, false whenever the port closes (Disconnect, the
    // "Open" panel, a port that went away): the main window shows "Disconnect" or
    // "Connect" (each with its shadow), the diary's caption reads "Online" or "OFFLINE".
    void connected_changed(bool connected);
    void upload_enabled_changed(bool enabled);  // "Upload to KEL"
    void update_enabled_changed(bool enabled);  // "Update"
    void upload_caption_changed(const QString& text);
    void upload_look_changed(UploadLook look);
    // The caption reset's tick: the "Update" text turns yellow again.
    void update_text_reset();
    // A block was requested (or the download ended): the parameter list and the
    // comparison page run their activation again, so both show the fresh column 1.
    void pages_refresh_requested();
    // Column 2 took over the values read (and the diary booked them): pages show them.
    void taken_over();

private:
    // Where the link stands: no transfer, a read request out, a write block out, a write
    // block whose acknowledgement is in doubt until the line has settled, or a read request
    // of the read-back that checks an upload.
    enum class Step { Idle, Reading, Writing, Settling, Checking };
    bool reading() const { return step_ == Step::Reading || step_ == Step::Checking; }
    bool writing() const { return step_ == Step::Writing || step_ == Step::Settling; }

    Dialogs& dialogs();
    LinkState& link();
    bool open_port(QString* problem);
    QString device_text() const;
    bool send(const QByteArray& frame);
    bool send_run();
    void set_panel(LinkPanel panel);
    void set_open_enabled(bool enabled);
    void set_step(Step step);
    void close_and_reset();
    void port_lost();
    qint64 now() const { return clock_.elapsed(); }

    void on_ready_read();
    void count_answers();
    void answer_came(qint64 at, const QVector<quint16>* words);
    void answered_badly();
    void clear_rx();
    void on_error(QSerialPort::SerialPortError error);

    void connect_tick();
    void answered();

    // The pace of the line, from its recent answers.
    int resend_ticks() const;
    int read_error_ticks() const;
    int late_ms() const;
    int echo_ms() const;
    void note_echo_gap(qint64 ms);
    void note_block_time(qint64 answer_at);
    bool early(qint64 ms) const;
    bool line_settled() const;
    bool settled();
    void start_block(int read_block);
    void sent_frame();
    void begin_exchange(bool new_block);

    bool start_download(const QString& send_failure);
    void download_tick();
    bool begin_reading(Step step, const QString& send_failure);
    void start_read(bool new_block);
    std::optional<QVector<quint16>> pair_read(const serial_frames::ReceivedReplies& rx);
    bool taken_for_another_block(const QVector<quint16>& words) const;
    bool unusable_tick(const QString& read_error);
    void commit_read(const QVector<quint16>& words);
    void resend_read(const QString& resend_failure);
    void read_error(const QString& message);
    void end_download(const QString& message);
    void end_reading(const QString& text);
    void finish_download();
    void finish_check();
    QString unchecked_text(const QString& why) const;
    void take_over();
    void refresh();
    QString block_text(int offset) const;

    bool upload_may_start();
    QString rows_not_given(int count) const;
    QByteArray write_frame(int address, int offset) const;
    bool send_write(int address, int offset);
    void upload_tick();
    void ack_arrived(int acks);
    void write_settle_tick(int acks);
    void unanswered_write_tick(const QString& message);
    void write_acked();
    void next_write_step();
    void finish_upload();
    void show_upload_success();
    void abort_upload(const QString& message);
    QString upload_progress_text() const;
    void restore_upload_commands();

    AppState& state_;
    QSerialPort port_;
    QElapsedTimer clock_;
    LinkPanel panel_ = LinkPanel::Closed;
    bool open_enabled_ = true;
    Step step_ = Step::Idle;

    quint64 session_ = 0;  // changes at every close of the port
    bool lost_ = false;    // the port went away in this session
    QString device_path_;  // the device the port was opened on
    qint64 connect_sent_ms_ = 0;
    qint64 last_rx_ms_ = 0;
    qint64 first_rx_ms_ = 0;  // the first bytes since the buffer was last emptied

    // The pace of this line: how long its recent blocks took to be answered (and the
    // connect), and how long after an answer a doubled one came. Both follow the line as
    // it is now; a fault long past no longer slows it.
    static constexpr int kRecent = 8;
    // The last eight of some time, each kept below a bound.
    struct Recent {
        std::array<int, kRecent> times{};
        int count = 0;
        void note(qint64 ms, int most);
        int slowest() const;
        int fastest() const;
    };
    struct Pace : Recent {
        bool learnt = false;  // a block has told it, not only the connect
        void note(qint64 ms, bool block = true);
    };
    Pace read_pace_, write_pace_;
    Pace& pace() { return writing() ? write_pace_ : read_pace_; }
    const Pace& pace() const { return writing() ? write_pace_ : read_pace_; }
    Recent echo_gaps_;
    bool careful_ = false;    // the upload saw a fault: every block waits for a settled line
    int clean_in_a_row_ = 0;  // blocks acknowledged cleanly since, in a settled line

    // Frames sent (read requests and write blocks) whose answer has not come, in the order
    // they went out, with the block each asked for; an answer for which no frame waits is
    // a copy. The buffer's answers already counted, and when the last ones came.
    struct Sent {
        qint64 ms = 0;
        int block = 0;
    };
    std::deque<Sent> unanswered_;
    // The oldest frame waiting, answered at this time; none when none waits.
    std::optional<Sent> pop_answered(qint64 at);
    std::optional<Sent> last_pop_;  // the frame the last answer was counted for
    int counted_ = 0;
    qint64 last_answer_ms_ = 0;
    qint64 answer_before_ms_ = 0;
    // What the recent blocks (by a number that counts every block) tell of the line's pace.
    struct BlockTiming {
        qint64 first_ms = 0;          // its first frame
        qint64 first_answer_ms = -1;  // the first answer to any of its frames
        int frames = 0;
        int answered = 0;
        int read_block = -1;  // the download's block, for a read request
        bool taken = false;
    };
    std::map<int, BlockTiming> blocks_;
    int block_ = 0;  // the block in flight

    // The exchange of one frame (a read request or a write block, with its resends).
    int sends_ = 0;
    int ticks_since_send_ = 0;
    int settle_ticks_ = 0;
    qint64 first_send_ms_ = 0;  // this exchange's first frame
    qint64 last_send_ms_ = 0;
    qint64 ack_ms_ = 0;           // when the acknowledgement in hand came
    bool suspicious_ = false;     // the exchange was not clean, or brought a copy
    bool sent_settled_ = false;   // the last frame went into a settled line
    bool early_rewrite_ = false;  // it writes again a block whose acknowledgement came early
    // The download: the reply taken for each block so far, and the block's read before.
    QVector<QVector<quint16>> taken_;
    std::optional<QVector<quint16>> candidate_;
    int read_errors_ = 0;  // in a row, without a usable reply between
    // The upload: the block in flight, how far the controller has acknowledged, and how
    // far it was written.
    int write_offset_ = 0;
    int acked_through_ = 0;
    int written_through_ = 0;
    // Why the block in flight is to be written again: not at all, its acknowledgement
    // came sooner than the line answers, or the line did not settle.
    enum class Rewrite { No, Early, Unsettled };
    Rewrite rewrite_ = Rewrite::No;

    // The take-over question asked at connect: it copies the rows the connect's download
    // read, once, when that download has read its last block.
    bool connect_download_ = false;       // the running download is the connect's
    bool connect_download_done_ = false;  // it has read its last block
    bool take_over_wanted_ = false;       // Yes, while it still runs
    std::array<bool, kTableRows> rows_read_{};
    std::array<bool, kTableRows> take_over_rows_{};
};
