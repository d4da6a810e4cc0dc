// The link's speed and exactness against the controller simulator: a full download and a
// full upload of the VEM701 (512 parameters) on a clean line, as timer ticks used against
// the fewest the timers allow (32 read blocks; 33 write frames, the first block going
// twice; the 32 read blocks of the upload's check) and against the time the bytes need on the wire at 38400 baud, 8E1
// (11 bits a byte); then the same on lines that double, lose and spoil answers, and against a controller that answers
// every frame 120 ms late, whose floor is the ticks that pass before each answer can be seen (3 a block). Each line
// reports the parameters that came out wrong: column 1 against the controller after a download, the controller against
// the table after an upload.
//
//   bench_link [runs [scenario [seeds]]]   (scenario: a part of its name, only those run;
//                                         "simulated": only the simulated-time figures)
#include "core/model/app_state.h"
#include "core/model/kel_link.h"
#include "tests/support/controller_simulator.h"
#include "tests/support/line/line_sim.h"
#include "tests/support/recording_dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using Kind = ControllerSimulator::Kind;
using Fault = ControllerSimulator::Fault;

struct Figures {
    int ticks = 0;
    qint64 elapsed_ms = 0;
    qint64 bytes = 0;
    int longest_gap_ms = 0;    // the longest time between two ticks
    qint64 start_work_us = 0;  // the command's own work before its timer runs
    int frames = 0;
    int wrong = 0;
};

double wire_ms(qint64 bytes) { return bytes * 11 * 1000.0 / 38400.0; }

void report(const char* what, int minimum, int interval, const Figures& f) {
    std::printf(
        "  %-8s ticks %3d (minimum %d, %+d)  %5lld ms (ticks floor %d ms, %+lld)  wire floor %4.0f ms"
        "  %3d frames  %3d wrong  longest tick-to-tick %d ms",
        what, f.ticks, minimum, f.ticks - minimum, static_cast<long long>(f.elapsed_ms), minimum * interval,
        static_cast<long long>(f.elapsed_ms - minimum * interval), wire_ms(f.bytes), f.frames, f.wrong,
        f.longest_gap_ms);
    if (f.start_work_us) std::printf("  start %.1f ms", f.start_work_us / 1000.0);
    std::printf("\n");
}

// How the line behaves in one scenario; the controller's values are distinct per
// parameter but in the blocks of `reserve` (from 0), which hold zeros.
struct Scenario {
    const char* name;
    int latency_ms = 0;
    std::function<void(ControllerSimulator&)> line;        // for the download
    std::function<void(ControllerSimulator&)> write_line;  // for the upload
    QVector<int> reserve;
    bool download_exact = true;  // values wrong must be 0
};

int controller_value(const Scenario& s, int k) { return s.reserve.contains((k - 1) / 16) ? 0 : (k * 13) & 0xFFFF; }

