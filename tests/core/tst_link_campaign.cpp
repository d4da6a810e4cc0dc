// The link's core against thousands of lines that mix the faults of the world at random,
// on simulated time: on each, every value taken is the controller's own, an upload
// succeeds only when the controller holds what was sent, every box names exactly what
// differs, and a line that loses or spoils at most one answer in ten ends in success.
#include "tests/support/line/line_sim.h"

#include <QtTest>

#include <cstdio>

using line_sim::Mixture;
using line_sim::mixture_of;
Q_DECLARE_METATYPE(Mixture)

class LinkCampaignTest : public QObject {
    Q_OBJECT

    // The sample plant's reserve blocks of zeros.
    static std::vector<int> plant_zeros() { return {15, 16, 17, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}; }

    // The columns of both tables, and a row of them; a row without a seed of its own takes
    // its name's.
    static void columns() {
        QTest::addColumn<Mixture>("m");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<double>("within");
        QTest::addColumn<double>("writes_within");  // the upload's writes against their floor
    }
    static void row(const char* name, Mixture m, bool succeeds, double within = 0, double writes_within = 0) {
        if (m.seed == 0) m.seed = qHash(QByteArray(name));
        QTest::newRow(name) << m << succeeds << within << writes_within;
    }

private slots:
    // Mixtures that broke the link before, each as a row. Every one keeps the promise; on
    // those marked so the download, the upload with its read-back and "Update" all end
    // in success, where a bound is given each reading within that many times its floor;
    // and "ru" goes out while an acknowledgement is on its way only after an upload gave
    // up. A row taken from the campaign keeps its seed, which draws what the line does.
    void the_mixtures_that_broke_it_data() {
        columns();
        Mixture m;
        m.short_every = 3;
        m.stray_every = 2;
        m.stray_min_ms = m.stray_max_ms = 20;
        row("every 3rd reply a byte short, a stray byte 20 ms after every 2nd answer", m, false);

        m = {};
        m.latency_ms = 185;
        m.again_every = 2;
        m.again_min_ms = m.again_max_ms = 208;
        m.again_of = Mixture::Kinds::Reads;
        row("reads 185 ms late, \"CN\" at once, every 2nd reply again 208 ms later", m, true);
        m.latency_ms = 398;
        m.again_every = 4;
        m.again_min_ms = m.again_max_ms = 366;
        row("reads 398 ms late, every 4th reply again 366 ms later", m, true);
        m = {};
        m.latency_ms = 540;
        m.echo_every = 6;
        m.echo_min_ms = m.echo_max_ms = 2450;
        m.again_of = Mixture::Kinds::Reads;
        row("reads 540 ms late, every 6th reply again 2.45 s later", m, true);

        m = {};
        m.change_from = 19;
        m.change_ms = 433;
        m.lost_read_answers = {5, 11, 14, 22, 23};
        row("433 ms late from the 19th read, the replies to reads 5, 11, 14, 22 and 23 lost", m, true);

        m = {};
        m.zero_blocks = plant_zeros();
        m.jitter_ms = 230;
        row("reserve blocks of zeros, jitter 230 ms", m, true);
        m.jitter_ms = 0;
        m.again_every = 1;
        m.again_min_ms = m.again_max_ms = 130;
        m.again_of = Mixture::Kinds::Reads;
        row("reserve blocks of zeros, every reply again 130 ms later", m, true);
        m.again_every = 0;
        m.latency_ms = m.connect_ms = 505;
        m.lose_reply = 13;
        row("reserve blocks of zeros, 505 ms late, 13 % of the replies lost", m, true);
        m = {};
        m.zero_blocks = plant_zeros();
        m.again_every = 1;
        m.again_min_ms = 200;
        m.again_max_ms = 300;
        m.again_of = Mixture::Kinds::Writes;
        row("reserve blocks of zeros, every \"O1\" again 200-300 ms later", m, true);

        m = {};
        m.lose_write_every = 5;
        m.again_every = 1;
        m.again_min_ms = m.again_max_ms = 200;
        m.again_of = Mixture::Kinds::Writes;
        row("every 5th write lost, every \"O1\" again 200 ms later", m, false);

        m = {};
        m.lost_write_answers = {1};
        row("the first block's \"O1\" lost", m, true);
        m = {};
        m.lost_writes = {1};
        row("the first block's write lost", m, true);

        m = {};
        m.latency_ms = m.connect_ms = 210;
        m.split_every = 2;
        m.split_min_ms = m.split_max_ms = 180;
        row("reads 210 ms late, every 2nd reply split 180 ms apart", m, true);

        m = {};
        m.change_from = 10;
        m.change_writes = true;
        m.change_ms = 400;
        row("\"O1\" 400 ms late from the 10th write", m, true);
        // Lines of the campaign that broke the promise without one of the rules, kept by
        // their seed.
        row("339 ms late, silent 3.8 s in the read-back: \"ru\" after the last block's own \"O1\"", mixture_of(6735),
            false);
        row("every 2nd reply a byte short, in chunks, a latency that grows: no copy, no echo time", mixture_of(3811),
            false);
        row("every answer again 350 ms later, short replies, three chunks: a zero block that got a far reply",
            mixture_of(14245), false);
        row("every answer again 0.2-3.4 s later, writes that slow down: \"ru\" waits out the copies of \"O1\"",
            mixture_of(3315), true);
        row("a download stopped, its last block's replies copied 2-3 s later into the read-back", mixture_of(5021),
            false);
        row("1.8 s late, two bytes lost and noise inside every 6th reply: a spoilt answer is no copy", mixture_of(1476),
            false);
        row("copies 3-3.5 s later, replies in three chunks: resends into silence back off", mixture_of(1085), false);
        row("copies 178-285 ms later, a silence of 6 s, short and spoilt replies: a spoilt copy of zeros is not taken",
            mixture_of(320), false);
        row("acknowledgements a byte short and lost: an upload that gives up starts the KEL", mixture_of(1242), false);
        // A line that becomes faster: an acknowledgement sooner than the line answered, and
        // nothing else until none could still come.
        m = {};
        m.latency_ms = m.connect_ms = 400;
        m.change_from = 10;
        m.change_writes = true;
        m.change_ms = 0;
        row("\"O1\" 400 ms late, at once from the 10th write on", m, true, 2.5, 2.0);

        m = {};
        m.short_ack_every = 3;
        row("every 3rd \"O1\" a byte short", m, false);

        // Every block is read twice; a block equal to another waits for a clear line, and
        // the last of its reads until its own answer can no longer come.
        m = {};
        m.zero_blocks = plant_zeros();
        row("the sample plant's blocks of zeros on a clean line", m, true, 2.5);
        m.latency_ms = m.connect_ms = 400;
        row("the sample plant's blocks of zeros, the controller 400 ms late", m, true, 2.6);

        // Copies seconds later stand for lost answers in two reads of a block in a row: a
        // line that has lost answers confirms a block by three.
        m = {};
        m.seed = 3940;
        m.latency_ms = 345;
        m.connect_ms = 3;
        m.again_every = 8;
        m.again_min_ms = 225;
        m.again_max_ms = 286;
        m.echo_every = 2;
        m.echo_min_ms = 1890;
        m.echo_max_ms = 2405;
        m.lose_reply = 14;
        m.lose_write = 19;
        m.short_every = 11;
        m.doubled_lost = 33;
        m.doubled_lost_ms = 619;
        m.header = ControllerMemory::HeaderBytes::Random;
        row("copies 2 s later in place of answers lost, 345 ms late", m, false);

        // Answers that differ by as much as the jitter: the read that confirms waits for its
        // own answer as long again.
        m = {};
        m.seed = 5956;
        m.blocks = 12;
        m.jitter_ms = 230;
        m.change_from = 4;
        m.change_ms = 59;
        m.again_every = 1;
        m.again_min_ms = 56;
        m.again_max_ms = 237;
        m.echo_every = 4;
        m.echo_min_ms = 2460;
        m.echo_max_ms = 3251;
        m.doubled_lost = 23;
        m.doubled_lost_ms = 45;
        m.equal_pairs = 3;
        row("jitter 230 ms, every answer again 56-237 ms later, blocks equal to others", m, true);

        // A line that becomes slow while a block of zeros is read: its requests go again
        // ever later until an answer tells how late it has become.
        m = {};
        m.seed = 4396;
        m.connect_ms = 1;
        m.change_from = 36;
        m.change_ms = 443;
        m.equal_pairs = 1;
        m.header = ControllerMemory::HeaderBytes::Zero;
        m.zero_blocks = {17, 23, 26, 27, 28, 29, 30, 31};
        row("443 ms late from the 36th read, blocks of zeros", m, true);

        // Lost requests: the answer to the one sent again is no measure of the line.
        m = {};
        m.seed = 357;
        m.change_from = 13;
        m.change_writes = true;
        m.change_ms = 199;
        m.lose_request = 9;
        m.lose_ack = 1;
        m.header = ControllerMemory::HeaderBytes::Random;
        m.zero_blocks = {3, 8, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
        row("9 % of the requests lost, blocks of zeros", m, true, 10.0);

        // Every acknowledgement copied about as late as the next block goes: "ru" waits until
        // the last block's own can no longer come.
        m = {};
        m.seed = 2187;
        m.latency_ms = m.connect_ms = 541;
        m.again_every = 1;
        m.again_min_ms = 367;
        m.again_max_ms = 397;
        m.stray_every = 6;
        m.stray_min_ms = 39;
        m.stray_max_ms = 45;
        row("541 ms late, every answer again 367-397 ms later", m, true);
    }
    // Replies that keep their length while their content is wrong, and what a noisy line
    // in an engine room does besides: none of it is taken, and a line that spoils one reply
    // in ten or fewer, or goes silent for seconds, ends in success.
    void replies_spoilt_with_their_length_kept_data() {
        columns();
        Mixture m;
        m.zero_blocks = plant_zeros();
        m.swap_every = 40;
        row("one reply a data byte lost and a noise byte inside it, the sample plant", m, true, 3.0);
        m.swap_every = 4;
        m.swap_bytes = 2;
        row("every 4th reply two data bytes lost and two noise bytes inside it", m, false);
        m.swap_after_ms = 3;
        row("every 4th reply two data bytes lost and two noise bytes 3 ms after it", m, false);
        m = {};
        m.zero_blocks = plant_zeros();
        m.parity_every = 4;
        row("every 4th reply a data byte changed, its parity kept", m, false);
        m = {};
        m.blocks = 12;
        m.zero_blocks = {6, 7, 8, 9, 10, 11};
        m.swap_every = 4;
        row("192 parameters, runs of zero blocks, every 4th reply spoilt so", m, false);
        m.swap_every = 2;
        row("192 parameters, runs of zero blocks, every 2nd reply spoilt so", m, false);
        m = {};
        m.zero_blocks = plant_zeros();
        m.swap_every = 10;
        row("every 10th reply spoilt so: the upload succeeds", m, true, 3.0);
        m = {};
        m.zero_blocks = plant_zeros();
        m.insert_every = 10;
        row("every 10th reply with noise bytes inside it", m, true, 4.5);
        // The echo time is learnt from copies only (run() checks that it stays 0 on a line
        // that copies nothing).
        m = {};
        m.zero_blocks = plant_zeros();
        m.parity_every = 3;
        row("every 3rd reply a byte changed, blocks of zeros: no copy, no echo time", m, true, 5.0);
        m = {};
        m.zero_blocks = plant_zeros();
        m.echo_every = 1;
        m.echo_min_ms = 600;
        m.echo_max_ms = 4000;
        row("every answer again 0.6-4 s later, blocks of zeros", m, true, 80.0);
        m.latency_ms = m.connect_ms = 0;
        m.zero_blocks = {};
        row("every answer again 0.6-4 s later, distinct blocks", m, true, 2.5);
        // Replies in chunks: their pauses are learnt from every chunk.
        m = {};
        m.split_every = 2;
        m.split_chunks = 3;
        m.split_min_ms = m.split_max_ms = 150;
        row("every 2nd reply in three chunks 150 ms apart", m, true, 2.5);
        m.split_chunks = 2;
        row("every 2nd reply in two chunks 150 ms apart", m, true, 2.5);
        // Silences of seconds: ridden out.
        for (int in : {1, 2, 3}) {
            static const char* names[] = {"", "silent for 5 s in the download", "silent for 5 s in the upload's writes",
                                          "silent for 5 s in the read-back"};
            m = {};
            m.zero_blocks = plant_zeros();
            m.silence_in = in;
            m.silence_after_ms = 600;
            m.silence_ms = 5000;
            row(names[in], m, true);
        }
        m = {};
        m.lost_runs = {1};
        row("the first \"ru\" lost: the read-back's starts the KEL", m, true);
        m = {};
        m.ramp_to_ms = 3000;
        m.ramp_over = 40;
        m.zero_blocks = plant_zeros();
        row("a latency that grows to 3 s, blocks of zeros", m, true);
    }
    void replies_spoilt_with_their_length_kept() { the_mixtures_that_broke_it(); }

    void the_mixtures_that_broke_it() {
        QFETCH(Mixture, m);
        QFETCH(bool, succeeds);
        QFETCH(double, within);
        QFETCH(double, writes_within);
        // LINK_CAMPAIGN_TRACE_ROW=<part of a row's name> shows that row step by step.
        const QByteArray traced = qgetenv("LINK_CAMPAIGN_TRACE_ROW");
        const bool trace = !traced.isEmpty() && QByteArray(QTest::currentDataTag()).contains(traced);
        const line_sim::Run run =
            trace ? line_sim::run(m, [](const QString& t) { std::printf("%s\n", qPrintable(t)); }) : line_sim::run(m);
        if (trace) std::printf("%s\n%s\n", qPrintable(run.summary()), qPrintable(run.violations.join("\n")));
        QVERIFY2(run.violations.isEmpty(), qPrintable(run.violations.join("\n")));
        // An upload that gives up sends "ru" on purpose, whatever is still on its way.
        QVERIFY2(!run.run_before_acknowledged || run.upload == link_core::Ending::UploadGaveUp,
                 "\"ru\" went out before every block was acknowledged");
        if (!succeeds) return;
        QVERIFY2(run.download == link_core::Ending::Downloaded && run.upload == link_core::Ending::Uploaded &&
                     run.update == link_core::Ending::Downloaded,
                 qPrintable(run.summary()));
        if (writes_within > 0)
            QVERIFY2(run.writing_ms <= writes_within * run.writing_floor_ms,
                     qPrintable(QString("writing %1 ms, floor %2 ms").arg(run.writing_ms).arg(run.writing_floor_ms)));
        if (within <= 0) return;
        QVERIFY2(run.download_ms <= within * run.download_floor_ms,
                 qPrintable(QString("download %1 ms, floor %2 ms").arg(run.download_ms).arg(run.download_floor_ms)));
        QVERIFY2(run.readback_ms <= within * run.readback_floor_ms,
                 qPrintable(QString("read-back %1 ms, floor %2 ms").arg(run.readback_ms).arg(run.readback_floor_ms)));
    }
    // LINK_CAMPAIGN_TRACE=<seed> shows that one mixture step by step: every frame, every
    // chunk received, how each answer was counted, and every block taken.
    void one_mixture_step_by_step() {
        bool ok = false;
        const int seed = qEnvironmentVariableIntValue("LINK_CAMPAIGN_TRACE", &ok);
        if (!ok) QSKIP("LINK_CAMPAIGN_TRACE is not set");
        const line_sim::Mixture m = mixture_of(seed);
        std::printf("%s\n", qPrintable(m.describe()));
        const line_sim::Run run = line_sim::run(m, [](const QString& t) { std::printf("%s\n", qPrintable(t)); });
        std::printf("%s\n%s\n", qPrintable(run.summary()), qPrintable(run.violations.join("\n")));
    }
    void every_mixture_keeps_the_promise() {
        const int seeds = qEnvironmentVariableIntValue("LINK_CAMPAIGN_SEEDS") > 0
                              ? qEnvironmentVariableIntValue("LINK_CAMPAIGN_SEEDS")
                              : 3000;
        const int first = qEnvironmentVariableIntValue("LINK_CAMPAIGN_FIRST");
        int broken = 0, usable = 0, succeeded = 0, run_early = 0;
        for (int s = first; s < first + seeds; ++s) {
            const line_sim::Mixture m = mixture_of(s);
            const line_sim::Run run = line_sim::run(m);
            usable += m.usable();
            // LINK_CAMPAIGN_LIST=1 prints how each line ended, to compare two builds.
            if (qEnvironmentVariableIsSet("LINK_CAMPAIGN_LIST"))
                std::printf("%d %s%s\n", s, qPrintable(run.summary().section(',', 0, 2)),
                            run.run_before_acknowledged ? ", \"ru\" early" : "");
            run_early += run.run_before_acknowledged;
            succeeded += run.download == link_core::Ending::Downloaded && run.upload == link_core::Ending::Uploaded;
            if (run.violations.isEmpty()) continue;
            if (++broken <= 30)
                qWarning().noquote() << "\n"
                                     << m.describe() << "\n   " << run.summary() << "\n   "
                                     << run.violations.mid(0, 4).join("\n    ");
        }
        qInfo(
            "%d mixtures, %d usable, %d succeeded, %d broke the promise; on %d a copy stood for an "
            "acknowledgement still on its way when \"ru\" went out",
            seeds, usable, succeeded, broken, run_early);
        QCOMPARE(broken, 0);
    }
};

QTEST_GUILESS_MAIN(LinkCampaignTest)
#include "tst_link_campaign.moc"
