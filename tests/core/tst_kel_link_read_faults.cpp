// The download against the faults of the line: whatever comes late, twice or not at all,
// no value lands in another block's parameters.
#include "tests/core/link_rig.h"

class KelLinkReadFaultsTest : public LinkTest {
    Q_OBJECT

private slots:
    void init() { setup(); }
    void cleanup() { teardown(); }
    // The download against the faults of the line. Whatever comes late or twice, no value
    // lands in another block's parameters.
    void download_faults_data() {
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
        r->sim.set_clock(&r->link->download_timer);
        for (const PlannedFault& f : faults) r->sim.fault(f.kind, f.nth, f.fault, f.delay);
        QVERIFY(r->connect_and_read());
        verify_column1_holds_the_controller(192);
        QCOMPARE(r->blocks(Kind::Read), block_addresses(0x0670, 12));
        QVERIFY(r->dialogs.texts(Dialogs::Kind::Information).isEmpty());
        verify_usable();
        // Whatever was still on its way has arrived and is no reply to anything.
        QTest::qWait(200);
        QVERIFY(!r->L().transfer_running);
    }
    // 20 ticks without a reply: reported once, and the download waits for the box.
    void read_error_pauses_the_download_under_its_box_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no reply") << Fault::Silent << "Error#2 while reading from KEL";
        QTest::newRow("no reply, only garbage") << Fault::Garbage << "Error#1 while reading from KEL";
    }
    void read_error_pauses_the_download_under_its_box() {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        r->load(200);
        r->fill_controller(0x0670, 192);
        r->link->choose_variant(0);
        r->sim.fault_from_now(Kind::Read, fault, 20);
        int depth = 0, deepest = 0, sent_during_box = -1;
        bool timer_ran = true;
        r->dialogs.on_message = [&](const QString&) {
            deepest = std::max(deepest, ++depth);
            const int before = r->frames_of(Kind::Read);
            QTest::qWait(300);
            sent_during_box = r->frames_of(Kind::Read) - before;
            timer_ran = r->link->download_timer.isActive();
            --depth;
        };
        QVERIFY(r->connect_and_read());
        QCOMPARE(r->dialogs.texts(Dialogs::Kind::Information), QStringList{message});
        QCOMPARE(deepest, 1);
        QCOMPARE(sent_during_box, 0);
        QVERIFY(!timer_ran);
        QCOMPARE(r->frames_of(Kind::Read), 20 + 12);
        verify_column1_holds_the_controller(192);
    }
    void a_lost_line_ends_the_download_and_says_so() {
        r->load(200);
        r->link->choose_variant(0);
        connect(&r->sim, &ControllerSimulator::frame_received, this, [&](int i) {
            if (r->sim.frames[i].kind == Kind::Read && r->frames_of(Kind::Read) == 4) r->sim.hang_up();
        });
        QVERIFY(r->connect_and_read());
        QCOMPARE(r->dialogs.texts().size(), 1);
        QVERIFY(r->dialogs.texts().first().endsWith("while writing to PLC"));
        QVERIFY(!r->link->download_timer.isActive());
        QVERIFY(!r->L().transfer_running);
    }
};

QTEST_GUILESS_MAIN(KelLinkReadFaultsTest)
#include "tst_kel_link_read_faults.moc"
