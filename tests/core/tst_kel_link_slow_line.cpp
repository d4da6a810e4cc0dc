// The download (with the take-over answered Yes) from a slow controller: answers late by
// a fixed time, late by a different time for every request, and late and doubled. The
// link waits for them instead of taking a late answer for the next block.
#include "tests/core/link_rig.h"

class KelLinkSlowLineTest : public LinkTest {
    Q_OBJECT

private slots:
    void init() { setup(); }
    void cleanup() { teardown(); }

    void download_from_a_slow_controller_data() {
        QTest::addColumn<Line>("line");
        auto late = [](int ms) {
            Line l;
            l.latency_ms = ms;
            return l;
        };
        Line per_request;
        per_request.latency_per_request = true;
        Line slow_and_doubled = late(120);
        slow_and_doubled.duplicate_gap_ms = 200;
        QTest::newRow("answers 120 ms late") << late(120);
        QTest::newRow("answers 400 ms late") << late(400);
        QTest::newRow("answers 1 s late") << late(1000);
        QTest::newRow("answers 0 to 1 s late, per request") << per_request;
        QTest::newRow("120 ms late and twice, 200 ms apart") << slow_and_doubled;
    }
    void download_from_a_slow_controller() {
        QFETCH(Line, line);
        download_case(line, Outcome::Done, {});
    }
};

QTEST_GUILESS_MAIN(KelLinkSlowLineTest)
#include "tst_kel_link_slow_line.moc"
