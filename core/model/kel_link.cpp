#include "core/model/kel_link.h"

#include "core/model/access_code.h"
#include "core/model/app_state.h"
#include "core/model/parameter_file.h"
#include "core/model/serial_frames.h"
#include "core/model/tracker.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <termios.h>
#endif

Q_LOGGING_CATEGORY(lcWire, "tarvelo.wire", QtWarningMsg)

using namespace serial_frames;

namespace {

constexpr int kTickMs = 50;           // the download's and the upload's timers
constexpr int kReadRetries = 20;      // ticks without a usable reply before a read error
constexpr int kReadErrorsToStop = 3;  // read errors in a row that end the download
constexpr int kReadsPerBlock = 6;     // reads of one block that may disagree before it ends
constexpr int kWriteRetryTicks = 3;   // ticks without an acknowledgement before a resend
constexpr int kWriteResends = 40;     // resends before the upload gives up
constexpr int kConnectTicks = 50;     // ticks of the connect timer that wait for "OC"
constexpr int kLongestAnswerMs = 3000;  // slower is no answer: measurements stop there
constexpr int kEchoStartMs = 2 * kTickMs;
constexpr int kLongestEchoMs = 2000;
constexpr int kViolationsShown = 20;

const QString kQuestion = "Do you want to update your parameter\rwith those of the KEL (Online-Parameter)?";

bool is_serial_device(const QString& path) {
    if (!QDir::isAbsolutePath(path)) return false;
    const QString real = QFileInfo(path).canonicalFilePath();
    if (!real.startsWith("/dev/")) return false;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(real).constData(), &st) != 0) return false;
    return S_ISCHR(st.st_mode);
#else
    return true;
#endif
}

QString printable(const QByteArray& bytes) {
    QString out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\')
            out += QChar(u);
        else
            out += QString("\\x%1").arg(u, 2, 16, QChar('0'));
    }
    return out;
}

QString plural(int n, const QString& one, const QString& many) {
    return QString::number(n) + " " + (n == 1 ? one : many);
}

}  // namespace

KelLink::KelLink(AppState& state, QObject* parent) : QObject(parent), state_(state) {
    struct Timing {
        QTimer* timer;
        int ms;
    };
    for (const Timing& t : {Timing{&connect_timer, 40}, Timing{&download_timer, kTickMs},
                            Timing{&upload_timer, kTickMs}, Timing{&caption_reset_timer, 1000}}) {
        t.timer->setInterval(t.ms);
        t.timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&connect_timer, &QTimer::timeout, this, &KelLink::connect_tick);
    connect(&download_timer, &QTimer::timeout, this, &KelLink::download_tick);
    connect(&upload_timer, &QTimer::timeout, this, &KelLink::upload_tick);
    connect(&caption_reset_timer, &QTimer::timeout, this, [this] {
        emit upload_look_changed(UploadLook::YellowOnBlack);
        emit update_text_reset();
    });
    connect(&port_, &QSerialPort::readyRead, this, &KelLink::on_ready_read);
    connect(&port_, &QSerialPort::errorOccurred, this, &KelLink::on_error);
    clock_.start();
}

KelLink::~KelLink() {
    connect_timer.stop();
    download_timer.stop();
    upload_timer.stop();
    caption_reset_timer.stop();
    if (port_.isOpen()) {
        if (link().device_stopped) send_run();
        port_.close();
    }
}

Dialogs& KelLink::dialogs() { return state_.dialogs; }
LinkState& KelLink::link() { return state_.link; }

// ---------------------------------------------------------------------------------------
// The port

QString KelLink::device_for(const QString& port_name) const {
    QSettings ini(access_code::settings_path(state_.start_dir), QSettings::IniFormat);
    const QString mapped = ini.value("ports/" + port_name).toString().trimmed();
    if (mapped.isEmpty()) return port_name;
    return is_serial_device(mapped) ? mapped : QString();
}

// The device behind the chosen port, as the messages name it.
QString KelLink::device_text() const {
    const QString& name = state_.link.port_name;
    QSettings ini(access_code::settings_path(state_.start_dir), QSettings::IniFormat);
    const QString mapped = ini.value("ports/" + name).toString().trimmed();
    if (!mapped.isEmpty()) return mapped;
#ifdef Q_OS_UNIX
    return "/dev/" + name;
#else
    return name;
#endif
}

