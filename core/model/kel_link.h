#pragma once
#include "core/model/parameter_table.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <array>
#include <functional>

class AppState;
class Dialogs;
struct LinkState;

// The "Open" panel's colour: black closed, yellow opening, lime (0,255,0) connected,
// red (255,0,0) no answer.
enum class LinkPanel { Closed, Opening, Connected, NoAnswer };

// How the diary shows "Upload to KEL": yellow text on black (its layout, and each tick
// of the caption reset), black on aqua (0,255,255) while uploading, black on lime
// (0,255,0) once every block is written.
enum class UploadLook { YellowOnBlack, BlackOnAqua, BlackOnLime };

// The link to the controller: the serial port and the timers that connect, read every
// parameter into column 1 (download, and the diary's "Update") and write every current
// value to the controller (upload). It owns no window; the windows follow its signals.
//
// All of it runs on the one user-interface thread. A timer handler that shows a box stops
// its timer first and starts it again afterwards only when the link is still in the
// transfer it paused, so boxes never pile up and no handler runs inside itself.
class KelLink : public QObject {
    Q_OBJECT
public:
    explicit KelLink(AppState& state, QObject* parent = nullptr);
    // Starts a controller that an upload stopped, then closes the port.
    ~KelLink() override;

    // The connection window.
    void choose_variant(int index);             // VEM_devicetype: 0, 1 or 2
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
    bool uploading() const { return transfer_ == Transfer::Upload; }
    bool downloading() const { return transfer_ == Transfer::Download; }

    // The device a port name of the chooser stands for: the key of that name in the
    // [ports] group of the installation's tarvelo.ini (an absolute path to a character
    // device under /dev), else the name itself. Empty when the mapping is refused.
    QString device_for(const QString& port_name) const;

    QTimer connect_timer;        // 40 ms: waits for the answer to "CN"
    QTimer download_timer;       // 50 ms: one read block per answered tick
    QTimer upload_timer;         // 50 ms: one write block per acknowledged tick
    QTimer caption_reset_timer;  // 1000 ms: runs on once an upload has ended

signals:
    void panel_changed(LinkPanel panel);
    void open_enabled_changed(bool enabled);
    // The controller answered the connect command: the connection window hides.
    void connection_window_hide_requested();
    // true once the controller answered, false after Disconnect: the main window shows
    // "Disconnect" or "Connect" (each with its shadow), the diary's caption reads "Online"
    // or "OFFLINE". Closing the port with the "Open" panel changes neither.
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

private:
    enum class Transfer { None, Download, Upload };

    Dialogs& dialogs();
    LinkState& link();
    bool open_port();
    bool send(const QByteArray& frame);
    bool send_run();
    void set_panel(LinkPanel panel);
    void set_open_enabled(bool enabled);
    void set_transfer(Transfer t);
    void close_and_reset(bool disconnect);
    void pause_for_box(QTimer& timer, const std::function<void()>& show);

    void on_ready_read();
    void on_error(QSerialPort::SerialPortError error);

    void connect_tick();
    void answered();

    bool start_download(const QString& send_failure);
    void download_tick();
    void read_retry(const QString& resend_failure, const QString& read_error);
    // One tick while the line settles.
    enum class Settling { Done, Waiting, Noise };
    Settling settle_tick(const QString& answer, int quiet_window);
    void read_error(const QString& message);
    void next_read_step();
    void end_download(const QString& message);
    void finish_download();
    void take_over();
    void refresh();

    bool upload_may_start();
    QByteArray write_frame(int address, int offset) const;
    void upload_tick();
    void unanswered_write_tick(const QString& message, bool resend);
    void next_write_step();
    void finish_upload();
    void abort_upload(const QString& message);
    void restore_upload_commands();

    AppState& state_;
    QSerialPort port_;
    LinkPanel panel_ = LinkPanel::Closed;
    bool open_enabled_ = true;
    Transfer transfer_ = Transfer::None;

    // Changes at every start and end of a transfer and at every close: a handler that
    // comes back from a box carries on only when it is still the same.
    quint64 transfer_id_ = 0;
    quint64 session_ = 0;  // changes at every close of the port

    // Pairing replies with requests. Replies carry nothing that names their request, so
    // the link pairs them by count and time: each send of a block (the first and every
    // resend) can bring one answer, an answer given twice comes back to back, and a late
    // answer follows the other answers of its block within the spacing of the resends.
    // So once a block is answered (the buffer is then emptied whole), the link goes on at
    // once only when it has seen as many answers as it sent the block; otherwise it lets
    // the line settle: each tick counts and drops what arrived, and the next request goes
    // into an empty buffer when every send is answered or when nothing at all arrived for
    // longer than that spacing (2 ticks for reads, 4 for writes). A late or doubled answer
    // thus never lands on the next block, nor acknowledges a block that was not written,
    // and a block sent once and answered once costs no tick.
    int sends_ = 0;          // times the block in flight was sent
    int answers_ = 0;        // answers seen for it
    bool settling_ = false;  // waiting for the rest of its answers
    int quiet_ticks_ = 0;    // ticks in a row with nothing received while settling

    // The take-over question asked at connect: it copies the rows the connect's download
    // read, once, when that download has read its last block.
    bool connect_download_ = false;       // the running download is the connect's
    bool connect_download_done_ = false;  // it has read its last block
    bool take_over_wanted_ = false;       // Yes, while it still runs
    std::array<bool, kTableRows> rows_read_{};
    std::array<bool, kTableRows> take_over_rows_{};
};
