// The upload on simulated time: its checks, which all run before "sp", and every way an
// upload can end, on a clean line and on a line as the world has it (acknowledgements
// late, twice, lost or drowned in noise, a controller that stops answering or keeps a
// block as it was, a port that goes away). The controller ends up holding the table, or
// the upload stops with one box that says how far it got; "ru" goes out wherever the
// port still takes it, and the program stays usable.
#include "tests/core/link_rig.h"

#include <QRegularExpression>

namespace {
// How the box of an upload that gave up ends: the KEL may be stopped.
const QString kGaveUpEnd =
    "\nThe KEL may still be stopped: \"ru\" was sent to start it again. If it does not run, use Disconnect and "
    "Connect, which start it.\nUpload again, or read what the KEL holds with \"Update\".";
// What that box says the KEL holds after four blocks acknowledged, and after none: a block
// can be stored although no acknowledgement came.
const QString kFourAcknowledged =
    "The KEL acknowledged 4 of 12 blocks (parameters 1 to 64) and holds their new values; it may have taken parameters "
    "65 to 80 without acknowledging them and now holds their new values; the other parameters keep their old values.";
const QString kNoneAcknowledged =
    "The KEL acknowledged none of the 12 blocks, but it may have taken parameters 1 to 16 without acknowledging them "
    "and now holds their new values; the other parameters keep their old values.";

// A file of 200 parameters without the lines of these, loaded as the main window loads it.
void load_without(Rig& r, const QList<int>& missing) {
    const QStringList lines = fixtures::without(fixtures::parameter_lines(200), missing);
    QVERIFY(!load_single_file(r.state, fixtures::write_file(r.dir.path(), "G1.kdx", lines)).refused());
}
}  // namespace

class KelLinkUploadTest : public LinkTest {
    Q_OBJECT