bool KelLink::open_port(QString* problem) {
    LinkState& L = link();
    const QString device = device_for(L.port_name);
    if (device.isEmpty()) {
        *problem = "tarvelo.ini maps it to no serial device";
        return false;
    }
    port_.setPortName(device);
    device_path_ = QDir::isAbsolutePath(device) ? device : "/dev/" + device;
    port_.setBaudRate(L.baud_text.toInt());
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::EvenParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        *problem = port_.errorString();
        return false;
    }
    // DTR and RTS held off. A pseudo-terminal has no modem lines and refuses both calls
    // ("Inappropriate ioctl"); that is no failed open.
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
#ifdef Q_OS_UNIX
    // Parity is checked on input too, and a byte that fails it is dropped: a reply that
    // lost a byte is no reply, where a byte read as zero would be a wrong value.
    termios t {};
    if (::tcgetattr(int(port_.handle()), &t) == 0) {
        t.c_iflag |= INPCK | IGNPAR;
        t.c_iflag &= ~PARMRK;
        ::tcsetattr(int(port_.handle()), TCSANOW, &t);
    }
#endif
    port_.clearError();
    return true;
}

// Writes the frame out at once, so a failure is known here and not at some later event.
// A port that has gone away ends the connection here, with its own message.
bool KelLink::send(const QByteArray& frame) {
    if (!port_.isOpen()) return false;
    port_.clearError();
    qCDebug(lcWire).noquote() << "sent" << printable(frame);
    const bool written = port_.write(frame) == frame.size();
    port_.flush();
    if (written && port_.error() == QSerialPort::NoError) return true;
    qCDebug(lcWire).noquote() << "send failed:" << port_.errorString();
    if (port_.error() == QSerialPort::ResourceError || !QFileInfo::exists(device_path_)) port_lost();
    return false;
}

bool KelLink::send_run() {
    LinkState& L = link();
    if (send(command(SerialCommand::Run))) {
        L.run_sent = true;
        L.device_stopped = false;
        return true;
    }
    L.run_sent = false;
    return false;
}

void KelLink::on_ready_read() {
    const QByteArray bytes = port_.readAll();
    if (bytes.isEmpty()) return;
    last_rx_ms_ = now();
    if (link().rx_hex_buffer.isEmpty()) first_rx_ms_ = last_rx_ms_;
    qCDebug(lcWire).noquote() << "received" << printable(bytes);
    append_received(link(), bytes);
}

void KelLink::on_error(QSerialPort::SerialPortError error) {
    // The device went away (a pulled adapter, a closed terminal): the connection ends
    // once, after the signal has returned to the port.
    if (error == QSerialPort::ResourceError)
        QMetaObject::invokeMethod(this, [this] { if (port_.isOpen()) port_lost(); }, Qt::QueuedConnection);
}

void KelLink::set_panel(LinkPanel panel) {
    panel_ = panel;
    emit panel_changed(panel);
}

void KelLink::set_open_enabled(bool enabled) {
    open_enabled_ = enabled;
    emit open_enabled_changed(enabled);
}

void KelLink::set_transfer(Transfer t) {
    transfer_ = t;
    link().transfer_running = t != Transfer::None;
    ++transfer_id_;
}

void KelLink::pause_for_box(QTimer& timer, const std::function<void()>& show) {
    const bool active = timer.isActive();
    timer.stop();
    const quint64 id = transfer_id_;
    show();
    if (active && id == transfer_id_ && transfer_ != Transfer::None) timer.start();
}

// ---------------------------------------------------------------------------------------
// The connection window

void KelLink::choose_variant(int index) {
    LinkState& L = link();
    switch (index) {
    case 0:
        L.transfer_count = 192;
        L.start_address = 0x0670;
        break;
    case 1:
        L.transfer_count = 512;
        L.start_address = 0x0C00;
        break;
    case 2:
        dialogs().message("Not available now!");
        // No parameter map: nothing may be read from or written to address 0.
        L.transfer_count = 0;
        L.start_address = 0;
        break;
    default:
        return;
    }
    set_open_enabled(index != 2);
    L.controller_variant = index;
}

void KelLink::activate() {
    LinkState& L = link();
    static constexpr int counts[3] = {192, 512, 0};
    if (L.controller_variant >= 0 && L.controller_variant < 3) L.transfer_count = counts[L.controller_variant];
}

void KelLink::choose_port(const QString& item_text) {
    static const QStringList items = {"COM 1", "COM 2", "COM 3", "COM 4", "COM 5", "COM 6"};
    const int i = items.indexOf(item_text);
    if (i < 0) return;
    link().port_name = "COM" + QString::number(i + 1);
    link().port_chosen = true;
}

void KelLink::open_or_close() {
    LinkState& L = link();
    if (!L.port_chosen) {
        dialogs().information("Please, select com first");
        return;
    }
    if (port_.isOpen()) {
        close_and_reset();
        return;
    }
    QString problem;
    if (!open_port(&problem)) {
        dialogs().information("Error while opening " + L.port_name + " (" + device_text() + "): " + problem);
        return;
    }
    // A new line: nothing is known of it yet.
    lost_ = false;
    answer_ms_ = 0;
    fastest_ms_ = -1;
    echo_ms_ = kEchoStartMs;
    careful_ = false;
    L.online_mode = true;
    set_panel(LinkPanel::Opening);
    clear_received(L);
    connect_sent_ms_ = now();
    send(command(SerialCommand::Connect));
    if (lost_) return;
    L.connect_ticks = 0;
    connect_timer.start();
    L.expected_rx_length = 1;
}

