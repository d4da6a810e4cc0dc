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

constexpr int kTickMs = 50;             // the download's and the upload's timers
constexpr int kReadRetries = 20;        // ticks without a usable reply before a read error
constexpr int kReadErrorsToStop = 3;    // read errors in a row that end the download
constexpr int kWriteRetryTicks = 3;     // ticks without an acknowledgement before a resend
constexpr int kWriteResends = 40;       // resends before the upload gives up
constexpr int kConnectTicks = 50;       // ticks of the connect timer that wait for "OC"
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

// Parameter numbers in rising order as ranges: "7", "145 to 160", "3, 65 to 80 and 145
// to 160"; beyond twenty ranges the rest are counted ("... and 12 more").
QString ranges_text(const QVector<int>& numbers) {
    QStringList named;
    int more = 0;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        if (named.size() == kViolationsShown)
            more += int(j - i + 1);
        else
            named << (i == j ? QString::number(numbers[i])
                             : QString::number(numbers[i]) + " to " + QString::number(numbers[j]));
        i = j + 1;
    }
    if (named.isEmpty()) return {};
    const QString last = more > 0 ? QString::number(more) + " more" : named.takeLast();
    return named.isEmpty() ? last : named.join(", ") + " and " + last;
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
    termios t{};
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
    count_answers();
}

void KelLink::on_error(QSerialPort::SerialPortError error) {
    // The device went away (a pulled adapter, a closed terminal): the connection ends
    // once, after the signal has returned to the port.
    if (error == QSerialPort::ResourceError)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (port_.isOpen()) port_lost();
            },
            Qt::QueuedConnection);
}

void KelLink::set_panel(LinkPanel panel) {
    panel_ = panel;
    emit panel_changed(panel);
}

void KelLink::set_open_enabled(bool enabled) {
    open_enabled_ = enabled;
    emit open_enabled_changed(enabled);
}

