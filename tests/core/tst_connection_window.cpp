// The connection window "Connect" with its link, the road from the main window's Connect
// through the access prompt, and Exit and loads while the link works.
#include "app/create_windows.h"
#include "core/connection_form.h"
#include "core/diary_form.h"
#include "core/fonts.h"
#include "core/main_form.h"
#include "core/model/access_code.h"
#include "core/model/parameter_file.h"
#include "core/model/project.h"
#include "core/password_form.h"
#include "core/screen.h"
#include "tests/support/controller_simulator.h"
#include "tests/support/fixtures.h"
#include "tests/support/program_link.h"
#include "tests/support/test_app.h"
#include "tools/paralist.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>
#include <algorithm>

using Kind = ControllerSimulator::Kind;
Q_DECLARE_METATYPE(LinkPanel)

class ConnectionWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;
    std::unique_ptr<ControllerSimulator> sim;
    TMainForm* main = nullptr;
    TForm1* form = nullptr;

    void map_port() {
        QSettings(access_code::settings_path(t->state.start_dir), QSettings::IniFormat)
            .setValue("ports/COM1", sim->port_path());
    }
    void load(int count) {
        t->dialogs.files = {fixtures::write_file(t->start.path(), "G1.kdx", fixtures::parameter_lines(count))};
        main->load_file();
        QVERIFY(t->state.file_loaded);
    }
    // A project of two devices, D1 shown, and a VEM700 on COM 1 whose parameter k holds 3 k.
    void two_devices_on_a_controller(const QStringList& second) {
        const QString folder = t->start.path() + "/plant";
        QDir().mkpath(folder);
        fixtures::write_file(folder, "D1.kdx", fixtures::parameter_lines(200));
        fixtures::write_file(folder, "D2.kdx", second);
        t->dialogs.files = {folder};
        main->load_project_click();
        QCOMPARE(t->state.project_devices[2].name, QString("D2"));
        sim->fill(0x0670, 192, [](int k) { return 3 * k; });
        choose_item(form->VEM_devicetype, 0);
        choose_item(form->ComboBox1, 0);
    }
    // Column 1 of parameter k as a parameter_lines file shows the word w.
    static QString as_read(int k, int w) {
        return k % 10 == 0 ? "$" + QString::number(w, 16).toUpper().rightJustified(4, '0') : QString::number(w);
    }
    QColor panel_colour() const { return form->Panel1->palette().color(QPalette::Window); }
    QColor panel_text() const { return form->Panel1->palette().color(QPalette::WindowText); }

