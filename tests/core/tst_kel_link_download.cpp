// The download (with the take-over answered Yes) against a line as the world has it, on
// simulated time: a controller that answers late, twice, not at all or with noise, a line
// that doubles, loses and spoils replies or goes silent for seconds, and a port that goes
// away. Whatever happens, column 1 holds the controller's values in their own rows, or the
// download stops with one box, shown with its timer stopped, and nothing is taken over;
// then Update, on a clean line, reads again.
//
// Which block a read reply belongs to is the point of most rows: a late copy of a reply is
// never taken for the block after it (it equals the reply taken for its own block), a
// reply that lost a byte is never read into what follows it, and two blocks that really
// are equal are still read, whatever the two bytes after "QL" and the zero byte hold.
#include "tests/core/link_rig.h"

using HeaderBytes = ControllerSimulator::HeaderBytes;

class KelLinkDownloadTest : public LinkTest {
    Q_OBJECT

    // Faults of the nth read of a block (both from 1), however often the blocks before it
    // were read: Late counts ticks of the download's timer, Again milliseconds.
    static PlannedFault read_of(int block, int nth, Fault f, int delay = 2) {
        return {Kind::Read, nth, f, delay, block};
    }
    static PlannedFault again(int block, int nth, int ms) { return read_of(block, nth, Fault::Again, ms); }
    static PlannedFault lost(int block, int nth) { return read_of(block, nth, Fault::Silent); }

private slots:
    void init() { setup(); }
    void cleanup() { teardown(); }