void KelLink::set_step(Step step) {
    step_ = step;
    link().transfer_running = step != Step::Idle;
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
    read_pace_ = write_pace_ = {};
    echo_gaps_ = {};
    careful_ = false;
    unanswered_.clear();
    blocks_.clear();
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
    const bool was_uploading = uploading();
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
    set_step(Step::Idle);
    L.last_write_frame.clear();
    L.last_read_frame.clear();
    clear_received(L);
    L.transfer_offset = 0;
    sends_ = 0;
    counted_ = 0;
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
    const bool was_downloading = downloading(), was_checking = step_ == Step::Checking;
    const bool was_uploading = uploading() && !was_checking;
    const QString upload_state = was_uploading ? upload_progress_text() : QString();
    const QString port = L.port_name + " (" + device_text() + ")";
    port_.close();  // nothing more can go out
    close_and_reset();
    QString text = "The port " + port + " is gone: the connection to the KEL has ended.";
    if (was_downloading) text += "\nThe download stopped; nothing was taken over.";
    if (was_uploading)
        text += "\nThe upload stopped. " + upload_state +
                " The KEL may still be stopped: connect it again, and it is started.";
    if (was_checking) text += "\n" + unchecked_text({});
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
        // All that is known of the line at first; a controller may answer its reads and
        // writes later than it answers this.
        read_pace_.note(first_rx_ms_ - connect_sent_ms_, false);
        write_pace_.note(first_rx_ms_ - connect_sent_ms_, false);
        answered();
        return;
    }
    // A slow controller gets the whole wait; none at all is told, not left yellow.
    if (++L.connect_ticks >= kConnectTicks) {
        set_panel(LinkPanel::NoAnswer);
        connect_timer.stop();
        L.connect_ticks = 0;
        const bool noise = L.rx_hex_length >= L.expected_rx_length;
        dialogs().information(
            "The KEL did not answer on " + L.port_name + " (" + device_text() + ")" +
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

    connect_download_ = downloading();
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
// The pace of the line

void KelLink::Recent::note(qint64 ms, int most) { times[count++ % kRecent] = int(std::clamp<qint64>(ms, 0, most)); }

int KelLink::Recent::slowest() const {
    const auto end = times.begin() + std::min(count, kRecent);
    return count == 0 ? 0 : *std::max_element(times.begin(), end);
}

int KelLink::Recent::fastest() const {
    const auto end = times.begin() + std::min(count, kRecent);
    return count == 0 ? 0 : *std::min_element(times.begin(), end);
}

// Reads and writes each have their own pace (pace()): a controller may store a block much
// later than it reads one.
void KelLink::Pace::note(qint64 ms, bool block) {
    Recent::note(ms, kLongestAnswerMs);
    learnt = learnt || block;
}

int KelLink::answer_ms() const { return pace().slowest(); }

// A resend waits for twice the slowest recent answer, at least one tick (a fast line
// resends at every tick, as the controller expects).
int KelLink::resend_ticks() const { return std::max(1, int(std::ceil((2.0 * answer_ms() + 10) / kTickMs))); }

int KelLink::read_error_ticks() const { return std::max(kReadRetries, 2 * resend_ticks() + 1); }

// How long an answer to a frame already sent can still come.
int KelLink::late_ms() const { return 2 * answer_ms() + 2 * kTickMs; }

// The quiet time after an answer before the line counts as settled: longer than the
// doubled answers of late have been seen to follow. A line that has never doubled an
// answer needs none, so a clean line is settled as soon as every frame is answered.
int KelLink::echo_ms() const {
    if (echo_gaps_.count == 0) return 0;
    return std::clamp(echo_gaps_.slowest() * 3 / 2 + kTickMs, kEchoStartMs, kLongestEchoMs);
}

void KelLink::note_echo_gap(qint64 ms) { echo_gaps_.note(ms, kLongestEchoMs); }

// Every block tells how soon the line answers, once it is known which of its frames its
// first answer answered: the only one, one sent into a settled line, or the first when
// every frame was answered (the controller answers in the order it is asked). Else the
// time from its last frame is all it tells for now: a block that lost an answer must not
// make the pace slower each time, and a line that answers late soon tells it by answering
// the block's other frames too (answer_came).
void KelLink::note_block_time(qint64 answer_at) {
    BlockTiming& b = blocks_[block_];
    if (b.first_answer_ms < 0) b.first_answer_ms = answer_at;
    if (b.frames > 1 && !sent_settled_ && b.answered >= b.frames) {
        pace().note(b.first_answer_ms - b.first_ms);
    } else {
        pace().note(answer_at - last_send_ms_);
        if (b.frames == 1 || sent_settled_) b.frames = 1;  // nothing more to learn of it
    }
    b.taken = true;
}

// On a line that answers no sooner than some time, an acknowledgement that comes well
// before it after a block is an answer to an earlier one. A fast line gets no such test.
bool KelLink::early(qint64 ms) const {
    // What the connect's answer took says nothing of how soon a block is stored.
    if (!write_pace_.learnt) return false;
    const int fastest = write_pace_.fastest();
    return fastest >= kTickMs && ms < fastest - std::max(20, fastest / 4);
}

// Every frame sent is answered or can no longer be, and nothing has come for the echo
// time. The newest frame decides: an answer may still belong to any frame sent before it
// until it can no longer be answered itself.
bool KelLink::line_settled() const {
    const qint64 t = now();
    if (t - last_rx_ms_ < echo_ms()) return false;
    if (unanswered_.empty()) return true;
    // Until a block of this kind has been answered, the connect's answer is all that is
    // known of the line, and a controller may answer that at once and its blocks late: so
    // long, no frame is given up.
    const int late = pace().learnt ? late_ms() : 2 * kLongestAnswerMs + 2 * kTickMs;
    return t - unanswered_.back().ms >= late;
}

// The same, where the link acts on it: the frames whose answers no longer come are given up.
bool KelLink::settled() {
    if (!line_settled()) return false;
    unanswered_.clear();
    return true;
}

// A new block goes out: what is learnt of its frames is kept for a few blocks, since
// their answers can come while later blocks are asked for.
void KelLink::start_block(int read_block) {
    ++block_;
    blocks_[block_] = BlockTiming{now(), -1, 0, 0, read_block, false};
    while (!blocks_.empty() && blocks_.begin()->first <= block_ - kRecent) blocks_.erase(blocks_.begin());
}

// A read request or a write block goes out now (the caller sends it right after).
void KelLink::sent_frame() {
    sent_settled_ = line_settled();
    last_send_ms_ = now();
    unanswered_.push_back({last_send_ms_, block_});
    ++blocks_[block_].frames;
}

// The answers that arrived complete since the last count: each answers the oldest frame
// still waiting, and one for which no frame waits is a copy of the answer before it.
void KelLink::count_answers() {
    const QString& rx = link().rx_hex_buffer;
    if (reading()) {
        const ReceivedReplies replies = scan_read_replies(rx);
        for (; counted_ < replies.replies.size(); ++counted_) answer_came(last_rx_ms_, &replies.replies[counted_]);
    } else if (uploading()) {
        for (const int n = int(rx.count(kWriteAnswer)); counted_ < n; ++counted_) answer_came(last_rx_ms_, nullptr);
    }
}

std::optional<KelLink::Sent> KelLink::pop_answered(qint64 at) {
    if (unanswered_.empty()) return std::nullopt;
    const Sent e = unanswered_.front();
    unanswered_.pop_front();
    if (auto it = blocks_.find(e.block); it != blocks_.end()) {
        ++it->second.answered;
        if (it->second.first_answer_ms < 0) it->second.first_answer_ms = at;
    }
    return e;
}

void KelLink::answer_came(qint64 at, const QVector<quint16>* words) {
    last_pop_ = pop_answered(at);
    if (last_pop_) {
        // A later answer to a block already taken that holds its words: the block's frames
        // were answered, not lost, so its first answer answered its first frame.
        if (auto it = blocks_.find(last_pop_->block); it != blocks_.end() && words && last_pop_->block != block_) {
            BlockTiming& b = it->second;
            if (b.taken && b.frames > 1 && b.read_block >= 0 && b.read_block < taken_.size() &&
                taken_[b.read_block] == *words) {
                read_pace_.note(b.first_answer_ms - b.first_ms);
                b.frames = 1;
            }
        }
    } else {
        suspicious_ = true;
        note_echo_gap(at - last_answer_ms_);
    }
    answer_before_ms_ = last_answer_ms_;
    last_answer_ms_ = at;
}

// Bytes came that are no usable answer: the frame was answered all the same.
void KelLink::answered_badly() {
    if (counted_ == 0 && link().rx_hex_length > 0) pop_answered(first_rx_ms_);
}

void KelLink::clear_rx() {
    clear_received(link());
    counted_ = 0;
}

// A frame's exchange: the first frame of a block, or of a block asked for again.
void KelLink::begin_exchange(bool new_block) {
    sends_ = 1;
    ticks_since_send_ = 0;
    settle_ticks_ = 0;
    suspicious_ = false;
    early_rewrite_ = false;
    if (new_block) start_block(reading() ? link().transfer_offset / kBlockWords : -1);
    sent_frame();
    first_send_ms_ = last_send_ms_;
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
    rows_read_.fill(false);
    return begin_reading(Step::Reading, send_failure);
}

// Reads every parameter into column 1, from the first block on.
bool KelLink::begin_reading(Step step, const QString& send_failure) {
    LinkState& L = link();
    set_step(step);
    L.transfer_address = L.start_address;
    L.transfer_offset = 0;
    L.retry_count = 0;
    taken_ = QVector<QVector<quint16>>((L.transfer_count + kBlockWords - 1) / kBlockWords);
    candidate_.reset();
    read_errors_ = 0;
    clear_rx();
    L.last_read_frame = read_request(L.start_address);
    begin_exchange(true);
    if (!send(L.last_read_frame)) {
        if (lost_) return false;
        // Nothing runs that could resend it: the read ends here, the program stays usable.
        end_download(send_failure);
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
void KelLink::start_read(bool new_block) {
    LinkState& L = link();
    clear_rx();
    L.last_read_frame = read_request(L.transfer_address);
    begin_exchange(new_block);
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
    if (!reading()) {
        download_timer.stop();
        return;
    }
    // A project-wide command shows a box while the table holds another device than the
    // one shown: what is read goes into the shown device's rows, so the download waits,
    // its request and what came back kept, until that device is back.
    if (state_.project_mode && state_.grid_device != state_.chosen_device) return;
    ++ticks_since_send_;
    const ReceivedReplies rx = scan_read_replies(L.rx_hex_buffer);
    const bool waited = ticks_since_send_ >= resend_ticks();
    const QString read_error_text =
        L.rx_hex_length < kReplyHexLength ? "Error#2 while reading from KEL" : "Error#1 while reading from KEL";
    const QString resend_failure =
        L.rx_hex_length < kReplyHexLength ? "Error#4 while writing to PLC" : "Error#3 while writing to PLC";
    // A reply still on its way is waited for, up to the time of a resend.
    if (!rx.replies.isEmpty() && (!rx.partial || waited)) {
        if (const auto words = pair_read(rx)) {
            commit_read(*words);
            return;
        }
        // In doubt: answers to earlier frames may still be on their way, so the block is
        // asked for again once the line has settled, not at once.
        if (unusable_tick(read_error_text)) return;
        if (settled())
            resend_read(resend_failure);
        else
            refresh();
        return;
    }
    if (unusable_tick(read_error_text)) return;
    if (waited)
        resend_read(resend_failure);
    else
        refresh();
}

// The pairing rule of the link (see its header): the words taken for the block asked for,
// or none, and the block is asked for again. A late copy of an earlier answer, and a late
// answer to an earlier block's resend, always equal the reply taken for their own block;
// answers to this block's own requests, however many, hold its words.
std::optional<QVector<quint16>> KelLink::pair_read(const ReceivedReplies& rx) {
    QVector<QVector<quint16>> seen;
    for (const QVector<quint16>& r : rx.replies)
        if (!seen.contains(r)) seen.append(r);
    // Taken at once: bytes besides whole replies would leave it open whether a reply that
    // lost a byte read on into what followed it.
    if (!rx.surplus) {
        QVector<QVector<quint16>> fresh;
        for (const QVector<quint16>& r : seen)
            if (!taken_for_another_block(r)) fresh.append(r);
        if (fresh.size() == 1) return fresh.first();
    }
    // Else only what two reads of the block in a row answered alone, each sent into a
    // settled line; a read's answer is whole once the line has settled after it.
    if (!sent_settled_ || !settled()) return std::nullopt;
    if (seen.size() == 1) {
        if (candidate_ && *candidate_ == seen.first()) return seen.first();
        candidate_ = seen.first();
    } else {
        candidate_.reset();
    }
    return std::nullopt;
}

bool KelLink::taken_for_another_block(const QVector<quint16>& words) const {
    const int block = state_.link.transfer_offset / kBlockWords;
    for (int b = 0; b < int(taken_.size()); ++b)
        if (b != block && taken_[b] == words) return true;
    return false;
}

// A tick of the block without a usable reply; true when it ended in a read error.
bool KelLink::unusable_tick(const QString& read_error_text) {
    if (++link().retry_count < read_error_ticks()) return false;
    read_error(read_error_text);
    return true;
}

void KelLink::resend_read(const QString& resend_failure) {
    LinkState& L = link();
    ++sends_;
    ticks_since_send_ = 0;
    answered_badly();
    clear_rx();
    sent_frame();
    if (!send(L.last_read_frame)) {
        if (!lost_) end_download(resend_failure);
        return;
    }
    refresh();
}

QString KelLink::block_text(int offset) const {
    return "parameters " + QString::number(offset + 1) + " to " + QString::number(offset + kBlockWords);
}

void KelLink::commit_read(const QVector<quint16>& words) {
    LinkState& L = link();
    note_block_time(last_rx_ms_);
    for (int row : store_read_words(state_, L.transfer_offset, words)) rows_read_[row] = true;
    taken_[L.transfer_offset / kBlockWords] = words;
    candidate_.reset();
    read_errors_ = 0;
    L.retry_count = 0;
    L.transfer_address += kBlockAddresses;
    L.transfer_offset += kBlockWords;
    if (L.transfer_offset >= L.transfer_count) {
        finish_download();
        return;
    }
    start_read(true);
}

// A read error is counted, not shown: the block is asked for again. Only three in a row,
// with no usable reply between them, end the download, with one message.
void KelLink::read_error(const QString& message) {
    LinkState& L = link();
    emit upload_enabled_changed(true);
    L.retry_count = 0;
    if (++read_errors_ >= kReadErrorsToStop) {
        const QString block = block_text(L.transfer_offset);
        if (step_ == Step::Checking)
            end_reading(message + "\n" + unchecked_text("it gave no usable answer to " + block));
        else
            end_reading(message + "\nThe KEL gave no usable answer to " + block + ". The download has stopped after " +
                        plural(L.transfer_offset, "parameter", "parameters") + "; nothing was taken over.");
        return;
    }
    candidate_.reset();
    start_read(false);
}

void KelLink::end_download(const QString& message) {
    end_reading(step_ == Step::Checking ? message + "\n" + unchecked_text({}) : message);
}

// The download ends without its last block: the take-over the user may have wanted is
// dropped, and the program stays usable. A read-back that ends so checked nothing.
void KelLink::end_reading(const QString& text) {
    const bool checking = step_ == Step::Checking;
    download_timer.stop();
    connect_download_ = take_over_wanted_ = false;
    set_step(Step::Idle);
    emit upload_enabled_changed(true);
    if (checking) restore_upload_commands();
    dialogs().information(text);
}

QString KelLink::unchecked_text(const QString& why) const {
    return "The KEL acknowledged every block of the upload, but what it holds could not be read back to check "
           "it" +
           (why.isEmpty() ? QString() : ": " + why) + ".\nRead it with \"Update\", or upload again.";
}

void KelLink::finish_download() {
    if (step_ == Step::Checking) {
        finish_check();
        return;
    }
    set_step(Step::Idle);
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
        t.set_given(r, true);  // also a row the file lacked: the controller gave it
    }
    if (booking) {
        track_parameter_changes(state_);
        for (int r = 1; r <= last; ++r)
            if (take_over_rows_[r]) t.set_cell(kLoaded, r, read[r]);
    }
    emit taken_over();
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
    set_step(Step::Writing);
    careful_ = false;
    L.retry_count = 0;
    L.resend_count = 0;
    L.transfer_offset = 0;
    acked_through_ = 0;
    written_through_ = 0;
    clean_in_a_row_ = 0;
    if (!send_write(L.start_address, 0)) {
        if (!lost_) abort_upload("Error#8 while writing to PLC");
        return;
    }
    upload_timer.start();
}

// The rows 1 to count that hold no value anybody gave, as "Parameter 100 is not" or
// "Parameters 100, 120 to 135 and 300 are not", the first twenty ranges named; empty when
// there is none.
QString KelLink::rows_not_given(int count) const {
    QVector<int> rows;
    for (int r = 1; r <= count; ++r)
        if (!state_.row_given(r)) rows.append(r);
    if (rows.isEmpty()) return {};
    return rows.size() == 1 ? "Parameter " + ranges_text(rows) + " is not" : "Parameters " + ranges_text(rows) + " are not";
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
        // A text that is no number ends the upload with a box that names its parameter.
        const auto v = state_.to_integer(r, value);
        if (!v) return false;
        const auto hi = state_.to_integer(r, t.cell(kMaximum, r));
        if (!hi) return false;
        const auto lo = state_.to_integer(r, minimum);
        if (!lo) return false;
        if (*hi < *v || *v < *lo)
            violations << "Parameter " + QString::number(r) + " " + t.cell(kDescription, r) +
                              " outside from the limits.";
    }
    if (!violations.isEmpty()) {
        QString text = violations.mid(0, kViolationsShown).join('\n');
        if (violations.size() > kViolationsShown)
            text += "\n... and " + QString::number(violations.size() - kViolationsShown) + " more.";
        if (violations.size() > 1)
            text +=
                "\n" + QString::number(violations.size()) + " parameters are outside their limits. Nothing was sent.";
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
    // Nor a value nobody gave: a row the file lacks would send the "0" it holds.
    if (const QString missing = rows_not_given(L.transfer_count); !missing.isEmpty()) {
        dialogs().information(missing + " in the loaded file. Nothing was sent.");
        return false;
    }
    L.upload_value_array.fill(0);
    for (int r = 1; r <= last; ++r) {
        const auto v = state_.to_integer(r, t.cell(kValue, r));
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
    clear_rx();
    write_offset_ = offset;
    L.last_write_frame = write_frame(address, offset);
    begin_exchange(true);
    L.retry_count = 0;
    rewrite_ = Rewrite::No;
    if (!send(L.last_write_frame)) return false;
    written_through_ = std::max(written_through_, offset + kBlockWords);
    return true;
}

void KelLink::upload_tick() {
    LinkState& L = link();
    if (!L.device_connected || !L.port_chosen || !uploading()) {
        upload_timer.stop();
        return;
    }
    ++ticks_since_send_;
    const int acks = int(L.rx_hex_buffer.count(kWriteAnswer));
    if (step_ == Step::Settling) {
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

// The upload's pairing: an acknowledgement is taken for the block written when it came
// alone and in time to the block's only frame; anything else (a resend, bytes besides it,
// more than one) makes the rest of the upload careful, and the block is taken once the
// line has settled. One that comes sooner than this line answers is a copy of an earlier
// one: the frame still waits for its own, and the block is written again; when that is
// answered as soon again, the line has become faster.
void KelLink::ack_arrived(int acks) {
    LinkState& L = link();
    ack_ms_ = first_rx_ms_;
    const bool in_time = !early(first_rx_ms_ - first_send_ms_) || early_rewrite_;
    const bool clean = acks == 1 && L.rx_hex_buffer == kWriteAnswer && in_time && sends_ == 1;
    clear_rx();
    if (!in_time) {
        rewrite_ = Rewrite::Early;
        // It was counted as the answer to a frame that still waits for its own.
        if (last_pop_) {
            unanswered_.push_front(*last_pop_);
            if (auto it = blocks_.find(last_pop_->block); it != blocks_.end()) --it->second.answered;
            last_pop_.reset();
        }
        // So long after the acknowledgement before it came its copy.
        if (acked_through_ > 0 && ack_ms_ - answer_before_ms_ < late_ms()) note_echo_gap(ack_ms_ - answer_before_ms_);
    }
    if (clean && !careful_) {
        note_block_time(ack_ms_);
        write_acked();
        return;
    }
    if (!clean) {
        suspicious_ = true;
        clean_in_a_row_ = 0;
        careful_ = true;
    }
    set_step(Step::Settling);
    settle_ticks_ = 0;
}

void KelLink::write_settle_tick(int acks) {
    LinkState& L = link();
    // Counted as they came; one more than the frames sent marks the exchange doubtful.
    if (acks > 0 || L.rx_hex_length >= 2 * 2) clear_rx();
    if (!settled()) {
        if (++settle_ticks_ < read_error_ticks() + (late_ms() + echo_ms()) / kTickMs) return;
        if (rewrite_ == Rewrite::No) rewrite_ = Rewrite::Unsettled;
    }
    if (rewrite_ == Rewrite::No) {
        // A line that has answered cleanly for a while is taken at its word again.
        if (!suspicious_ && ++clean_in_a_row_ >= kRecent) careful_ = false;
        note_block_time(ack_ms_);
        write_acked();
        return;
    }
    // Written again into the settled line; it counts as a resend.
    if (++L.resend_count >= kWriteResends) {
        L.resend_count = 0;
        abort_upload("The PLC can not understand <PutParameter> #1");
        return;
    }
    const bool for_early = rewrite_ == Rewrite::Early;
    const int offset = write_offset_;
    const QByteArray frame = L.last_write_frame;
    clear_rx();
    begin_exchange(false);
    early_rewrite_ = for_early;
    L.retry_count = 0;
    set_step(Step::Writing);
    write_offset_ = offset;
    rewrite_ = Rewrite::No;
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
    answered_badly();
    clear_rx();
    sent_frame();
    if (!send(L.last_write_frame)) {
        if (!lost_) abort_upload("Error#7 while writing to PLC");
        return;
    }
    if (L.resend_count >= kWriteResends) {
        clear_rx();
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
    set_step(Step::Writing);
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

// Every block is acknowledged: the controller is started and told that the upload has
// ended, then read back, since an acknowledgement names no block.
void KelLink::finish_upload() {
    LinkState& L = link();
    upload_timer.stop();
    // Both commands go out before any box is shown.
    const bool connected = L.device_connected;
    const bool started = connected && send_run();
    if (lost_) return;
    const bool ended = send(command(SerialCommand::EndOfUpload));
    if (lost_) return;
    // The read-back runs on under the boxes.
    if (connected) begin_reading(Step::Checking, "Error#2 while writing to PLC");
    if (lost_) return;
    if (!connected)
        dialogs().information("Open Comport please");
    else if (!started)
        dialogs().information("Error comport1-write");
    if (!ended) dialogs().information("Error#6 while writing to PLC");
}

// What the KEL holds against what was sent: the upload has succeeded only when they agree.
// Column 1 shows what the KEL holds either way.
void KelLink::finish_check() {
    LinkState& L = link();
    set_step(Step::Idle);
    download_timer.stop();
    refresh();
    QVector<int> differ;
    for (int k = 1; k <= L.transfer_count && k < kTableRows; ++k) {
        const QVector<quint16>& block = taken_[(k - 1) / kBlockWords];
        const int i = (k - 1) % kBlockWords;
        if (i >= block.size() || block[i] != quint16(L.upload_value_array[k] & 0xFFFF)) differ.append(k);
    }
    if (differ.isEmpty()) {
        show_upload_success();
        return;
    }
    restore_upload_commands();
    dialogs().information("The KEL holds other values than were uploaded for " +
                          QString(differ.size() == 1 ? "parameter " : "parameters ") + ranges_text(differ) +
                          ". Upload again.");
}

void KelLink::show_upload_success() {
    emit upload_caption_changed("Upload to KEL");
    emit upload_look_changed(UploadLook::BlackOnLime);
    emit update_enabled_changed(true);
    caption_reset_timer.start();
}

// What the controller may hold now, for the messages of an upload that did not end. A
// block can be stored although its acknowledgement never came, so every block written
// and not acknowledged may hold new values too.
QString KelLink::upload_progress_text() const {
    const int count = state_.link.transfer_count;
    const int total = (count + kBlockWords - 1) / kBlockWords;
    const int acked = std::min(acked_through_, count);
    const int written = std::min(written_through_, count);
    const int blocks = acked / kBlockWords;
    QString text = blocks == 0
                       ? "The KEL acknowledged none of the " + QString::number(total) + " blocks"
                       : "The KEL acknowledged " + QString::number(blocks) + " of " + QString::number(total) +
                             " blocks (parameters 1 to " + QString::number(acked) + ") and holds their new values";
    if (written > acked) {
        text += QString(blocks == 0 ? ", but" : ";") + " it may have taken parameters " + QString::number(acked + 1) +
                " to " + QString::number(written) + " without acknowledging them and now hold their new values";
    }
    return text + (written > 0 ? "; the other parameters keep their old values." : "; it keeps its old values.");
}

// Every abort after "sp" starts the controller again before it tells the user.
void KelLink::abort_upload(const QString& message) {
    upload_timer.stop();
    const QString progress = upload_progress_text();
    set_step(Step::Idle);
    const bool started = send_run();
    if (lost_) return;
    restore_upload_commands();
    dialogs().information(message + "\n" + progress + "\nUpload again, or read what the KEL holds with \"Update\".");
    if (!started) dialogs().information("Error comport1-write");
}

void KelLink::restore_upload_commands() {
    emit upload_caption_changed("Upload to KEL");
    emit upload_look_changed(UploadLook::YellowOnBlack);
    emit update_enabled_changed(true);
}
