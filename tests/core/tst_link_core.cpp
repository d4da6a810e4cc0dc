// The link's core on its own, fed bytes at the times they arrive and the ticks of the
// timer: what it takes at once, what it reads again, and what it counts as whose answer.
// The campaign (tst_link_campaign) tries it against random lines; these rows pin down
// each rule on the smallest input that shows it.
#include "core/model/link_core.h"

#include <QtTest>

using namespace link_core;

namespace {

constexpr int kStart = 0x0C00;

// A read reply as the controller sends it: "QL", a zero byte, two bytes, the count, the
// words, and three bytes this program does not use.
QByteArray reply(const Words& words, char count = 0x20) {
    QByteArray r("QL", 2);
    r.append(char(0));
    r.append(2, char(0x11));
    r.append(count);
    for (quint16 w : words) {
        r.append(char(w >> 8));
        r.append(char(w & 0xFF));
    }
    r.append("\x12\x34\x0d", 3);
    return r;
}

Words block_words(int seed) {
    Words w;
    for (int i = 0; i < kBlockWords; ++i) w.append(quint16(seed * 100 + i + 1));
    return w;
}

// The core in a download, on simulated time: ticks every 50 ms, bytes in between.
struct Reading {
    LinkCore core;
    qint64 now = 0;
    std::vector<Taken> taken;
    int reads = 0;
    QByteArray last_read;

    explicit Reading(int blocks, int connect_ms = 10) {
        core.open_line();
        core.connected(connect_ms);
        apply(core.start_download(blocks, kStart, now));
    }
    void apply(const Out& out) {
        for (const Frame& f : out.frames)
            if (f.bytes.startsWith("VL")) {
                ++reads;
                last_read = f.bytes.mid(2, 4);
            }
        taken.insert(taken.end(), out.taken.begin(), out.taken.end());
    }
    void arrive(qint64 after_ms, const QByteArray& bytes) {
        now += after_ms;
        apply(core.received(bytes, now));
    }
    // Time passes to the next tick, and the tick runs.
    void tick() {
        now = (now / kTickMs + 1) * kTickMs;
        apply(core.tick(now));
    }
};

}  // namespace

class LinkCoreTest : public QObject {
    Q_OBJECT

private slots:
    // What the first reply of a block is taken for, judged by the pieces it came in.
    void one_reply_taken_at_once_data() {
        QTest::addColumn<QVector<QByteArray>>("pieces");  // 10 ms apart
        QTest::addColumn<bool>("at_once");
        const QByteArray r = reply(block_words(1));
        QTest::newRow("whole, in one piece") << QVector<QByteArray>{r} << true;
        QTest::newRow("whole, in two pieces of its own") << QVector<QByteArray>{r.left(30), r.mid(30)} << true;
        QTest::newRow("twice, back to back") << QVector<QByteArray>{r + r} << true;
        // A reply that lost a byte and a noise byte after it look like a whole reply.
        QTest::newRow("a byte short, then a stray byte")
            << QVector<QByteArray>{r.left(20) + r.mid(21), QByteArray(1, char(0x5A))} << false;
        QTest::newRow("split before its last byte") << QVector<QByteArray>{r.left(40), r.mid(40)} << false;
        QTest::newRow("noise, then the reply, in one piece") << QVector<QByteArray>{"\x55\xAA" + r} << false;
        QTest::newRow("the reply, then noise, in one piece") << QVector<QByteArray>{r + "\x55\xAA"} << false;
        QTest::newRow("ten words") << QVector<QByteArray>{reply(block_words(1).mid(0, 10), 0x14)} << false;
    }
    void one_reply_taken_at_once() {
        QFETCH(QVector<QByteArray>, pieces);
        QFETCH(bool, at_once);
        Reading r(2);
        for (const QByteArray& p : pieces) r.arrive(10, p);
        r.tick();
        QCOMPARE(!r.taken.empty(), at_once);
        if (at_once) {
            QCOMPARE(r.taken.front().block, 0);
            QCOMPARE(r.taken.front().words, block_words(1));
            QCOMPARE(r.last_read, QByteArray("0C20"));  // on to the next block
        } else {
            for (int i = 0; i < 6 && r.reads == 1; ++i) r.tick();
            QVERIFY(r.taken.empty());
            QCOMPARE(r.last_read, QByteArray("0C00"));  // the block is asked for again
            QCOMPARE(r.reads, 2);
        }
    }

    // A reply that lost bytes is never read on into the reply after it, wherever the lost
    // byte was: the reply after it still starts where it starts.
    void a_short_reply_ends_where_the_next_begins() {
        Reading r(2);
        const QByteArray first = reply(block_words(1));
        r.arrive(10, first.left(12) + first.mid(13));
        for (int i = 0; i < 6 && r.reads == 1; ++i) r.tick();
        QVERIFY(r.taken.empty());
        QCOMPARE(r.reads, 2);  // asked again
        r.arrive(10, first);
        r.tick();
        QCOMPARE(r.taken.size(), size_t(1));
        QCOMPARE(r.taken.front().words, block_words(1));
    }

