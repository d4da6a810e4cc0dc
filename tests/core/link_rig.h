#pragma once
// What the link tests share: the state, a controller simulator and the link between them,
// and the checks of what ended up where. The line is simulated, on simulated time, unless
// a test asks for a real pseudo-terminal: then the program opens it with its QSerialPort,
// and the test waits in real time.
#include "core/model/app_state.h"
#include "core/model/integer_text.h"
#include "core/model/kel_link.h"
#include "core/model/parameter_file.h"
#include "core/model/project.h"
#include "tests/support/controller_simulator.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/sim_clock.h"

#include <QRegularExpression>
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

// Also runs a hook inside each question, as a modal box lets timers and events run.
class ScriptedDialogs : public RecordingDialogs {
public:
    std::function<void(const QString&)> on_question;
    bool ask_yes_no(const QString& title, const QString& text) override {
        if (on_question) on_question(text);
        return RecordingDialogs::ask_yes_no(title, text);
    }
};

// One fault of the simulator: the nth frame of a kind, or of a kind to one block.
struct PlannedFault {
    Kind kind;
    int nth;
    Fault fault;
    int delay = 2;
    int block = 0;  // from 1: nth counts the frames to this block of the VEM700's map only
};

// The state, a simulator and the link. On a pseudo-terminal, the installation's settings
// map "COM 1" to the simulator's end of the line; on simulated time the link opens the
// simulator's port under the name it is given.
struct Rig {
    enum class On { SimulatedTime, Pty };
    explicit Rig(On on = On::SimulatedTime)
        : pty(on == On::Pty),
          sim_owner(pty ? std::make_unique<ControllerSimulator>() : std::make_unique<ControllerSimulator>(clock)),
          sim(*sim_owner) {
        state.start_dir = dir.path();
        state.save_file_path = dir.path() + "/eepreg.kdx";
        if (pty) {
            QSettings(dir.path() + "/tarvelo.ini", QSettings::IniFormat).setValue("ports/COM1", sim.port_path());
            link = std::make_unique<KelLink>(state);
        } else {
            link = std::make_unique<KelLink>(state, clock, *sim.port());
        }
    }
    ~Rig() { link.reset(); }  // the port closes before the line goes

    const bool pty;
    SimClock clock;
    ScriptedDialogs dialogs;
    AppState state{dialogs};
    QTemporaryDir dir;
    std::unique_ptr<ControllerSimulator> sim_owner;
    ControllerSimulator& sim;
    std::unique_ptr<KelLink> link;

