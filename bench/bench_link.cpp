// The link's speed against the controller simulator: a full download and a full upload of
// the VEM701 (512 parameters), as timer ticks used against the fewest the timers allow
// (32 read blocks, 33 write frames: the first block goes twice) and against the time the
// bytes need on the wire at 38400 baud, 8E1 (11 bits a byte); then the same against a
// controller that answers every frame 120 ms late, whose floor is the ticks that pass
// before each answer can be seen (3 a block).
//
//   bench_link [runs]
#include "core/model/app_state.h"
#include "core/model/kel_link.h"
#include "tests/support/controller_simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

class QuietDialogs : public Dialogs {
public:
    QStringList shown;
    void show_message(Kind, const QString& text) override { shown << text; }
    bool ask_yes_no(const QString&, const QString& text) override {
        shown << text;
        return false;
    }
    QString open_file(const FileRequest&) override { return {}; }
    QString save_file(const FileRequest&) override { return {}; }
    QString choose_folder(const QString&, const QString&) override { return {}; }
    std::optional<QString> input_text(const QString&, const QString&, const QString&) override { return {}; }
};

struct Figures {
    int ticks = 0;
    qint64 elapsed_ms = 0;
    qint64 bytes = 0;
    int longest_gap_ms = 0;  // the longest time between two ticks
    qint64 start_work_us = 0; // the command's own work before its timer runs
};

double wire_ms(qint64 bytes) { return bytes * 11 * 1000.0 / 38400.0; }

void report(const char* what, int minimum, int interval, const Figures& f) {
    std::printf("%-9s ticks %3d (minimum %d, %+d)  %5lld ms (ticks floor %d ms)  wire floor %4.0f ms"
                " (%lld bytes)  longest tick-to-tick %d ms",
                what, f.ticks, minimum, f.ticks - minimum, static_cast<long long>(f.elapsed_ms),
                minimum * interval, wire_ms(f.bytes), static_cast<long long>(f.bytes), f.longest_gap_ms);
    if (f.start_work_us) std::printf("  start %.1f ms", f.start_work_us / 1000.0);
    std::printf("\n");
}

// One download and one upload; false when a figure is wrong.
bool run_once(int run, int latency_ms) {
    QTemporaryDir dir;
    QuietDialogs dialogs;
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
    sim.fill(0x0C00, 512, [](int k) { return (k * 13) & 0xFFFF; });
    sim.set_latency(latency_ms);
    QSettings(dir.path() + "/tarvelo.ini", QSettings::IniFormat).setValue("ports/COM1", sim.port_path());

    KelLink link(state);
    link.choose_variant(1);
    link.choose_port("COM 1");

    QElapsedTimer clock;
    Figures down, up;
    qint64 last_tick = -1;
    auto counter = [&](Figures& f) {
        return [&] {
            ++f.ticks;
            const qint64 now = clock.elapsed();
            if (last_tick >= 0) f.longest_gap_ms = std::max<int>(f.longest_gap_ms, int(now - last_tick));
            last_tick = now;
        };
    };
    QObject::connect(&link.download_timer, &QTimer::timeout, counter(down));
    QObject::connect(&link.upload_timer, &QTimer::timeout, counter(up));

    // Download: from the first read request to the last block read.
    qint64 download_start = -1, download_bytes_at_start = 0;
    QObject::connect(&sim, &ControllerSimulator::frame_received, [&](int i) {
        if (download_start < 0 && sim.frames[i].kind == ControllerSimulator::Kind::Read) {
            download_start = clock.elapsed();
            last_tick = -1;
            download_bytes_at_start = sim.bytes_received + sim.bytes_sent - sim.frames[i].bytes.size() - 1;
        }
    });
    clock.start();
    link.open_or_close();
    if (!QTest::qWaitFor([&] { return state.link.device_connected && !link.downloading(); }, 60000)) {
        std::printf("download did not finish\n");
        return false;
    }
    down.elapsed_ms = clock.elapsed() - download_start;
    down.bytes = sim.bytes_received + sim.bytes_sent - download_bytes_at_start;

    // Upload: from the command to "CS".
    const qint64 bytes_before = sim.bytes_received + sim.bytes_sent;
    const qint64 upload_start = clock.elapsed();
    last_tick = -1;
    QElapsedTimer work;
    work.start();
    link.upload();
    up.start_work_us = work.nsecsElapsed() / 1000;
    if (!QTest::qWaitFor([&] { return !link.uploading(); }, 60000)) {
        std::printf("upload did not finish\n");
        return false;
    }
    up.elapsed_ms = clock.elapsed() - upload_start;
    QTest::qWait(20 + latency_ms);  // "CS" reaches the simulator
    up.bytes = sim.bytes_received + sim.bytes_sent - bytes_before;

    int wrong = 0;
    for (int k = 1; k <= 512; ++k)
        wrong += sim.parameter(0x0C00, k) != (k * 7) % 1000 || state.grid1.cell(kLoaded, k) != QString::number(k * 13);
    const int writes = sim.count(ControllerSimulator::Kind::Write);
    const int reads = sim.count(ControllerSimulator::Kind::Read);
    // Each block waits for its answer, seen at the first tick after it.
    const int ticks_per_block = latency_ms / 50 + 1;
    std::printf("run %d, answers %d ms late: %d read requests, %d write frames, %d parameters wrong, %lld boxes%s\n",
                run, latency_ms, reads, writes, wrong, static_cast<long long>(dialogs.shown.size()) - 1,
                link.careful() ? ", careful" : "");
    report("download", 32 * ticks_per_block, 50, down);
    report("upload", 33 * ticks_per_block, 50, up);
    if (wrong != 0) return false;
    // The normal path runs at the floor.
    return latency_ms > 0 || (reads == 32 && writes == 33 && down.ticks == 32 && up.ticks == 33);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::printf("bench_link: VEM701, 512 parameters, simulator on a pseudo-terminal, %d runs\n", runs);
    int failures = 0;
    for (int run = 1; run <= runs; ++run) failures += !run_once(run, 0);
    failures += !run_once(1, 120);
    return failures ? 1 : 0;
}