// One download and one upload; false when a download value is wrong, or a clean figure is.
bool run_once(const Scenario& sc, bool clean) {
    QTemporaryDir dir;
    RecordingDialogs dialogs;  // nothing scripted: No, Cancel, no file
    AppState state(dialogs);
    state.start_dir = dir.path();
    state.save_file_path = dir.path() + "/eepreg.kdx";
    state.grid1.set_rows(513);
    state.row_count = 513;
    for (int r = 1; r <= 512; ++r) {
        state.grid1.set_cell(kNumber, r, QString::number(r));
        state.grid1.set_cell(kValue, r, QString::number((r * 7) % 1000));
        state.grid1.set_cell(kMaximum, r, "1000");
        state.grid1.set_cell(kMinimum, r, "0");
        state.grid1.set_cell(kDescription, r, QString(" Parameter %1").arg(r));
    }
    state.file_loaded = true;

    ControllerSimulator sim;
    if (!sim.ok()) {
        std::printf("no pseudo-terminal\n");
        return false;
    }
    sim.fill(0x0C00, 512, [&](int k) { return controller_value(sc, k); });
    sim.set_latency(sc.latency_ms);
    if (sc.line) sc.line(sim);
    QSettings(dir.path() + "/tarvelo.ini", QSettings::IniFormat).setValue("ports/COM1", sim.port_path());

    KelLink link(state);
    link.choose_variant(1);
    link.choose_port("COM 1");

    QElapsedTimer clock;
    Figures down, up, check;
    qint64 last_tick = -1;
    // The upload's read-back runs on the download's timer: its ticks are the upload's.
    Figures* phase = &down;
    auto tick = [&] {
        Figures& f = *phase;
        ++f.ticks;
        const qint64 now = clock.elapsed();
        if (last_tick >= 0) f.longest_gap_ms = std::max<int>(f.longest_gap_ms, int(now - last_tick));
        last_tick = now;
    };
    QObject::connect(&link.download_timer, &LinkTimer::timeout, tick);
    QObject::connect(&link.upload_timer, &LinkTimer::timeout, tick);

    // Download: from the first read request to the last block read. The upload's check:
    // from its first read request on.
    qint64 download_start = -1, download_bytes_at_start = 0, check_start = -1, check_bytes_at_start = 0;
    QObject::connect(&sim, &ControllerSimulator::frame_received, [&](int i) {
        if (sim.frames[i].kind != Kind::Read) return;
        const qint64 bytes_before = sim.bytes_received + sim.bytes_sent - sim.frames[i].bytes.size() - 1;
        if (download_start < 0) {
            download_start = clock.elapsed();
            last_tick = -1;
            download_bytes_at_start = bytes_before;
        } else if (phase == &up && check_start < 0) {
            check_start = clock.elapsed();
            check_bytes_at_start = bytes_before;
            phase = &check;
            last_tick = -1;
        }
    });
    clock.start();
    link.open_or_close();
    if (!QTest::qWaitFor([&] { return state.link.device_connected && !link.downloading(); }, 120000)) {
        std::printf("download did not finish\n");
        return false;
    }
    down.elapsed_ms = clock.elapsed() - download_start;
    down.bytes = sim.bytes_received + sim.bytes_sent - download_bytes_at_start;
    down.frames = sim.count(Kind::Read);
    const qsizetype download_boxes = dialogs.texts().size() - 1;  // the take-over question
    for (int k = 1; k <= 512; ++k) {
        const int w = controller_value(sc, k);
        down.wrong += state.grid1.cell(kLoaded, k) != QString::number(w >= 0x8000 ? w - 0x10000 : w);
    }
    // Whatever was still on its way arrives before the upload begins.
    QTest::qWait(300 + sc.latency_ms);
    sim.clear_faults();
    sim.clear_line();
    sim.set_latency(sc.latency_ms);
    if (sc.write_line) sc.write_line(sim);

    // Upload: from the command to the end of its read-back.
    phase = &up;
    const qint64 bytes_before = sim.bytes_received + sim.bytes_sent;
    const int writes_before = sim.count(Kind::Write);
    const qint64 upload_start = clock.elapsed();
    last_tick = -1;
    QElapsedTimer work;
    work.start();
    link.upload();
    up.start_work_us = work.nsecsElapsed() / 1000;
    if (!QTest::qWaitFor([&] { return !link.uploading(); }, 120000)) {
        std::printf("upload did not finish\n");
        return false;
    }
    const qint64 upload_end = clock.elapsed();
    QTest::qWait(20 + sc.latency_ms);  // what is on its way reaches the simulator
    const qint64 check_end = check_start >= 0 ? check_start : upload_end;
    up.elapsed_ms = check_end - upload_start;
    up.bytes = (check_start >= 0 ? check_bytes_at_start : sim.bytes_received + sim.bytes_sent) - bytes_before;
    up.frames = sim.count(Kind::Write) - writes_before;
    if (check_start >= 0) {
        check.elapsed_ms = upload_end - check_start;
        check.bytes = sim.bytes_received + sim.bytes_sent - check_bytes_at_start;
        check.frames = sim.count(Kind::Read) - down.frames;
    }
    for (int k = 1; k <= 512; ++k) up.wrong += sim.parameter(0x0C00, k) != (k * 7) % 1000;

    // Each block waits for its answer, seen at the first tick after it.
    const int ticks_per_block = sc.latency_ms / 50 + 1;
    const QStringList boxes = dialogs.texts();
    const qsizetype upload_boxes = boxes.size() - 1 - download_boxes;
    // The worst an upload can do: say nothing while the controller holds other values.
    const bool false_success = upload_boxes == 0 && up.wrong != 0;
    std::printf("%s: %lld boxes at the download, %lld at the upload%s%s\n", sc.name,
                static_cast<long long>(download_boxes), static_cast<long long>(upload_boxes),
                link.careful() ? ", careful" : "", false_success ? ", REPORTED WHOLE WHILE THE KEL DIFFERS" : "");
    for (qsizetype i = download_boxes + 1; i < boxes.size(); ++i)
        std::printf("    box: %s\n", qPrintable(QString(boxes[i]).replace('\n', " / ")));
    report("download", 32 * ticks_per_block, 50, down);
    report("upload", 33 * ticks_per_block, 50, up);
    report("check", 32 * ticks_per_block, 50, check);
    std::printf("  upload and check %lld ms\n", static_cast<long long>(up.elapsed_ms + check.elapsed_ms));
    if (sc.download_exact && down.wrong != 0) return false;
    if (false_success) return false;
    // The normal path runs at the floor: two reads of every block, each confirming read
    // sent as the reply it confirms came, so the ticks stay one a block.
    return !clean || (down.frames == 64 && up.frames == 33 && check.frames == 64 && down.ticks == 32 &&
                      up.ticks == 33 && check.ticks == 32 && up.wrong == 0);
}