private slots:
    void init() {
        set_screen_override(1200);
        t = std::make_unique<TestApp>();
        sim = std::make_unique<ControllerSimulator>();
        QVERIFY(sim->ok());
        main = t->make<TMainForm>();
        t->make<TDiaryform>();
        form = t->make<TForm1>();
        main->on_disconnect = [this] { form->link().disconnect_link(); };
        map_port();
    }
    void cleanup() {
        t.reset();  // the windows, and with them the link, go before the line
        sim.reset();
        set_screen_override(0);
    }

    void creation_sets_up_the_link() {
        QCOMPARE(form->objectName(), QString("Form1"));
        QCOMPARE(form->windowTitle(), QString("Connect"));
        QCOMPARE(t->state.start_dir, QDir::currentPath());
        QCOMPARE(t->state.save_file_path, t->state.start_dir + "/eepreg.kdx");
        QCOMPARE(t->state.stored_device_name, QString("KELxxx"));
        const LinkState& L = t->state.link;
        QCOMPARE(L.controller_variant, 1);
        QCOMPARE(L.transfer_count, 512);
        QCOMPARE(L.start_address, 0x0C00);
        QCOMPARE(L.baud_text, QString("38400"));
        QVERIFY(L.port_name.isEmpty());
        QVERIFY(!L.port_chosen && !L.online_mode && !L.device_connected && !L.transfer_running);
        QCOMPARE(t->state.grid1.cell(kNumber, 513), QString("513"));
        QVERIFY(!form->link().connect_timer.isActive());
        QVERIFY(!form->link().caption_reset_timer.isActive());
    }

    void laid_out_as_the_layout_says() {
        QCOMPARE(form->size(), QSize(766, 45));
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(form->Label1->text(), QString("Select device :"));
        QCOMPARE(form->Label1->pos(), QPoint(32, 6));
        QCOMPARE(form->Label2->text(), QString("Select COM Port :"));
        QCOMPARE(form->Label2->pos(), QPoint(368, 6));
        QCOMPARE(form->VEM_devicetype->pos(), QPoint(272, 12));
        QCOMPARE(form->ComboBox1->pos(), QPoint(568, 12));
        QCOMPARE(form->Panel1->geometry(), QRect(672, 10, 81, 25));
        QCOMPARE(form->Panel1->text(), QString("Open"));
        QCOMPARE(panel_colour(), QColor(Qt::black));
        QStringList variants, ports;
        for (int i = 0; i < form->VEM_devicetype->count(); ++i) variants << form->VEM_devicetype->itemText(i);
        for (int i = 0; i < form->ComboBox1->count(); ++i) ports << form->ComboBox1->itemText(i);
        QCOMPARE(variants, (QStringList{"VEM700", "VEM701", "VEM705"}));
        QCOMPARE(ports, (QStringList{"COM 1", "COM 2", "COM 3", "COM 4", "COM 5", "COM 6"}));
        QCOMPARE(form->ComboBox1->currentText(), QString());
        QCOMPARE(form->ComboBox1->placeholderText(), QString("Select...."));
        QCOMPARE(form->VEM_devicetype->placeholderText(), QString("Select...."));
    }

    void activation_places_the_window_and_shows_the_variant() {
        t->state.Paleft = 10;
        t->state.Patop = 20;
        choose_item(form->VEM_devicetype, 0);
        t->state.link.transfer_count = 7;
        form->open();
        QCOMPARE(form->pos(), QPoint(260, 462));
        QCOMPARE(form->VEM_devicetype->currentIndex(), 0);
        QCOMPARE(t->state.link.transfer_count, 192);
        QVERIFY(t->dialogs.shown.isEmpty());
    }

    void variant_chooser_sets_the_parameter_map_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("open");
        QTest::newRow("VEM700") << 0 << 192 << 0x0670 << true;
        QTest::newRow("VEM701") << 1 << 512 << 0x0C00 << true;
        QTest::newRow("VEM705") << 2 << 0 << 0 << false;
    }
    void variant_chooser_sets_the_parameter_map() {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(bool, open);
        choose_item(form->VEM_devicetype, index);
        QCOMPARE(t->state.link.controller_variant, index);
        QCOMPARE(t->state.link.transfer_count, count);
        QCOMPARE(t->state.link.start_address, start);
        QCOMPARE(form->Panel1->isEnabled(), open);
        QCOMPARE(t->dialogs.texts(), open ? QStringList{} : QStringList{"Not available now!"});
    }

    void port_chooser_names_the_port() {
        choose_item(form->ComboBox1, 3);
        QCOMPARE(t->state.link.port_name, QString("COM4"));
        QVERIFY(t->state.link.port_chosen);
    }

    // Connect on the main window, the code, the port, "Open": the parameters arrive.
    void from_connect_to_the_parameters() {
        QString problem;
        QVERIFY(access_code::store(access_code::settings_path(t->state.start_dir), "1357", 1000, &problem));
        auto* prompt = t->make<Tpasswordform>();
        load(512);
        sim->fill(0x0670, 192, [](int k) { return 2 * k; });
        main->show();
        main->connect_click();
        QVERIFY(prompt->isVisible());
        QTest::keyClicks(prompt->Edit1, "1357");
        QTest::keyClick(prompt->Edit1, Qt::Key_Return);
        QVERIFY(form->isVisible());
        QVERIFY(!prompt->isVisible());
        choose_item(form->VEM_devicetype, 0);
        choose_item(form->ComboBox1, 0);
        t->dialogs.answers = {false};
        QTest::mouseClick(form->Panel1, Qt::LeftButton);
        QCOMPARE(panel_colour(), QColor(Qt::yellow));
        QTRY_COMPARE(panel_colour(), QColor(0, 255, 0));
        QVERIFY(!form->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!t->state.link.transfer_running, 5000);
        QCOMPARE(t->state.grid1.cell(kLoaded, 7), QString("14"));
        QCOMPARE(t->state.grid1.cell(kLoaded, 10), QString("$0014"));
        // Every block and no other: each is read twice, and more often on a loaded machine
        // that sees a tick before an answer.
        QVector<int> asked = sim->addresses(Kind::Read);
        std::sort(asked.begin(), asked.end());
        asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
        QCOMPARE(asked.size(), 12);
        QCOMPARE(asked.first(), 0x0670);

        form->show();
        QTest::mouseClick(form->Panel1, Qt::LeftButton);  // closes again
        QCOMPARE(panel_colour(), QColor(Qt::black));
        QVERIFY(!t->state.link.online_mode);
    }

    void loads_wait_for_a_running_upload_and_exit_ends_it() {
        load(200);
        choose_item(form->VEM_devicetype, 0);
        choose_item(form->ComboBox1, 0);
        t->dialogs.answers = {false};
        form->Panel1Click();
        QTRY_VERIFY(t->state.link.device_connected);
        QTRY_VERIFY_WITH_TIMEOUT(!t->state.link.transfer_running, 5000);
        t->state.store_parameter_value("123", 5, false);

        form->link().upload();
        QTRY_VERIFY(sim->count(Kind::Write) >= 3);
        const QString other = fixtures::write_file(t->start.path(), "G2.kdx", fixtures::parameter_lines(100));
        t->dialogs.files = {other};
        main->load_file();  // refused: the table the upload sends stays as it is
        QCOMPARE(t->dialogs.texts().last(),
                 QString("A transfer with the KEL is running. Load the file when it has ended."));
        QCOMPARE(t->state.project_devices[1].name, QString("G1"));
        QTRY_VERIFY_WITH_TIMEOUT(!t->state.link.transfer_running, 5000);
        QCOMPARE(sim->parameter(0x0670, 5), 123);
        // "ru", "CS", the read-back of the 12 blocks in order (each read more than once),
        // then "ru" again.
        const auto kinds = sim->kinds();
        const qsizetype cs = kinds.lastIndexOf(Kind::EndOfUpload);
        QVERIFY(cs > 0);
        QCOMPARE(kinds[cs - 1], Kind::Run);
        QCOMPARE(kinds.last(), Kind::Run);
        QVector<int> read_back;
        for (qsizetype i = cs + 1; i < kinds.size() - 1; ++i) {
            QCOMPARE(kinds[i], Kind::Read);
            if (read_back.isEmpty() || read_back.last() != sim->frames[i].address)
                read_back.append(sim->frames[i].address);
        }
        QVector<int> blocks;
        for (int b = 0; b < 12; ++b) blocks.append(0x0670 + 32 * b);
        QCOMPARE(read_back, blocks);

        // Exit while an upload runs ends it with "ru" and stays open.
        form->link().upload();
        QTRY_VERIFY(sim->count(Kind::Write) >= 16);
        main->show();
        main->exit_click();
        QTRY_COMPARE(sim->kinds().last(), Kind::Run);
        QVERIFY(!t->state.link.online_mode);
        QVERIFY(!t->state.link.device_stopped);
        QVERIFY(main->isVisible());
    }

    // The diary's limit check shows its warnings one after another while a download runs,
    // in a project whose second device breaks its limits: the download goes on at its
    // pace under the boxes, and the values it reads go to the device that is shown.
    void a_download_goes_on_under_the_limit_warnings() {
        auto* diary = t->windows.get<TDiaryform>("Diaryform");
        auto* list = t->make<Tparalist>();
        connect_windows(t->app);
        QStringList second = fixtures::parameter_lines(200);
        for (int k : {3, 5, 7}) second[k] = QString("%1,2000,1000,0; Parameter %1 [s]").arg(k);
        two_devices_on_a_controller(second);
        list->open();

        int reads_under_boxes = 0;
        int warnings = 0;
        t->dialogs.on_message = [&](const QString& text) {
            if (!text.contains("outside from the limits")) return;
            ++warnings;
            const int before = sim->count(Kind::Read);
            QTest::qWait(500);  // the user reads it
            reads_under_boxes += sim->count(Kind::Read) - before;
        };
        t->dialogs.answers = {true};
        // The check starts once the download has read its first block.
        connect(sim.get(), &ControllerSimulator::frame_received, this, [&](int i) {
            if (sim->frames[i].kind == Kind::Read && sim->count(Kind::Read) == 2)
                QTimer::singleShot(0, diary, &TDiaryform::check_limits_click);
        });
        form->Panel1Click();
        QTRY_VERIFY_WITH_TIMEOUT(warnings >= 3 && !t->state.link.transfer_running, 10000);
        // Ten blocks were left to read when the check began.
        QVERIFY2(reads_under_boxes >= 5, qPrintable(QString::number(reads_under_boxes)));
        // Device 1 is shown: it took the values over, device 2 kept its own.
        QCOMPARE(t->state.chosen_device, 1);
        for (int k = 1; k <= 192; ++k) {
            QCOMPARE(t->state.grid1.cell(kLoaded, k), as_read(k, 3 * k));
            QCOMPARE(t->state.grid1.cell(kValue, k), as_read(k, 3 * k));
        }
        QCOMPARE(t->state.device_tables[2].slot(3, 2), QString("2000"));
        QCOMPARE(t->state.device_tables[2].slot(4, 2), QString("4"));
        QCOMPARE(t->state.device_tables[2].loaded(4), QString("4"));
        // Only the check's own boxes were shown: three warnings and its end.
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning).size(), 3);
    }
    // A save of the project refuses the second device's file during a download: its box
    // waits until the table holds the shown device again, so the download reads on under
    // it, every block into the device that is shown.
    void a_save_tells_of_a_refused_file_once_the_shown_device_is_back() {
        auto* diary = t->windows.get<TDiaryform>("Diaryform");
        two_devices_on_a_controller(fixtures::parameter_lines(200));
        t->state.device_tables[2].set_slot(4, 2, "12x");  // as another editor may leave it
        QList<int> in_table;
        t->dialogs.on_message = [&](const QString& text) {
            if (!text.startsWith("Parameter 4")) return;
            in_table << t->state.grid_device;
            QTest::qWait(400);
        };
        t->dialogs.answers = {false};
        connect(sim.get(), &ControllerSimulator::frame_received, this, [&](int i) {
            if (sim->frames[i].kind == Kind::Read && sim->count(Kind::Read) == 3)
                QTimer::singleShot(0, diary, [this] { save_project(t->state); });
        });
        form->Panel1Click();
        QTRY_VERIFY_WITH_TIMEOUT(!t->dialogs.texts().filter("Parameter 4").isEmpty() && !t->state.link.transfer_running,
                                 10000);
        QCOMPARE(in_table, QList<int>{1});
        for (int k = 1; k <= 192; ++k) {
            QCOMPARE(t->state.grid1.cell(kLoaded, k), as_read(k, 3 * k));
            QCOMPARE(t->state.device_tables[2].loaded(k), as_read(k, k));  // as its file gave it
        }
    }

    // "Open" stays readable on every colour of the panel.
    void panel_text_is_readable_data() {
        QTest::addColumn<LinkPanel>("panel");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("text");
        QTest::newRow("closed") << LinkPanel::Closed << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("opening") << LinkPanel::Opening << QColor(Qt::yellow) << QColor(Qt::black);
        QTest::newRow("connected") << LinkPanel::Connected << QColor(0, 255, 0) << QColor(Qt::black);
        QTest::newRow("no answer") << LinkPanel::NoAnswer << QColor(255, 0, 0) << QColor(Qt::white);
    }
    void panel_text_is_readable() {
        QFETCH(LinkPanel, panel);
        QFETCH(QColor, ground);
        QFETCH(QColor, text);
        emit form->link().panel_changed(panel);
        QCOMPARE(panel_colour(), ground);
        QCOMPARE(panel_text(), text);
    }

    // A port that goes away while the parameters are read: the panel, the main window and
    // the diary show the link closed, one box says so, and the transfer commands say that
    // no port is open.
    void a_vanished_port_shows_offline_everywhere() {
        auto* diary = t->windows.get<TDiaryform>("Diaryform");
        main->follow_link(form->link());
        diary->follow_link(form->link());
        load(200);
        choose_item(form->VEM_devicetype, 0);
        choose_item(form->ComboBox1, 0);
        t->dialogs.answers = {false};
        connect(sim.get(), &ControllerSimulator::frame_received, this, [this](int i) {
            if (sim->frames[i].kind == Kind::Read && sim->count(Kind::Read) == 5) sim->hang_up();
        });
        main->show();
        form->Panel1Click();
        QTRY_VERIFY(t->state.link.device_connected || !t->state.link.online_mode);
        QTRY_VERIFY_WITH_TIMEOUT(!t->state.link.online_mode, 5000);
        QCOMPARE(diary->windowTitle(), QString("OFFLINE"));
        QVERIFY(!main->connect_caption.caption->isHidden());
        QVERIFY(main->disconnect_caption.caption->isHidden());
        QCOMPARE(panel_colour(), QColor(Qt::black));
        QStringList shown = t->dialogs.texts(Dialogs::Kind::Information);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith("The port COM1 (" + sim->port_path() + ") is gone"),
                 qPrintable(shown.first()));
        t->dialogs.clear();
        form->link().upload();
        form->link().update();
        QCOMPARE(t->dialogs.texts(), (QStringList{"Open Comport please", "Please select com first and open it"}));
    }

    // Pictures of the two windows as the user sees them (TARVELO_SCREENSHOT_DIR keeps them).
    void look() {
        const QString dir = qEnvironmentVariable("TARVELO_SCREENSHOT_DIR", t->start.path());
        register_layout_fonts();
        form->show();
        QVERIFY(form->grab().save(dir + "/tarvelo_connect.png"));
        auto* prompt = t->make<Tpasswordform>();
        prompt->show();
        QTest::keyClicks(prompt->Edit1, "12");
        QVERIFY(prompt->grab().save(dir + "/tarvelo_password.png"));
    }
};

QTEST_MAIN(ConnectionWindowTest)
#include "tst_connection_window.moc"