void KelLink::disconnect_link() { close_and_reset(); }

// Closing the port ends the connection, whoever closes it: the main window and the diary
// show OFFLINE again, so no later command acts on a port that is no longer open.
void KelLink::close_and_reset() {
    LinkState& L = link();
    const bool was_uploading = transfer_ == Transfer::Upload;
    // Whatever ends the link, a controller that an upload stopped is started again first.
    bool started = true;
    if (L.device_stopped && port_.isOpen()) started = send_run();
    connect_timer.stop();
    download_timer.stop();
    upload_timer.stop();
    if (port_.isOpen()) port_.close();
    ++session_;
    set_panel(LinkPanel::Closed);
    L.device_connected = false;
    L.online_mode = false;
    set_transfer(Transfer::None);
    L.last_write_frame.clear();
    L.last_read_frame.clear();
    clear_received(L);
    L.transfer_offset = 0;
    phase_ = Phase::Idle;
    sends_ = answers_ = 0;
    connect_download_ = connect_download_done_ = take_over_wanted_ = false;
    if (was_uploading) restore_upload_commands();
    emit upload_enabled_changed(true);
    emit connected_changed(false);
    if (!started && !lost_) dialogs().information("Error comport1-write");
}

// The port went away under the link (an adapter pulled): the connection ends with one
// message that says what was running; a controller an upload stopped stays stopped
// until it is connected again.
void KelLink::port_lost() {
    if (lost_) return;
    lost_ = true;
    LinkState& L = link();
    const Transfer was = transfer_;
    const QString upload_state = was == Transfer::Upload ? upload_progress_text() : QString();
    const QString port = L.port_name + " (" + device_text() + ")";
    port_.close();  // nothing more can go out
    close_and_reset();
    QString text = "The port " + port + " is gone: the connection to the KEL has ended.";
    if (was == Transfer::Download) text += "\nThe download stopped; nothing was taken over.";
    if (was == Transfer::Upload)
        text += "\nThe upload stopped. " + upload_state +
                " The KEL may still be stopped: connect it again, and it is started.";
    dialogs().information(text);
}

// ---------------------------------------------------------------------------------------
// Connecting

void KelLink::connect_tick() {
    LinkState& L = link();
    if (!state_.file_loaded) {
        connect_timer.stop();
        dialogs().information("Please load the source-file first" + state_.save_file_path);
        return;
    }
    if (!L.port_chosen || !L.online_mode) {
        connect_timer.stop();
        return;
    }
    if (has_connect_answer(L.rx_hex_buffer)) {
        note_answer_time(first_rx_ms_ - connect_sent_ms_);
        answered();
        return;
    }
    // A slow controller gets the whole wait; none at all is told, not left yellow.
    if (++L.connect_ticks >= kConnectTicks) {
        set_panel(LinkPanel::NoAnswer);
        connect_timer.stop();
        L.connect_ticks = 0;
        const bool noise = L.rx_hex_length >= L.expected_rx_length;
        dialogs().information("The KEL did not answer on " + L.port_name + " (" + device_text() + ")" +
                              (noise ? ": what came back was no connect answer." : ".") +
                              "\nCheck the cable, the port and the KEL, then close the port with \"Open\" and open it again.");
    }
}

void KelLink::answered() {
    LinkState& L = link();
    clear_received(L);
    set_panel(LinkPanel::Connected);
    emit connection_window_hide_requested();
    emit connected_changed(true);
    connect_timer.stop();
    L.expected_rx_length = 1;
    L.device_connected = true;
    // An upload that lost its port left the controller stopped.
    if (L.device_stopped) send_run();
    if (lost_) return;
    if (!L.transfer_running && !start_download("Error#1 while writing to PLC")) return;

    connect_download_ = transfer_ == Transfer::Download;
    connect_download_done_ = false;
    take_over_wanted_ = false;
    const quint64 session = session_;
    // The download runs on while the question is open.
    const bool yes = dialogs().ask_yes_no("Tarvelo", kQuestion);
    if (!yes || session != session_) return;
    if (connect_download_done_)
        take_over();
    else if (connect_download_)
        take_over_wanted_ = true;
}

// ---------------------------------------------------------------------------------------
// Pairing answers with frames

// A resend waits for twice the slowest answer seen, at least one tick (a fast line
// resends at every tick, as the controller expects).
int KelLink::resend_ticks() const {
    return std::max(1, int(std::ceil((2.0 * answer_ms_ + 10) / kTickMs)));
}

