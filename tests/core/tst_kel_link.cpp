// The link to the controller on simulated time: connect, download, take-over, Update,
// and the connection window's rules. What only a real port shows is tst_kel_link_port.
#include "tests/core/link_rig.h"

#include "core/model/tracker.h"

#include <QLoggingCategory>
#include <QRegularExpression>

// Inherits from LinkTest, which supplies the rig r with its simulated controller, simulated clock
// and dialog recorder, and the verify_ helpers used below.
class KelLinkTest : public LinkTest {
    Q_OBJECT

private slots:
    // Every test function gets a fresh rig and simulator, torn down after it, so faults and
    // latency set in one test never reach the next.
    void init() { setup(); }
    void cleanup() { teardown(); }
    // The whole road: connect, download, take-over, upload.
    void connect_download_take_over_upload_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        // The start addresses and parameter counts per variant; third_variant_is_not_available
        // checks the same 0x0C00 and 512 for variant 1.
        QTest::newRow("VEM700") << 0 << 0x0670 << 192;
        QTest::newRow("VEM701") << 1 << 0x0C00 << 512;
    }
    void connect_download_take_over_upload() {
        QFETCH(int, variant);
        QFETCH(int, start);
        QFETCH(int, count);
        // The file has 512 rows, so every row of the larger variant exists; rows past count must
        // keep their file values.
        r->load(512);
        r->fill_controller(start, count, 11, true);
        r->link->choose_variant(variant);
        QSignalSpy panel(r->link.get(), &KelLink::panel_changed);
        QSignalSpy connected(r->link.get(), &KelLink::connected_changed);
        QSignalSpy hide(r->link.get(), &KelLink::connection_window_hide_requested);
        QSignalSpy refresh(r->link.get(), &KelLink::pages_refresh_requested);
        QString column2_at_question;
        bool downloading_at_question = false;
        // Runs while the take-over question is shown, recording column 2 and the download state at
        // that moment.
        r->dialogs.on_question = [&](const QString&) {
            column2_at_question = r->state.grid1.cell(kValue, count);
            downloading_at_question = r->link->downloading();
        };

        // The argument is the answer to the take-over question: true takes over, and
        // take_over_answered_no_keeps_column2 passes false.
        QVERIFY(r->connect_link(true));
        QCOMPARE(r->dialogs.questions, QStringList{expected::kTakeOver});
        QVERIFY(downloading_at_question);
        QCOMPARE(column2_at_question, QString::number(count));  // nothing taken over yet
        QVERIFY(r->wait_download());

        QCOMPARE(r->sim.kinds().first(), Kind::Connect);
        // Reads go in 16-parameter blocks: 192 parameters give 12 block reads, 512 give 32.
        QCOMPARE(r->blocks(Kind::Read), block_addresses(start, count / 16));
        verify_column1_holds_the_controller(count);
        for (int k = 1; k <= count; ++k) QCOMPARE(r->state.grid1.cell(kValue, k), r->state.grid1.cell(kLoaded, k));
        for (int k = count + 1; k <= 512; ++k) QCOMPARE(r->state.grid1.cell(kValue, k), file_value(k));
        QCOMPARE(panel.first().first().value<LinkPanel>(), LinkPanel::Opening);
        QCOMPARE(r->link->panel(), LinkPanel::Connected);
        QCOMPARE(connected.size(), 1);
        QCOMPARE(connected.first().first().toBool(), true);
        QCOMPARE(hide.size(), 1);
        // At least one page refresh per block read.
        QVERIFY(refresh.size() >= count / 16);
        QVERIFY(r->dialogs.texts(Dialogs::Kind::Information).isEmpty());

        // The upload writes the table, taken over or not, back to the controller.
        for (int k = 1; k <= count; k += 7) r->state.store_parameter_value(QString::number(k % 900), k, false);
        QSignalSpy caption(r->link.get(), &KelLink::upload_caption_changed);
        QSignalSpy look(r->link.get(), &KelLink::upload_look_changed);
        QSignalSpy update_enabled(r->link.get(), &KelLink::update_enabled_changed);
        // Frame count before the upload, so the upload's own frames can be sliced off with mid.
        const int frames_before = r->sim.frames.size();
        r->dialogs.clear();
        r->link->upload();
        QVERIFY2(r->L().transfer_running, qPrintable(r->dialogs.texts().join(" | ")));
        QVERIFY(r->wait_upload());
        QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));

        const Kinds upload = r->sim.kinds().mid(frames_before);
        QCOMPARE(upload.first(), Kind::Stop);
        // One write more than there are blocks: 13 for 192 parameters, because the first block is
        // written twice.
        QCOMPARE(upload.count(Kind::Write), count / 16 + 1);
        verify_upload_ended_and_read_back(frames_before, start, count / 16);
        QVector<int> expected{start};  // the first block goes twice: by the start and by the first tick
        expected += block_addresses(start, count / 16);
        QCOMPARE(r->sim.addresses(Kind::Write), expected);
        verify_controller_holds_the_table(start, count);
        // Parameter k sits at start + 2*(k-1), as set_word in words_above_32767_take_over_unsigned
        // shows. So 0x0670 + 2*192 = 0x07F0 is the first word past the last parameter, and nothing
        // may be written there.
        QVERIFY(!r->sim.written(start + 2 * count));  // nothing beyond the variant's parameters
        verify_usable();
        QVERIFY(r->L().run_sent);
        // While uploading, the caption reads "uploading..." and Update is disabled; both are
        // restored at the end.
        QCOMPARE(caption.first().first().toString(), QString("uploading..."));
        QCOMPARE(caption.last().first().toString(), QString("Upload to KEL"));
        QCOMPARE(look.last().first().value<UploadLook>(), UploadLook::BlackOnLime);
        QCOMPARE(update_enabled.first().first().toBool(), false);
        QCOMPARE(update_enabled.last().first().toBool(), true);
        QVERIFY(r->link->caption_reset_timer.isActive());
        // The spy is made after the reset timer has started; within 2000 ms of simulated time it
        // must fire and bring the look back to YellowOnBlack.
        QSignalSpy reset(r->link.get(), &KelLink::update_text_reset);
        QVERIFY(r->run_until([&] { return !reset.isEmpty(); }, 2000));
        QCOMPARE(look.last().first().value<UploadLook>(), UploadLook::YellowOnBlack);
    }
    void take_over_copies_the_rows_read_once() {
        r->load(512);
        r->fill_controller(0x0670, 192);
        r->link->choose_variant(0);
        r->state.store_parameter_value("444", 300, false);
        QVERIFY(r->connect_link(true));
        QVERIFY(r->wait_download());
        for (int k = 1; k <= 192; ++k) QCOMPARE(r->state.grid1.cell(kValue, k), r->expected_loaded(k));
        // Variant 0 reads 192 rows, so row 193 and beyond keep their file text, and row 300 keeps
        // its edit.
        QCOMPARE(r->state.grid1.cell(kValue, 193), QString("193"));  // not read: not taken over
        QCOMPARE(r->state.grid1.cell(kValue, 300), QString("444"));
        // The file text "$01FE" is kept as written.
        QCOMPARE(r->state.grid1.cell(kValue, 510), QString("$01FE"));

        // "Update" reads column 1 again and takes nothing over.
        r->state.store_parameter_value("5", 3, false);
        // The controller is refilled with different data (23 instead of the default), so the read
        // from Update can be told apart from the first read.
        r->fill_controller(0x0670, 192, 23);
        r->link->update();
        QVERIFY(r->L().transfer_running);
        QVERIFY(r->wait_download());
        verify_column1_holds_the_controller(192, 23);
        // Column 2 keeps both the new edit and the value taken over earlier; the question count
        // stays at one, so Update never asks.
        QCOMPARE(r->state.grid1.cell(kValue, 3), QString("5"));
        QCOMPARE(r->state.grid1.cell(kValue, 4), r->expected_loaded(4, 11));
        QCOMPARE(r->dialogs.questions.size(), 1);
    }
    // A decimal parameter whose maximum lies above 32767 holds 0..65535: read back, taken
    // over and uploaded, its value stays valid.
    void words_above_32767_take_over_unsigned() {
        r->load(200);
        r->fill_controller(0x0670, 192, 11, true);
        r->link->choose_variant(0);
        // Rows 7 and 8 get maxima above 32767, and their words at 0x0670+12 and 0x0670+14 get
        // values above signed 16-bit range.
        r->state.grid1.set_cell(kMaximum, 7, "65535");
        r->state.grid1.set_cell(kMaximum, 8, "40000");
        r->sim.set_word(0x0670 + 2 * 6, 50000);
        r->sim.set_word(0x0670 + 2 * 7, 32768);
        QVERIFY(r->connect_link(true));
        QVERIFY(r->wait_download());
        // The loaded and taken-over texts show the unsigned values 50000 and 32768, not negative
        // numbers.
        QCOMPARE(r->state.grid1.cell(kLoaded, 7), QString("50000"));
        QCOMPARE(r->state.grid1.cell(kValue, 8), QString("32768"));
        r->dialogs.clear();
        r->link->upload();
        QVERIFY(r->wait_upload());
        QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
        // After the round trip, the controller still holds 50000 for parameter 7.
        QCOMPARE(r->sim.parameter(0x0670, 7), 50000);
    }
    // The diary books a take-over from the value the table held before, to the value read.
    void take_over_is_booked_from_the_old_value() {
        r->load(200);
        r->state.project_devices[1].name = "G1";
        r->fill_controller(0x0670, 192, 11, true);
        r->link->choose_variant(0);
        restart_diary(r->state);
        r->state.store_parameter_value("5", 3, false);
        track_parameter_changes(r->state);
        // After the restart and the tracked edit, the diary holds two lines, so the lines of the
        // take-over start at index 2.
        QCOMPARE(r->state.diary.size(), 2);  // the date, the edit of Par. 3
        r->state.Timer3.start(60000);        // the tracker runs (its ticks come from the diary window)
        QVERIFY(r->connect_link(true));
        QVERIFY(r->wait_download());
        const QStringList lines = r->state.diary.mid(2);
        QCOMPARE(lines.first(), "G1: Par. 1 changed. From 1 to " + r->expected_loaded(1));
        QVERIFY(lines.contains("G1: Par. 3 changed. From 5 to " + r->expected_loaded(3)));
        for (const QString& line : lines) {
            const QStringList words = line.split(' ');
            // In "G1: Par. 3 changed. From 5 to Y" the split gives 8 words, and index 5 (size - 3)
            // is the old value "5". This checks that no line books a value changing to itself.
            QVERIFY2(words.at(words.size() - 3) != words.last(), qPrintable(line));  // never "From X to X"
        }
        QCOMPARE(r->state.grid1.cell(kLoaded, 3), r->expected_loaded(3));
        // grid2 must hold the loaded value for row 3 as well.
        QCOMPARE(r->state.grid2.at(3), r->expected_loaded(3));
    }
    void take_over_waits_for_the_last_block() {
        r->load(200);
        r->fill_controller(0x0670, 192);
        r->link->choose_variant(0);
        bool finished_under_the_question = false;
        QString column2_then;
        r->dialogs.on_question = [&](const QString&) {
            // The download runs on while the box is open.
            finished_under_the_question = r->run_until([&] { return !r->link->downloading(); }, 5000);
            column2_then = r->state.grid1.cell(kValue, 1);
        };
        QVERIFY(r->connect_link(true));
        QVERIFY(finished_under_the_question);
        // Column 2 is still unchanged while the box is open, and the take-over happens only once
        // Yes is answered.
        QCOMPARE(column2_then, QString("1"));                             // read, but not yet taken over
        QCOMPARE(r->state.grid1.cell(kValue, 1), r->expected_loaded(1));  // Yes: at once
    }
    void take_over_answered_no_keeps_column2() {
        r->load(200);
        r->fill_controller(0x0670, 192);
        r->link->choose_variant(0);
        QVERIFY(r->connect_link(false));
        QVERIFY(r->wait_download());
        verify_column1_holds_the_controller(192);
        // Answering No fills column 1 only; column 2 keeps every file value.
        for (int k = 1; k <= 192; ++k) QCOMPARE(r->state.grid1.cell(kValue, k), file_value(k));
    }
    void disconnect_under_the_question_takes_nothing_over() {
        r->load(200);
        r->fill_controller(0x0670, 192);
        r->link->choose_variant(0);
        // Disconnecting from inside the question must cancel the pending take-over.
        r->dialogs.on_question = [&](const QString&) { r->link->disconnect_link(); };
        r->connect_link(true);
        QCOMPARE(r->dialogs.questions.size(), 1);
        // Gives any timer tick still due 200 ms to run, so a late take-over or transfer would show
        // up in the checks below.
        r->run_for(200);
        QCOMPARE(r->state.grid1.cell(kValue, 1), QString("1"));
        QVERIFY(!r->L().online_mode);
        QVERIFY(!r->link->download_timer.isActive());
    }
    void update_rules_data() {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file") << false << "Please load the source-file first";
        QTest::newRow("not connected") << true << "Please select com first and open it";
    }
    void update_rules() {
        QFETCH(bool, loaded);
        QFETCH(QString, message);
        if (loaded) r->load(200);
        QSignalSpy upload_enabled(r->link.get(), &KelLink::upload_enabled_changed);
        r->link->update();
        // Without a file, the message ends with the save file path; with a file but no port, it is
        // the message alone.
        QCOMPARE(r->dialogs.texts(), QStringList{loaded ? message : message + r->state.save_file_path});
        // The last upload_enabled emission leaves Upload enabled even though Update was refused.
        QCOMPARE(upload_enabled.last().first().toBool(), true);
        QVERIFY(!r->L().transfer_running);
        QCOMPARE(r->frames_of(Kind::Read), 0);
    }
    void update_while_a_transfer_runs_does_nothing() {
        r->load(200);
        r->fill_controller(0x0670, 192);
        r->link->choose_variant(0);
        QVERIFY(r->connect_link());
        QVERIFY(r->link->downloading());
        const int reads = r->frames_of(Kind::Read);
        r->link->update();
        QVERIFY(r->dialogs.texts(Dialogs::Kind::Information).isEmpty());
        QCOMPARE(r->frames_of(Kind::Read), reads);
        QVERIFY(r->wait_download());
        // Update during a download sends no reads of its own: the total equals that of an
        // undisturbed download.
        QCOMPARE(r->frames_of(Kind::Read), clean_frames(Kind::Read));  // no read of its own
    }

    // Connecting: a slow controller is waited for the whole 50 ticks of the connect timer,
    // and taken at the first tick after its answer; one that gives no connect answer by
    // then turns the panel red and is told.
    void connect_waits_for_a_slow_controller_data() {
        QTest::addColumn<int>("latency");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("message");
        QTest::newRow("answer after 120 ms") << 120 << Fault::Late << true << "";
        QTest::newRow("answer after 130 ms") << 130 << Fault::Late << true << "";
        QTest::newRow("answer after 1 s") << 1000 << Fault::Late << true << "";
        QTest::newRow("answer after 1990 ms") << 1990 << Fault::Late << true << "";
        QTest::newRow("no answer") << 0 << Fault::Silent << false << "The KEL did not answer on COM1 (%1).";
        QTest::newRow("noise, no answer")
            << 0 << Fault::Garbage << false
            << "The KEL did not answer on COM1 (%1): what came back was no connect answer.";
    }
    void connect_waits_for_a_slow_controller() {
        QFETCH(int, latency);
        QFETCH(Fault, fault);
        QFETCH(bool, answered);
        QFETCH(QString, message);
        r->load(200);
        r->link->choose_variant(0);
        // Late delays every answer by latency ms of simulated time; Silent and Garbage spoil every
        // connect answer from now on.
        if (fault == Fault::Late)
            r->sim.set_latency(latency);
        else
            r->sim.fault_from_now(Kind::Connect, fault);
        r->link->choose_port("COM 1");
        qint64 connected_at = -1;
        // The link is the context object, so the connection ends when the link is destroyed at
        // teardown.
        connect(r->link.get(), &KelLink::connected_changed, r->link.get(), [&](bool connected) {
            if (connected) connected_at = r->clock.now();
        });
        const qint64 opened = r->clock.now();
        r->link->open_or_close();
        QVERIFY(r->link->connect_timer.isActive());
        // The connect timer must stop within 4000 ms, whether or not an answer came.
        QVERIFY(r->run_until([&] { return !r->link->connect_timer.isActive(); }, 4000));
        QCOMPARE(r->L().device_connected, answered);
        if (answered) {
            QCOMPARE(r->link->panel(), LinkPanel::Connected);
            // The connection is taken at the next 40 ms tick after the answer: 120 rounds to 120,
            // 130 to 160, and 1990 to 2000, the last of the 50 ticks.
            QCOMPARE(connected_at - opened, qint64((latency + 39) / 40 * 40));  // the tick after the answer
            r->link->disconnect_link();
            QVERIFY(r->dialogs.texts(Dialogs::Kind::Information).isEmpty());
            return;
        }
        // 50 ticks of 40 ms, exactly 2000 ms of simulated time.
        QCOMPARE(r->clock.now() - opened, 50 * 40);  // the whole wait, and not a tick more
        QCOMPARE(r->link->panel(), LinkPanel::NoAnswer);
        // The connect tick counter is back at zero for the next attempt.
        QCOMPARE(r->L().connect_ticks, 0);
        QCOMPARE(r->dialogs.texts().size(), 1);
        // %1 is filled from r->device(); only the start of the text is compared.
        QVERIFY2(r->dialogs.texts().first().startsWith(message.arg(r->device())),
                 qPrintable(r->dialogs.texts().first()));
        // "Open" closes the port; the next "Open" tries again.
        r->sim.clear_faults();
        r->link->open_or_close();
        QCOMPARE(r->link->panel(), LinkPanel::Closed);
        r->link->open_or_close();
        QVERIFY(r->run_until([&] { return r->L().device_connected; }, 2000));
    }
    // The wire's log is off unless asked for; then it has every frame both ways.
    void the_wire_is_logged_when_asked_data() {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("logged");
        QTest::newRow("by default") << "" << false;
        QTest::newRow("tarvelo.wire.debug=true") << "tarvelo.wire.debug=true" << true;
    }
    void the_wire_is_logged_when_asked() {
        QFETCH(QString, rules);
        QFETCH(bool, logged);
        // Static because a lambda without captures can be turned into a QtMessageHandler function
        // pointer and still reach this list.
        static QStringList wire;
        wire.clear();
        // An empty rule set leaves the category at its default, which the first row expects to
        // stay silent.
        QLoggingCategory::setFilterRules(rules);
        const QtMessageHandler before =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& c, const QString& m) {
                if (QByteArray(c.category) == "tarvelo.wire") wire << m;
            });
        r->load(200);
        r->link->choose_variant(0);
        r->fill_controller(0x0670, 192);
        const bool read = r->connect_and_read();
        // The old handler and the rules are restored before any check, so a failing check cannot
        // leave them set for later tests.
        qInstallMessageHandler(before);
        QLoggingCategory::setFilterRules("");
        QVERIFY(read);
        if (!logged) {
            QVERIFY(wire.isEmpty());
            return;
        }
        QCOMPARE(wire.first(), QString("sent CN\\x0d"));
        QCOMPARE(wire.at(1), QString("received OC"));
        QCOMPARE(wire.at(2), QString("sent VL0670,20*01FD\\x0d"));
        QVERIFY(wire.at(3).startsWith("received QL\\x00\\x06p \\x00"));
        // Every read frame sent appears once in the log.
        QCOMPARE(wire.filter(QRegularExpression("^sent VL")).size(), r->frames_of(Kind::Read));
    }
    void connect_without_a_file_asks_for_one() {
        r->link->choose_port("COM 1");
        r->link->open_or_close();
        // The connect timer still runs and stops within 1000 ms, then the file message is shown.
        QVERIFY(r->run_until([&] { return !r->link->connect_timer.isActive(); }, 1000));
        QCOMPARE(r->dialogs.texts(Dialogs::Kind::Information),
                 QStringList{"Please load the source-file first" + r->state.save_file_path});
        QVERIFY(!r->L().device_connected);
    }
    void open_panel_closes_an_open_port() {
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        QSignalSpy connected(r->link.get(), &KelLink::connected_changed);
        r->link->open_or_close();
        QVERIFY(!r->link->port_open());
        QCOMPARE(r->link->panel(), LinkPanel::Closed);
        QVERIFY(!r->L().online_mode);
        QVERIFY(!r->L().device_connected);
        // The connection has ended: the main window and the diary show it.
        QCOMPARE(connected.size(), 1);
        QCOMPARE(connected.first().first().toBool(), false);
        // And it opens again.
        r->link->open_or_close();
        QVERIFY(r->run_until([&] { return r->L().device_connected; }, 2000));
        QVERIFY(r->wait_download());
    }
    void third_variant_is_not_available() {
        r->load(200);
        QSignalSpy open_enabled(r->link.get(), &KelLink::open_enabled_changed);
        r->link->choose_variant(2);
        // Choosing variant 2 shows the message once and disables Open; start address and transfer
        // count stay 0 even after activate.
        QCOMPARE(r->dialogs.texts(Dialogs::Kind::Plain), QStringList{"Not available now!"});
        QVERIFY(!r->link->open_enabled());
        QCOMPARE(r->L().start_address, 0);
        QCOMPARE(r->L().controller_variant, 2);
        r->link->activate();
        QCOMPARE(r->L().transfer_count, 0);
        // Switching back to a known variant enables Open again and sets its address and count.
        r->link->choose_variant(1);
        QVERIFY(r->link->open_enabled());
        QCOMPARE(r->L().start_address, 0x0C00);
        QCOMPARE(r->L().transfer_count, 512);
    }
    void no_transfer_without_a_parameter_map() {
        r->load(512);
        QVERIFY(r->connect_and_read());
        r->link->choose_variant(2);
        r->dialogs.clear();
        const int frames = r->sim.frames.size();
        r->link->update();
        r->link->upload();
        // After a connection, switching to variant 2 makes Update and Upload each show the message
        // and send no frame.
        QCOMPARE(r->dialogs.texts(), (QStringList{"Not available now!", "Not available now!"}));
        QCOMPARE(r->sim.frames.size(), frames);
        verify_usable();
    }
};

// A QCoreApplication is enough for the link's timers and signals; no widgets are created.
QTEST_GUILESS_MAIN(KelLinkTest)
#include "tst_kel_link.moc"
