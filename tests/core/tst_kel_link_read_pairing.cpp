// Which block a read reply belongs to, when the line doubles, loses and spoils answers.
// Each row is a fault the world has, and each rule of the pairing is the one that keeps a
// row right: a late copy of a reply is never taken for the block after it (it equals the
// reply taken for its own block), a reply that lost a byte is never read into what
// follows it, and two blocks that really are equal are still read. Every row ends with
// every value in its own row, whatever the two bytes after "QL" and the zero byte hold.
#include "tests/core/link_rig.h"

using HeaderBytes = ControllerSimulator::HeaderBytes;

class KelLinkReadPairingTest : public LinkTest {
    Q_OBJECT

    static PlannedFault again(int read, int ms) { return {Kind::Read, read, Fault::Again, ms}; }
    static PlannedFault lost(int read) { return {Kind::Read, read, Fault::Silent}; }

private slots:
    void init() { setup(); }
    void cleanup() { teardown(); }

    void every_value_lands_in_its_own_row_data() {
        QTest::addColumn<Line>("line");
        QTest::addColumn<int>("most_reads");  // of the 12 blocks, resends included

        struct Case {
            const char* name;
            Line line;
            int most_reads;
        };
        // Read 4 asks for block 4 (parameters 49 to 64), read 5 for block 5.
        const Case cases[] = {
            {"a copy 10 ms later, the next reply lost", Line::with({again(4, 10), lost(5)}), 16},
            {"a copy 60 ms later, the next reply lost", Line::with({again(4, 60), lost(5)}), 16},
            {"a copy 200 ms later, the next reply lost", Line::with({again(4, 200), lost(5)}), 16},
            {"a copy 60 ms later", Line::with({again(4, 60)}), 16},
            {"every reply again 60 ms later", Line{}.doubled(60), 16},
            {"every third reply a byte short", Line{}.shortened(3), 24},
            {"every fifth reply with a spoilt sum", Line{}.bad_sums(5), 12},
            {"a reply a byte short and a copy of it 10 ms later", Line::with({again(4, 10)}).shortened(1000, 4), 16},
            // Blocks 4 and 5 hold nothing but zeros, and so does block 10.
            {"equal blocks", Line{}.reserve({3, 4, 9}), 16},
            {"equal blocks, every reply again 60 ms later", Line{}.doubled(60).reserve({3, 4, 9}), 24},
            {"an equal block after a copy 60 ms later and a lost reply",
             Line::with({again(4, 60), lost(5)}).reserve({4}), 16},
            // Block 4 equals block 2, so it is read again; into that read comes the copy of
            // block 3's reply, while the answer to it is lost.
            {"an equal block, its second read answered by a late copy",
             Line::with({again(3, 110), lost(5)}).reserve({1, 3}), 20},
            // A controller that answers the connect at once and its reads late: the first
            // block is asked for again at every tick until the line's pace is known, and
            // the late answers to those requests come while later blocks are asked for.
            {"reads 120 ms late, the connect answered at once", Line{}.answering_late(120), 16},
            {"reads 400 ms late, the connect answered at once", Line{}.answering_late(400), 22},
            {"reads 1000 ms late, the connect answered at once", Line{}.answering_late(1000), 34},
            {"the connect 120 ms late, reads 400 ms late", Line::late(120).answering_late(400), 16},
            {"400 ms late from the 10th read", Line{}.answering_late(400, 10), 22},
        };
        for (const Case& c : cases) {
            QTest::addRow("%s, header zero", c.name) << c.line.headed(HeaderBytes::Zero) << c.most_reads;
            QTest::addRow("%s, header random", c.name) << c.line.headed(HeaderBytes::Random) << c.most_reads;
        }
    }
    void every_value_lands_in_its_own_row() {
        QFETCH(Line, line);
        QFETCH(int, most_reads);
        int reads = 0;
        download_case(line, Outcome::Done, {}, &reads);
        // At the line's pace: a spoilt answer costs a read, not a crawl.
        QVERIFY2(reads <= most_reads, qPrintable(QString("%1 reads").arg(reads)));
    }
    // A block whose every answer comes spoilt stops the download with the box of three read
    // errors, soon, and nothing is taken over.
    void a_block_that_keeps_failing_stops_the_download() {
        QElapsedTimer clock;
        clock.start();
        download_case(Line{}.shortened(1, 4), Outcome::Stopped,
                      "Error#2 while reading from KEL\nThe KEL gave no usable answer to parameters 49 to 64. The "
                      "download has stopped after 48 parameters; nothing was taken over.");
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(KelLinkReadPairingTest)
#include "tst_kel_link_read_pairing.moc"
