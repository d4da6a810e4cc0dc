// The link's core on its own, fed bytes at the times they arrive and the ticks of the
// timer: what it takes, what it reads again, and when it gives up. The campaign
// (tst_link_campaign) tries it against random lines; these rows pin down its rules on the
// smallest input that shows them.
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

// The same reply with a data byte changed so that its parity still holds: its length kept.
QByteArray spoilt(const QByteArray& r, int data_byte = 9) {
    QByteArray s = r;
    s[6 + data_byte] = char(s[6 + data_byte] ^ 0x03);
    return s;
}

// The core in a download, on simulated time: ticks every 50 ms, bytes in between.
struct Reading {
    LinkCore core;
    qint64 now = 0;
    std::vector<Taken> taken;
    std::optional<Result> result;
    int reads = 0;
    int read_errors = 0;  // counted by the core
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
        read_errors += out.read_error;
        taken.insert(taken.end(), out.taken.begin(), out.taken.end());
        if (out.result) result = out.result;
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
    // Every read asked for is answered with what `answer` gives for its number (counted
    // from 1), 10 ms later; empty: no answer. Until `done` or `most` ticks.
    void answer_reads(const std::function<QByteArray(int)>& answer, const std::function<bool()>& done, int most = 400) {
        int answered = 0;
        for (int i = 0; i < most && !done(); ++i) {
            while (answered < reads && !done()) {
                const QByteArray a = answer(++answered);
                if (!a.isEmpty()) arrive(10, a);
            }
            if (!done()) tick();
        }
    }
};

}  // namespace

class LinkCoreTest : public QObject {
    Q_OBJECT

private slots:
    // No block on one read: the replies to the reads of a block, in order, and whether and
    // what it is taken with. Words no other block holds need two reads that agree, three once
    // the line has shown a fault, and twice as many as were answered otherwise; a spoilt
    // reply (its length kept, its parity too) agrees with no other.
    void reads_that_agree_data() {
        QTest::addColumn<QVector<QByteArray>>("answers");  // to the reads of block 0, in order
        QTest::addColumn<int>("taken_after");              // reads; 0: not taken
        const QByteArray t = reply(block_words(1));
        QTest::newRow("two alike") << QVector<QByteArray>{t, t} << 2;
        QTest::newRow("one spoilt, then three alike") << QVector<QByteArray>{spoilt(t), t, t, t} << 4;
        QTest::newRow("spoilt in the second read") << QVector<QByteArray>{t, spoilt(t), t, t} << 4;
        QTest::newRow("every 3rd spoilt, from the first")
            << QVector<QByteArray>{spoilt(t), t, t, spoilt(t, 3), t, t} << 6;
        QTest::newRow("spoilt alike, not in a row")
            << QVector<QByteArray>{spoilt(t), t, spoilt(t), t, spoilt(t), t} << 0;
    }
    void reads_that_agree() {
        QFETCH(QVector<QByteArray>, answers);
        QFETCH(int, taken_after);
        Reading r(2);
        r.answer_reads([&](int n) { return n <= answers.size() ? answers[n - 1] : QByteArray(); },
                       [&] { return !r.taken.empty() || r.reads > answers.size(); }, 40);
        if (taken_after == 0) {
            QVERIFY(r.taken.empty());
            return;
        }
        QCOMPARE(r.taken.size(), size_t(1));
        QCOMPARE(r.taken.front().words, block_words(1));
        QCOMPARE(r.reads, taken_after + 1);  // and the next block asked for
        QCOMPARE(r.last_read, QByteArray("0C20"));
    }

    // A reply that lost a byte, and a noise byte after it in a chunk of its own, look like
    // a whole reply: such a reply agrees with nothing, even with one spoilt alike.
    void a_byte_short_and_a_stray_byte_agree_with_nothing() {
        Reading r(2);
        const QByteArray t = reply(block_words(1));
        const QByteArray short_one = t.left(20) + t.mid(21);
        for (int i = 0; i < 2; ++i) {
            r.arrive(10, short_one);
            r.arrive(10, QByteArray(1, char(0x5A)));
            for (int k = 0; k < 20 && r.reads == i + 1; ++k) r.tick();
        }
        QVERIFY(r.taken.empty());
        r.answer_reads([&](int n) { return n > 2 ? t : QByteArray(); }, [&] { return !r.taken.empty(); });
        QCOMPARE(r.taken.size(), size_t(1));
        QCOMPARE(r.taken.front().words, block_words(1));
    }

