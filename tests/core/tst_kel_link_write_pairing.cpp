// Which block an acknowledgement belongs to, when the line doubles, loses and spoils them.
// "O1" names no block, so only how many came and when can tell; each row is a fault the
// world has, and the controller ends up holding the table, or the upload stops with one
// box that says what the controller may now hold.
#include "tests/core/link_rig.h"

class KelLinkWritePairingTest : public LinkTest {
    Q_OBJECT

    static PlannedFault again(int write, int ms) { return {Kind::Write, write, Fault::Again, ms}; }
    static PlannedFault lost(int write) { return {Kind::Write, write, Fault::Drop}; }
    static PlannedFault unstored(int write) { return {Kind::Write, write, Fault::Unstored}; }

private slots:
    void init() { setup(); }
    void cleanup() { teardown(); }

    void the_controller_holds_the_table_data() {
        QTest::addColumn<Line>("line");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");

        // Writes 1 and 2 are both the first block, write 5 is the fourth.
        QTest::newRow("an acknowledgement lost")
            << Line::with({{Kind::Write, 5, Fault::Silent}}) << Outcome::Done << "";
        QTest::newRow("a block lost") << Line::with({lost(5)}) << Outcome::Done << "";
        QTest::newRow("an acknowledgement again 10 ms later, the next block lost")
            << Line::with({again(4, 10), lost(5)}) << Outcome::Done << "";
        QTest::newRow("an acknowledgement again 200 ms later, the next block lost")
            << Line::with({again(4, 200), lost(5)}) << Outcome::Done << "";
        QTest::newRow("an acknowledgement again 60 ms later") << Line::with({again(4, 60)}) << Outcome::Done << "";
        QTest::newRow("every acknowledgement again 60 ms later") << Line{}.doubled(60) << Outcome::Done << "";
        // Once it has doubled, the line stays doubtful: each block goes into a settled line,
        // so no copy is left to stand for the last block but one when that is lost.
        QTest::newRow("every acknowledgement again 60 ms later, a late block lost")
            << Line{}.doubled(60).with_faults({lost(12)}) << Outcome::Done << "";
        QTest::newRow("every third acknowledgement a byte short") << Line{}.shortened(3) << Outcome::Done << "";
        // On a line that answers 120 ms late, a copy 60 ms after the answer comes well
        // before the next block could be answered.
        QTest::newRow("120 ms late, an acknowledgement again 60 ms later, the next block lost")
            << Line::late(120).with_faults({again(4, 60), lost(5)}) << Outcome::Done << "";
        // A controller that answers the connect at once and its writes late: every frame
        // of the first block is answered, and no late answer stands for a later block.
        QTest::newRow("acknowledgements 400 ms late, the connect answered at once")
            << Line{}.answering_late(400) << Outcome::Done << "";
        QTest::newRow("acknowledgements 400 ms late, the connect answered at once, a block lost")
            << Line{}.answering_late(400).with_faults({lost(6)}) << Outcome::Done << "";
        // What no test of an acknowledgement can tell: a copy that comes right after the
        // next block went out, while that block was lost. The read-back finds the block,
        // and it is written again.
        QTest::newRow("an acknowledgement again 60 ms later, the next block lost, written again")
            << Line::with({again(4, 60), lost(5)}) << Outcome::Done << "";
        QTest::newRow("an acknowledgement again 200 ms later, a block three later lost, written again")
            << Line::with({again(4, 200), lost(7)}) << Outcome::Done << "";
        // A block the controller acknowledges and keeps as it was, whenever it is written:
        // the box names exactly its parameters (writes 1 and 2 are the first block, then
        // write 5 the fourth, and the two rounds that write it again).
        QTest::newRow("a block acknowledged and never stored")
            << Line::with({unstored(5), unstored(14), unstored(15)}) << Outcome::Differs
            << "The KEL holds other values than were uploaded for parameters 49 to 64. Upload again.";
        // Every block is stored, none acknowledged: the box says that the first may
        // hold its new values.
        QTest::newRow("stored, never acknowledged")
            << Line::from_frame(Kind::Write, 1, Fault::Silent) << Outcome::Stopped
            << "The PLC can not understand <PutParameter> #2\nThe KEL acknowledged none of the 12 blocks, but it "
               "may have taken parameters 1 to 16 without acknowledging them and now holds their new values; the "
               "other parameters keep their old values.\nUpload again, or read what the KEL holds with \"Update\".";
    }
    void the_controller_holds_the_table() {
        QFETCH(Line, line);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        upload_case(line, outcome, message, true);
        if (outcome == Outcome::Stopped) {
            // What the box says the controller may hold, it holds.
            for (int k = 1; k <= 16; ++k)
                QCOMPARE(r->sim.parameter(0x0670, k), word_of(r->state.grid1.cell(kValue, k)));
        }
    }
    // How soon an acknowledgement may come is learnt from the blocks written, not from the
    // connect or the reads: a line that reads slowly and stores at once, or that becomes
    // fast during the upload, has each block written once and taken at its word.
    void acknowledgements_at_their_own_pace_data() {
        QTest::addColumn<Line>("line");
        QTest::addColumn<int>("fast_from_block");  // acknowledged at once from this block on
        QTest::addColumn<int>("most_writes");      // of the 13 frames of a clean upload

        QTest::newRow("the connect and the reads 400 ms late, acknowledgements at once")
            << Line::late(400).answering_late(0) << 0 << 13;
        QTest::newRow("acknowledgements 400 ms late, at once from the tenth block on")
            << Line{}.answering_late(400) << 10 << 16;
    }
    void acknowledgements_at_their_own_pace() {
        QFETCH(Line, line);
        QFETCH(int, fast_from_block);
        QFETCH(int, most_writes);
        if (fast_from_block > 0) {
            connect(&r->sim, &ControllerSimulator::frame_received, this, [this, fast_from_block](int i) {
                if (r->sim.frames[i].kind == Kind::Write &&
                    r->sim.frames[i].address == 0x0670 + 32 * (fast_from_block - 1))
                    r->sim.set_latency_from(Kind::Write, 1, 0);
            });
        }
        upload_case(line, Outcome::Done, {}, true);
        const int writes = r->frames_of(Kind::Write);
        QVERIFY2(writes <= most_writes, qPrintable(QString("%1 writes").arg(writes)));
    }
};

QTEST_GUILESS_MAIN(KelLinkWritePairingTest)
#include "tst_kel_link_write_pairing.moc"