    void download_data() {
        QTest::addColumn<Line>("line");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");  // the start of the one box, if any
        // The reads (resends included) beyond those of a clean line (-1: any number).
        QTest::addColumn<int>("most_extra_reads");
        QTest::addColumn<int>("most_ms");  // of simulated time until it has ended (0: any)

        const auto done = [](const char* name, const Line& line) {
            QTest::newRow(name) << line << Outcome::Done << QString() << -1 << 0;
        };
        const auto stopped = [](const char* name, const Line& line, const QString& message, int most_ms = 0) {
            QTest::newRow(name) << line << Outcome::Stopped << message << -1 << most_ms;
        };
        const QString after_two_blocks =
            "The KEL gave no usable answer to parameters 33 to 48. The download has "
            "stopped after 32 parameters; nothing was taken over.";

        // A line that answers twice, not at all, or with noise between its answers.
        done("clean line", Line{});
        done("answers twice, back to back", Line{}.doubled(0));
        done("answers twice, 200 ms apart", Line{}.doubled(200));
        done("an answer lost, a request lost", Line::with({lost(5, 1), read_of(9, 1, Fault::Drop)}));
        done("noise after every answer", Line::noisy());
        stopped("silent from the fourth block", Line::from_block(Kind::Read, 4, Fault::Silent),
                "Error#2 while reading from KEL\nThe KEL gave no usable answer to parameters 49 to 64. The download "
                "has stopped after 48 parameters");
        stopped("only noise from the fourth block", Line::from_block(Kind::Read, 4, Fault::Garbage),
                "Error#1 while reading from KEL\nThe KEL gave no usable answer");
        QTest::newRow("the port vanishes") << Line::vanishing_at(Kind::Read, 6) << Outcome::Lost
                                           << QString("The port COM1 (/dev/COM1) is gone") << -1 << 0;

        // Faults of single frames: whatever comes late or twice, no value lands in another
        // block's parameters. On a clean line a block is read twice: the second read is the
        // one that completes it, so what it gets twice stands right before the next block.
        done("late reply, next request lost", Line::with({read_of(3, 1, Fault::Late, 2), read_of(4, 1, Fault::Drop)}));
        done("late reply after three ticks", Line::with({read_of(2, 1, Fault::Late, 3), read_of(4, 1, Fault::Drop)}));
        done("answered twice", Line::with({read_of(2, 2, Fault::Twice)}));
        done("answered twice, next request lost",
             Line::with({read_of(2, 2, Fault::Twice), read_of(3, 1, Fault::Drop)}));
        done("garbage", Line::with({read_of(4, 1, Fault::Garbage)}));
        done("wrong checksum refused", Line::with({read_of(3, 1, Fault::BadChecksum)}));
        done("request lost", Line::with({read_of(6, 1, Fault::Drop)}));
        done("silent for three requests", Line::with({lost(2, 1), lost(2, 2), lost(2, 3)}));
        done("last block late", Line::with({read_of(12, 1, Fault::Late, 2)}));

        // Silence ends a download by time: one of up to 10 s, on an otherwise clean line, is
        // ridden out without a box however many requests go into it, and so is one too short
        // for twenty reads into it; a longer one ends the download with one box (the fixture
        // checks both). A line that answers, but never usably, ends it after three read
        // errors of twenty reads.
        done("silent for 5 s from the third block", Line{}.silent_from(Kind::Read, 3, 5000));
        done("silent for 9.5 s from the third block", Line{}.silent_from(Kind::Read, 3, 9500));
        done("silent for 12 s from the third block", Line{}.silent_from(Kind::Read, 3, 12000));
        stopped("silent for 20 s from the third block", Line{}.silent_from(Kind::Read, 3, 20000),
                "Error#2 while reading from KEL\n" + after_two_blocks);
        done("only garbage for 15 requests", Line::from_block(Kind::Read, 3, Fault::Garbage, 15));
        stopped("no reply for good", Line::from_block(Kind::Read, 3, Fault::Silent, 1000),
                "Error#2 while reading from KEL\n" + after_two_blocks);
        stopped("only garbage for good", Line::from_block(Kind::Read, 3, Fault::Garbage, 1000),
                "Error#1 while reading from KEL\n" + after_two_blocks);
        // A block whose every answer comes spoilt (from the 7th, the first for block 4, on):
        // the box of three read errors, in bounded time. Its 60 reads are sent again into a
        // line that gave no usable answer, up to 4 s apart: about 60 s.
        stopped("a block that keeps failing", Line{}.shortened(1, 7),
                "Error#2 while reading from KEL\nThe KEL gave no usable answer to parameters 49 to 64. The download "
                "has stopped after 48 parameters; nothing was taken over.",
                70000);

        // A slow controller: the link waits for its answers instead of taking a late one
        // for the next block.
        done("answers 120 ms late", Line::late(120));
        done("answers 400 ms late", Line::late(400));
        done("answers 1 s late", Line::late(1000));
        done("answers 0 to 1 s late, per request", Line::late_per_request());
        done("120 ms late and twice, 200 ms apart", Line::late(120).doubled(200));

        // Copies, lost and spoilt replies, equal blocks, with either header, each at the
        // line's pace: a fault costs a few reads, not a crawl. Every block is read twice on
        // a clean line (24 reads) and three times on one that has shown faults (for 64
        // frames after each), so one fault early in the download makes each block after it
        // cost a read more, 12 at most; a bound of 14 gives the fault itself two reads
        // more. Block 4 holds parameters 49 to 64; on a clean line its second read is the
        // one that completes it.
        struct Case {
            const char* name;
            Line line;
            int most_extra_reads;
        };
        const Case cases[] = {
            {"a copy 10 ms later, the next reply lost", Line::with({again(4, 2, 10), lost(5, 1)}), 14},
            {"a copy 60 ms later, the next reply lost", Line::with({again(4, 2, 60), lost(5, 1)}), 14},
            {"a copy 200 ms later, the next reply lost", Line::with({again(4, 2, 200), lost(5, 1)}), 14},
            {"a copy 60 ms later", Line::with({again(4, 2, 60)}), 14},
            // Copies from the first block on: three reads for each (12), and a read more
            // where a copy leaves a block in doubt.
            {"every reply again 60 ms later", Line{}.doubled(60), 14},
            // Three reads for every block (12), and a read again for each spoilt reply: a
            // third of some 50, 18; and a margin of 2.
            {"every third reply a byte short", Line{}.shortened(3), 32},
            // The sum is not what a reply is judged by: the words of both reads agree.
            {"every fifth reply with a spoilt sum", Line{}.bad_sums(5), 0},
            // The 8th answer is block 4's second.
            {"a reply a byte short and a copy of it 10 ms later", Line::with({again(4, 2, 10)}).shortened(1000, 8), 14},
            // Blocks 4 and 5 hold nothing but zeros, and so does block 10: each is read into
            // a clear line, which a clean line gives at once.
            {"equal blocks", Line{}.reserve({3, 4, 9}), 4},
            // Copies of every reply: three reads for every block, and the blocks of zeros
            // wait for the copies before they are read again.
            {"equal blocks, every reply again 60 ms later", Line{}.doubled(60).reserve({3, 4, 9}), 16},
            {"an equal block after a copy 60 ms later and a lost reply",
             Line::with({again(4, 2, 60), lost(5, 1)}).reserve({4}), 14},
            // Block 4 equals block 2, so it waits for a clear line; its second read is lost,
            // and into the read after it comes a copy of block 3's last reply.
            {"an equal block, its second read answered by a late copy",
             Line::with({again(3, 2, 110), lost(4, 2)}).reserve({1, 3}), 14},
            // A controller that answers the connect at once and its reads late: until the
            // line's pace is known, the first block is asked for again at waits that double
            // from one tick to 400 ms, and the late answers to those requests come while
            // later blocks are asked for: a read or two for each doubling, and a margin.
            {"reads 120 ms late, the connect answered at once", Line{}.answering_late(120), 4},
            {"reads 400 ms late, the connect answered at once", Line{}.answering_late(400), 6},
            {"reads 1000 ms late, the connect answered at once", Line{}.answering_late(1000), 8},
            {"the connect 120 ms late, reads 400 ms late", Line::late(120).answering_late(400), 6},
            // Read 19 is block 10's first on a clean line.
            {"400 ms late from block 10 on", Line{}.answering_late(400, 19), 6},
        };
        for (const Case& c : cases) {
            QTest::addRow("%s, header zero", c.name)
                << c.line.headed(HeaderBytes::Zero) << Outcome::Done << QString() << c.most_extra_reads << 0;
            QTest::addRow("%s, header random", c.name)
                << c.line.headed(HeaderBytes::Random) << Outcome::Done << QString() << c.most_extra_reads << 0;
        }
    }
    void download() {
        QFETCH(Line, line);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        QFETCH(int, most_extra_reads);
        QFETCH(int, most_ms);
        download_case(line, outcome, message, most_extra_reads, most_ms);
    }
};

QTEST_GUILESS_MAIN(KelLinkDownloadTest)
#include "tst_kel_link_download.moc"
