#pragma once
// What the link tests share: the state, a controller simulator on a real pseudo-terminal
// and the link between them, and the checks of what ended up where.
#include "core/model/app_state.h"
#include "core/model/integer_text.h"
#include "core/model/kel_link.h"
#include "core/model/parameter_file.h"
#include "core/model/project.h"
#include "tests/support/controller_simulator.h"
#include "tests/support/fixtures.h"
#include "tests/support/recording_dialogs.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Kind = ControllerSimulator::Kind;
using Fault = ControllerSimulator::Fault;
using Kinds = QVector<Kind>;

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Fault)

namespace {

const QString kQuestion = "Do you want to update your parameter\rwith those of the KEL (Online-Parameter)?";

// Also runs a hook inside each question, as a modal box lets timers and events run.
class ScriptedDialogs : public RecordingDialogs {
public:
    std::function<void(const QString&)> on_question;
    bool ask_yes_no(const QString& title, const QString& text) override {
        if (on_question) on_question(text);
        return RecordingDialogs::ask_yes_no(title, text);
    }
};

// One fault of the simulator: the nth frame of a kind.
struct PlannedFault {
    Kind kind;
    int nth;
    Fault fault;
    int delay = 2;
};

// The state, a simulator and the link, with the installation's settings mapping "COM 1"
// to the simulator's end of the line.
struct Rig {
    Rig() {
        state.start_dir = dir.path();
        state.save_file_path = dir.path() + "/eepreg.kdx";
        QSettings(dir.path() + "/tarvelo.ini", QSettings::IniFormat).setValue("ports/COM1", sim.port_path());
        link = std::make_unique<KelLink>(state);
    }
    ~Rig() { link.reset(); }  // the port closes before the line goes

    ScriptedDialogs dialogs;
    AppState state{dialogs};
    QTemporaryDir dir;
    ControllerSimulator sim;
    std::unique_ptr<KelLink> link;

    LinkState& L() { return state.link; }

    // A parameter file of count parameters, loaded as the main window loads it.
    void load(int count) {
        const QString path = fixtures::write_file(dir.path(), "G1.kdx", fixtures::parameter_lines(count));
        QVERIFY(!load_single_file(state, path).refused());
    }

    // What the controller holds, distinct for every parameter: any 16-bit word (some from
    // 0x8000 on, read as negative), or inside the file's limits where a test uploads what
    // it took over.
    static int controller_value(int k, int seed, bool in_limits) {
        if (in_limits && k % 10 != 0) return (k * 7 + seed) % 1000;
        return (k * 97 + seed) & 0xFFFF;
    }
    // Blocks (from 0) that hold nothing but zeros, as a controller's unused parameters do:
    // their replies are equal.
    QVector<int> reserve_blocks;
    int value_of(int k, int seed, bool in_limits) const {
        return reserve_blocks.contains((k - 1) / 16) ? 0 : controller_value(k, seed, in_limits);
    }
    void fill_controller(int start, int count, int seed = 11, bool in_limits = false) {
        seed_ = seed;
        in_limits_ = in_limits;
        sim.fill(start, count, [=, this](int k) { return value_of(k, seed, in_limits); });
    }
    int seed_ = 11;
    bool in_limits_ = false;

    // Column 1 as the decoder writes the word of parameter k.
    QString expected_loaded(int k, int seed = -1) const {
        const int w = value_of(k, seed < 0 ? seed_ : seed, in_limits_);
        if (state.grid1.cell(kMaximum, k).startsWith('$'))
            return "$" + QString::number(w, 16).toUpper().rightJustified(4, '0');
        return QString::number(w >= 0x8000 ? w - 0x10000 : w);
    }

