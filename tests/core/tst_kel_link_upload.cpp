// The upload's checks, which all run before "sp", and every way an upload can end:
// each leaves the controller running and the program usable.
#include "tests/core/link_rig.h"

#include <QRegularExpression>

namespace {
// A file of 200 parameters without the lines of these, loaded as the main window loads it.
void load_without(Rig& r, const QList<int>& missing) {
    const QStringList lines = fixtures::without(fixtures::parameter_lines(200), missing);
    QVERIFY(!load_single_file(r.state, fixtures::write_file(r.dir.path(), "G1.kdx", lines)).refused());
}
}  // namespace

class KelLinkUploadTest : public LinkTest {
    Q_OBJECT

private slots:
    void init() { setup(); }
    void cleanup() { teardown(); }
    void saves_the_upload_file_before_stop() {
        r->load(200);
        r->fill_controller(0x0670, 192);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        int stops_when_written = -1;
        r->dialogs.on_question = [&](const QString&) { stops_when_written = r->frames_of(Kind::Stop); };
        fixtures::write_file(r->dir.path(), "eepreg.kdx", {"old"});
        r->dialogs.answers = {true};
        r->link->upload();
        QCOMPARE(stops_when_written, 0);
        QVERIFY(r->wait_upload());
        const QStringList saved = fixtures::read_lines(r->state.save_file_path);
        QCOMPARE(saved.size(), 200);
        QCOMPARE(saved.at(4), QString("5,5,1000,0; Parameter 5 [s]"));
    }
    void overwrite_answered_no_uploads_without_writing() {
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        fixtures::write_file(r->dir.path(), "eepreg.kdx", {"kept"});
        r->dialogs.answers = {false};
        r->link->upload();
        QVERIFY(r->wait_upload());
        QCOMPARE(fixtures::read_lines(r->state.save_file_path), QStringList{"kept"});
        verify_controller_holds_the_table(0x0670, 192);
    }

