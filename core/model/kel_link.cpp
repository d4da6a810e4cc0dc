#include "core/model/kel_link.h"

#include "core/model/access_code.h"
#include "core/model/app_state.h"
#include "core/model/integer_text.h"
#include "core/model/parameter_file.h"
#include "core/model/serial_frames.h"
#include "core/model/tracker.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

Q_LOGGING_CATEGORY(lcWire, "tarvelo.wire", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLink, "tarvelo.link", QtWarningMsg)

using namespace serial_frames;

namespace {

constexpr int kTickMs = link_core::kTickMs;  // the download's and the upload's timers
constexpr int kConnectTicks = 50;            // ticks of the connect timer that wait for "OC"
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
    if (more > 0) named << QString::number(more) + " more";
    return listed_names(named);
}

}  // namespace

KelLink::KelLink(AppState& state, QObject* parent)
    : KelLink(state, std::make_unique<RealLinkClock>(), std::make_unique<SerialLinkPort>(), nullptr, nullptr, parent) {}

KelLink::KelLink(AppState& state, LinkClock& clock, LinkPort& port, QObject* parent)
    : KelLink(state, nullptr, nullptr, &clock, &port, parent) {}

KelLink::KelLink(AppState& state, std::unique_ptr<LinkClock> own_clock, std::unique_ptr<LinkPort> own_port,
                 LinkClock* clock, LinkPort* port, QObject* parent)
    : QObject(parent),
      own_clock_(std::move(own_clock)),
      own_port_(std::move(own_port)),
      clock_(clock ? *clock : *own_clock_),
      port_(port ? *port : *own_port_),
      timers_{{clock_.timer(40), clock_.timer(kTickMs), clock_.timer(kTickMs), clock_.timer(1000)}},
      connect_timer(*timers_[0]),
      download_timer(*timers_[1]),
      upload_timer(*timers_[2]),
      caption_reset_timer(*timers_[3]),
      state_(state),
      kept_box_(state, [this] { tell_kept_rows(); }) {
    connect(&connect_timer, &LinkTimer::timeout, this, &KelLink::connect_tick);
    connect(&download_timer, &LinkTimer::timeout, this, &KelLink::download_tick);
    connect(&upload_timer, &LinkTimer::timeout, this, &KelLink::upload_tick);
    connect(&caption_reset_timer, &LinkTimer::timeout, this, [this] {
        emit upload_look_changed(UploadLook::YellowOnBlack);
        emit update_text_reset();
    });
    connect(&port_, &LinkPort::ready_read, this, &KelLink::on_ready_read);
    core_.trace = [](const QString& what) { qCDebug(lcLink).noquote() << what; };
    connect(&port_, &LinkPort::gone, this, &KelLink::on_gone);
}

