// The download (with the take-over answered Yes) against a line as the world has it: a
// controller that answers twice, not at all, or with noise between its answers, and a
// port that goes away (the slow controllers are tst_kel_link_slow_line). Whatever
// happens, column 1 holds the controller's values in their own rows, or the download
// stops with one message and nothing is taken over; the program stays usable.
#include "tests/core/link_rig.h"

class KelLinkLineFaultsTest : public LinkTest {
    Q_OBJECT

private slots:
    void init() { setup(); }
    void cleanup() { teardown(); }

    void download_on_a_bad_line_data() {
        QTest::addColumn<Line>("line");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");  // the start of the one box, if any

        QTest::newRow("clean line") << Line{} << Outcome::Done << "";
        QTest::newRow("answers twice, back to back") << Line{}.doubled(0) << Outcome::Done << "";
        QTest::newRow("answers twice, 200 ms apart") << Line{}.doubled(200) << Outcome::Done << "";
        QTest::newRow("an answer lost, a request lost")
            << Line::with({{Kind::Read, 5, Fault::Silent}, {Kind::Read, 9, Fault::Drop}}) << Outcome::Done << "";
        QTest::newRow("noise after every answer") << Line::noisy() << Outcome::Done << "";
        QTest::newRow("silent from the fourth block")
            << Line::from_frame(Kind::Read, 4, Fault::Silent) << Outcome::Stopped << "Error#2 while reading from KEL\nThe KEL gave no usable answer to "
                                             "parameters 49 to 64. The download has stopped after 48 parameters";
        QTest::newRow("only noise from the fourth block")
            << Line::from_frame(Kind::Read, 4, Fault::Garbage) << Outcome::Stopped << "Error#1 while reading from KEL\nThe KEL gave no usable answer";
        QTest::newRow("the port vanishes") << Line::vanishing_at(Kind::Read, 6) << Outcome::Lost << "The port COM1 (";
    }
    void download_on_a_bad_line() {
        QFETCH(Line, line);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        download_case(line, outcome, message);
    }
};

QTEST_GUILESS_MAIN(KelLinkLineFaultsTest)
#include "tst_kel_link_line_faults.moc"
