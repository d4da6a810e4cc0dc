// The download against the faults of the line: whatever comes late, twice or not at all,
// no value lands in another block's parameters.
#include "tests/core/link_rig.h"

#include <algorithm>

// Each test function and each data row runs on a fresh rig `r`: `init` calls `setup()` before it
// and `cleanup` calls `teardown()` after it, so faults and dialogs never carry over between rows.
class KelLinkReadFaultsTest : public LinkTest {
    Q_OBJECT

private slots:
    void init() { setup(); }
    void cleanup() { teardown(); }
    // The download against the faults of the line. Whatever comes late or twice, no value
    // lands in another block's parameters.
    void download_faults_data() {
        // Each PlannedFault names a frame kind, the nth frame of that kind, the fault, and, for
        // Late, a delay; "late reply after three ticks" gives 3, so the delay counts timer ticks.
        QTest::addColumn<QVector<PlannedFault>>("faults");
        QTest::newRow("late reply, next request lost")
            << QVector<PlannedFault>{{Kind::Read, 3, Fault::Late, 2}, {Kind::Read, 5, Fault::Drop}};
        QTest::newRow("late reply after three ticks")
            << QVector<PlannedFault>{{Kind::Read, 2, Fault::Late, 3}, {Kind::Read, 6, Fault::Drop}};
        QTest::newRow("answered twice") << QVector<PlannedFault>{{Kind::Read, 2, Fault::Twice}};
        QTest::newRow("answered twice, next request lost")
            << QVector<PlannedFault>{{Kind::Read, 2, Fault::Twice}, {Kind::Read, 3, Fault::Drop}};
        QTest::newRow("garbage") << QVector<PlannedFault>{{Kind::Read, 4, Fault::Garbage}};
        QTest::newRow("wrong checksum refused") << QVector<PlannedFault>{{Kind::Read, 3, Fault::BadChecksum}};
        QTest::newRow("request lost") << QVector<PlannedFault>{{Kind::Read, 6, Fault::Drop}};
        QTest::newRow("silent for three requests")
            << QVector<PlannedFault>{{Kind::Read, 2, Fault::Silent}, {Kind::Read, 3, Fault::Silent},
                                     {Kind::Read, 4, Fault::Silent}};
        QTest::newRow("last block late") << QVector<PlannedFault>{{Kind::Read, 12, Fault::Late, 2}};
    }
    void download_faults() {
        QFETCH(QVector<PlannedFault>, faults);
        r->load(200);
        r->fill_controller(0x0670, 192);
        r->link->choose_variant(0);
        // Ties the simulator's delays to the download timer, so Late replies come after a number
        // of its ticks rather than after wall time.
        r->sim.set_clock(&r->link->download_timer);
        for (const PlannedFault& f : faults) r->sim.fault(f.kind, f.nth, f.fault, f.delay);
        QVERIFY(r->connect_and_read());
        verify_column1_holds_the_controller(192);
        // Every block asked for; one read again where its answer was in doubt.
        QVector<int> asked = r->blocks(Kind::Read);
        std::sort(asked.begin(), asked.end());
        asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
        QCOMPARE(asked, block_addresses(0x0670, 12));
        QVERIFY(r->dialogs.texts(Dialogs::Kind::Information).isEmpty());
        verify_usable();
        // Whatever was still on its way has arrived and is no reply to anything.
        QTest::qWait(200);
        QVERIFY(!r->L().transfer_running);
    }
    // A silence shorter than three read errors is ridden out without a box; three in a row
    // end the download with one, shown with the timer stopped.
    void read_errors_end_the_download_with_one_box_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("frames");  // that meet it
        QTest::addColumn<QString>("message");
        // However often a resend goes out, 15 requests span fewer than three read errors.
        QTest::newRow("no reply to 15 requests") << Fault::Silent << 15 << "";
        QTest::newRow("only garbage for 15 requests") << Fault::Garbage << 15 << "";
        QTest::newRow("no reply for good") << Fault::Silent << 1000 << "Error#2 while reading from KEL\n";
        QTest::newRow("only garbage for good") << Fault::Garbage << 1000 << "Error#1 while reading from KEL\n";
    }
    void read_errors_end_the_download_with_one_box() {
        QFETCH(Fault, fault);
        QFETCH(int, frames);
        QFETCH(QString, message);
        r->load(200);
        r->fill_controller(0x0670, 192);
        r->link->choose_variant(0);
        // Faults start at the third read, so reads 1 and 2 succeed and the download stops after 2
        // × 16 = 32 parameters, in the block of parameters 33 to 48. With 1000 frames the fault
        // lasts past the end of the download.
        for (int n = 3; n < 3 + frames; ++n) r->sim.fault(Kind::Read, n, fault);
        // These start values make the checks after the box fail if `on_message` never ran.
        int sent_during_box = -1;
        bool timer_ran = true;
        // Runs while the box is shown: for 300 ms it counts the read frames that go out and
        // records whether the download timer is still active.
        r->dialogs.on_message = [&](const QString&) {
            const int before = r->frames_of(Kind::Read);
            QTest::qWait(300);
            sent_during_box = r->frames_of(Kind::Read) - before;
            timer_ran = r->link->download_timer.isActive();
        };
        QSignalSpy upload_enabled(r->link.get(), &KelLink::upload_enabled_changed);
        QVERIFY(r->connect_link(true));
        QVERIFY(QTest::qWaitFor([&] { return !r->link->downloading(); }, 20000));
        // Rows with no message expect the fault to be ridden out, so the full table is taken over.
        if (message.isEmpty()) {
            QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(" | ")));
            verify_column1_holds_the_controller(192);
            for (int k = 1; k <= 192; ++k) QCOMPARE(r->state.grid1.cell(kValue, k), r->expected_loaded(k));
            return;
        }
        QCOMPARE(boxes().size(), 1);
        QVERIFY2(boxes().first().startsWith(message + "The KEL gave no usable answer to parameters 33 to 48. "
                                                      "The download has stopped after 32 parameters; nothing was "
                                                      "taken over."),
                 qPrintable(boxes().first()));
        QCOMPARE(sent_during_box, 0);
        QVERIFY(!timer_ran);
        // A stop takes nothing over: every one of the 200 rows, including 193 to 200 beyond the
        // controller's 192, keeps the value the file gave.
        verify_column1_holds_no_other_row(192);
        for (int k = 1; k <= 200; ++k) QCOMPARE(r->state.grid1.cell(kValue, k), file_value(k));
        QCOMPARE(upload_enabled.last().first().toBool(), true);
        verify_usable();
        // Read errors end only the download; the device stays connected.
        QVERIFY(r->L().device_connected);
    }
    void a_lost_line_ends_the_download_and_says_so() {
        r->load(200);
        r->link->choose_variant(0);
        QSignalSpy connected(r->link.get(), &KelLink::connected_changed);
        // Hangs up the simulated port as the fourth read frame arrives, in the middle of the
        // download.
        connect(&r->sim, &ControllerSimulator::frame_received, this, [&](int i) {
            if (r->sim.frames[i].kind == Kind::Read && r->frames_of(Kind::Read) == 4) r->sim.hang_up();
        });
        QVERIFY(r->connect_and_read());
        QCOMPARE(r->dialogs.texts(),
                 QStringList{"The port COM1 (" + r->sim.port_path() +
                             ") is gone: the connection to the KEL has ended.\nThe download stopped; nothing was "
                             "taken over."});
        QVERIFY(!r->link->download_timer.isActive());
        QVERIFY(!r->L().transfer_running);
        QVERIFY(!r->link->port_open());
        // The last `connected_changed` emission reports the link as disconnected.
        QCOMPARE(connected.last().first().toBool(), false);
    }
};

// Runs the tests under a core application, without a GUI.
QTEST_GUILESS_MAIN(KelLinkReadFaultsTest)
#include "tst_kel_link_read_faults.moc"