int KelLink::read_error_ticks() const { return std::max(kReadRetries, 2 * resend_ticks() + 1); }

// How long an answer to a frame already sent can still come.
int KelLink::late_ms() const { return 2 * answer_ms_ + 2 * kTickMs; }

void KelLink::note_answer_time(qint64 ms) {
    const int t = int(std::clamp<qint64>(ms, 0, kLongestAnswerMs));
    answer_ms_ = std::max(answer_ms_, t);
    fastest_ms_ = fastest_ms_ < 0 ? t : std::min(fastest_ms_, t);
}

// On a line that answers no sooner than some time, bytes that come well before it after
// a frame are an answer to an earlier one. A fast line gets no such test: there a late
// answer comes together with the one asked for.
bool KelLink::early(qint64 ms) const {
    return fastest_ms_ >= kTickMs && ms < fastest_ms_ - std::max(20, fastest_ms_ / 4);
}

// Nothing has come for the echo time, and every frame sent is answered or can no longer
// be (the callers wait for an answer that is half way).
bool KelLink::settled() const {
    const qint64 t = now();
    if (t - last_rx_ms_ < echo_ms_) return false;
    return answers_ >= sends_ || t - last_send_ms_ >= late_ms();
}

void KelLink::begin_exchange() {
    phase_ = Phase::Awaiting;
    sends_ = 1;
    answers_ = 0;
    ticks_since_send_ = 0;
    settle_ticks_ = 0;
    suspicious_ = false;
    sent_settled_ = careful_;
    first_send_ms_ = last_send_ms_ = now();
    link().retry_count = 0;
}

// ---------------------------------------------------------------------------------------
// Download and Update

bool KelLink::start_download(const QString& send_failure) {
    LinkState& L = link();
    if (L.transfer_count <= 0) {
        dialogs().message("Not available now!");
        emit upload_enabled_changed(true);
        return false;
    }
    set_transfer(Transfer::Download);
    careful_ = false;  // each transfer starts on the normal path; what was measured stays
    L.transfer_address = L.start_address;
    L.transfer_offset = 0;
    rows_read_.fill(false);
    for (int r = 0; r < kTableRows; ++r) loaded_before_[r] = state_.grid1.cell(kLoaded, r);
    candidate_.reset();
    reads_ = 0;
    discard_ = false;
    read_errors_ = 0;
    committed_blocks_ = 0;
    got_.clear();
    clear_received(L);
    L.last_read_frame = read_request(L.start_address);
    begin_exchange();
    if (!send(L.last_read_frame)) {
        if (lost_) return false;
        // Nothing runs that could resend it: the download ends here, the program stays usable.
        set_transfer(Transfer::None);
        phase_ = Phase::Idle;
        emit upload_enabled_changed(true);
        dialogs().information(send_failure);
        return false;
    }
    download_timer.start();
    return true;
}

void KelLink::update() {
    LinkState& L = link();
    if (L.transfer_running) return;
    if (L.device_connected) emit upload_enabled_changed(false);
    L.transfer_offset = 0;
    L.transfer_address = L.start_address;
    if (!state_.file_loaded) {
        emit upload_enabled_changed(true);
        dialogs().information("Please load the source-file first" + state_.save_file_path);
        return;
    }
    if (!L.device_connected || !L.port_chosen) {
        emit upload_enabled_changed(true);
        dialogs().information("Please select com first and open it");
        return;
    }
    start_download("Error while writing to PLC");
}

// One request for the block at transfer_offset, into an empty buffer.
void KelLink::start_read() {
    LinkState& L = link();
    got_.clear();
    clear_received(L);
    L.last_read_frame = read_request(L.transfer_address);
    begin_exchange();
    if (!send(L.last_read_frame)) {
        if (!lost_) end_download("Error#2 while writing to PLC");
        return;
    }
    refresh();
}

void KelLink::download_tick() {
    LinkState& L = link();
    if (!L.device_connected || !L.port_chosen) {
        refresh();
        return;
    }
    if (transfer_ != Transfer::Download || phase_ == Phase::Idle) {
        download_timer.stop();
        return;
    }
    ++ticks_since_send_;
    const ReceivedReplies rx = scan_read_replies(L.rx_hex_buffer);
    if (phase_ == Phase::Settling) {
        read_settle_tick(rx);
        return;
    }
    if (!rx.replies.isEmpty()) {
        read_arrived(rx);
        return;
    }
    if (L.rx_hex_length < kReplyHexLength)
        read_retry("Error#4 while writing to PLC", "Error#2 while reading from KEL");
    else
        read_retry("Error#3 while writing to PLC", "Error#1 while reading from KEL");
}

