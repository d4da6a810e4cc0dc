#include "core/model/kel_link.h"

#include "core/model/access_code.h"
#include "core/model/app_state.h"
#include "core/model/parameter_file.h"
#include "core/model/serial_frames.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace serial_frames;

namespace {

constexpr int kReadRetries = 20;      // ticks without a usable reply before a read error
constexpr int kWriteRetryTicks = 3;   // ticks without an acknowledgement before a resend
constexpr int kWriteResends = 40;     // resends before the upload gives up
constexpr int kConnectTicks = 50;     // ticks of data without the connect answer
// Quiet ticks that end the settling of the line: longer than the spacing of the resends.
constexpr int kReadQuiet = 2;
constexpr int kWriteQuiet = kWriteRetryTicks + 1;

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

}  // namespace

KelLink::KelLink(AppState& state, QObject* parent) : QObject(parent), state_(state) {
    struct Timing {
        QTimer* timer;
        int ms;
    };
    for (const Timing& t : {Timing{&connect_timer, 40}, Timing{&download_timer, 50},
                            Timing{&upload_timer, 50}, Timing{&caption_reset_timer, 1000}}) {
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

bool KelLink::open_port() {
    LinkState& L = link();
    const QString device = device_for(L.port_name);
    if (device.isEmpty()) return false;
    port_.setPortName(device);
    port_.setBaudRate(L.baud_text.toInt());
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::EvenParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) return false;
    // DTR and RTS held off. A pseudo-terminal has no modem lines and refuses both calls
    // ("Inappropriate ioctl"); that is no failed open.
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
    port_.clearError();
    return true;
}

// Writes the frame out at once, so a failure is known here and not at some later event.
bool KelLink::send(const QByteArray& frame) {
    if (!port_.isOpen()) return false;
    port_.clearError();
    if (port_.write(frame) != frame.size()) return false;
    port_.flush();
    return port_.error() == QSerialPort::NoError;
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

void KelLink::on_ready_read() { append_received(link(), port_.readAll()); }

void KelLink::on_error(QSerialPort::SerialPortError error) {
    // The device went away (a pulled adapter, a closed terminal). Closing stops the
    // notifier that would report it without end; what was being sent then fails and is
    // reported by the step that sent it.
    if (error == QSerialPort::ResourceError)
        QMetaObject::invokeMethod(this, [this] { if (port_.isOpen()) port_.close(); }, Qt::QueuedConnection);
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
        close_and_reset(false);
        return;
    }
    if (!open_port()) {
        dialogs().information("Error while opening " + L.port_name);
        return;
    }
    L.online_mode = true;
    set_panel(LinkPanel::Opening);
    clear_received(L);
    send(command(SerialCommand::Connect));
    L.connect_ticks = 0;
    connect_timer.start();
    L.expected_rx_length = 1;
}

void KelLink::disconnect_link() { close_and_reset(true); }

void KelLink::close_and_reset(bool disconnect) {
    LinkState& L = link();
    const bool was_uploading = transfer_ == Transfer::Upload;
    // Whatever ends the link, a controller that an upload stopped is started again first.
    bool started = true;
    if (L.device_stopped) started = send_run();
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
    if (disconnect) L.last_read_frame.clear();
    clear_received(L);
    L.transfer_offset = 0;
    settling_ = false;
    sends_ = answers_ = 0;
    connect_download_ = connect_download_done_ = take_over_wanted_ = false;
    if (was_uploading) restore_upload_commands();
    if (disconnect) emit connected_changed(false);
    if (!started) dialogs().information("Error comport1-write");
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
    if (L.rx_hex_length < L.expected_rx_length) {
        connect_timer.stop();  // no answer by the first tick: the attempt ends quietly
        return;
    }
    if (has_connect_answer(L.rx_hex_buffer)) {
        answered();
        return;
    }
    if (++L.connect_ticks >= kConnectTicks) {
        set_panel(LinkPanel::NoAnswer);
        connect_timer.stop();
        L.connect_ticks = 0;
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
// Download and Update

bool KelLink::start_download(const QString& send_failure) {
    LinkState& L = link();
    if (L.transfer_count <= 0) {
        dialogs().message("Not available now!");
        emit upload_enabled_changed(true);
        return false;
    }
    set_transfer(Transfer::Download);
    clear_received(L);
    L.transfer_address = L.start_address;
    L.transfer_offset = 0;
    L.retry_count = 0;
    settling_ = false;
    sends_ = 1;
    answers_ = 0;
    rows_read_.fill(false);
    L.last_read_frame = read_request(L.start_address);
    if (!send(L.last_read_frame)) {
        // Nothing runs that could resend it: the download ends here, the program stays usable.
        set_transfer(Transfer::None);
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

void KelLink::download_tick() {
    LinkState& L = link();
    if (!L.device_connected || !L.port_chosen) {
        refresh();
        return;
    }
    if (transfer_ != Transfer::Download) {
        download_timer.stop();
        return;
    }
    if (settling_) {
        switch (settle_tick(kReadAnswer, kReadQuiet)) {
        case Settling::Done: next_read_step(); break;
        case Settling::Waiting: break;
        case Settling::Noise:
            if (++L.retry_count >= kReadRetries) read_error("Error#1 while reading from KEL");
            break;
        }
        return;
    }
    if (L.rx_hex_length < kReplyHexLength) {
        read_retry("Error#4 while writing to PLC", "Error#2 while reading from KEL");
        return;
    }
    if (has_read_reply(L.rx_hex_buffer)) {
        const ReplyResult reply = decode_read_reply(state_);
        if (!reply.valid) {
            ++answers_;  // an answer all the same, though it is abandoned
            refresh();
            return;
        }
        for (int row : reply.rows)
            if (row >= 0 && row < kTableRows) rows_read_[row] = true;
        answers_ += 1 + int(L.rx_hex_buffer.count(kReadAnswer));
        clear_received(L);
        L.transfer_address += kBlockAddresses;
        L.transfer_offset += kBlockWords;
        if (answers_ < sends_) {
            settling_ = true;
            quiet_ticks_ = 0;
            return;
        }
        next_read_step();
        return;
    }
    read_retry("Error#3 while writing to PLC", "Error#1 while reading from KEL");
}

void KelLink::read_retry(const QString& resend_failure, const QString& read_error_text) {
    LinkState& L = link();
    if (++L.retry_count < kReadRetries) {
        ++sends_;
        if (!send(L.last_read_frame)) {
            end_download(resend_failure);
            return;
        }
        refresh();
        return;
    }
    read_error(read_error_text);
}

// Reported every 20 ticks without a usable reply; the download goes on after the box.
void KelLink::read_error(const QString& message) {
    emit upload_enabled_changed(true);
    pause_for_box(download_timer, [&] { dialogs().information(message); });
    clear_received(link());
    link().retry_count = 0;
}

KelLink::Settling KelLink::settle_tick(const QString& answer, int quiet_window) {
    LinkState& L = link();
    if (L.rx_hex_buffer.isEmpty()) return ++quiet_ticks_ >= quiet_window ? Settling::Done : Settling::Waiting;
    quiet_ticks_ = 0;
    const int answers = int(L.rx_hex_buffer.count(answer));
    clear_received(L);  // answers to the block already taken: dropped
    answers_ += answers;
    if (answers_ >= sends_) return Settling::Done;
    return answers == 0 ? Settling::Noise : Settling::Waiting;
}

void KelLink::next_read_step() {
    LinkState& L = link();
    settling_ = false;
    sends_ = 1;
    answers_ = 0;
    if (L.transfer_offset >= L.transfer_count) {
        sends_ = 0;
        finish_download();
        return;
    }
    L.last_read_frame = read_request(L.transfer_address);
    if (!send(L.last_read_frame)) {
        end_download("Error#2 while writing to PLC");
        return;
    }
    refresh();
}

// A port that cannot be written to will not take the next resend either: the download
// ends with the message instead of raising it again at every tick.
void KelLink::end_download(const QString& message) {
    download_timer.stop();
    settling_ = false;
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

// Column 2 := column 1 for the parameters of the table the connect's download read.
void KelLink::take_over() {
    connect_download_done_ = false;  // once
    for (int r = 1; r < state_.row_count && r < kTableRows; ++r)
        if (take_over_rows_[r]) state_.grid1.set_cell(kValue, r, state_.grid1.cell(kLoaded, r));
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
        L.device_stopped = false;
        restore_upload_commands();
        dialogs().information("Error comport1-write");
        return;
    }
    L.device_stopped = true;
    set_transfer(Transfer::Upload);
    clear_received(L);
    L.retry_count = 0;
    L.resend_count = 0;
    L.transfer_offset = 0;
    settling_ = false;
    sends_ = 1;
    answers_ = 0;
    L.last_write_frame = write_frame(L.start_address, 0);
    if (!send(L.last_write_frame)) {
        abort_upload("Error#8 while writing to PLC");
        return;
    }
    upload_timer.start();
}

bool KelLink::upload_may_start() {
    LinkState& L = link();
    const ParameterTable& t = state_.grid1;
    const int last = std::min(state_.row_count - 1, kLastRow);

    bool inside = true;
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
        if (*hi < *v || *v < *lo) {
            dialogs().warning("Parameter " + QString::number(r) + " " + t.cell(kDescription, r) +
                              " outside from the limits.");
            inside = false;
        }
    }
    if (!inside) return false;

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

void KelLink::upload_tick() {
    LinkState& L = link();
    if (!L.device_connected || !L.port_chosen || transfer_ != Transfer::Upload) {
        upload_timer.stop();
        return;
    }
    if (settling_) {
        switch (settle_tick(kWriteAnswer, kWriteQuiet)) {
        case Settling::Done: next_write_step(); break;
        case Settling::Waiting: break;
        case Settling::Noise: unanswered_write_tick("The PLC can not understand <PutParameter> #1", false); break;
        }
        return;
    }
    if (L.rx_hex_length < 3) {
        unanswered_write_tick("The PLC can not understand <PutParameter> #2", true);
        return;
    }
    if (has_write_ack(L.rx_hex_buffer)) {
        answers_ += int(L.rx_hex_buffer.count(kWriteAnswer));
        clear_received(L);
        if (answers_ < sends_) {
            settling_ = true;
            quiet_ticks_ = 0;
            return;
        }
        next_write_step();
        return;
    }
    unanswered_write_tick("The PLC can not understand <PutParameter> #1", true);
}

void KelLink::unanswered_write_tick(const QString& message, bool resend) {
    LinkState& L = link();
    if (++L.retry_count < kWriteRetryTicks) return;
    L.retry_count = 0;
    ++L.resend_count;
    if (resend) {
        ++sends_;
        if (!send(L.last_write_frame)) {
            abort_upload("Error#7 while writing to PLC");
            return;
        }
    }
    if (L.resend_count >= kWriteResends) {
        clear_received(L);
        L.retry_count = 0;
        L.resend_count = 0;
        abort_upload(message);
    }
}

void KelLink::next_write_step() {
    LinkState& L = link();
    settling_ = false;
    sends_ = 1;
    answers_ = 0;
    if (L.transfer_offset >= L.transfer_count) {
        finish_upload();
        return;
    }
    emit upload_caption_changed("uploading...");
    emit upload_look_changed(UploadLook::BlackOnAqua);
    L.last_write_frame = write_frame(L.transfer_address, L.transfer_offset);
    if (!send(L.last_write_frame)) {
        abort_upload("Error#7 while writing to PLC");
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
    set_transfer(Transfer::None);
    const bool ended = send(command(SerialCommand::EndOfUpload));
    if (!connected)
        dialogs().information("Open Comport please");
    else if (!started)
        dialogs().information("Error comport1-write");
    if (!ended) dialogs().information("Error#6 while writing to PLC");
}

// Every abort after "sp" starts the controller again before it tells the user.
void KelLink::abort_upload(const QString& message) {
    upload_timer.stop();
    settling_ = false;
    set_transfer(Transfer::None);
    const bool started = send_run();
    restore_upload_commands();
    dialogs().information(message);
    if (!started) dialogs().information("Error comport1-write");
}

void KelLink::restore_upload_commands() {
    emit upload_caption_changed("Upload to KEL");
    emit upload_look_changed(UploadLook::YellowOnBlack);
    emit update_enabled_changed(true);
}