    // Take-over.
    // Upload: every check that can refuse it runs before "sp".
    void upload_refusals_before_stop_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("above its maximum") << "above" << "Parameter 5  Parameter 5 [s] outside from the limits.";
        QTest::newRow("below its minimum") << "below" << "Parameter 6  Parameter 6 [s] outside from the limits.";
        QTest::newRow("no integer") << "text" << "Parameter 7: 'abc' is not a valid integer value";
        QTest::newRow("beyond 16 bits") << "wide" << "Parameter 3: the value 65536 does not fit into a 16-bit word "
                                                     "(-32768...65535). Nothing was sent.";
        QTest::newRow("fewer parameters than the KEL's")
            << "short" << "The loaded parameters (100) are fewer than the KEL expects (192). Nothing was sent.";
        QTest::newRow("a parameter the file lacks") << "hole 100"
                                                    << "Parameter 100 is not in the loaded file. Nothing was sent.";
        QTest::newRow("parameters the file lacks")
            << "holes 1 100 120-125 192"
            << "Parameters 1, 100, 120 to 125 and 192 are not in the loaded file. Nothing was sent.";
        QTest::newRow("more than twenty ranges")
            << "holes 2 4 6 8 10 12 14 16 18 20 22 24 26 28 30 32 34 36 38 40 42-44 46"
            << "Parameters 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40 and 4 more "
               "are not in the loaded file. Nothing was sent.";
        QTest::newRow("no file loaded") << "unloaded" << "Please load the source-file first";
        QTest::newRow("upload file cannot be written") << "unwritable" << "Error while writing ";
        QTest::newRow("not connected") << "offline" << "Open Comport please";
    }
    void upload_refusals_before_stop() {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        if (setup.startsWith("hole")) {
            QList<int> missing;
            for (const QString& h : setup.split(' ').mid(1))
                for (int k = h.section('-', 0, 0).toInt(); k <= h.section('-', -1).toInt(); ++k) missing << k;
            load_without(*r, missing);
        } else {
            r->load(setup == "short" ? 100 : 200);
        }
        r->link->choose_variant(0);
        if (setup != "offline") {
            QVERIFY(r->connect_link());
            QVERIFY(r->wait_download());
        }
        ParameterTable& t = r->state.grid1;
        if (setup == "above") t.set_cell(kValue, 5, "1001");
        if (setup == "below") t.set_cell(kValue, 6, "-1");
        if (setup == "text") t.set_cell(kValue, 7, "abc");
        if (setup == "wide") {
            t.set_cell(kMaximum, 3, "70000");
            t.set_cell(kValue, 3, "65536");
        }
        if (setup == "unloaded") r->state.file_loaded = false;
        if (setup == "unwritable") r->state.save_file_path = r->dir.path() + "/missing/eepreg.kdx";
        r->dialogs.clear();
        QSignalSpy update_enabled(r->link.get(), &KelLink::update_enabled_changed);
        QSignalSpy look(r->link.get(), &KelLink::upload_look_changed);
        const int frames = r->sim.frames.size();
        r->link->upload();
        QCOMPARE(r->dialogs.texts().size(), 1);
        QVERIFY2(r->dialogs.texts().first().startsWith(message), qPrintable(r->dialogs.texts().first()));
        QCOMPARE(r->sim.frames.size(), frames);  // not even "sp"
        QCOMPARE(update_enabled.last().first().toBool(), true);
        QCOMPARE(look.last().first().value<UploadLook>(), UploadLook::YellowOnBlack);
        verify_usable();
        if (setup == "above" || setup == "below")
            QCOMPARE(r->dialogs.shown.first().kind, Dialogs::Kind::Warning);
    }
    // A row the file lacks takes the controller's value with the take-over, and is then
    // sent like any other. A row beyond what the KEL is sent may stay missing.
    void a_row_the_file_lacks_after_a_take_over() {
        load_without(*r, {100, 195});
        r->fill_controller(0x0670, 192, 11, true);
        r->link->choose_variant(0);
        QVERIFY(r->connect_link(true));
        QVERIFY(r->wait_download());
        const QString controllers = r->expected_loaded(100);
        QCOMPARE(r->state.grid1.cell(kValue, 100), controllers);
        r->dialogs.clear();
        r->link->upload();
        QVERIFY(r->wait_upload());
        QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
        verify_controller_holds_the_table(0x0670, 192);
        QCOMPARE(r->sim.parameter(0x0670, 100), word_of(controllers));
        // The file written before the upload holds what the loaded file gave: a line
        // without limits would be skipped by the reader again.
        const QStringList saved = fixtures::read_lines(r->state.save_file_path);
        QCOMPARE(saved.size(), 198);
        QVERIFY(saved.filter(QRegularExpression("^100,")).isEmpty());
        QVERIFY(saved.filter(QRegularExpression("^195,")).isEmpty());
    }
    // The upload is whole only once what the KEL holds has been read back and is what was
    // sent: the lime "Upload to KEL" comes after the read-back, never before it.
    void the_upload_ends_with_its_read_back() {
        r->load(200);
        r->fill_controller(0x0670, 192);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        for (int k = 1; k <= 192; ++k)
            if (k % 10) r->state.grid1.set_cell(kValue, k, QString::number((k * 3) % 1000));
        QSignalSpy look(r->link.get(), &KelLink::upload_look_changed);
        QSignalSpy update_enabled(r->link.get(), &KelLink::update_enabled_changed);
        bool lime_before_the_read_back = false;
        connect(&r->sim, &ControllerSimulator::frame_received, this, [&](int i) {
            if (r->sim.frames[i].kind == Kind::Read && !look.isEmpty() &&
                look.last().first().value<UploadLook>() == UploadLook::BlackOnLime)
                lime_before_the_read_back = true;
        });
        const int frames_before = int(r->sim.frames.size());
        r->dialogs.clear();
        r->link->upload();
        QVERIFY(r->wait_upload());
        QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
        verify_upload_ended_and_read_back(frames_before, 0x0670, 12);
        QVERIFY(!lime_before_the_read_back);
        QCOMPARE(look.last().first().value<UploadLook>(), UploadLook::BlackOnLime);
        QCOMPARE(update_enabled.last().first().toBool(), true);
        QVERIFY(r->link->caption_reset_timer.isActive());
        verify_column1_holds_what_the_controller_holds(0x0670, 192);
        verify_usable();
    }
    // A read-back that cannot read says that the blocks were acknowledged but could not be
    // checked; the upload does not show its success.
    void a_read_back_that_cannot_read_data() {
        QTest::addColumn<bool>("vanish");
        QTest::addColumn<QString>("message");
        QTest::newRow("no answer to the read-back")
            << false
            << "Error#2 while reading from KEL\nThe KEL acknowledged every block of the upload, but what it holds "
               "could not be read back to check it: it gave no usable answer to parameters 49 to 64.\nRead it with "
               "\"Update\", or upload again.";
        QTest::newRow("the port gone during the read-back")
            << true
            << "is gone: the connection to the KEL has ended.\nThe KEL acknowledged every block of the upload, but "
               "what it holds could not be read back to check it.\nRead it with \"Update\", or upload again.";
    }
    void a_read_back_that_cannot_read() {
        QFETCH(bool, vanish);
        QFETCH(QString, message);
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        const int reads = r->frames_of(Kind::Read);
        // The read-back's fourth block: never answered, or the port goes when it is asked.
        if (vanish)
            r->sim.vanish_at(Kind::Read, reads + 4);
        else
            for (int n = reads + 4; n < reads + 400; ++n) r->sim.fault(Kind::Read, n, Fault::Silent);
        QSignalSpy look(r->link.get(), &KelLink::upload_look_changed);
        r->dialogs.clear();
        r->link->upload();
        QVERIFY(QTest::qWaitFor([&] { return !r->link->uploading(); }, 30000));
        QCOMPARE(r->dialogs.texts().size(), 1);
        QVERIFY2(r->dialogs.texts().first().endsWith(message), qPrintable(r->dialogs.texts().first()));
        QCOMPARE(r->frames_of(Kind::EndOfUpload), 1);
        verify_controller_holds_the_table(0x0670, 192);
        QVERIFY(!look.isEmpty());
        QCOMPARE(look.last().first().value<UploadLook>(), UploadLook::YellowOnBlack);
        for (const QList<QVariant>& l : look) QVERIFY(l.first().value<UploadLook>() != UploadLook::BlackOnLime);
        QVERIFY(!r->L().transfer_running);
        QCOMPARE(r->link->port_open(), !vanish);
    }
    // However many values are outside their limits, one box lists them.
    void every_violation_in_one_box_data() {
        QTest::addColumn<int>("violations");
        QTest::newRow("two") << 2;
        QTest::newRow("sixty-four") << 64;
    }
    void every_violation_in_one_box() {
        QFETCH(int, violations);
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        QStringList lines;
        for (int i = 0, k = 1; i < violations; ++k) {
            if (k % 10 == 0) continue;  // the bit words have no decimal limits here
            r->state.grid1.set_cell(kValue, k, "2000");
            lines << QString("Parameter %1 %2 outside from the limits.").arg(k).arg(r->state.grid1.cell(kDescription, k));
            ++i;
        }
        r->dialogs.clear();
        r->link->upload();
        QCOMPARE(r->dialogs.shown.size(), 1);
        QCOMPARE(r->dialogs.shown.first().kind, Dialogs::Kind::Warning);
        QString expected = lines.mid(0, 20).join('\n');
        if (violations > 20) expected += QString("\n... and %1 more.").arg(violations - 20);
        expected += QString("\n%1 parameters are outside their limits. Nothing was sent.").arg(violations);
        QCOMPARE(r->dialogs.shown.first().text, expected);
        QCOMPARE(r->frames_of(Kind::Stop), 0);
        verify_usable();
    }
    void a_second_upload_while_one_runs_waits() {
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        r->link->upload();
        QVERIFY(r->link->uploading());
        QTRY_VERIFY(r->frames_of(Kind::Write) >= 3);
        QVERIFY(r->L().transfer_running);  // also between acknowledgements
        r->link->upload();
        QCOMPARE(r->dialogs.texts(), QStringList{"Wait, transfer is still working"});
        QVERIFY(r->wait_upload());
        QCOMPARE(r->frames_of(Kind::Stop), 1);
        verify_controller_holds_the_table(0x0670, 192);
    }
    void the_values_array_is_built_afresh() {
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        r->L().upload_value_array.fill(7777);
        r->link->upload();
        QVERIFY(r->wait_upload());
        verify_controller_holds_the_table(0x0670, 192);
        QCOMPARE(r->L().upload_value_array[199], 199);
        QCOMPARE(r->L().upload_value_array[250], 0);
    }
    void disconnect_during_an_upload_starts_the_controller() {
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        QSignalSpy connected(r->link.get(), &KelLink::connected_changed);
        QSignalSpy update_enabled(r->link.get(), &KelLink::update_enabled_changed);
        r->link->upload();
        QTRY_VERIFY(r->frames_of(Kind::Write) >= 4);
        r->link->disconnect_link();
        QTRY_COMPARE(r->sim.kinds().last(), Kind::Run);
        QCOMPARE(r->frames_of(Kind::EndOfUpload), 0);
        QVERIFY(!r->link->port_open());
        QVERIFY(!r->L().online_mode);
        QCOMPARE(connected.size(), 1);
        QCOMPARE(connected.first().first().toBool(), false);
        QCOMPARE(update_enabled.last().first().toBool(), true);
        QVERIFY(r->L().last_read_frame.isEmpty());
        verify_usable();
        QVERIFY(r->dialogs.texts().isEmpty());
    }
    void open_panel_during_an_upload_starts_the_controller() {
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        r->link->upload();
        QTRY_VERIFY(r->frames_of(Kind::Write) >= 2);
        r->link->open_or_close();
        QTRY_COMPARE(r->sim.kinds().last(), Kind::Run);
        verify_usable();
    }
    // The port goes away mid-upload: one message that says how far the KEL got, OFFLINE,
    // and every later transfer command says there is no port; the controller, which
    // could not be started again, is started at the next connect.
    void a_vanished_port_ends_the_upload_and_says_so() {
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        r->sim.vanish_at(Kind::Write, 5);
        QSignalSpy connected(r->link.get(), &KelLink::connected_changed);
        QSignalSpy update_enabled(r->link.get(), &KelLink::update_enabled_changed);
        r->link->upload();
        QVERIFY(r->wait_upload());
        QCOMPARE(r->dialogs.texts().size(), 1);
        const QString text = r->dialogs.texts().first();
        QVERIFY2(text.startsWith("The port COM1 (" + r->sim.port_path() + ") is gone: the connection to the KEL has "
                                 "ended.\nThe upload stopped. The KEL acknowledged 3 of 12 blocks"),
                 qPrintable(text));
        QVERIFY(!r->L().transfer_running);
        QVERIFY(r->L().device_stopped);
        QVERIFY(!r->L().device_connected && !r->L().online_mode);
        QCOMPARE(r->link->panel(), LinkPanel::Closed);
        QCOMPARE(connected.last().first().toBool(), false);
        QCOMPARE(update_enabled.last().first().toBool(), true);
        r->dialogs.clear();
        r->link->upload();
        r->link->update();
        QCOMPARE(r->dialogs.texts(), (QStringList{"Open Comport please", "Please select com first and open it"}));
        r->link->disconnect_link();
        QVERIFY(!r->L().online_mode);
    }
    void the_next_connect_starts_a_controller_an_upload_left_stopped() {
        r->load(200);
        r->link->choose_variant(0);
        r->L().device_stopped = true;  // as a vanished port leaves it
        QVERIFY(r->connect_and_read());
        QCOMPARE(r->sim.kinds().mid(0, 3), (Kinds{Kind::Connect, Kind::Run, Kind::Read}));
        QVERIFY(!r->L().device_stopped);
    }
    void destroying_the_link_mid_upload_starts_the_controller() {
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        r->link->upload();
        QTRY_VERIFY(r->frames_of(Kind::Write) >= 2);
        r->link.reset();
        QTRY_COMPARE(r->sim.kinds().last(), Kind::Run);
    }
};

QTEST_GUILESS_MAIN(KelLinkUploadTest)
#include "tst_kel_link_upload.moc"
