#pragma once
#include "core/model/link_clock.h"
#include "core/model/link_core.h"
#include "core/model/link_port.h"
#include "core/model/outside_entries.h"
#include "core/model/parameter_table.h"
#include "core/model/serial_frames.h"

#include <QLoggingCategory>
#include <QMap>
#include <QObject>
#include <array>
#include <memory>

// Every frame sent to and received from the controller, at debug level; off unless
// QT_LOGGING_RULES="tarvelo.wire.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcWire)
// How the link counted each answer and why it asked again, at debug level; off unless
// QT_LOGGING_RULES="tarvelo.link.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcLink)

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
// What to send and which reply belongs to which block is decided by LinkCore (see
// link_core.h for the rule), which is fed every byte received with its time and every
// tick of the timers; this class keeps the port, the timers, the table and the boxes
// around it. After an upload the link reads the controller back and compares it with
// what was sent: success shows only when the two agree.
//
// All of it runs on the one user-interface thread. A timer handler that shows a box stops
// its timer first, so boxes never pile up and no handler runs inside itself.
//
// Its time, its timers and its port come from a LinkClock and a LinkPort: the real clock
// and a QSerialPort, or those of a test's simulated line.
class KelLink : public QObject {
    Q_OBJECT
    // First, so that the timers below can be made from the clock.
    std::unique_ptr<LinkClock> own_clock_;
    std::unique_ptr<LinkPort> own_port_;
    LinkClock& clock_;
    LinkPort& port_;
    std::array<std::unique_ptr<LinkTimer>, 4> timers_;

public:
    explicit KelLink(AppState& state, QObject* parent = nullptr);
    // On the caller's clock and port, which outlive the link.
    KelLink(AppState& state, LinkClock& clock, LinkPort& port, QObject* parent = nullptr);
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

    bool port_open() const { return port_.is_open(); }
    LinkPanel panel() const { return panel_; }
    bool open_enabled() const { return open_enabled_; }
    // An upload runs until what the controller holds has been read back and compared.
    bool uploading() const { return upload_running_; }
    bool downloading() const { return core_.phase() == link_core::Phase::Reading; }

    // The device a port name of the chooser stands for: the key of that name in the
    // [ports] group of the installation's tarvelo.ini (an absolute path to a character
    // device under /dev), else the name itself. Empty when the mapping is refused.
    QString device_for(const QString& port_name) const;

    // What the link has learnt of this line: the slowest of its recent answers, and
    // whether a fault has made the running (or the last) upload careful.
    int answer_ms() const;
    bool careful() const { return core_.careful(); }

    LinkTimer& connect_timer;        // 40 ms: waits for the answer to "CN"
    LinkTimer& download_timer;       // 50 ms: one read block per answered tick
    LinkTimer& upload_timer;         // 50 ms: one write block per acknowledged tick
    LinkTimer& caption_reset_timer;  // 1000 ms: runs on once an upload has ended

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
    // Column 2 took over the values read into these rows (and the diary booked them):
    // pages show them.
    void taken_over(const QList<int>& rows);

private:
    // Owns the clock and the port it is given, else uses those pointed to.
    KelLink(AppState& state, std::unique_ptr<LinkClock> own_clock, std::unique_ptr<LinkPort> own_port, LinkClock* clock,
            LinkPort* port, QObject* parent);
    Dialogs& dialogs();
    LinkState& link();
    bool open_port(QString* problem);
    QString device_text() const;
    bool send(const QByteArray& frame);
    bool send_run();
    void run_went(bool ok);
    void set_panel(LinkPanel panel);
    void set_open_enabled(bool enabled);
    void close_and_reset();
    void port_lost();
    qint64 now() const { return clock_.now(); }

    void on_ready_read();
    void on_gone();
    void connect_tick();
    void answered();

    bool start_download(const QString& send_failure);
    void download_tick();
    void upload_tick();
    // Carries out what the core decided: stores the blocks read, sends the frames (a
    // failure ends the transfer with its message), and ends the transfer it ended.
    void run(const link_core::Out& out, const QString& first_read_failure = {});
    bool send_frames(const link_core::Out& out, const QString& first_read_failure);
    void follow_core();
    void ended(const link_core::Result& result);
    QString block_text(int block) const;
    void end_reading(const QString& text);
    void finish_download();
    QString read_back_text(const link_core::Result& found, const QString& why) const;
    void take_over();
    void tell_kept_rows();
    void refresh();

    bool upload_may_start();
    QString rows_not_given(int count) const;
    void show_upload_success();
    void abort_upload(const QString& message, bool run_already_sent = false);
    QString upload_progress_text() const;
    void restore_upload_commands();

    AppState& state_;
    link_core::LinkCore core_;
    LinkPanel panel_ = LinkPanel::Closed;
    bool open_enabled_ = true;
    bool upload_running_ = false;  // from "sp" to the end of the read-back
    bool run_unanswered_ = false;  // a "ru" went out while the KEL may be stopped, no answer since

    quint64 session_ = 0;  // changes at every close of the port
    bool lost_ = false;    // the port went away in this session
    qint64 connect_sent_ms_ = 0;
    qint64 first_rx_ms_ = 0;  // the first bytes since the buffer was last emptied

    // The take-over question asked at connect: it copies the rows the connect's download
    // read, once, when that download has read its last block.
    bool connect_download_ = false;       // the running download is the connect's
    bool connect_download_done_ = false;  // it has read its last block
    bool take_over_wanted_ = false;       // Yes, while it still runs
    std::array<bool, kTableRows> rows_read_{};
    std::array<bool, kTableRows> take_over_rows_{};
    quint64 yes_act_ = 0;  // the person's last act before the Yes
    // Rows the take-over left to the person or to an entry still open, with the KEL's
    // value: those that differ are named once no entry is open.
    QMap<int, QString> kept_rows_;
    OutsideEntries kept_box_;
};
