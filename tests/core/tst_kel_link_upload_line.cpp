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
               "(parameters 1 to 64): it now holds these new values and its old ones for the rest."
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
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        for (int k = 1; k <= 192; ++k)
            if (k % 10) r->state.grid1.set_cell(kValue, k, QString::number((k * 5) % 1000));
        line.apply(r->sim, Kind::Write);
        QSignalSpy connected(r->link.get(), &KelLink::connected_changed);
        const int frames_before = int(r->sim.frames.size());
        r->link->upload();
        QVERIFY(QTest::qWaitFor([&] { return !r->link->uploading(); }, 60000));
        QTest::qWait(300);

        const Kinds sent = r->sim.kinds().mid(frames_before);
        QCOMPARE(sent.first(), Kind::Stop);
        if (outcome == Outcome::Done) {
            QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
            verify_controller_holds_the_table(0x0670, 192);
            QCOMPARE(sent.mid(sent.size() - 2), (Kinds{Kind::Run, Kind::EndOfUpload}));
        } else {
            QCOMPARE(r->dialogs.texts().size(), 1);
            QVERIFY2(r->dialogs.texts().first().contains(message), qPrintable(r->dialogs.texts().first()));
            QCOMPARE(sent.count(Kind::EndOfUpload), 0);
        }
        QCOMPARE(sent.contains(Kind::Run), running);
        QCOMPARE(r->L().device_stopped, !running);
        QVERIFY(!r->L().transfer_running);
        QVERIFY(!r->link->upload_timer.isActive());

        // Afterwards, on a clean line: Update reads what the controller holds, or says
        // that there is no port; Disconnect ends it.
        r->sim.clear_line();
        r->sim.clear_faults();
        r->dialogs.clear();
        r->link->update();
        if (outcome == Outcome::Lost) {
            QCOMPARE(r->dialogs.texts(), QStringList{"Please select com first and open it"});
            QCOMPARE(connected.last().first().toBool(), false);
        } else {
            QVERIFY(r->wait_download());
            QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
            for (int k = 1; k <= 192; ++k)
                QCOMPARE(word_of(r->state.grid1.cell(kLoaded, k)), r->sim.parameter(0x0670, k));
        }
        r->link->disconnect_link();
        QVERIFY(!r->link->port_open());
        QVERIFY(!r->L().online_mode);
    }
};

QTEST_GUILESS_MAIN(KelLinkUploadLineTest)
#include "tst_kel_link_upload_line.moc"