    bool connect_link(bool take_over = false) {
        link->choose_port("COM 1");
        dialogs.answers = {take_over};
        link->open_or_close();
        (void)QTest::qWaitFor([&] { return L().device_connected || !dialogs.questions.isEmpty(); }, 2000);
        return L().device_connected;
    }
    // A controller that holds nothing but zeros, 400 ms late, takes 16 s: every block
    // equal to the one before is read twice and its second answer waited out.
    bool wait_download() { return QTest::qWaitFor([&] { return !link->downloading(); }, 30000); }
    // Connected and read, with the connect's question forgotten (any other box stays).
    bool connect_and_read() {
        if (!connect_link() || !wait_download()) return false;
        dialogs.shown.removeIf([](const RecordingDialogs::Shown& s) { return s.text == kQuestion; });
        dialogs.questions.clear();
        return true;
    }
    // Until the upload has ended and what it sent last has reached the simulator.
    bool wait_upload() {
        const bool ended = QTest::qWaitFor([&] { return !link->uploading(); }, 15000);
        QTest::qWait(30);
        return ended;
    }

    // The distinct addresses in the order they were first requested after each other.
    QVector<int> blocks(Kind kind) const {
        QVector<int> out;
        for (int a : sim.addresses(kind))
            if (out.isEmpty() || out.last() != a) out.append(a);
        return out;
    }

    int frames_of(Kind kind) const { return sim.count(kind); }
};

inline QVector<int> block_addresses(int start, int blocks) {
    QVector<int> out;
    for (int i = 0; i < blocks; ++i) out.append(start + 32 * i);
    return out;
}

inline int word_of(const QString& text) { return *integer_text::parse(text) & 0xFFFF; }

// Column 2 of parameter k as fixtures::parameter_lines writes it.
inline QString file_value(int k) {
    return k % 10 == 0 ? "$" + QString::number(k, 16).toUpper().rightJustified(4, '0') : QString::number(k);
}

}  // namespace

Q_DECLARE_METATYPE(PlannedFault)

// How the line behaves for a whole case of the fault tables.
struct Line {
    int latency_ms = 0;
    bool latency_per_request = false;  // 0 to 999 ms, different for every frame
    int duplicate_gap_ms = -1;         // every answer again after this long
    bool noise = false;                // bytes of noise after every answer
    QVector<PlannedFault> faults;
    std::optional<std::pair<Kind, int>> vanish;  // the port goes at this frame
    // Every frame of a kind from the nth on (0: none) meets this fault.
    Kind standing_kind = Kind::Unknown;
    Fault standing = Fault::Silent;
    int standing_from = 0;
    int short_every = 0;  // every kth answer a byte short, from the short_from th
    int short_from = 0;
    int bad_sum_every = 0;
    ControllerSimulator::HeaderBytes header = ControllerSimulator::HeaderBytes::Address;
    QVector<int> reserve_blocks;  // of the controller: see Rig
    // Frames of the transfer's kind from the nth on (0: none) are answered this late,
    // whatever the connect's answer took.
    int late_from = 0;
    int late_from_ms = 0;

    static Line late(int ms) {
        Line l;
        l.latency_ms = ms;
        return l;
    }
    static Line late_per_request() {
        Line l;
        l.latency_per_request = true;
        return l;
    }
    // A controller that answers the connect as fast as latency_ms and the transfer's
    // frames from the nth on ms late.
    Line answering_late(int ms, int from_nth = 1) const {
        Line l = *this;
        l.late_from = from_nth;
        l.late_from_ms = ms;
        return l;
    }
    Line doubled(int gap_ms) const {
        Line l = *this;
        l.duplicate_gap_ms = gap_ms;
        return l;
    }
    static Line noisy() {
        Line l;
        l.noise = true;
        return l;
    }
    static Line with(const QVector<PlannedFault>& faults) {
        Line l;
        l.faults = faults;
        return l;
    }
    static Line from_frame(Kind kind, int nth, Fault f) {
        Line l;
        l.standing_kind = kind;
        l.standing = f;
        l.standing_from = nth;
        return l;
    }
    static Line vanishing_at(Kind kind, int nth) {
        Line l;
        l.vanish = std::pair{kind, nth};
        return l;
    }
    Line with_faults(const QVector<PlannedFault>& more) const {
        Line l = *this;
        l.faults += more;
        return l;
    }
    Line shortened(int every, int from = 0) const {
        Line l = *this;
        l.short_every = every;
        l.short_from = from;
        return l;
    }
    Line bad_sums(int every) const {
        Line l = *this;
        l.bad_sum_every = every;
        return l;
    }
    Line headed(ControllerSimulator::HeaderBytes h) const {
        Line l = *this;
        l.header = h;
        return l;
    }
    Line reserve(const QVector<int>& blocks) const {
        Line l = *this;
        l.reserve_blocks = blocks;
        return l;
    }

