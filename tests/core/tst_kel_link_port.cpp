// What only a real port shows, on a pseudo-terminal in real time: the settings the
// terminal holds after the open, the installation's mapping of port names to devices, a
// port that goes away, and the plain road of connect, download and upload. Everything
// else the link does is tried on simulated time (tst_kel_link, tst_kel_link_download,
// tst_kel_link_upload).
#include "tests/core/link_rig.h"

class KelLinkPortTest : public LinkTest {
    Q_OBJECT

private slots:
    void init() { setup(Rig::On::Pty); }
    void cleanup() { teardown(); }

    // The plain road on the real port: connect, download with the take-over, upload with
    // its read-back.
    void connect_download_upload() {
        r->load(200);
        r->fill_controller(0x0670, 192, 11, true);
        r->link->choose_variant(0);
        QVERIFY(r->connect_link(true));
        QVERIFY(r->wait_download());
        verify_column1_holds_the_controller(192);
        for (int k = 1; k <= 192; ++k) QCOMPARE(r->state.grid1.cell(kValue, k), r->expected_loaded(k));
        for (int k = 1; k <= 192; k += 7) r->state.store_parameter_value(QString::number(k % 900), k, false);
        const int frames_before = int(r->sim.frames.size());
        r->dialogs.clear();
        r->link->upload();
        QVERIFY(r->wait_upload());
        QVERIFY2(r->dialogs.texts().isEmpty(), qPrintable(r->dialogs.texts().join(" | ")));
        QCOMPARE(r->sim.kinds().mid(frames_before).first(), Kind::Stop);
        verify_upload_ended_and_read_back(frames_before, 0x0670, 12);
        verify_controller_holds_the_table(0x0670, 192);
        verify_usable();
    }
    // The port's settings as the terminal itself holds them after the open.
    void the_port_is_set_as_the_controller_speaks() {
        r->load(200);
        r->link->choose_port("COM 1");
        r->link->open_or_close();
        QVERIFY(r->link->port_open());
        const ControllerSimulator::LineSettings line = r->sim.line_settings();
        QCOMPARE(line.input_baud, 38400);
        QCOMPARE(line.output_baud, 38400);
        QCOMPARE(line.data_bits, 8);
        // A pseudo-terminal keeps no parity bit (the kernel clears it there); that even
        // parity with its check is asked for shows in PARODD and INPCK.
        QVERIFY(!line.odd_parity);
        QVERIFY(line.parity_check);
        QCOMPARE(line.stop_bits, 1);
        QVERIFY(!line.rts_cts);
        QVERIFY(!line.xon_xoff_out);
        QVERIFY(!line.xon_xoff_in);
    }
    void open_refusals_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("mapping");
        QTest::addColumn<QString>("message");
        QTest::newRow("no port chosen") << ""
                                        << ""
                                        << "Please, select com first";
        QTest::newRow("not a chooser item") << "COM1"
                                            << ""
                                            << "Please, select com first";
        QTest::newRow("no such port") << "COM 3"
                                      << ""
                                      << "Error while opening COM3 (/dev/COM3): ";
        QTest::newRow("mapped to a file")
            << "COM 2"
            << "/etc/hostname"
            << "Error while opening COM2 (/etc/hostname): tarvelo.ini maps it to no serial device";
        QTest::newRow("mapped to a relative path")
            << "COM 2"
            << "pts/0"
            << "Error while opening COM2 (pts/0): tarvelo.ini maps it to no serial device";
        QTest::newRow("mapped to a link to a file")
            << "COM 2"
            << "@link:/etc/hostname"
            << "Error while opening COM2 (@link): tarvelo.ini maps it to no serial device";
    }
    void open_refusals() {
        QFETCH(QString, item);
        QFETCH(QString, mapping);
        QFETCH(QString, message);
        r->load(200);
        if (mapping.startsWith("@link:")) {
            // A symlink is followed; where it ends must be a serial device.
            const QString link = r->dir.path() + "/serial-link";
            QVERIFY(QFile::link(mapping.mid(6), link));
            mapping = link;
            message.replace("@link", link);
        }
        if (!mapping.isEmpty())
            QSettings(r->dir.path() + "/tarvelo.ini", QSettings::IniFormat).setValue("ports/COM2", mapping);
        if (!item.isEmpty()) r->link->choose_port(item);
        r->link->open_or_close();
        QCOMPARE(r->dialogs.texts().size(), 1);
        QVERIFY2(r->dialogs.texts().first().startsWith(message), qPrintable(r->dialogs.texts().first()));
        QVERIFY(!r->link->port_open());
        QVERIFY(!r->L().online_mode);
        QCOMPARE(r->link->panel(), LinkPanel::Closed);
    }
    void a_link_to_the_port_connects() {
        r->load(200);
        r->link->choose_variant(0);
        const QString link = r->dir.path() + "/by-id-serial";
        QVERIFY(QFile::link(r->sim.port_path(), link));
        QSettings(r->dir.path() + "/tarvelo.ini", QSettings::IniFormat).setValue("ports/COM1", link);
        QVERIFY(r->connect_and_read());
    }
    void ports_come_from_the_installation() {
        QCOMPARE(r->link->device_for("COM1"), r->sim.port_path());
        QCOMPARE(r->link->device_for("COM4"), QString("COM4"));
        r->link->choose_port("COM 6");
        QCOMPARE(r->L().port_name, QString("COM6"));
        QVERIFY(r->L().port_chosen);
    }
    void a_lost_line_ends_the_download_and_says_so() {
        r->load(200);
        r->link->choose_variant(0);
        QSignalSpy connected(r->link.get(), &KelLink::connected_changed);
        connect(&r->sim, &ControllerSimulator::frame_received, this, [&](int i) {
            if (r->sim.frames[i].kind == Kind::Read && r->frames_of(Kind::Read) == 4) r->sim.hang_up();
        });
        QVERIFY(r->connect_and_read());
        QCOMPARE(r->dialogs.texts(),
                 QStringList{"The port COM1 (" + r->sim.port_path() +
                             ") is gone: the connection to the KEL has ended.\nThe download stopped; nothing was "
                             "taken over."});
        QVERIFY(!r->link->download_timer.isActive());
        QVERIFY(!r->L().transfer_running);
        QVERIFY(!r->link->port_open());
        QCOMPARE(connected.last().first().toBool(), false);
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
        QVERIFY2(text.startsWith("The port COM1 (" + r->sim.port_path() +
                                 ") is gone: the connection to the KEL has "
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
};

QTEST_GUILESS_MAIN(KelLinkPortTest)
#include "tst_kel_link_port.moc"