void fault(ControllerSimulator& sim, Kind kind, int nth, Fault f, int delay = 2) { sim.fault(kind, nth, f, delay); }

// The link's core on simulated time: a few lines by name, then the campaign of random
// mixtures from fixed seeds. Times against the floor of a mixture: every block waits for
// its answer, as late as the line answers on average, and the tick after it (32 x
// (latency + a tick) for a VEM701 download on a line without jitter or split replies).
bool simulated(int seeds) {
    using line_sim::Mixture;
    using link_core::Ending;
    std::printf("\nsimulated time, the link's core alone\n");
    bool ok = true;
    const auto named = [&](const char* name, Mixture m) {
        m.seed = 7;
        const line_sim::Run r = line_sim::run(m);
        const qint64 floor = r.download_floor_ms;
        std::printf("  %-48s download %3lld ticks (%.2fx floor), upload %3lld + read-back %3lld ticks%s\n", name,
                    static_cast<long long>(r.download_ms / link_core::kTickMs), double(r.download_ms) / floor,
                    static_cast<long long>(r.writing_ms / link_core::kTickMs),
                    static_cast<long long>(r.readback_ms / link_core::kTickMs),
                    r.violations.isEmpty() ? "" : "  BROKE ITS PROMISE");
        ok = ok && r.violations.isEmpty();
        return r;
    };
    Mixture clean;
    const line_sim::Run c = named("clean line, distinct values", clean);
    ok = ok && c.download_ms == 32 * link_core::kTickMs && c.writing_ms == 33 * link_core::kTickMs &&
         c.readback_ms == 32 * link_core::kTickMs;
    Mixture plant;
    plant.zero_blocks = {15, 16, 17, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    named("clean line, the sample plant's 15 blocks of zeros", plant);
    Mixture late;
    late.latency_ms = late.connect_ms = 400;
    named("controller 400 ms late", late);
    late.connect_ms = 0;
    named("reads and writes 400 ms late, \"CN\" at once", late);

    int success = 0, stopped = 0, broken = 0, usable = 0, usable_success = 0, run_early = 0;
    // Of the usable lines: each transfer's time against its floor.
    std::vector<double> downloads, writings, readbacks;
    // The same on the usable lines that copy answers.
    std::vector<double> copy_downloads, copy_writings, copy_readbacks;
    // The slowest usable lines against their floors, to say what costs most.
    std::vector<std::pair<double, QString>> slowest;
    const auto note_slow = [&](double x, const char* what, const Mixture& m) {
        slowest.push_back({x, QString("%1 %2x: %3").arg(what).arg(x, 0, 'f', 1).arg(m.describe())});
    };
    for (int s = 0; s < seeds; ++s) {
        const Mixture m = line_sim::mixture_of(s);
        const line_sim::Run r = line_sim::run(m);
        const bool all =
            r.download == Ending::Downloaded && r.upload == Ending::Uploaded && r.update == Ending::Downloaded;
        broken += !r.violations.isEmpty();
        success += all && r.violations.isEmpty();
        stopped += !all && r.violations.isEmpty();
        run_early += r.run_before_acknowledged;
        if (m.usable()) {
            ++usable;
            usable_success += all;
            const bool copies = m.again_every > 0 || m.echo_every > 0 || m.doubled_lost > 0;
            if (r.download == Ending::Downloaded) {
                downloads.push_back(double(r.download_ms) / r.download_floor_ms);
                if (copies) copy_downloads.push_back(downloads.back());
                note_slow(downloads.back(), "download", m);
            }
            if (r.upload == Ending::Uploaded) {
                writings.push_back(double(r.writing_ms) / r.writing_floor_ms);
                readbacks.push_back(double(r.readback_ms) / r.readback_floor_ms);
                if (copies) {
                    copy_writings.push_back(writings.back());
                    copy_readbacks.push_back(readbacks.back());
                }
                note_slow(writings.back(), "upload", m);
                note_slow(readbacks.back(), "read-back", m);
            }
        }
    }
    std::printf("  campaign: %d mixtures; %d ended in success, %d in an honest stop, %d broke the promise\n", seeds,
                success, stopped, broken);
    std::printf("            %d at most one answer in ten lost or spoilt: %d of them succeeded\n", usable,
                usable_success);
    const auto figures = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t within = size_t(std::count_if(v.begin(), v.end(), [](double x) { return x <= 3.0; }));
        std::printf("            %-10s %.2fx their floor (median), %.2fx (worst), %zu of %zu within 3x\n", what,
                    v.empty() ? 0 : v[v.size() / 2], v.empty() ? 0 : v.back(), within, v.size());
    };
    figures("downloads", downloads);
    figures("uploads", writings);
    figures("read-backs", readbacks);
    std::printf("            of them the %zu that copy answers:\n", copy_downloads.size());
    figures("downloads", copy_downloads);
    figures("uploads", copy_writings);
    figures("read-backs", copy_readbacks);
    std::printf("            on %d a copy stood for an acknowledgement still on its way when \"ru\" went out\n",
                run_early);
    std::sort(slowest.begin(), slowest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("            the slowest against their floors:\n");
    for (size_t i = 0; i < slowest.size() && i < 8; ++i)
        std::printf("              %s\n", qPrintable(slowest[i].second));
    return ok && broken == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    using H = ControllerSimulator::HeaderBytes;
    std::printf("bench_link: VEM701, 512 parameters, simulator on a pseudo-terminal, %d clean runs\n", runs);
    int failures = 0;
    const Scenario clean{"clean line"};
    for (int run = 1; only.isEmpty() && run <= runs; ++run) failures += !run_once(clean, true);

    // A reply or an acknowledgement that comes again after a gap, and the next lost.
    auto doubled_then_lost = [](int gap) {
        return [gap](Kind kind) {
            return [kind, gap](ControllerSimulator& sim) {
                fault(sim, kind, 10, Fault::Again, gap);
                fault(sim, kind, 11, kind == Kind::Read ? Fault::Silent : Fault::Drop);
                sim.set_header_bytes(H::Random);
            };
        };
    };
    const auto d10 = doubled_then_lost(10), d60 = doubled_then_lost(60), d200 = doubled_then_lost(200);
    auto late_reads = [](int from, int ms) {
        return [from, ms](ControllerSimulator& sim) { sim.set_latency_from(Kind::Read, from, ms); };
    };
    const Scenario faulty[] = {
        {"a reply again 10 ms later, the next lost", 0, d10(Kind::Read), d10(Kind::Write)},
        {"a reply again 60 ms later, the next lost", 0, d60(Kind::Read), d60(Kind::Write)},
        {"a reply again 200 ms later, the next lost", 0, d200(Kind::Read), d200(Kind::Write)},
        {"a reply again 60 ms later", 0, [](ControllerSimulator& sim) { fault(sim, Kind::Read, 10, Fault::Again, 60); },
         [](ControllerSimulator& sim) { fault(sim, Kind::Write, 10, Fault::Again, 60); }},
        {"every third reply a byte short", 0, [](ControllerSimulator& sim) { sim.set_short_every(Kind::Read, 3); },
         [](ControllerSimulator& sim) { sim.set_short_every(Kind::Write, 3); }},
        {"every fifth reply a spoilt sum, header zero", 0,
         [](ControllerSimulator& sim) {
             sim.set_bad_sum_every(5);
             sim.set_header_bytes(H::Zero);
         }},
        {"reserve blocks 10 to 13 and 20 of zeros", 0, nullptr, nullptr, {9, 10, 11, 12, 19}},
        {"an acknowledgement lost", 0, nullptr,
         [](ControllerSimulator& sim) { fault(sim, Kind::Write, 10, Fault::Silent); }},
        {"every block stored, none acknowledged", 0, nullptr,
         [](ControllerSimulator& sim) { sim.fault_from_now(Kind::Write, Fault::Silent); }},
        {"controller 120 ms late", 120},
        {"controller 400 ms late", 400},
        // A controller that answers "CN" at once and its reads or acknowledgements late.
        {"reads 120 ms late, CN at once", 0, late_reads(1, 120)},
        {"reads 400 ms late, CN at once", 0, late_reads(1, 400)},
        {"reads 1000 ms late, CN at once", 0, late_reads(1, 1000)},
        {"CN 120 ms late, reads 400 ms", 0,
         [](ControllerSimulator& sim) {
             sim.set_latency(120);
             sim.set_latency_from(Kind::Read, 1, 400);
         }},
        {"400 ms late from the 10th read", 0, late_reads(10, 400)},
        {"acknowledgements 400 ms late, CN at once", 0, nullptr,
         [](ControllerSimulator& sim) { sim.set_latency_from(Kind::Write, 1, 400); }},
        {"an acknowledgement again 200 ms later, a block three later lost", 0, nullptr,
         [](ControllerSimulator& sim) {
             fault(sim, Kind::Write, 10, Fault::Again, 200);
             fault(sim, Kind::Write, 13, Fault::Drop);
         }},
    };
    for (const Scenario& s : faulty)
        if (QByteArray(s.name).contains(only)) failures += !run_once(s, false);
    const int seeds = argc > 3 ? std::max(1, atoi(argv[3])) : 3000;
    if (only.isEmpty() || only == "simulated") failures += !simulated(seeds);
    return failures ? 1 : 0;
}