    void apply(ControllerSimulator& sim, Kind kind) const {
        if (latency_per_request)
            sim.set_latency_of([](Kind, int nth) { return (nth * 379 + 101) % 1000; });
        else
            sim.set_latency(latency_ms);
        if (duplicate_gap_ms >= 0) sim.set_duplicates(kind, duplicate_gap_ms);
        if (noise) sim.set_noise_after(kind, QByteArray("\x55\xAA\x13\x00\xFF\x4F\x51", 7), 20);
        for (const PlannedFault& f : faults) sim.fault(f.kind, f.nth, f.fault, f.delay);
        if (vanish) sim.vanish_at(vanish->first, vanish->second);
        if (standing_from > 0)
            for (int n = standing_from; n < standing_from + 400; ++n) sim.fault(standing_kind, n, standing);
        if (late_from > 0) sim.set_latency_from(kind, late_from, late_from_ms);
        sim.set_short_every(kind, short_every, short_from);
        sim.set_bad_sum_every(bad_sum_every);
        sim.set_header_bytes(header);
    }
};
Q_DECLARE_METATYPE(Line)

// How a case of the fault tables ends.
enum class Outcome {
    Done,     // the whole transfer, exactly right
    Stopped,  // stopped with one message; the program stays connected
    Lost,     // the port went away: one message, OFFLINE
    Differs,  // an upload ended, and its read-back names what the KEL holds otherwise
};
Q_DECLARE_METATYPE(Outcome)

class LinkTest : public QObject {
protected:
    std::unique_ptr<Rig> r;

    void setup() {
        r = std::make_unique<Rig>();
        QVERIFY(r->sim.ok());
    }
    void teardown() { r.reset(); }

    // Every parameter of the table that an upload sends is what the controller holds.
    void verify_controller_holds_the_table(int start, int count) {
        for (int k = 1; k <= count; ++k) {
            if (r->sim.parameter(start, k) != word_of(r->state.grid1.cell(kValue, k)))
                QFAIL(qPrintable(QString("parameter %1: the controller holds %2, the table %3")
                                     .arg(k).arg(r->sim.parameter(start, k)).arg(r->state.grid1.cell(kValue, k))));
        }
    }
    // After an upload's read-back: column 1 holds, in every row, the controller's word.
    void verify_column1_holds_what_the_controller_holds(int start, int count) {
        for (int k = 1; k <= count; ++k)
            if (word_of(r->state.grid1.cell(kLoaded, k)) != r->sim.parameter(start, k))
                QFAIL(qPrintable(QString("parameter %1: column 1 holds %2, the controller %3")
                                     .arg(k).arg(r->state.grid1.cell(kLoaded, k)).arg(r->sim.parameter(start, k))));
    }
    void verify_column1_holds_the_controller(int count, int seed = -1) {
        for (int k = 1; k <= count; ++k)
            if (r->state.grid1.cell(kLoaded, k) != r->expected_loaded(k, seed))
                QFAIL(qPrintable(QString("parameter %1: column 1 holds %2, the controller %3")
                                     .arg(k).arg(r->state.grid1.cell(kLoaded, k), r->expected_loaded(k, seed))));
    }
    // Column 1 holds, in every row, what the file gave or what the controller holds in
    // that very row: never a value of another row.
    void verify_column1_holds_no_other_row(int count) {
        for (int k = 1; k <= count; ++k) {
            const QString v = r->state.grid1.cell(kLoaded, k);
            if (v != file_value(k) && v != r->expected_loaded(k))
                QFAIL(qPrintable(QString("parameter %1: column 1 holds %2, neither the file's %3 nor the controller's %4")
                                     .arg(k).arg(v, file_value(k), r->expected_loaded(k))));
        }
    }
    // The boxes shown, without the connect's question.
    QStringList boxes() const {
        QStringList out = r->dialogs.texts();
        out.removeAll(kQuestion);
        return out;
    }
    // The download, with the take-over answered Yes, on a line that behaves so; then,
    // on a clean line, Update and Disconnect.
    // reads: the read requests the download sent, resends included.
    void download_case(const Line& line, Outcome outcome, const QString& message, int* reads = nullptr) {
        r->load(200);
        r->reserve_blocks = line.reserve_blocks;
        r->fill_controller(0x0670, 192);
        r->link->choose_variant(0);
        line.apply(r->sim, Kind::Read);  // latency: for the connect too
        QSignalSpy connected(r->link.get(), &KelLink::connected_changed);
        r->link->choose_port("COM 1");
        r->dialogs.answers = {true};
        r->link->open_or_close();
        QVERIFY(QTest::qWaitFor([&] { return r->L().device_connected; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return !r->link->downloading(); }, 60000));
        if (reads) *reads = r->frames_of(Kind::Read);
        QTest::qWait(300);  // whatever was still on its way arrives, and changes nothing

        const QStringList shown = boxes();
        if (outcome == Outcome::Done) {
            QVERIFY2(shown.isEmpty(), qPrintable(shown.join(" | ")));
            verify_column1_holds_the_controller(192);
            for (int k = 1; k <= 192; ++k) QCOMPARE(r->state.grid1.cell(kValue, k), r->expected_loaded(k));
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().startsWith(message), qPrintable(shown.first()));
            verify_column1_holds_no_other_row(192);
            for (int k = 1; k <= 200; ++k) QCOMPARE(r->state.grid1.cell(kValue, k), file_value(k));
        }
        for (int k = 193; k <= 200; ++k) QCOMPARE(r->state.grid1.cell(kLoaded, k), file_value(k));
        QVERIFY(!r->L().transfer_running);
        QVERIFY(!r->link->download_timer.isActive());