    static PlannedFault again(int write, int ms) { return {Kind::Write, write, Fault::Again, ms}; }
    static PlannedFault lost(int write) { return {Kind::Write, write, Fault::Drop}; }
    static PlannedFault unstored(int write) { return {Kind::Write, write, Fault::Unstored}; }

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
        QTest::newRow("above its maximum") << "above"
                                           << "Parameter 5  Parameter 5 [s] outside from the limits.";
        QTest::newRow("below its minimum") << "below"
                                           << "Parameter 6  Parameter 6 [s] outside from the limits.";
        QTest::newRow("no integer") << "text"
                                    << "Parameter 7: 'abc' is not a valid integer value";
        QTest::newRow("beyond 16 bits") << "wide"
                                        << "Parameter 3: the value 65536 does not fit into a 16-bit word "
                                           "(-32768...65535). Nothing was sent.";
        QTest::newRow("fewer parameters than the KEL's")
            << "short"
            << "The loaded parameters (100) are fewer than the KEL expects (192). Nothing was sent.";
        QTest::newRow("a parameter the file lacks") << "hole 100"
                                                    << "Parameter 100 is not in the loaded file. Nothing was sent.";
        QTest::newRow("parameters the file lacks")
            << "holes 1 100 120-125 192"
            << "Parameters 1, 100, 120 to 125 and 192 are not in the loaded file. Nothing was sent.";
        QTest::newRow("more than twenty ranges")
            << "holes 2 4 6 8 10 12 14 16 18 20 22 24 26 28 30 32 34 36 38 40 42-44 46"
            << "Parameters 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40 and 4 more "
               "are not in the loaded file. Nothing was sent.";
        QTest::newRow("no file loaded") << "unloaded"
                                        << "Please load the source-file first";
        QTest::newRow("upload file cannot be written") << "unwritable"
                                                       << "Error while writing ";
        QTest::newRow("not connected") << "offline"
                                       << "Open Comport please";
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
        if (setup == "above" || setup == "below") QCOMPARE(r->dialogs.shown.first().kind, Dialogs::Kind::Warning);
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
    // A read-back that stops (by silence, by read errors, or because the port went away at
    // its fourth block) says what it read back and found as sent, what otherwise, and what
    // it could not read; the upload does not show its success, and the KEL runs.
    void a_read_back_that_stops_data() {
        QTest::addColumn<QString>("stop");      // "silent", "garbage" or "vanish"
        QTest::addColumn<bool>("one_differs");  // the KEL keeps block 2 as it was
        QTest::addColumn<QString>("message");
        const QString agree =
            "The KEL acknowledged every block of the upload; read back, it holds what was uploaded "
            "for parameters 1 to 48. Parameters 49 to 192 could not be read back";
        const QString one_differs =
            "The KEL acknowledged every block of the upload; read back, it holds what was uploaded for parameters 1 "
            "to 16 and 33 to 48 and other values than were uploaded for parameters 17 to 32. Parameters 49 to 192 "
            "could not be read back";
        const QString why = ": it gave no usable answer to parameters 49 to 64.";
        const QString what_to_do = "\nRead what it holds with \"Update\", or upload again.";
        const QString gone = "The port COM1 (/dev/COM1) is gone: the connection to the KEL has ended.\n";
        QTest::newRow("no answer to the read-back")
            << "silent" << false << "Error#2 while reading from KEL\n" + agree + why + what_to_do;
        QTest::newRow("read errors in the read-back")
            << "garbage" << false << "Error#1 while reading from KEL\n" + agree + why + what_to_do;
        QTest::newRow("read errors in the read-back, a block held otherwise before them")
            << "garbage" << true << "Error#1 while reading from KEL\n" + one_differs + why + what_to_do;
        QTest::newRow("the port gone during the read-back") << "vanish" << false << gone + agree + "." + what_to_do;
        QTest::newRow("the port gone during the read-back, a block held otherwise before it")
            << "vanish" << true << gone + one_differs + "." + what_to_do;
    }
    void a_read_back_that_stops() {
        QFETCH(QString, stop);
        QFETCH(bool, one_differs);
        QFETCH(QString, message);
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        const int frames_before = int(r->sim.frames.size());
        constexpr int kFourth = block_address(4);
        // Write 3 is the second block (the first goes twice).
        if (one_differs) r->sim.fault(Kind::Write, 3, Fault::Unstored);
        if (stop == "vanish") {
            connect(&r->sim, &ControllerSimulator::frame_received, this, [&](int i) {
                if (r->sim.frames[i].kind == Kind::Read && r->sim.frames[i].address == kFourth) r->sim.hang_up();
            });
        } else {
            r->sim.fault_from_address(Kind::Read, kFourth, stop == "silent" ? Fault::Silent : Fault::Garbage);
        }
        QSignalSpy look(r->link.get(), &KelLink::upload_look_changed);
        qint64 told_at = -1;
        r->dialogs.on_message = [&](const QString&) { told_at = r->clock.now(); };
        r->dialogs.clear();
        r->link->upload();
        QVERIFY(r->run_until([&] { return !r->link->uploading(); }, 120000));
        r->run_for(30);
        QCOMPARE(r->dialogs.texts(), QStringList{message});
        // Silence stops it only after 10 s of it.
        if (stop == "silent") {
            qint64 asked_at = -1;
            for (qsizetype i = frames_before; i < r->sim.frames.size() && asked_at < 0; ++i)
                if (r->sim.frames[i].kind == Kind::Read && r->sim.frames[i].address == kFourth)
                    asked_at = r->sim.frames[i].at;
            QVERIFY2(told_at - asked_at >= 10000, qPrintable(QString("%1 ms").arg(told_at - asked_at)));
        }
        QCOMPARE(r->frames_of(Kind::EndOfUpload), 1);
        for (int k = 1; k <= 192; ++k)
            if (!one_differs || k < 17 || k > 32)
                QCOMPARE(r->sim.parameter(0x0670, k), word_of(r->state.grid1.cell(kValue, k)));
        QVERIFY(!look.isEmpty());
        QCOMPARE(look.last().first().value<UploadLook>(), UploadLook::YellowOnBlack);
        for (const QList<QVariant>& l : look) QVERIFY(l.first().value<UploadLook>() != UploadLook::BlackOnLime);
        QVERIFY(!r->L().transfer_running);
        QCOMPARE(r->link->port_open(), stop != "vanish");
        // The KEL runs: a read-back that stops sends "ru" once more where the port still
        // takes it, and the one before "CS" reached it.
        QVERIFY(r->sim.running());
        if (stop != "vanish") QCOMPARE(r->sim.kinds().last(), Kind::Run);
        QCOMPARE(r->sim.kinds().mid(frames_before).count(Kind::Run), stop == "vanish" ? 1 : 2);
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
            lines
                << QString("Parameter %1 %2 outside from the limits.").arg(k).arg(r->state.grid1.cell(kDescription, k));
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
        QVERIFY(r->run_until([&] { return r->frames_of(Kind::Write) >= 3; }, 5000));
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
        QVERIFY(r->run_until([&] { return r->frames_of(Kind::Write) >= 4; }, 5000));
        r->link->disconnect_link();
        QVERIFY(r->run_until([&] { return r->sim.kinds().last() == Kind::Run; }, 5000));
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
        QVERIFY(r->run_until([&] { return r->frames_of(Kind::Write) >= 2; }, 5000));
        r->link->open_or_close();
        QVERIFY(r->run_until([&] { return r->sim.kinds().last() == Kind::Run; }, 5000));
        verify_usable();
    }
    // Every way an upload on a faulty line can end. Writes 1 and 2 are both the first
    // block (by the start and by the first tick), write 5 is the fourth; Late counts ticks
    // of the upload's timer.
    void upload_data() {
        QTest::addColumn<Line>("line");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("running");  // the controller was started again
        // After a stop: the first parameters that hold the table, as the box says.
        QTest::addColumn<int>("kept");
        // The write frames beyond those of a clean line (-1: any number).
        QTest::addColumn<int>("most_extra_writes");

        const auto done = [](const char* name, const Line& line, int most_extra_writes = -1) {
            QTest::newRow(name) << line << Outcome::Done << QString() << true << 0 << most_extra_writes;
        };

        // Faults of single frames: the controller ends up holding exactly the table, and no
        // late acknowledgement stands for a block that was not written.
        done("late acknowledgement, next block lost",
             Line::with({{Kind::Write, 3, Fault::Late, 4}, {Kind::Write, 5, Fault::Drop}}));
        done("late acknowledgement after the resend's",
             Line::with(
                 {{Kind::Write, 4, Fault::Late, 5}, {Kind::Write, 6, Fault::Drop}, {Kind::Write, 7, Fault::Drop}}));
        done("acknowledged twice, next block lost",
             Line::with({{Kind::Write, 2, Fault::Twice}, {Kind::Write, 3, Fault::Drop}}));
        done("garbage", Line::with({{Kind::Write, 4, Fault::Garbage}}));
        done("wrong checksum refused", Line::with({{Kind::Write, 5, Fault::BadChecksum}}));
        done("block lost", Line::with({{Kind::Write, 6, Fault::Drop}}));
        done("one block stored, never acknowledged", Line::with({{Kind::Write, 8, Fault::Silent}}));
        done("last block late", Line::with({{Kind::Write, 13, Fault::Late, 4}}));

        // A line that answers late, twice, with noise, and one that stops answering.
        done("clean line", Line{});
        done("acknowledged 400 ms late", Line::late(400));
        done("acknowledged 0 to 1 s late, per block", Line::late_per_request());
        done("acknowledged twice, back to back", Line{}.doubled(0));
        done("acknowledged twice, 200 ms apart", Line{}.doubled(200));
        done("an acknowledgement lost, a block lost",
             Line::with({{Kind::Write, 4, Fault::Silent}, {Kind::Write, 8, Fault::Drop}}));
        done("noise after every acknowledgement", Line::noisy());
        // A silence (a controller busy, a cable moved) while writing or reading back, on an
        // otherwise clean line: the upload waits it out, however many frames go into it.
        done("silent for 5 s from the fifth block", Line{}.silent_from(Kind::Write, 5, 5000));
        done("silent for 8 s from the fifth block", Line{}.silent_from(Kind::Write, 5, 8000));
        done("silent for 5 s in the read-back, from its third block", Line{}.silent_from(Kind::Read, 3, 5000));
        done("silent for 9.5 s in the read-back, from its third block", Line{}.silent_from(Kind::Read, 3, 9500));
        QTest::newRow("no answer after four blocks")
            << Line::from_frame(Kind::Write, 6, Fault::Silent) << Outcome::Stopped
            << "The PLC can not understand <PutParameter> #2\n" + kFourAcknowledged + kGaveUpEnd << true << 80 << -1;
        QTest::newRow("the port vanishes")
            << Line::vanishing_at(Kind::Write, 7) << Outcome::Lost
            << QString(
                   "The port COM1 (/dev/COM1) is gone: the connection to the KEL has ended.\nThe upload stopped. "
                   "The KEL acknowledged 5 of 12 blocks (parameters 1 to 80)")
            << false << 80 << -1;

        // Which block an acknowledgement belongs to: "O1" names no block, so only how many
        // came and when can tell.
        done("an acknowledgement lost", Line::with({{Kind::Write, 5, Fault::Silent}}));
        done("a block lost", Line::with({lost(5)}));
        done("an acknowledgement again 10 ms later, the next block lost", Line::with({again(4, 10), lost(5)}));
        done("an acknowledgement again 200 ms later, the next block lost", Line::with({again(4, 200), lost(5)}));
        done("an acknowledgement again 60 ms later", Line::with({again(4, 60)}));
        done("every acknowledgement again 60 ms later", Line{}.doubled(60));
        // Once it has doubled, the line stays doubtful: each block goes into a settled line,
        // so no copy is left to stand for the last block but one when that is lost.
        done("every acknowledgement again 60 ms later, a late block lost", Line{}.doubled(60).with_faults({lost(12)}));
        done("every third acknowledgement a byte short", Line{}.shortened(3));
        // On a line that answers 120 ms late, a copy 60 ms after the answer comes well
        // before the next block could be answered.
        done("120 ms late, an acknowledgement again 60 ms later, the next block lost",
             Line::late(120).with_faults({again(4, 60), lost(5)}));
        // A controller that answers the connect at once and its writes late: every frame
        // of the first block is answered, and no late answer stands for a later block.
        done("acknowledgements 400 ms late, the connect answered at once", Line{}.answering_late(400));
        done("acknowledgements 400 ms late, the connect answered at once, a block lost",
             Line{}.answering_late(400).with_faults({lost(6)}));
        // What no test of an acknowledgement can tell: a copy that comes right after the
        // next block went out, while that block was lost. The read-back finds the block,
        // and it is written again.
        done("an acknowledgement again 60 ms later, the next block lost, written again",
             Line::with({again(4, 60), lost(5)}));
        done("an acknowledgement again 200 ms later, a block three later lost, written again",
             Line::with({again(4, 200), lost(7)}));
        // A block the controller acknowledges and keeps as it was, whenever it is written:
        // the box names exactly its parameters as refused, and how often they were written
        // (write 5 is the fourth block, then the two rounds that write it again); uploading
        // again cannot help, so it does not say so.
        QTest::newRow("a block acknowledged and never stored")
            << Line::with({unstored(5), unstored(14), unstored(15)}) << Outcome::Differs
            << QString(
                   "The KEL did not store parameters 49 to 64 after 3 writes; it holds other values than were "
                   "uploaded.")
            << true << 0 << -1;
        // Every block is stored, none acknowledged: the box says that the first may hold
        // its new values.
        QTest::newRow("every block stored, none acknowledged")
            << Line::from_frame(Kind::Write, 1, Fault::Silent) << Outcome::Stopped
            << "The PLC can not understand <PutParameter> #2\n" + kNoneAcknowledged + kGaveUpEnd << true << 16 << -1;

        // How soon an acknowledgement may come is learnt from the blocks written, not from
        // the connect or the reads: a line that reads slowly and stores at once, or that
        // becomes fast during the upload, has each block written once and taken at its word.
        done("the connect and the reads 400 ms late, acknowledgements at once", Line::late(400).answering_late(0), 0);
        done("acknowledgements 400 ms late, at once from the tenth block on", Line{}.answering_late(400).fast_from(10),
             3);
    }
    void upload() {
        QFETCH(Line, line);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        QFETCH(bool, running);
        QFETCH(int, kept);
        QFETCH(int, most_extra_writes);
        upload_case(line, outcome, message, running, kept, most_extra_writes);
    }