void KelLink::read_arrived(const ReceivedReplies& rx) {
    LinkState& L = link();
    read_errors_ = 0;
    L.retry_count = 0;
    const bool in_time = !early(first_rx_ms_ - first_send_ms_);
    const bool alone = rx.replies.size() == 1 && !rx.surplus && !rx.partial && in_time;
    const bool clean = alone && sends_ == 1;
    // The first answer after the first request: how long this controller takes (with
    // resends, at most that long, which only makes the link wait longer).
    if (answers_ == 0) read_answer_ms_ = first_rx_ms_ - first_send_ms_;
    if (answers_ == 0 && in_time && !rx.lead) note_answer_time(read_answer_ms_);
    last_answer_ms_ = last_rx_ms_;
    got_ += rx.replies;
    answers_ += int(rx.replies.size());
    clear_received(L);
    if (clean && !careful_) {
        commit_read(got_.first());
        return;
    }
    if (!clean) {
        suspicious_ = true;
        if (!careful_) {
            careful_ = true;
            // An answer of the block before may have come just as this one was asked for,
            // and taken its place: that block is read again too.
            if (!alone && committed_blocks_ > 0) {
                --committed_blocks_;
                L.transfer_offset -= kBlockWords;
                L.transfer_address -= kBlockAddresses;
                discard_ = true;
                // Until it is read again it holds what it held before.
                for (int i = 1; i <= kBlockWords; ++i) {
                    const int row = L.transfer_offset + i;
                    if (row > kLastRow) break;
                    state_.grid1.set_cell(kLoaded, row, loaded_before_[row]);
                    rows_read_[row] = false;
                }
            }
        } else if (rx.lead && sent_settled_) {
            // Something came after the line had settled: it settles longer from now on.
            echo_ms_ = std::min(2 * echo_ms_, kLongestEchoMs);
        }
    }
    phase_ = Phase::Settling;
    settle_ticks_ = 0;
    refresh();
}

void KelLink::read_settle_tick(const ReceivedReplies& rx) {
    LinkState& L = link();
    if (!rx.replies.isEmpty()) {
        // More answers than the block was asked for: a doubled or a late one.
        const int gap = int(last_rx_ms_ - last_answer_ms_);
        echo_ms_ = std::clamp(gap * 3 / 2 + kTickMs, echo_ms_, kLongestEchoMs);
        last_answer_ms_ = last_rx_ms_;
        got_ += rx.replies;
        answers_ += int(rx.replies.size());
        suspicious_ = true;
        clear_received(L);
    } else if (!rx.partial && !L.rx_hex_buffer.isEmpty()) {
        suspicious_ = true;  // noise
        clear_received(L);
    }
    if (++settle_ticks_ >= read_error_ticks() + (late_ms() + echo_ms_) / kTickMs) {
        // The line does not go quiet.
        read_error(L.rx_hex_length < kReplyHexLength ? "Error#2 while reading from KEL"
                                                     : "Error#1 while reading from KEL");
        return;
    }
    if (rx.partial || !settled()) return;
    judge_read();
}

void KelLink::judge_read() {
    if (discard_) {
        discard_ = false;
        candidate_.reset();
        reads_ = 0;
        start_read();
        return;
    }
    if (!suspicious_ && sends_ == 1 && got_.size() == 1) {
        note_answer_time(read_answer_ms_);
        commit_read(got_.first());
        return;
    }
    std::optional<QVector<quint16>> result;
    if (!got_.isEmpty() && std::all_of(got_.begin(), got_.end(), [&](const auto& g) { return g == got_.first(); }))
        result = got_.first();
    if (result && candidate_ && *candidate_ == *result) {
        // Two reads agree: so soon does this line answer now.
        if (sends_ == 1) note_answer_time(read_answer_ms_);
        commit_read(*result);
        return;
    }
    if (result) candidate_ = result;
    if (++reads_ >= kReadsPerBlock) {
        end_download("The answers of the KEL for " + block_text(link().transfer_offset) + " did not agree in " +
                     QString::number(reads_) + " reads.\nThe download has stopped; nothing was taken over.");
        return;
    }
    start_read();
}

QString KelLink::block_text(int offset) const {
    return "parameters " + QString::number(offset + 1) + " to " + QString::number(offset + kBlockWords);
}

void KelLink::commit_read(const QVector<quint16>& words) {
    LinkState& L = link();
    for (int row : store_read_words(state_, L.transfer_offset, words)) rows_read_[row] = true;
    candidate_.reset();
    reads_ = 0;
    ++committed_blocks_;
    L.transfer_address += kBlockAddresses;
    L.transfer_offset += kBlockWords;
    if (L.transfer_offset >= L.transfer_count) {
        phase_ = Phase::Idle;
        finish_download();
        return;
    }
    start_read();
}