KelLink::~KelLink() {
    connect_timer.stop();
    download_timer.stop();
    upload_timer.stop();
    caption_reset_timer.stop();
    if (port_.is_open()) {
        if (link().may_be_stopped) send_run();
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
    return port_.open(device, L.baud_text.toInt(), problem);
}

// Writes the frame out at once, so a failure is known here and not at some later event.
// A port that has gone away ends the connection here, with its own message.
bool KelLink::send(const QByteArray& frame) {
    if (!port_.is_open()) return false;
    qCDebug(lcWire).noquote() << "sent" << printable(frame);
    const LinkPort::Sent sent = port_.write(frame);
    if (sent == LinkPort::Sent::Written) return true;
    qCDebug(lcWire).noquote() << "send failed:" << port_.error_text();
    if (sent == LinkPort::Sent::Gone) port_lost();
    return false;
}

bool KelLink::send_run() {
    const bool ok = send(command(SerialCommand::Run));
    run_went(ok);
    return ok;
}

// A "ru" went out, or could not: whether the KEL took it shows only when the line answers
// after it, and until then the KEL may be stopped (a "ru" before it may have been lost too).
void KelLink::run_went(bool ok) {
    LinkState& L = link();
    L.run_sent = ok;
    if (ok) L.device_stopped = false;
    L.may_be_stopped = true;
    run_unanswered_ = ok;
}

void KelLink::on_ready_read() {
    const QByteArray bytes = port_.read_all();
    if (bytes.isEmpty()) return;
    const qint64 at = now();
    qCDebug(lcWire).noquote() << "received" << printable(bytes);
    // The connect looks for its answer in the receive text; the core hears everything.
    if (connect_timer.isActive()) {
        if (link().rx_hex_buffer.isEmpty()) first_rx_ms_ = at;
        append_received(link(), bytes);
    }
    // A read the core asks for at once goes out from here, between the ticks.
    const link_core::Out out = core_.received(bytes, at);
    if (!out.empty()) run(out);
}

void KelLink::on_gone() {
    // The connection ends once, after the signal has returned to the port.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (port_.is_open()) port_lost();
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
    if (port_.is_open()) {
        close_and_reset();
        return;
    }
    QString problem;
    if (!open_port(&problem)) {
        dialogs().information("Error while opening " + L.port_name + " (" + device_text() + "): " + problem);
        return;
    }
    // A new line: nothing is known of its pace yet.
    lost_ = false;
    core_.open_line();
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
    if (L.may_be_stopped && port_.is_open()) started = send_run();
    connect_timer.stop();
    download_timer.stop();
    upload_timer.stop();
    if (port_.is_open()) port_.close();
    ++session_;
    set_panel(LinkPanel::Closed);
    L.device_connected = false;
    L.online_mode = false;
    core_.abort();
    upload_running_ = false;
    L.transfer_running = false;
    L.last_write_frame.clear();
    L.last_read_frame.clear();
    clear_received(L);
    L.transfer_offset = 0;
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
    const bool was_downloading = downloading(), was_checking = core_.phase() == link_core::Phase::Checking;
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
    if (was_checking) {
        text += "\n" + read_back_text(core_.read_back_so_far(), {});
        if (L.may_be_stopped) text += " The KEL may still be stopped: connect it again, and it is started.";
    }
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
        core_.connected(first_rx_ms_ - connect_sent_ms_);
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
    // A controller an upload stopped, and that has not answered since a "ru" went out.
    if (L.may_be_stopped) send_run();
    if (lost_) return;
    if (!L.transfer_running && !start_download("Error#1 while writing to PLC")) return;

    connect_download_ = downloading();
    connect_download_done_ = false;
    take_over_wanted_ = false;
    const quint64 session = session_;
    // The download runs on while the question is open.
    const bool yes = dialogs().ask_yes_no("Tarvelo", kQuestion);
    if (!yes || session != session_) return;
    // What the person gives from now on is the latest act and stays; what came before, the
    // KEL's values replace.
    yes_act_ = state_.acts();
    if (connect_download_done_)
        take_over();
    else if (connect_download_)
        take_over_wanted_ = true;
}

// ---------------------------------------------------------------------------------------
// The core's decisions, carried out

int KelLink::answer_ms() const {
    return core_.answer_ms(core_.writing() ? link_core::Kind::Write : link_core::Kind::Read);
}

// The timers follow where the core stands: the download's ticks while it reads (the
// upload's read-back too), the upload's while it writes.
void KelLink::follow_core() {
    LinkState& L = link();
    const bool reading = core_.reading(), writing = core_.writing();
    if (!reading) download_timer.stop();
    if (!writing) upload_timer.stop();
    if (reading && !download_timer.isActive()) download_timer.start();
    if (writing && !upload_timer.isActive()) upload_timer.start();
    L.transfer_running = core_.phase() != link_core::Phase::Idle;
    L.transfer_offset = core_.block() * kBlockWords;
    L.transfer_address = core_.address();
    L.retry_count = core_.reads_of_block();
    L.resend_count = core_.resends();
    L.last_read_frame = core_.last_frame(link_core::Kind::Read);
    L.last_write_frame = core_.last_frame(link_core::Kind::Write);
}

void KelLink::run(const link_core::Out& out, const QString& first_read_failure) {
    const quint64 session = session_;
    // The line answered after the last "ru": the KEL took it.
    if (run_unanswered_ && (out.answered || !out.taken.empty())) {
        run_unanswered_ = false;
        link().may_be_stopped = false;
    }
    // What was read goes into column 1 before anything else is sent.
    for (const link_core::Taken& t : out.taken)
        for (int row : store_read_words(state_, t.block * kBlockWords, t.words)) rows_read_[row] = true;
    if (out.read_error) emit upload_enabled_changed(true);
    if (!send_frames(out, first_read_failure) || session != session_) return;
    follow_core();
    if (out.result) ended(*out.result);
}

// Every frame goes out in order; one that cannot ends the transfer with its own message.
bool KelLink::send_frames(const link_core::Out& out, const QString& first_read_failure) {
    using link_core::Purpose;
    LinkState& L = link();
    bool run_failed = false, end_failed = false;
    for (const link_core::Frame& f : out.frames) {
        const bool ok = send(f.bytes);
        if (lost_) return false;
        switch (f.purpose) {
        case Purpose::Stop:
            if (!ok) {
                core_.abort();
                upload_running_ = false;
                L.device_stopped = false;
                follow_core();
                restore_upload_commands();
                dialogs().information("Error comport1-write");
                return false;
            }
            L.device_stopped = L.may_be_stopped = true;
            run_unanswered_ = false;
            break;
        case Purpose::FirstWrite:
        case Purpose::NextWrite:
            if (!ok) {
                abort_upload(f.purpose == Purpose::FirstWrite ? "Error#8 while writing to PLC"
                                                              : "Error#7 while writing to PLC");
                return false;
            }
            emit upload_caption_changed("uploading...");
            emit upload_look_changed(UploadLook::BlackOnAqua);
            break;
        case Purpose::Run:
            run_went(ok);
            run_failed = run_failed || !ok;
            break;
        case Purpose::EndOfUpload:
            end_failed = !ok;
            break;
        case Purpose::FirstRead:
        case Purpose::NextRead:
        case Purpose::ResendRead: {
            if (ok) break;
            QString text = f.purpose == Purpose::NextRead ? "Error#2 while writing to PLC"
                           : f.purpose == Purpose::ResendRead
                               ? (core_.block_noise() ? "Error#3 while writing to PLC" : "Error#4 while writing to PLC")
                               : first_read_failure;
            if (core_.phase() == link_core::Phase::Checking) {
                if (f.purpose == Purpose::FirstRead) text = "Error#2 while writing to PLC";
                text += "\n" + read_back_text(core_.read_back_so_far(), {});
            }
            core_.abort();
            follow_core();
            // Nothing runs that could send it again: the reading ends here, the program
            // stays usable.
            end_reading(text);
            return false;
        }
        }
    }
    if (run_failed || end_failed) {
        // The read-back runs on under these boxes.
        follow_core();
        if (run_failed) dialogs().information("Error comport1-write");
        if (end_failed) dialogs().information("Error#6 while writing to PLC");
    }
    return true;
}

QString KelLink::block_text(int block) const {
    return "parameters " + QString::number(block * kBlockWords + 1) + " to " +
           QString::number(block * kBlockWords + kBlockWords);
}

void KelLink::ended(const link_core::Result& r) {
    using link_core::Ending;
    switch (r.ending) {
    case Ending::Downloaded:
        finish_download();
        return;
    case Ending::DownloadStopped:
        end_reading(QString(r.noise ? "Error#1 while reading from KEL" : "Error#2 while reading from KEL") +
                    "\nThe KEL gave no usable answer to " + block_text(r.block) + ". The download has stopped after " +
                    plural(r.block * kBlockWords, "parameter", "parameters") + "; nothing was taken over.");
        return;
    case Ending::Uploaded:
        upload_running_ = false;
        refresh();
        show_upload_success();
        return;
    case Ending::UploadDiffers:
        // Each block read back otherwise was written again as often as the link does, and
        // read back otherwise each time: writing again cannot help.
        upload_running_ = false;
        refresh();
        restore_upload_commands();
        dialogs().information("The KEL did not store " + QString(r.differ.size() == 1 ? "parameter " : "parameters ") +
                              ranges_text(r.differ) + " after " + QString::number(r.writes) +
                              " writes; it holds other values than were uploaded.");
        return;
    case Ending::UploadUnchecked:
        end_reading(QString(r.noise ? "Error#1 while reading from KEL" : "Error#2 while reading from KEL") + "\n" +
                    read_back_text(r, "it gave no usable answer to " + block_text(r.block)));
        return;
    case Ending::UploadGaveUp:
        // The core has sent "ru" already.
        abort_upload(
            r.noise ? "The PLC can not understand <PutParameter> #1" : "The PLC can not understand <PutParameter> #2",
            true);
        return;
    }
}

// A read-back that stopped: what it read back and found as sent, what otherwise, and what
// it could not read, and why.
QString KelLink::read_back_text(const link_core::Result& found, const QString& why) const {
    const int count = state_.link.transfer_count;
    QVector<int> agree;
    for (int k = 1; k <= count; ++k)
        if (!found.differ.contains(k) && !found.unchecked.contains(k)) agree.append(k);
    const auto params = [](const QVector<int>& ks) {
        return QString(ks.size() == 1 ? "parameter " : "parameters ") + ranges_text(ks);
    };
    QStringList held;
    if (!agree.isEmpty()) held << "what was uploaded for " + params(agree);
    if (!found.differ.isEmpty()) held << "other values than were uploaded for " + params(found.differ);
    QString text = "The KEL acknowledged every block of the upload";
    if (!held.isEmpty()) text += "; read back, it holds " + held.join(" and ");
    text += ".";
    if (!found.unchecked.isEmpty()) {
        QString unread = params(found.unchecked) + " could not be read back";
        unread[0] = unread[0].toUpper();
        text += " " + unread + (why.isEmpty() ? QString() : ": " + why) + ".";
    }
    return text + "\nRead what it holds with \"Update\", or upload again.";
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
    const quint64 session = session_;
    run(core_.start_download((L.transfer_count + kBlockWords - 1) / kBlockWords, L.start_address, now()), send_failure);
    if (session != session_ || !downloading()) return false;
    refresh();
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
    if (!core_.reading()) {
        download_timer.stop();
        return;
    }
    // A project-wide command shows a box while the table holds another device than the
    // one shown: what is read goes into the shown device's rows, so the download waits,
    // its request and what came back kept, until that device is back.
    if (state_.project_mode && state_.grid_device != state_.chosen_device) return;
    const quint64 session = session_;
    run(core_.tick(now()));
    if (session == session_ && core_.reading()) refresh();
}

// The download ends without its last block: the take-over the user may have wanted is
// dropped, and the program stays usable. A read-back that ends so says what it checked.
void KelLink::end_reading(const QString& text) {
    const bool checking = upload_running_;
    upload_running_ = false;
    download_timer.stop();
    upload_timer.stop();
    connect_download_ = take_over_wanted_ = false;
    link().transfer_running = false;
    emit upload_enabled_changed(true);
    if (checking) restore_upload_commands();
    dialogs().information(text);
}

void KelLink::finish_download() {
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

// Column 2 := column 1 for the parameters of the table the connect's download read,
// except where the person has given a value since the question was answered: the latest
// act wins. A row whose entry is still open takes the KEL's value, and the end of the
// entry decides (taken, it stores what was typed again; refused, the KEL's value stays).
// The diary books each change from the value the table held before, not from the value
// just read (which column 1 holds now).
void KelLink::take_over() {
    connect_download_done_ = false;  // once
    ParameterTable& t = state_.grid1;
    const int last = std::min(state_.row_count - 1, kLastRow);
    const bool booking = state_.Timer3.isActive();
    QVector<QString> read(last + 1);
    QList<int> taken;
    for (int r = 1; r <= last; ++r) {
        if (!take_over_rows_[r]) continue;
        read[r] = t.cell(kLoaded, r);
        if (state_.last_act(r) > yes_act_) {
            kept_rows_.insert(r, read[r]);
            continue;
        }
        if (state_.rows_in_entry.contains(r)) kept_rows_.insert(r, read[r]);
        taken.append(r);
        // Booked from what the row showed: "n.a." where the file gave none.
        if (booking) t.set_cell(kLoaded, r, state_.row_given(r) ? t.cell(kValue, r) : QStringLiteral("n.a."));
        t.set_cell(kValue, r, read[r]);
        t.set_given(r, true);  // also a row the file lacked: the controller gave it
    }
    if (booking) {
        track_parameter_changes(state_);
        for (int r : taken) t.set_cell(kLoaded, r, read[r]);
    }
    emit taken_over(taken);
    if (!kept_rows_.isEmpty()) kept_box_.request();
}

// The rows the take-over left to the person that hold another value than the KEL's, named
// in one box once no entry is being typed.
void KelLink::tell_kept_rows() {
    QVector<int> differ;
    for (auto it = kept_rows_.cbegin(); it != kept_rows_.cend(); ++it) {
        const QString& value = state_.grid1.cell(kValue, it.key());
        const auto a = integer_text::parse(value), b = integer_text::parse(it.value());
        if (a && b ? *a != *b : value != it.value()) differ.append(it.key());
    }
    kept_rows_.clear();
    if (differ.isEmpty()) return;
    dialogs().information(
        differ.size() == 1
            ? "Parameter " + ranges_text(differ) +
                  " was changed during the download and keeps the value typed; the KEL holds another value."
            : "Parameters " + ranges_text(differ) +
                  " were changed during the download and keep the values typed; the KEL holds other values.");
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
    std::vector<quint16> values(size_t(L.transfer_count));
    for (int k = 1; k <= L.transfer_count; ++k) values[size_t(k - 1)] = quint16(L.upload_value_array[k] & 0xFFFF);
    upload_running_ = true;
    run(core_.start_upload(values, L.start_address, now()));
}

// The rows 1 to count that hold no value anybody gave, as "Parameter 100 is not" or
// "Parameters 100, 120 to 135 and 300 are not", the first twenty ranges named; empty when
// there is none.
QString KelLink::rows_not_given(int count) const {
    QVector<int> rows;
    for (int r = 1; r <= count; ++r)
        if (!state_.row_given(r)) rows.append(r);
    if (rows.isEmpty()) return {};
    return rows.size() == 1 ? "Parameter " + ranges_text(rows) + " is not"
                            : "Parameters " + ranges_text(rows) + " are not";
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
    return L.device_connected && !L.transfer_running && port_.is_open();
}

void KelLink::upload_tick() {
    LinkState& L = link();
    if (!L.device_connected || !L.port_chosen || !core_.writing()) {
        upload_timer.stop();
        return;
    }
    run(core_.tick(now()));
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
    if (core_.repairing()) {
        QVector<int> params;
        for (int b : core_.pass_blocks())
            for (int i = 1; i <= kBlockWords && b * kBlockWords + i <= count; ++i) params.append(b * kBlockWords + i);
        return "The KEL acknowledged every block of the upload, but read back it held other values for " +
               QString(params.size() == 1 ? "parameter " : "parameters ") + ranges_text(params) +
               "; they were written again, and it may hold their new values or the old ones.";
    }
    const int total = (count + kBlockWords - 1) / kBlockWords;
    const int acked = std::min(core_.acked_blocks() * kBlockWords, count);
    const int written = std::min(core_.written_blocks() * kBlockWords, count);
    const int blocks = acked / kBlockWords;
    QString text = blocks == 0
                       ? "The KEL acknowledged none of the " + QString::number(total) + " blocks"
                       : "The KEL acknowledged " + QString::number(blocks) + " of " + QString::number(total) +
                             " blocks (parameters 1 to " + QString::number(acked) + ") and holds their new values";
    if (written > acked) {
        text += QString(blocks == 0 ? ", but" : ";") + " it may have taken parameters " + QString::number(acked + 1) +
                " to " + QString::number(written) + " without acknowledging them and now holds their new values";
    }
    return text + (written > 0 ? "; the other parameters keep their old values." : "; it keeps its old values.");
}

// Every abort after "sp" starts the controller again before it tells the user; whether it
// runs nothing has shown yet.
void KelLink::abort_upload(const QString& message, bool run_already_sent) {
    const QString progress = upload_progress_text();
    core_.abort();
    upload_running_ = false;
    follow_core();
    link().resend_count = link().retry_count = 0;
    const bool started = run_already_sent || send_run();
    if (lost_) return;
    restore_upload_commands();
    dialogs().information(message + "\n" + progress +
                          "\nThe KEL may still be stopped: \"ru\" was sent to start it again. If it does not run, "
                          "use Disconnect and Connect, which start it.\nUpload again, or read what the KEL holds with "
                          "\"Update\".");
    if (!started) dialogs().information("Error comport1-write");
}

void KelLink::restore_upload_commands() {
    emit upload_caption_changed("Upload to KEL");
    emit upload_look_changed(UploadLook::YellowOnBlack);
    emit update_enabled_changed(true);
}