    // Until done() holds, for at most limit_ms: of simulated time, or of real time on a
    // pseudo-terminal.
    bool run_until(const std::function<bool()>& done, int limit_ms) {
        return pty ? QTest::qWaitFor(done, limit_ms) : clock.run_until(done, limit_ms);
    }
    void run_for(int ms) {
        if (pty)
            QTest::qWait(ms);
        else
            clock.run_for(ms);
    }
    // Whatever is still on its way arrives.
    void settle() { run_for(pty ? 300 : 3000); }
    // The device of "COM 1" as the link's messages name it.
    QString device() const { return pty ? sim.port_path() : QStringLiteral("/dev/COM1"); }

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
        (void)run_until([&] { return L().device_connected || !dialogs.questions.isEmpty(); }, 2000);
        return L().device_connected;
    }
    // A controller that holds nothing but zeros, 400 ms late, takes 16 s: every block
    // equal to the one before is read twice and its second answer waited out.
    bool wait_download() {
        return run_until([&] { return !link->downloading(); }, 60000);
    }
    // Connected and read, with the connect's question forgotten (any other box stays).
    bool connect_and_read() {
        if (!connect_link() || !wait_download()) return false;
        dialogs.shown.removeIf([](const RecordingDialogs::Shown& s) { return s.text == expected::kTakeOver; });
        dialogs.questions.clear();
        return true;
    }
    // Until the upload has ended and what it sent last has reached the simulator.
    bool wait_upload() {
        const bool ended = run_until([&] { return !link->uploading(); }, 60000);
        run_for(30);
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

// The address of a block of the VEM700's map, counted from 1.
constexpr int block_address(int block) { return 0x0670 + 32 * (block - 1); }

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
    bool latency_per_request = false;            // 0 to 999 ms, different for every frame
    int duplicate_gap_ms = -1;                   // every answer again after this long
    bool noise = false;                          // bytes of noise after every answer
    QVector<PlannedFault> faults;                // Late: its delay in ticks of the transfer's timer
    std::optional<std::pair<Kind, int>> vanish;  // the port goes at this frame
    // Frames of a kind from the nth on (0: none), or from the first that asks for a block
    // (from 1; 0: none) on, standing_count of them, meet this fault.
    Kind standing_kind = Kind::Unknown;
    Fault standing = Fault::Silent;
    int standing_from = 0;
    int standing_block = 0;
    int standing_count = 400;
    int short_every = 0;  // every kth answer a byte short, from the short_from th
    int short_from = 0;
    int bad_sum_every = 0;
    ControllerSimulator::HeaderBytes header = ControllerSimulator::HeaderBytes::Address;
    QVector<int> reserve_blocks;  // of the controller: see Rig
    // Frames of the transfer's kind from the nth on (0: none) are answered this late,
    // whatever the connect's answer took.
    int late_from = 0;
    int late_from_ms = 0;
    // From the first write of this block (from 1; 0: never) on, writes are answered at once.
    int fast_from_block = 0;
    // From the silence_nth frame of silence_kind to this block (from 1; 0: never) on, the
    // line carries nothing for silence_ms: that frame is taken, and neither its answer nor
    // anything later gets through until the silence ends.
    Kind silence_kind = Kind::Read;
    int silence_block = 0;
    int silence_ms = 0;
    int silence_nth = 1;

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
    static Line from_frame(Kind kind, int nth, Fault f, int count = 400) {
        Line l;
        l.standing_kind = kind;
        l.standing = f;
        l.standing_from = nth;
        l.standing_count = count;
        return l;
    }
    static Line from_block(Kind kind, int block, Fault f, int count = 400) {
        Line l = from_frame(kind, 0, f, count);
        l.standing_block = block;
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
    Line fast_from(int block) const {
        Line l = *this;
        l.fast_from_block = block;
        return l;
    }
    Line silent_from(Kind kind, int block, int ms, int nth = 1) const {
        Line l = *this;
        l.silence_kind = kind;
        l.silence_block = block;
        l.silence_ms = ms;
        l.silence_nth = nth;
        return l;
    }

    // For a transfer of frames of kind, whose timer is clock.
    void apply(ControllerSimulator& sim, Kind kind, LinkTimer* clock) const {
        sim.set_clock(clock);
        if (latency_per_request)
            sim.set_latency_of([](Kind, int nth) { return (nth * 379 + 101) % 1000; });
        else
            sim.set_latency(latency_ms);
        if (duplicate_gap_ms >= 0) sim.set_duplicates(kind, duplicate_gap_ms);
        if (noise) sim.set_noise_after(kind, QByteArray("\x55\xAA\x13\x00\xFF\x4F\x51", 7), 20);
        for (const PlannedFault& f : faults) {
            if (f.block > 0)
                sim.fault_at_address(f.kind, block_address(f.block), f.nth, f.fault, f.delay);
            else
                sim.fault(f.kind, f.nth, f.fault, f.delay);
        }
        if (vanish) sim.vanish_at(vanish->first, vanish->second);
        if (standing_from > 0)
            for (int n = standing_from; n < standing_from + standing_count; ++n) sim.fault(standing_kind, n, standing);
        if (standing_block > 0)
            sim.fault_from_address(standing_kind, block_address(standing_block), standing, standing_count);
        if (late_from > 0) sim.set_latency_from(kind, late_from, late_from_ms);
        sim.set_short_every(kind, short_every, short_from);
        sim.set_bad_sum_every(bad_sum_every);
        sim.set_header_bytes(header);
        if (silence_block > 0) {
            const int address = block_address(silence_block);
            auto seen = std::make_shared<int>(0);
            QObject::connect(&sim, &ControllerSimulator::frame_received, &sim,
                             [&sim, address, seen, k = silence_kind, ms = silence_ms, nth = silence_nth](int i) {
                                 if (sim.frames[i].kind != k || sim.frames[i].address != address) return;
                                 if (++*seen == nth) sim.go_silent(ms);
                             });
        }
        if (fast_from_block > 0) {
            const int address = block_address(fast_from_block);
            QObject::connect(&sim, &ControllerSimulator::frame_received, &sim, [&sim, address](int i) {
                if (sim.frames[i].kind == Kind::Write && sim.frames[i].address == address)
                    sim.set_latency_from(Kind::Write, 1, 0);
            });
        }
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

    void setup(Rig::On on = Rig::On::SimulatedTime) {
        r = std::make_unique<Rig>(on);
        QVERIFY(r->sim.ok());
    }
    void teardown() { r.reset(); }

    // Every parameter of the table that an upload sends is what the controller holds.
    void verify_controller_holds_the_table(int start, int count) {
        for (int k = 1; k <= count; ++k) {
            if (r->sim.parameter(start, k) != word_of(r->state.grid1.cell(kValue, k)))
                QFAIL(qPrintable(QString("parameter %1: the controller holds %2, the table %3")
                                     .arg(k)
                                     .arg(r->sim.parameter(start, k))
                                     .arg(r->state.grid1.cell(kValue, k))));
        }
    }
    // After an upload's read-back: column 1 holds, in every row, the controller's word.
    void verify_column1_holds_what_the_controller_holds(int start, int count) {
        for (int k = 1; k <= count; ++k)
            if (word_of(r->state.grid1.cell(kLoaded, k)) != r->sim.parameter(start, k))
                QFAIL(qPrintable(QString("parameter %1: column 1 holds %2, the controller %3")
                                     .arg(k)
                                     .arg(r->state.grid1.cell(kLoaded, k))
                                     .arg(r->sim.parameter(start, k))));
    }
    void verify_column1_holds_the_controller(int count, int seed = -1) {
        for (int k = 1; k <= count; ++k)
            if (r->state.grid1.cell(kLoaded, k) != r->expected_loaded(k, seed))
                QFAIL(qPrintable(QString("parameter %1: column 1 holds %2, the controller %3")
                                     .arg(k)
                                     .arg(r->state.grid1.cell(kLoaded, k), r->expected_loaded(k, seed))));
    }
    // Column 1 holds, in every row, what the file gave or what the controller holds in
    // that very row: never a value of another row.
    void verify_column1_holds_no_other_row(int count) {
        for (int k = 1; k <= count; ++k) {
            const QString v = r->state.grid1.cell(kLoaded, k);
            if (v != file_value(k) && v != r->expected_loaded(k))
                QFAIL(
                    qPrintable(QString("parameter %1: column 1 holds %2, neither the file's %3 nor the controller's %4")
                                   .arg(k)
                                   .arg(v, file_value(k), r->expected_loaded(k))));
        }
    }
    // The frames of the line's kind sent into its silence after the one that began it (0:
    // it never began).
    int frames_into_the_silence(const Line& line) const {
        const qint64 began = r->sim.silence_began();
        int n = 0;
        for (const auto& f : r->sim.frames) n += f.kind == line.silence_kind && f.at > began && r->sim.silent_at(f.at);
        return n;
    }
    // The boxes shown, without the connect's question.
    QStringList boxes() const {
        QStringList out = r->dialogs.texts();
        out.removeAll(expected::kTakeOver);
        return out;
    }
    // While a box is open, as a modal box lets time pass: no frame goes out and no
    // transfer timer runs.
    struct UnderTheBox {
        int frames = 0;
        bool timer_ran = false;
        qint64 first_at = -1;  // when the first box came
    };
    void watch_under_boxes(UnderTheBox* seen) {
        r->dialogs.on_message = [this, seen](const QString&) {
            if (seen->first_at < 0) seen->first_at = r->clock.now();
            r->run_for(0);  // what went out before the box reaches the simulator
            const qsizetype before = r->sim.frames.size();
            r->run_for(300);
            seen->frames += int(r->sim.frames.size() - before);
            seen->timer_ran = seen->timer_ran || r->link->download_timer.isActive() || r->link->upload_timer.isActive();
        };
    }
    // The frames of a kind that a clean transfer of the VEM700's table, distinct in every
    // block, sends: its reads for a download, its writes for an upload. A row that bounds what a fault costs
    // counts from there.
    static int clean_frames(Kind kind) {
        static const std::pair<int, int> counts = [] {
            Rig clean;
            clean.load(200);
            clean.fill_controller(0x0670, 192);
            clean.link->choose_variant(0);
            if (!clean.connect_and_read()) return std::pair{-1, -1};
            const int reads = clean.frames_of(Kind::Read);
            clean.link->upload();
            if (!clean.wait_upload()) return std::pair{-1, -1};
            return std::pair{reads, clean.frames_of(Kind::Write)};
        }();
        return kind == Kind::Read ? counts.first : counts.second;
    }
    // The download, with the take-over answered Yes, on a line that behaves so; then,
    // on a clean line, Update and Disconnect.
    // most_extra_reads: the read requests the download sends (resends included) beyond
    // those of a clean line (-1: any number); most_ms: the simulated time from "Open" to
    // its end (0: any).
    void download_case(const Line& line, Outcome outcome, const QString& message, int most_extra_reads = -1,
                       int most_ms = 0) {
        r->load(200);
        r->reserve_blocks = line.reserve_blocks;
        r->fill_controller(0x0670, 192);
        r->link->choose_variant(0);
        line.apply(r->sim, Kind::Read, &r->link->download_timer);  // latency: for the connect too
        UnderTheBox under_box;
        watch_under_boxes(&under_box);
        QSignalSpy connected(r->link.get(), &KelLink::connected_changed);
        QSignalSpy upload_enabled(r->link.get(), &KelLink::upload_enabled_changed);
        r->link->choose_port("COM 1");
        r->dialogs.answers = {true};
        const qint64 opened = r->clock.now();
        r->link->open_or_close();
        QVERIFY(r->run_until([&] { return r->L().device_connected; }, 3000));
        QVERIFY(r->run_until([&] { return !r->link->downloading(); }, 120000));
        const int reads = r->frames_of(Kind::Read);
        if (most_ms > 0)
            QVERIFY2(r->clock.now() - opened <= most_ms, qPrintable(QString("%1 ms").arg(r->clock.now() - opened)));
        r->settle();  // whatever was still on its way arrives, and changes nothing

        const QStringList shown = boxes();
        if (outcome == Outcome::Done) {
            QVERIFY2(shown.isEmpty(), qPrintable(shown.join(" | ")));
            verify_column1_holds_the_controller(192);
            for (int k = 1; k <= 192; ++k) QCOMPARE(r->state.grid1.cell(kValue, k), r->expected_loaded(k));
            // At the line's pace: a spoilt answer costs a read, not a crawl.
            if (most_extra_reads >= 0)
                QVERIFY2(reads <= clean_frames(Kind::Read) + most_extra_reads,
                         qPrintable(QString("%1 reads, a clean line %2").arg(reads).arg(clean_frames(Kind::Read))));
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().startsWith(message), qPrintable(shown.first()));
            verify_column1_holds_no_other_row(192);
            for (int k = 1; k <= 200; ++k) QCOMPARE(r->state.grid1.cell(kValue, k), file_value(k));
            QCOMPARE(under_box.frames, 0);
            QVERIFY(!under_box.timer_ran);
            QCOMPARE(upload_enabled.last().first().toBool(), true);
        }
        if (line.silence_block > 0) {
            // The silence was there; a reading it stops, it stops only after 10 s of it and
            // twenty reads into it.
            const int reads_into = frames_into_the_silence(line);
            QVERIFY(reads_into >= 1);
            const qint64 began = r->sim.silence_began();
            if (outcome == Outcome::Stopped) {
                QVERIFY2(under_box.first_at - began >= 10000,
                         qPrintable(QString("%1 ms").arg(under_box.first_at - began)));
                // The read sent just before the silence began, whose answer it swallowed,
                // counts too.
                QVERIFY2(reads_into >= link_core::kSilentReadsToStop - 1,
                         qPrintable(QString("%1 reads").arg(reads_into)));
            }
        }
        for (int k = 193; k <= 200; ++k) QCOMPARE(r->state.grid1.cell(kLoaded, k), file_value(k));
        QVERIFY(!r->L().transfer_running);
        QVERIFY(!r->link->download_timer.isActive());
        QCOMPARE(r->L().device_connected, outcome != Outcome::Lost);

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
    // running: the controller was started again; kept: the first parameters that hold the
    // table after a stop (what the box says the KEL may hold, it holds); most_extra_writes:
    // the write frames the upload sends beyond those of a clean line (-1: any number).
    void upload_case(const Line& line, Outcome outcome, const QString& message, bool running, int kept = 0,
                     int most_extra_writes = -1) {
        r->load(200);
        r->link->choose_variant(0);
        r->sim.set_latency(line.latency_ms);
        QVERIFY(r->connect_and_read());
        for (int k = 1; k <= 192; ++k)
            if (k % 10) r->state.grid1.set_cell(kValue, k, QString::number((k * 5) % 1000));
        line.apply(r->sim, Kind::Write, &r->link->upload_timer);
        UnderTheBox under_box;
        watch_under_boxes(&under_box);
        QSignalSpy connected(r->link.get(), &KelLink::connected_changed);
        const int frames_before = int(r->sim.frames.size());
        r->link->upload();
        QVERIFY(r->run_until([&] { return !r->link->uploading(); }, 120000));
        r->settle();
        if (line.silence_block > 0) QVERIFY(frames_into_the_silence(line) >= 1);

        const Kinds sent = r->sim.kinds().mid(frames_before);
        QCOMPARE(sent.first(), Kind::Stop);
        if (outcome == Outcome::Done) {
            QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
            verify_controller_holds_the_table(0x0670, 192);
            verify_upload_ended_and_read_back(frames_before, 0x0670, 12);
            verify_column1_holds_what_the_controller_holds(0x0670, 192);
            // Every block in order; a block that a late or copied acknowledgement stood for
            // is found by the read-back and written again after it.
            QCOMPARE(r->blocks(Kind::Write).mid(0, 12), QVector<int>{0x0670} + block_addresses(0x0670, 12).mid(1));
            const int writes = int(sent.count(Kind::Write));
            if (most_extra_writes >= 0)
                QVERIFY2(writes <= clean_frames(Kind::Write) + most_extra_writes,
                         qPrintable(QString("%1 writes, a clean line %2").arg(writes).arg(clean_frames(Kind::Write))));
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
            QVERIFY2(message.contains(QString("parameters %1 to %2 after").arg(differ.first()).arg(differ.last())),
                     qPrintable(message));
            QCOMPARE(differ.size(), differ.last() - differ.first() + 1);
            // Each block it names was written as often as it says.
            const QRegularExpressionMatch writes = QRegularExpression("after (\\d+) writes").match(message);
            QVERIFY(writes.hasMatch());
            for (int b = (differ.first() - 1) / 16; b <= (differ.last() - 1) / 16; ++b) {
                int written = 0;
                for (qsizetype i = frames_before; i < r->sim.frames.size(); ++i)
                    written += r->sim.frames[i].kind == Kind::Write && r->sim.frames[i].address == 0x0670 + 32 * b;
                QCOMPARE(written, writes.captured(1).toInt());
            }
        } else {
            QCOMPARE(r->dialogs.texts().size(), 1);
            QVERIFY2(r->dialogs.texts().first().contains(message), qPrintable(r->dialogs.texts().first()));
            QCOMPARE(sent.count(Kind::EndOfUpload), 0);
            for (int k = 1; k <= kept; ++k)
                QCOMPARE(r->sim.parameter(0x0670, k), word_of(r->state.grid1.cell(kValue, k)));
        }
        if (outcome != Outcome::Done) {
            QCOMPARE(under_box.frames, 0);
            QVERIFY(!under_box.timer_ran);
        }
        QCOMPARE(sent.contains(Kind::Run), running);
        QCOMPARE(r->L().device_stopped, !running);
        QCOMPARE(r->sim.running(), running);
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

    // The upload ended as a whole one does: "ru", "CS", the read-back of every block (the
    // frames the simulator took from frames_before on) and "ru" once more, which starts a
    // controller whose first "ru" was lost. Blocks it found otherwise may come between:
    // written again after "sp", then "ru", "CS" and their read-back.
    void verify_upload_ended_and_read_back(int frames_before, int start, int blocks) {
        const Kinds kinds = r->sim.kinds();
        const auto& frames = r->sim.frames;
        qsizetype cs = -1;
        for (qsizetype i = frames_before; i < frames.size() && cs < 0; ++i)
            if (frames[i].kind == Kind::EndOfUpload) cs = i;
        QVERIFY2(cs > frames_before, "no \"CS\"");
        QCOMPARE(frames[cs - 1].kind, Kind::Run);
        QVector<int> read_back;
        qsizetype i = cs + 1;
        for (; i < frames.size() && frames[i].kind != Kind::Stop && frames[i].kind != Kind::Run; ++i) {
            QCOMPARE(frames[i].kind, Kind::Read);
            if (read_back.isEmpty() || read_back.last() != frames[i].address) read_back.append(frames[i].address);
        }
        QCOMPARE(read_back, block_addresses(start, blocks));
        QVERIFY2(i < frames.size(), "the read-back ends with neither \"ru\" nor \"sp\"");
        // Each further round: "sp", only writes, "ru", "CS", only reads; the last read-back
        // ends with "ru", and nothing follows it.
        while (kinds[i] == Kind::Stop) {
            qsizetype j = i + 1;
            while (j < kinds.size() && kinds[j] == Kind::Write) ++j;
            QVERIFY2(j > i + 1 && j + 1 < kinds.size() && kinds[j] == Kind::Run && kinds[j + 1] == Kind::EndOfUpload,
                     "a second round that is not writes, \"ru\" and \"CS\"");
            i = j + 2;
            while (i < kinds.size() && kinds[i] == Kind::Read) ++i;
            QVERIFY2(i > j + 2 && i < kinds.size(), "a second round without its read-back, or without \"ru\" after it");
        }
        QCOMPARE(kinds[i], Kind::Run);
        QCOMPARE(kinds.size(), i + 1);
    }

    // Ready for the next command: nothing runs, the controller runs.
    void verify_usable() {
        QVERIFY(!r->L().transfer_running);
        QVERIFY(!r->L().device_stopped);
        QVERIFY(!r->link->upload_timer.isActive());
        QVERIFY(!r->link->download_timer.isActive());
    }
};
