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
        QTest::newRow("answers 120 ms late") << Line::late(120);
        QTest::newRow("answers 400 ms late") << Line::late(400);
        QTest::newRow("answers 1 s late") << Line::late(1000);
        QTest::newRow("answers 0 to 1 s late, per request") << Line::late_per_request();
        QTest::newRow("120 ms late and twice, 200 ms apart") << Line::late(120).doubled(200);
    }
    void download_from_a_slow_controller() {
        QFETCH(Line, line);
        download_case(line, Outcome::Done, {});
    }
};

QTEST_GUILESS_MAIN(KelLinkSlowLineTest)
#include "tst_kel_link_slow_line.moc"
