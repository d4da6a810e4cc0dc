// The upload against the faults of the line: the controller ends up holding exactly the
// table, and no late acknowledgement stands for a block that was not written.
#include "tests/core/link_rig.h"

class KelLinkWriteFaultsTest : public LinkTest {
    Q_OBJECT

private slots:
    void init() { setup(); }
    void cleanup() { teardown(); }
    // The upload against the faults of the line: the controller ends up holding exactly
    // the table, whatever comes late or twice.
    void upload_faults_data() {
        QTest::addColumn<QVector<PlannedFault>>("faults");
        QTest::newRow("late acknowledgement, next block lost")
            << QVector<PlannedFault>{{Kind::Write, 3, Fault::Late, 4}, {Kind::Write, 5, Fault::Drop}};
        QTest::newRow("late acknowledgement after the resend's")
            << QVector<PlannedFault>{{Kind::Write, 4, Fault::Late, 5}, {Kind::Write, 6, Fault::Drop},
                                     {Kind::Write, 7, Fault::Drop}};
        QTest::newRow("acknowledged twice, next block lost")
            << QVector<PlannedFault>{{Kind::Write, 2, Fault::Twice}, {Kind::Write, 3, Fault::Drop}};
        QTest::newRow("garbage") << QVector<PlannedFault>{{Kind::Write, 4, Fault::Garbage}};
        QTest::newRow("wrong checksum refused") << QVector<PlannedFault>{{Kind::Write, 5, Fault::BadChecksum}};
        QTest::newRow("block lost") << QVector<PlannedFault>{{Kind::Write, 6, Fault::Drop}};
        QTest::newRow("stored, never acknowledged") << QVector<PlannedFault>{{Kind::Write, 8, Fault::Silent}};
        QTest::newRow("last block late") << QVector<PlannedFault>{{Kind::Write, 13, Fault::Late, 4}};
    }
    void upload_faults() {
        QFETCH(QVector<PlannedFault>, faults);
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        for (int k = 1; k <= 192; ++k)
            if (k % 10) r->state.grid1.set_cell(kValue, k, QString::number((k * 5) % 1000));
        r->sim.set_clock(&r->link->upload_timer);
        for (const PlannedFault& f : faults) r->sim.fault(f.kind, f.nth, f.fault, f.delay);
        const int frames_before = int(r->sim.frames.size());
        r->link->upload();
        QVERIFY(r->wait_upload());
        verify_controller_holds_the_table(0x0670, 192);
        // Every block in order; a block whose acknowledgement a late one stood for is found
        // by the read-back and written again after it.
        QCOMPARE(r->blocks(Kind::Write).mid(0, 12), QVector<int>{0x0670} + block_addresses(0x0670, 12).mid(1));
        QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
        verify_upload_ended_and_read_back(frames_before, 0x0670, 12);
        verify_usable();
    }
};

QTEST_GUILESS_MAIN(KelLinkWriteFaultsTest)
#include "tst_kel_link_write_faults.moc"
