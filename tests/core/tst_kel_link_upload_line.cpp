// The upload against a line as the world has it: acknowledgements late, twice, lost or
// drowned in noise, a controller that stops answering, a port that goes away. The
// controller ends up holding the table, or the upload stops with one message that says
// how far it got; "ru" goes out wherever the port still takes it.
#include "tests/core/link_rig.h"

class KelLinkUploadLineTest : public LinkTest {
    Q_OBJECT

private slots:
    void init() { setup(); }
    void cleanup() { teardown(); }

    void upload_on_a_bad_line_data() {
        QTest::addColumn<Line>("line");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("running");  // the controller was started again

        QTest::newRow("clean line") << Line{} << Outcome::Done << "" << true;
        QTest::newRow("acknowledged 400 ms late") << Line::late(400) << Outcome::Done << "" << true;
        QTest::newRow("acknowledged 0 to 1 s late, per block")
            << Line::late_per_request() << Outcome::Done << "" << true;
        QTest::newRow("acknowledged twice, back to back") << Line{}.doubled(0) << Outcome::Done << "" << true;
        QTest::newRow("acknowledged twice, 200 ms apart") << Line{}.doubled(200) << Outcome::Done << "" << true;
        QTest::newRow("an acknowledgement lost, a block lost")
            << Line::with({{Kind::Write, 4, Fault::Silent}, {Kind::Write, 8, Fault::Drop}}) << Outcome::Done << "" << true;
        QTest::newRow("noise after every acknowledgement") << Line::noisy() << Outcome::Done << "" << true;
        QTest::newRow("no answer after four blocks")
            << Line::from_frame(Kind::Write, 6, Fault::Silent) << Outcome::Stopped
            << "The PLC can not understand <PutParameter> #2\nThe KEL acknowledged 4 of 12 blocks "
               "(parameters 1 to 64) and holds their new values; it may have taken parameters 65 to 80 without "
               "acknowledging them and now holds their new values; the other parameters keep their old values.\n"
               "Upload again, or read what the KEL holds with \"Update\"."
            << true;
        QTest::newRow("the port vanishes")
            << Line::vanishing_at(Kind::Write, 7) << Outcome::Lost
            << "is gone: the connection to the KEL has ended.\nThe upload stopped. The KEL acknowledged 5 of 12 "
               "blocks (parameters 1 to 80)"
            << false;
    }
    void upload_on_a_bad_line() {
        QFETCH(Line, line);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        QFETCH(bool, running);
        upload_case(line, outcome, message, running);
    }
};

QTEST_GUILESS_MAIN(KelLinkUploadLineTest)
#include "tst_kel_link_upload_line.moc"