void KelLink::read_retry(const QString& resend_failure, const QString& read_error_text) {
    LinkState& L = link();
    if (++L.retry_count >= read_error_ticks()) {
        read_error(read_error_text);
        return;
    }
    if (ticks_since_send_ >= resend_ticks()) {
        ++sends_;
        ticks_since_send_ = 0;
        last_send_ms_ = now();
        clear_received(L);
        if (!send(L.last_read_frame)) {
            if (!lost_) end_download(resend_failure);
            return;
        }
    }
    refresh();
}

// A read error is counted, not shown: the next tick asks again. Only three in a row,
// with no usable reply between them, end the download, with one message.
void KelLink::read_error(const QString& message) {
    LinkState& L = link();
    emit upload_enabled_changed(true);
    clear_received(L);
    L.retry_count = 0;
    last_read_error_ = message;
    if (++read_errors_ >= kReadErrorsToStop) {
        end_download(message + "\nThe KEL gave no usable answer to " + block_text(L.transfer_offset) +
                     ". The download has stopped after " + plural(L.transfer_offset, "parameter", "parameters") +
                     "; nothing was taken over.");
        return;
    }
    // Whatever it still sends is of no read that is now asked for.
    careful_ = true;
    phase_ = Phase::Awaiting;
    suspicious_ = true;
    ticks_since_send_ = resend_ticks();
}

// The download ends without its last block: the take-over the user may have wanted is
// dropped, and the program stays usable.
void KelLink::end_download(const QString& message) {
    download_timer.stop();
    phase_ = Phase::Idle;
    connect_download_ = take_over_wanted_ = false;
    set_transfer(Transfer::None);
    emit upload_enabled_changed(true);
    dialogs().information(message);
}

void KelLink::finish_download() {
    set_transfer(Transfer::None);
    download_timer.stop();
    if (connect_download_) {
        connect_download_ = false;
        connect_download_done_ = true;
        take_over_rows_ = rows_read_;
        if (take_over_wanted_) {
            take_over_wanted_ = false;
            take_over();
        }
    }
    refresh();
}

// Column 2 := column 1 for the parameters of the table the connect's download read. The
// diary books each change from the value the table held before, not from the value
// just read (which column 1 holds now).
void KelLink::take_over() {
    connect_download_done_ = false;  // once
    ParameterTable& t = state_.grid1;
    const int last = std::min(state_.row_count - 1, kLastRow);
    const bool booking = state_.Timer3.isActive();
    QVector<QString> read(last + 1);
    for (int r = 1; r <= last; ++r) {
        if (!take_over_rows_[r]) continue;
        read[r] = t.cell(kLoaded, r);
        if (booking) t.set_cell(kLoaded, r, t.cell(kValue, r));
        t.set_cell(kValue, r, read[r]);
    }
    if (!booking) return;
    track_parameter_changes(state_);
    for (int r = 1; r <= last; ++r)
        if (take_over_rows_[r]) t.set_cell(kLoaded, r, read[r]);
}

void KelLink::refresh() {
    emit upload_enabled_changed(true);
    emit pages_refresh_requested();
}

// ---------------------------------------------------------------------------------------
// Upload

void KelLink::upload() {
    LinkState& L = link();
    if (L.transfer_running) {
        dialogs().information("Wait, transfer is still working");
        return;
    }
    if (L.device_connected) emit update_enabled_changed(false);
    L.transfer_address = L.start_address;
    // Everything that can refuse the upload runs before "sp", so a refused upload never
    // leaves the controller stopped.
    if (!upload_may_start()) {
        restore_upload_commands();
        return;
    }
    if (!send(command(SerialCommand::Stop))) {
        if (lost_) return;
        L.device_stopped = false;
        restore_upload_commands();
        dialogs().information("Error comport1-write");
        return;
    }
    L.device_stopped = true;
    set_transfer(Transfer::Upload);
    careful_ = false;
    L.retry_count = 0;
    L.resend_count = 0;
    L.transfer_offset = 0;
    acked_through_ = 0;
    if (!send_write(L.start_address, 0)) {
        if (!lost_) abort_upload("Error#8 while writing to PLC");
        return;
    }
    upload_timer.start();
}