        // Afterwards, on a clean line: Update reads again, or says there is no port.
        r->sim.clear_line();
        r->sim.clear_faults();
        r->fill_controller(0x0670, 192, 29);
        r->dialogs.clear();
        r->link->update();
        if (outcome == Outcome::Lost) {
            QCOMPARE(r->dialogs.texts(), QStringList{"Please select com first and open it"});
            QVERIFY(!r->link->port_open());
            QCOMPARE(r->link->panel(), LinkPanel::Closed);
            QCOMPARE(connected.last().first().toBool(), false);
        } else {
            QVERIFY(r->wait_download());
            QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
            verify_column1_holds_the_controller(192, 29);
            QCOMPARE(connected.last().first().toBool(), true);
        }
        r->link->disconnect_link();
        QVERIFY(!r->link->port_open());
        QVERIFY(!r->L().online_mode);
        QCOMPARE(connected.last().first().toBool(), false);
    }

    // The upload of the table on a line that behaves so (a controller that answers late
    // does so from the connect on); then, on a clean line, Update and Disconnect.
    void upload_case(const Line& line, Outcome outcome, const QString& message, bool running) {
        r->load(200);
        r->link->choose_variant(0);
        r->sim.set_latency(line.latency_ms);
        QVERIFY(r->connect_and_read());
        for (int k = 1; k <= 192; ++k)
            if (k % 10) r->state.grid1.set_cell(kValue, k, QString::number((k * 5) % 1000));
        line.apply(r->sim, Kind::Write);
        QSignalSpy connected(r->link.get(), &KelLink::connected_changed);
        const int frames_before = int(r->sim.frames.size());
        r->link->upload();
        QVERIFY(QTest::qWaitFor([&] { return !r->link->uploading(); }, 60000));
        QTest::qWait(300);

        const Kinds sent = r->sim.kinds().mid(frames_before);
        QCOMPARE(sent.first(), Kind::Stop);
        if (outcome == Outcome::Done) {
            QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
            verify_controller_holds_the_table(0x0670, 192);
            verify_upload_ended_and_read_back(frames_before, 0x0670, 12);
            verify_column1_holds_what_the_controller_holds(0x0670, 192);
        } else if (outcome == Outcome::Differs) {
            // The box names exactly the parameters the KEL holds otherwise, and column 1
            // shows what it holds.
            QCOMPARE(r->dialogs.texts(), QStringList{message});
            verify_upload_ended_and_read_back(frames_before, 0x0670, 12);
            verify_column1_holds_what_the_controller_holds(0x0670, 192);
            QVector<int> differ;
            for (int k = 1; k <= 192; ++k)
                if (r->sim.parameter(0x0670, k) != word_of(r->state.grid1.cell(kValue, k))) differ.append(k);
            QVERIFY(!differ.isEmpty());
            QVERIFY2(message.contains(QString("parameters %1 to %2.").arg(differ.first()).arg(differ.last())),
                     qPrintable(message));
            QCOMPARE(differ.size(), differ.last() - differ.first() + 1);
        } else {
            QCOMPARE(r->dialogs.texts().size(), 1);
            QVERIFY2(r->dialogs.texts().first().contains(message), qPrintable(r->dialogs.texts().first()));
            QCOMPARE(sent.count(Kind::EndOfUpload), 0);
        }
        QCOMPARE(sent.contains(Kind::Run), running);
        QCOMPARE(r->L().device_stopped, !running);
        QVERIFY(!r->L().transfer_running);
        QVERIFY(!r->link->upload_timer.isActive());

        // Afterwards, on a clean line: Update reads what the controller holds, or says
        // that there is no port; Disconnect ends it.
        r->sim.clear_line();
        r->sim.clear_faults();
        r->dialogs.clear();
        r->link->update();
        if (outcome == Outcome::Lost) {
            QCOMPARE(r->dialogs.texts(), QStringList{"Please select com first and open it"});
            QCOMPARE(connected.last().first().toBool(), false);
        } else {
            QVERIFY(r->wait_download());
            QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
            for (int k = 1; k <= 192; ++k)
                QCOMPARE(word_of(r->state.grid1.cell(kLoaded, k)), r->sim.parameter(0x0670, k));
        }
        r->link->disconnect_link();
        QVERIFY(!r->link->port_open());
        QVERIFY(!r->L().online_mode);
    }

    // The upload ended as a whole one does: "ru", "CS", and then the read-back of every
    // block (the frames the simulator took from frames_before on). Blocks it found
    // otherwise may follow, written again after "sp" and read back after "ru" and "CS".
    void verify_upload_ended_and_read_back(int frames_before, int start, int blocks) {
        const auto& frames = r->sim.frames;
        qsizetype cs = -1;
        for (qsizetype i = frames_before; i < frames.size() && cs < 0; ++i)
            if (frames[i].kind == Kind::EndOfUpload) cs = i;
        QVERIFY2(cs > frames_before, "no \"CS\"");
        QCOMPARE(frames[cs - 1].kind, Kind::Run);
        QVector<int> read_back;
        qsizetype i = cs + 1;
        for (; i < frames.size() && frames[i].kind != Kind::Stop; ++i) {
            QCOMPARE(frames[i].kind, Kind::Read);
            if (read_back.isEmpty() || read_back.last() != frames[i].address) read_back.append(frames[i].address);
        }
        QCOMPARE(read_back, block_addresses(start, blocks));
        // A second round: only writes until "ru" and "CS", then only reads.
        const Kinds rest = r->sim.kinds().mid(i);
        if (rest.isEmpty()) return;
        const qsizetype run = rest.indexOf(Kind::Run);
        QVERIFY2(run > 1 && rest.mid(1, run - 1).count(Kind::Write) == run - 1, "a second round that is not writes");
        QVERIFY(rest.size() > run + 1 && rest[run + 1] == Kind::EndOfUpload);
    }

    // Ready for the next command: nothing runs, the controller runs.
    void verify_usable() {
        QVERIFY(!r->L().transfer_running);
        QVERIFY(!r->L().device_stopped);
        QVERIFY(!r->link->upload_timer.isActive());
        QVERIFY(!r->link->download_timer.isActive());
    }
};
