// An upload that is never acknowledged gives up after 40 resends and starts the
// controller again.
#include "tests/core/link_rig.h"

class KelLinkGiveUpTest : public LinkTest {
    Q_OBJECT

private slots:
    void init() { setup(); }
    void cleanup() { teardown(); }
    void upload_gives_up_after_40_resends_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("from_write");  // the first write frame that meets the fault
        QTest::addColumn<QString>("message");
        // A block can be stored although no acknowledgement came.
        const QString none = "The KEL acknowledged none of the 12 blocks, but it may have taken parameters 1 to 16 "
                             "without acknowledging them and now holds their new values; the other parameters keep "
                             "their old values.";
        const QString what_to_do = "\nUpload again, or read what the KEL holds with \"Update\".";
        QTest::newRow("no answer") << Fault::Silent << 1
                                   << "The PLC can not understand <PutParameter> #2\n" + none + what_to_do;
        QTest::newRow("a wrong answer") << Fault::Garbage << 1
                                        << "The PLC can not understand <PutParameter> #1\n" + none + what_to_do;
        // Writes 1 and 2 are both the first block.
        QTest::newRow("no answer after four blocks")
            << Fault::Silent << 6
            << "The PLC can not understand <PutParameter> #2\nThe KEL acknowledged 4 of 12 blocks (parameters 1 to "
               "64) and holds their new values; it may have taken parameters 65 to 80 without acknowledging them "
               "and now holds their new values; the other parameters keep their old values." + what_to_do;
    }
    void upload_gives_up_after_40_resends() {
        QFETCH(Fault, fault);
        QFETCH(int, from_write);
        QFETCH(QString, message);
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        for (int n = from_write; n < from_write + 60; ++n) r->sim.fault(Kind::Write, n, fault);
        Kinds when_told;
        r->dialogs.on_message = [&](const QString&) {
            QTest::qWait(30);  // as under a real box: the line delivers what was sent
            when_told = r->sim.kinds();
        };
        QSignalSpy caption(r->link.get(), &KelLink::upload_caption_changed);
        QSignalSpy update_enabled(r->link.get(), &KelLink::update_enabled_changed);
        r->link->upload();
        QVERIFY(QTest::qWaitFor([&] { return !r->link->uploading(); }, 20000));
        QTest::qWait(30);
        QCOMPARE(r->dialogs.texts(), QStringList{message});
        QCOMPARE(r->frames_of(Kind::Write), from_write - 1 + 41);
        const int stuck = from_write <= 2 ? 0x0670 : 0x0670 + 32 * (from_write - 2);
        QCOMPARE(r->sim.addresses(Kind::Write).mid(from_write - 1), QVector<int>(41, stuck));
        QCOMPARE(when_told.last(), Kind::Run);  // the controller runs again before the box
        QCOMPARE(r->frames_of(Kind::EndOfUpload), 0);
        QCOMPARE(caption.last().first().toString(), QString("Upload to KEL"));
        QCOMPARE(update_enabled.last().first().toBool(), true);
        QVERIFY(r->L().run_sent);
        QCOMPARE(r->L().resend_count, 0);
        verify_usable();
        // And the next upload runs from the start.
        r->sim.clear_faults();
        r->dialogs.answers = {true};
        r->link->upload();
        QVERIFY(r->wait_upload());
        verify_controller_holds_the_table(0x0670, 192);
    }
};

QTEST_GUILESS_MAIN(KelLinkGiveUpTest)
#include "tst_kel_link_give_up.moc"