bool KelLink::upload_may_start() {
    LinkState& L = link();
    const ParameterTable& t = state_.grid1;
    const int last = std::min(state_.row_count - 1, kLastRow);

    // Every violation, in one box.
    QStringList violations;
    for (int r = 1; r <= last; ++r) {
        const QString& value = t.cell(kValue, r);
        const QString& minimum = t.cell(kMinimum, r);
        if (value.isEmpty() || minimum.isEmpty()) continue;
        const auto v = state_.to_integer(value);
        if (!v) return false;
        const auto hi = state_.to_integer(t.cell(kMaximum, r));
        if (!hi) return false;
        const auto lo = state_.to_integer(minimum);
        if (!lo) return false;
        if (*hi < *v || *v < *lo)
            violations << "Parameter " + QString::number(r) + " " + t.cell(kDescription, r) + " outside from the limits.";
    }
    if (!violations.isEmpty()) {
        QString text = violations.mid(0, kViolationsShown).join('\n');
        if (violations.size() > kViolationsShown)
            text += "\n... and " + QString::number(violations.size() - kViolationsShown) + " more.";
        if (violations.size() > 1)
            text += "\n" + QString::number(violations.size()) +
                    " parameters are outside their limits. Nothing was sent.";
        dialogs().warning(text);
        return false;
    }

    if (L.transfer_count <= 0) {
        dialogs().message("Not available now!");
        return false;
    }
    // Only what the table holds is sent: a table shorter than the controller's parameter
    // set would send values that are not the user's.
    if (last < L.transfer_count) {
        dialogs().information("The loaded parameters (" + QString::number(std::max(last, 0)) +
                              ") are fewer than the KEL expects (" + QString::number(L.transfer_count) +
                              "). Nothing was sent.");
        return false;
    }
    L.upload_value_array.fill(0);
    for (int r = 1; r <= last; ++r) {
        const auto v = state_.to_integer(t.cell(kValue, r));
        if (!v) return false;
        L.upload_value_array[r] = *v;
    }
    for (int r = 1; r <= L.transfer_count; ++r) {
        const int v = L.upload_value_array[r];
        if (v < -32768 || v > 65535) {
            dialogs().information("Parameter " + QString::number(r) + ": the value " + t.cell(kValue, r) +
                                  " does not fit into a 16-bit word (-32768...65535). Nothing was sent.");
            return false;
        }
    }

    if (!L.device_connected) {
        dialogs().information("Open Comport please");
        return false;
    }
    if (!state_.file_loaded) {
        dialogs().information("Please load the source-file first" + state_.save_file_path);
        return false;
    }
    if (write_upload_file(state_) == UploadFileResult::Failed) return false;
    // The overwrite question let events run; the link may have been closed under it.
    return L.device_connected && !L.transfer_running && port_.isOpen();
}

QByteArray KelLink::write_frame(int address, int offset) const {
    std::array<int, kBlockWords> values{};
    for (int i = 0; i < kBlockWords; ++i) {
        const int index = offset + i + 1;
        values[i] = index < kTableRows ? state_.link.upload_value_array[index] : 0;
    }
    return write_block(address, values);
}

// One write block into an empty buffer, kept for resending.
bool KelLink::send_write(int address, int offset) {
    LinkState& L = link();
    clear_received(L);
    write_offset_ = offset;
    L.last_write_frame = write_frame(address, offset);
    begin_exchange();
    rewrite_ = false;
    return send(L.last_write_frame);
}

void KelLink::upload_tick() {
    LinkState& L = link();
    if (!L.device_connected || !L.port_chosen || transfer_ != Transfer::Upload || phase_ == Phase::Idle) {
        upload_timer.stop();
        return;
    }
    ++ticks_since_send_;
    const int acks = int(L.rx_hex_buffer.count(kWriteAnswer));
    if (phase_ == Phase::Settling) {
        write_settle_tick(acks);
        return;
    }
    if (L.rx_hex_length < 3) {
        unanswered_write_tick("The PLC can not understand <PutParameter> #2");
        return;
    }
    if (acks > 0) {
        ack_arrived(acks);
        return;
    }
    unanswered_write_tick("The PLC can not understand <PutParameter> #1");
}

void KelLink::ack_arrived(int acks) {
    LinkState& L = link();
    const bool in_time = !early(first_rx_ms_ - first_send_ms_);
    const bool lead = !L.rx_hex_buffer.startsWith(kWriteAnswer);
    const bool alone = acks == 1 && L.rx_hex_buffer == kWriteAnswer && in_time;
    const bool clean = alone && sends_ == 1;
    if (answers_ == 0 && in_time && !lead) note_answer_time(first_rx_ms_ - first_send_ms_);
    last_answer_ms_ = last_rx_ms_;
    answers_ += acks;
    clear_received(L);
    if (clean && !careful_) {
        write_acked();
        return;
    }
    if (!clean) {
        suspicious_ = true;
        if (!careful_) {
            careful_ = true;
            // More acknowledgements than frames, into a line that was not settled: one
            // of them may belong to the block before, so this block goes once more.
            rewrite_ = acks > sends_ || !in_time;
        } else if (lead && sent_settled_) {
            echo_ms_ = std::min(2 * echo_ms_, kLongestEchoMs);
        }
    }
    phase_ = Phase::Settling;
    settle_ticks_ = 0;
}