    // On a clean line the read that confirms goes out as the first reply comes, so a block
    // costs one tick.
    void the_confirming_read_goes_at_once() {
        Reading r(3);
        const QByteArray t = reply(block_words(1));
        r.arrive(10, t);
        QCOMPARE(r.reads, 2);  // at once, not at the tick
        r.arrive(10, t);
        r.tick();
        QCOMPARE(r.taken.size(), size_t(1));
        QCOMPARE(r.now, qint64(kTickMs));
    }

    // A reply that lost bytes is never read on into the reply after it, wherever the lost
    // byte was: the reply after it still starts where it starts.
    void a_short_reply_ends_where_the_next_begins() {
        Reading r(2);
        const QByteArray first = reply(block_words(1));
        r.arrive(10, first.left(12) + first.mid(13));
        r.arrive(10, first);
        // The reply after the short one, in a chunk of its own, is one of the three a line
        // that lost bytes needs: two reads more take the block.
        r.answer_reads([&](int n) { return n == 2 || n == 3 ? first : QByteArray(); },
                       [&] { return !r.taken.empty() || r.reads > 3; });
        QCOMPARE(r.taken.size(), size_t(1));
        QCOMPARE(r.taken.front().words, block_words(1));
    }

    // Words another block holds (a reserve block of zeros after another): the copy of the
    // block before cannot be told from them, so they are taken only from reads into a
    // clear line, the last judged once its own answer can no longer come.
    void another_blocks_words_wait_for_a_clear_line() {
        Reading r(3);
        const QByteArray zeros = reply(Words(kBlockWords, 0));
        r.arrive(10, zeros);
        r.arrive(10, zeros);
        r.tick();
        QCOMPARE(r.taken.size(), size_t(1));  // the first zeros: no other block holds them
        r.arrive(10, zeros);
        r.arrive(10, zeros);
        r.tick();
        QCOMPARE(r.taken.size(), size_t(1));  // not yet: the last read is judged later
        for (int i = 0; i < 10 && r.taken.size() == 1; ++i) r.tick();
        QCOMPARE(r.taken.size(), size_t(2));
        QVERIFY(r.now >= 3 * kTickMs);
    }

    // A line that answers but never usably ends the reading after three read errors of
    // twenty reads; a silent one only once nothing has come for 10 s with twenty reads
    // into it, however fast it was asked.
    void when_a_reading_gives_up_data() {
        QTest::addColumn<bool>("answers");
        QTest::newRow("nothing comes") << false;
        QTest::newRow("only noise comes") << true;
    }
    void when_a_reading_gives_up() {
        QFETCH(bool, answers);
        Reading r(2);
        for (int i = 0; i < 4000 && !r.result; ++i) {
            if (answers && r.reads > 0) r.arrive(5, QByteArray(41, char(0x55)));
            r.tick();
        }
        QVERIFY(r.result);
        QCOMPARE(r.result->ending, Ending::DownloadStopped);
        QCOMPARE(r.result->block, 0);
        QCOMPARE(r.result->noise, answers);
        if (answers) {
            QCOMPARE(r.read_errors, kReadErrorsToStop);
            QCOMPARE(r.reads, kReadErrorsToStop * kReadRetries);
        } else {
            // By time, not by read errors: however seldom a request goes into the silence.
            QVERIFY2(r.now >= kSilenceToStopMs && r.now < 2 * kSilenceToStopMs, qPrintable(QString::number(r.now)));
            QVERIFY(r.reads >= kSilentReadsToStop);
        }
    }
    // A silence shorter than that, and the line answers again: the block is taken.
    void a_silence_of_seconds_is_ridden_out() {
        Reading r(2);
        for (int i = 0; i < 8000 / kTickMs; ++i) r.tick();
        QVERIFY(!r.result);
        const QByteArray t = reply(block_words(1));
        r.answer_reads([&](int) { return t; }, [&] { return !r.taken.empty(); });
        QCOMPARE(r.taken.size(), size_t(1));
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

    // Every rule has a name and its words in the header, once.
    void the_rules_are_stated() {
        const auto rules = LinkCore::rules();
        QVERIFY(rules.size() > 10);
        QSet<QString> names;
        for (const auto& [name, text] : rules) {
            QVERIFY(!names.contains(name));
            names.insert(name);
            QVERIFY2(QString(text).endsWith('.'), name);
        }
    }
};

QTEST_GUILESS_MAIN(LinkCoreTest)
#include "tst_link_core.moc"