    // A reply equal to one taken for another block may be a copy of that one: it is taken
    // only when two reads of the block, each sent into a settled line, answer with it
    // alone, the second waited out until no answer to it can still come.
    void a_block_equal_to_another_is_read_twice() {
        Reading r(3);
        const QByteArray zeros = reply(Words(kBlockWords, 0));
        r.arrive(10, zeros);
        r.tick();
        QCOMPARE(r.taken.size(), size_t(1));  // the first of its words: taken at once
        r.arrive(10, zeros);
        r.tick();
        QCOMPARE(r.taken.size(), size_t(1));
        QCOMPARE(r.reads, 3);  // block 1 asked for again at once: the line has settled
        r.arrive(10, zeros);
        for (int i = 0; i < 4 && r.taken.size() == 1; ++i) r.tick();
        QCOMPARE(r.taken.size(), size_t(2));
        QCOMPARE(r.taken.back().block, 1);
        QCOMPARE(r.reads, 4);
    }
    // Block 0 was asked twice before its first answer came; the second answer comes late,
    // in block 1's read, holding block 0's words: it answers block 0's frame, and block 1
    // is taken with its own words. The same with a copy of block 0's reply in place of
    // block 1's lost answer: the read that should confirm it answers otherwise.
    void a_late_answer_between_the_reads_is_no_confirmation_data() {
        QTest::addColumn<bool>("asked_twice");
        QTest::newRow("the late answer to block 0's second read") << true;
        QTest::newRow("a copy of block 0's reply, block 1's answer lost") << false;
    }
    void a_late_answer_between_the_reads_is_no_confirmation() {
        QFETCH(bool, asked_twice);
        Reading r(3, 100);
        const QByteArray zeros = reply(Words(kBlockWords, 0));
        const QByteArray mine = reply(block_words(2));
        if (asked_twice) {
            r.tick();  // no answer yet: block 0 is asked again
            QCOMPARE(r.reads, 2);
            r.arrive(50, zeros);
        } else {
            r.arrive(100, zeros);
        }
        r.tick();
        QCOMPARE(r.taken.size(), size_t(1));
        QCOMPARE(r.last_read, QByteArray("0C20"));
        r.arrive(40, zeros);
        for (int i = 0; i < 2; ++i) r.tick();
        QCOMPARE(r.taken.size(), size_t(1));
        QCOMPARE(r.last_read, QByteArray("0C20"));
        r.arrive(60, mine);
        for (int i = 0; i < 4 && r.taken.size() == 1; ++i) r.tick();
        QCOMPARE(r.taken.size(), size_t(2));
        QCOMPARE(r.taken.back().block, 1);
        QCOMPARE(r.taken.back().words, block_words(2));
    }

    // A reply taken before is known: a copy of it that comes after the next block went out
    // is counted for no frame and taken for nothing, and the next block's own answer is.
    void a_copy_of_the_block_before_is_not_the_next_block() {
        Reading r(3);
        const QByteArray first = reply(block_words(1));
        r.arrive(10, first);
        r.tick();
        QCOMPARE(r.taken.size(), size_t(1));
        r.arrive(5, first);  // again, into block 1's read
        r.tick();
        QCOMPARE(r.taken.size(), size_t(1));
        r.arrive(10, reply(block_words(2)));
        for (int i = 0; i < 4 && r.taken.size() == 1; ++i) r.tick();
        QCOMPARE(r.taken.size(), size_t(2));
        QCOMPARE(r.taken.back().words, block_words(2));
    }

    // Three read errors in a row, each twenty reads without a usable reply, end the reading.
    void read_errors_count_reads() {
        Reading r(2);
        int errors = 0;
        std::optional<Result> result;
        for (int i = 0; i < 2000 && !result; ++i) {
            r.now = (r.now / kTickMs + 1) * kTickMs;
            const Out out = r.core.tick(r.now);
            errors += out.read_error;
            result = out.result;
            for (const Frame& f : out.frames) r.reads += f.bytes.startsWith("VL");
        }
        QVERIFY(result);
        QCOMPARE(result->ending, Ending::DownloadStopped);
        QCOMPARE(result->block, 0);
        QVERIFY(!result->noise);
        QCOMPARE(errors, 3);
        QCOMPARE(r.reads, 3 * kReadRetries);
    }

    // During an upload, a copy of a read reply that holds the bytes "O1" is no
    // acknowledgement: the block waits for its own.
    void an_o1_inside_a_reply_is_no_acknowledgement() {
        LinkCore core;
        core.open_line();
        core.connected(5);
        std::vector<quint16> values(2 * kBlockWords, 7);
        qint64 now = 0;
        int writes = 0;
        const auto apply = [&](const Out& out) {
            for (const Frame& f : out.frames) writes += f.bytes.startsWith("P1");
        };
        apply(core.start_upload(values, kStart, now));
        QCOMPARE(writes, 1);
        Words w = block_words(3);
        w[4] = 0x4F31;
        core.received(reply(w), now + 10);
        for (int i = 0; i < 2; ++i) apply(core.tick(now += kTickMs));
        QCOMPARE(writes, 1);  // still waiting, not on to the block written again
        core.received("O1", now + 5);
        apply(core.tick(now += kTickMs));
        QCOMPARE(writes, 2);
    }
};

QTEST_GUILESS_MAIN(LinkCoreTest)
#include "tst_link_core.moc"