void KelLink::write_settle_tick(int acks) {
    LinkState& L = link();
    if (acks > 0) {
        const int gap = int(last_rx_ms_ - last_answer_ms_);
        echo_ms_ = std::clamp(gap * 3 / 2 + kTickMs, echo_ms_, kLongestEchoMs);
        last_answer_ms_ = last_rx_ms_;
        answers_ += acks;
        if (!sent_settled_ && answers_ > sends_) rewrite_ = true;
        clear_received(L);
    } else if (L.rx_hex_length >= 2 * 2) {
        clear_received(L);  // noise after the acknowledgement
    }
    if (!settled()) {
        if (++settle_ticks_ >= read_error_ticks() + (late_ms() + echo_ms_) / kTickMs) rewrite_ = true;
        else return;
    }
    if (!rewrite_) {
        write_acked();
        return;
    }
    // Written again into the settled line; it counts as a resend.
    if (++L.resend_count >= kWriteResends) {
        L.resend_count = 0;
        abort_upload("The PLC can not understand <PutParameter> #1");
        return;
    }
    const int offset = write_offset_;
    const QByteArray frame = L.last_write_frame;
    clear_received(L);
    begin_exchange();
    write_offset_ = offset;
    rewrite_ = false;
    if (!send(frame)) {
        if (!lost_) abort_upload("Error#7 while writing to PLC");
    }
}

void KelLink::unanswered_write_tick(const QString& message) {
    LinkState& L = link();
    if (++L.retry_count < std::max(kWriteRetryTicks, resend_ticks())) return;
    L.retry_count = 0;
    ++L.resend_count;
    ++sends_;
    last_send_ms_ = now();
    clear_received(L);
    if (!send(L.last_write_frame)) {
        if (!lost_) abort_upload("Error#7 while writing to PLC");
        return;
    }
    if (L.resend_count >= kWriteResends) {
        clear_received(L);
        L.retry_count = 0;
        L.resend_count = 0;
        abort_upload(message);
    }
}

void KelLink::write_acked() {
    acked_through_ = std::max(acked_through_, write_offset_ + kBlockWords);
    next_write_step();
}

void KelLink::next_write_step() {
    LinkState& L = link();
    phase_ = Phase::Idle;
    if (L.transfer_offset >= L.transfer_count) {
        finish_upload();
        return;
    }
    emit upload_caption_changed("uploading...");
    emit upload_look_changed(UploadLook::BlackOnAqua);
    if (!send_write(L.transfer_address, L.transfer_offset)) {
        if (!lost_) abort_upload("Error#7 while writing to PLC");
        return;
    }
    L.transfer_offset += kBlockWords;
    L.transfer_address += kBlockAddresses;
}

void KelLink::finish_upload() {
    LinkState& L = link();
    emit upload_caption_changed("Upload to KEL");
    emit upload_look_changed(UploadLook::BlackOnLime);
    emit update_enabled_changed(true);
    caption_reset_timer.start();
    upload_timer.stop();
    // Both commands go out before any box is shown.
    const bool connected = L.device_connected;
    const bool started = connected && send_run();
    if (lost_) return;
    set_transfer(Transfer::None);
    const bool ended = send(command(SerialCommand::EndOfUpload));
    if (lost_) return;
    if (!connected)
        dialogs().information("Open Comport please");
    else if (!started)
        dialogs().information("Error comport1-write");
    if (!ended) dialogs().information("Error#6 while writing to PLC");
}

// How far the controller got, for the messages of an upload that did not end.
QString KelLink::upload_progress_text() const {
    const int total = (state_.link.transfer_count + kBlockWords - 1) / kBlockWords;
    const int blocks = std::min(acked_through_, state_.link.transfer_count) / kBlockWords;
    if (blocks == 0) return "The KEL acknowledged none of the " + QString::number(total) + " blocks.";
    return "The KEL acknowledged " + QString::number(blocks) + " of " + QString::number(total) +
           " blocks (parameters 1 to " + QString::number(blocks * kBlockWords) +
           "): it now holds these new values and its old ones for the rest.";
}

// Every abort after "sp" starts the controller again before it tells the user.
void KelLink::abort_upload(const QString& message) {
    upload_timer.stop();
    phase_ = Phase::Idle;
    const QString progress = upload_progress_text();
    set_transfer(Transfer::None);
    const bool started = send_run();
    if (lost_) return;
    restore_upload_commands();
    dialogs().information(message + "\n" + progress);
    if (!started) dialogs().information("Error comport1-write");
}

void KelLink::restore_upload_commands() {
    emit upload_caption_changed("Upload to KEL");
    emit upload_look_changed(UploadLook::YellowOnBlack);
    emit update_enabled_changed(true);
}