    // An upload that is never acknowledged gives up after 40 resends of its block and
    // starts the controller again before it tells.
    void upload_gives_up_after_40_resends_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("from_write");  // the first write frame that meets the fault
        QTest::addColumn<QString>("message");
        QTest::newRow("no answer") << Fault::Silent << 1
                                   << "The PLC can not understand <PutParameter> #2\n" + kNoneAcknowledged + kGaveUpEnd;
        QTest::newRow("a wrong answer") << Fault::Garbage << 1
                                        << "The PLC can not understand <PutParameter> #1\n" + kNoneAcknowledged +
                                               kGaveUpEnd;
        // Writes 1 and 2 are both the first block.
        QTest::newRow("no answer after four blocks")
            << Fault::Silent << 6 << "The PLC can not understand <PutParameter> #2\n" + kFourAcknowledged + kGaveUpEnd;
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
            r->run_for(30);  // as under a real box: the line delivers what was sent
            when_told = r->sim.kinds();
        };
        QSignalSpy caption(r->link.get(), &KelLink::upload_caption_changed);
        QSignalSpy update_enabled(r->link.get(), &KelLink::update_enabled_changed);
        r->link->upload();
        QVERIFY(r->run_until([&] { return !r->link->uploading(); }, 60000));
        r->run_for(30);
        QCOMPARE(r->dialogs.texts(), QStringList{message});
        // The count is the rule: the block and 40 resends of it.
        QCOMPARE(r->frames_of(Kind::Write), from_write - 1 + 41);
        const int stuck = block_address(std::max(1, from_write - 1));  // the first block goes twice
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
    // A KEL that may be stopped ("sp" went out, and the line has not answered since a
    // "ru") is started by the next connect, before anything is read.
    void the_next_connect_starts_a_controller_that_may_be_stopped() {
        r->load(200);
        r->link->choose_variant(0);
        r->L().may_be_stopped = true;  // as a vanished port leaves it
        QVERIFY(r->connect_and_read());
        QCOMPARE(r->sim.kinds().mid(0, 3), (Kinds{Kind::Connect, Kind::Run, Kind::Read}));
        QVERIFY(!r->L().device_stopped);
        // The line answered after that "ru": the next connect sends none.
        QVERIFY(!r->L().may_be_stopped);
        r->link->disconnect_link();
        QVERIFY(r->connect_and_read());
        QCOMPARE(r->frames_of(Kind::Run), 1);
    }
    // The "ru" before "CS" is lost: the upload reads back a stopped KEL, and the "ru" after
    // the read-back starts it.
    void one_lost_run_is_made_good_after_the_read_back() {
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        QCOMPARE(r->frames_of(Kind::Run), 0);
        r->sim.fault(Kind::Run, 1, Fault::Drop);
        bool stopped_in_the_read_back = false;
        connect(&r->sim, &ControllerSimulator::frame_received, this, [&](int i) {
            if (r->sim.frames[i].kind == Kind::Read && r->frames_of(Kind::EndOfUpload) == 1)
                stopped_in_the_read_back = stopped_in_the_read_back || !r->sim.running();
        });
        QSignalSpy look(r->link.get(), &KelLink::upload_look_changed);
        const int frames_before = int(r->sim.frames.size());
        r->link->upload();
        QVERIFY(r->wait_upload());
        QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
        verify_upload_ended_and_read_back(frames_before, 0x0670, 12);
        QVERIFY(stopped_in_the_read_back);
        QVERIFY(r->sim.running());
        QCOMPARE(look.last().first().value<UploadLook>(), UploadLook::BlackOnLime);
        verify_controller_holds_the_table(0x0670, 192);
        verify_usable();
    }
    // Block 5 is never acknowledged (the KEL stores it and keeps quiet), and before its
    // last resend the line goes dead for 8 s: the upload gives up into the dead line, its
    // "ru" is lost, and so is the one Disconnect sends. The box says that the KEL may be
    // stopped; the next connect, on a clean line, starts it.
    void an_upload_that_gives_up_into_a_silence_leaves_the_start_to_the_next_connect() {
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        // Write 6 is block 5's first; its 40th resend is block 5's 41st write.
        for (int n = 6; n < 6 + 60; ++n) r->sim.fault(Kind::Write, n, Fault::Silent);
        Line{}.silent_from(Kind::Write, 5, 8000, 39).apply(r->sim, Kind::Write, &r->link->upload_timer);
        r->link->upload();
        QVERIFY(r->run_until([&] { return !r->link->uploading(); }, 120000));
        QVERIFY(r->sim.silent_at(r->clock.now()));
        r->run_for(30);
        QCOMPARE(r->dialogs.texts().size(), 1);
        QVERIFY2(r->dialogs.texts().first().startsWith("The PLC can not understand <PutParameter> #2\nThe KEL "
                                                       "acknowledged 4 of 12 blocks"),
                 qPrintable(r->dialogs.texts().first()));
        QVERIFY2(r->dialogs.texts().first().endsWith(kGaveUpEnd), qPrintable(r->dialogs.texts().first()));
        QCOMPARE(r->sim.kinds().last(), Kind::Run);  // sent, and lost
        QVERIFY(!r->sim.running());
        QVERIFY(r->L().may_be_stopped);
        // Disconnect tries again, into the same silence.
        r->link->disconnect_link();
        r->run_for(30);
        QVERIFY(!r->sim.running());
        QVERIFY(r->L().may_be_stopped);
        const int runs = r->frames_of(Kind::Run);
        QCOMPARE(r->sim.kinds().last(), Kind::Run);
        // The line is back; Connect starts the KEL before it reads.
        r->run_for(8000);
        QVERIFY(!r->sim.silent_at(r->clock.now()));
        r->sim.clear_faults();
        r->dialogs.clear();
        const int frames_before = int(r->sim.frames.size());
        QVERIFY(r->connect_and_read());
        QCOMPARE(r->sim.kinds().mid(frames_before, 3), (Kinds{Kind::Connect, Kind::Run, Kind::Read}));
        QCOMPARE(r->frames_of(Kind::Run), runs + 1);
        QVERIFY(r->sim.running());
        QVERIFY(!r->L().may_be_stopped);
        QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
        verify_usable();
    }
    void destroying_the_link_mid_upload_starts_the_controller() {
        r->load(200);
        r->link->choose_variant(0);
        QVERIFY(r->connect_and_read());
        r->link->upload();
        QVERIFY(r->run_until([&] { return r->frames_of(Kind::Write) >= 2; }, 5000));
        r->link.reset();
        QVERIFY(r->run_until([&] { return r->sim.kinds().last() == Kind::Run; }, 5000));
    }
};

QTEST_GUILESS_MAIN(KelLinkUploadTest)
#include "tst_kel_link_upload.moc"
