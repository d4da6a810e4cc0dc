// The file written before an upload is the uploaded device's own: in a project the shown
// device's file, whichever device a save wrote last; after a single load eepreg.kdx until
// the table is saved, never a file saved for a table loaded before. Every file is read back
// row by row.
#include "app/create_windows.h"
#include "core/connection_form.h"
#include "core/diary_form.h"
#include "core/main_form.h"
#include "core/model/kel_link.h"
#include "core/screen.h"
#include "tests/support/controller_simulator.h"
#include "tests/support/fixtures.h"
#include "tests/support/program_link.h"
#include "tests/support/test_app.h"

#include <QComboBox>
#include <QtTest>

namespace {
const QStringList kPlant = {"DG1", "DG2", "EG1", "SG1", "SHORE", "TIE1", "TR1"};

QString overwrite_question(const QString& path) {
    return "The file \r" + path + "\rexists already. Would you override it?";
}
}  // namespace

class UploadFileTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;
    std::unique_ptr<ControllerSimulator> sim;
    QString plant;  // a copy of the sample plant

    TMainForm* main() const { return t->windows.get<TMainForm>("MainForm"); }
    TDiaryform* diary() const { return t->windows.get<TDiaryform>("Diaryform"); }
    TForm1* connection() const { return t->windows.get<TForm1>("Form1"); }
    KelLink& link() const { return connection()->link(); }
    QString copy_of(const QString& device, const QString& name) const {
        const QString to = t->start.filePath(name);
        QFile::copy(fixtures::sample_dir() + "/plant/" + device + ".kdx", to);
        return to;
    }
    // Connects, answering No to the take-over, and waits for the download.
    void connect_without_take_over() {
        t->dialogs.answers = {false};
        connection()->Panel1Click();
        QTRY_VERIFY_WITH_TIMEOUT(t->state.link.device_connected, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!link().downloading() && t->dialogs.answers.empty(), 20000);
    }
    void upload_answering(bool overwrite) {
        t->dialogs.clear();
        t->dialogs.answers = {overwrite};
        QTest::mouseClick(diary()->upload, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!link().uploading() && !t->state.link.transfer_running, 30000);
    }
    // The table's parameters as a save writes them, row by row.
    QStringList table_lines() const {
        const ParameterTable& g = t->state.grid1;
        QStringList lines;
        for (int r = 1; r < g.rows() && r <= kLastRow; ++r)
            if (g.holds_limits(r))
                lines << g.cell(kNumber, r) + "," + g.cell(kValue, r) + "," + g.cell(kMaximum, r) + "," +
                             g.cell(kMinimum, r) + ";" + g.cell(kDescription, r);
        return lines;
    }

private slots:
    void init() {
        set_screen_override(1200);
        t = std::make_unique<TestApp>();
        create_windows(t->app);
        sim = std::make_unique<ControllerSimulator>();
        QVERIFY(sim->ok());
        link_program_to(*t, *sim);
        plant = t->start.filePath("plant");
        QDir().mkpath(plant);
        for (const QString& d : kPlant) copy_of(d, "plant/" + d + ".kdx");
    }
    void cleanup() {
        end_program(*t);
        t.reset();
        sim.reset();
        set_screen_override(0);
    }

    // The steps that wrote a generator's settings into the transformer's file: the plant
    // loaded, connected, the diary's Save with a device shown that is not the last, a value
    // changed, "Upload to KEL" and Yes to the question. The question names the shown
    // device's file; that file holds the table uploaded, and every other file what the
    // save wrote, row for row.
    void a_project_uploads_into_the_shown_devices_own_file_data() {
        QTest::addColumn<int>("shown");
        QTest::newRow("DG1") << 0;
        QTest::newRow("DG2") << 1;
        QTest::newRow("SHORE") << 4;
    }
    void a_project_uploads_into_the_shown_devices_own_file() {
        QFETCH(int, shown);
        t->dialogs.files = {plant};
        main()->load_project_click();
        QCOMPARE(t->state.project_devices[7].name, QString("TR1"));  // the last a save writes
        diary()->actual_device->setCurrentIndex(shown);
        const QString name = kPlant[shown];
        QCOMPARE(t->state.project_devices[t->state.grid_device].name, name);
        connect_without_take_over();

        QTest::mouseClick(diary()->save_dia, Qt::LeftButton);
        QMap<QString, QStringList> saved;
        for (const QString& d : kPlant) saved[d] = fixtures::read_lines(plant + "/" + d + ".kdx");
        QCOMPARE(saved[name], table_lines());
        const QString before = t->state.grid1.cell(kValue, 2);
        t->state.store_parameter_value(QString::number(before.toInt() + 1), 2, false);

        upload_answering(true);
        QCOMPARE(t->dialogs.questions, QStringList{overwrite_question(plant + "/" + name + ".kdx")});
        QCOMPARE(sim->word(0x0670 + 2), before.toInt() + 1);  // the upload sent the table
        const QStringList uploaded = table_lines();
        QVERIFY(uploaded != saved[name]);
        for (const QString& d : kPlant) {
            const QStringList lines = fixtures::read_lines(plant + "/" + d + ".kdx");
            const QStringList& expected = d == name ? uploaded : saved[d];
            QCOMPARE(lines.size(), expected.size());
            for (int i = 0; i < lines.size(); ++i)
                QVERIFY2(lines[i] == expected[i], qPrintable(d + ": " + lines[i] + " | " + expected[i]));
        }
        QVERIFY(!QFileInfo::exists(t->start.filePath("eepreg.kdx")));
        // Its file holds what the device holds: nothing left to save.
        t->dialogs.clear();
        t->dialogs.file_requests.clear();
        main()->load_file();
        QCOMPARE(t->dialogs.file_requests.size(), 1);
        QVERIFY(t->dialogs.questions.isEmpty());
    }

    // A file saved for one table is not where the next table's upload writes: after the
    // second load the upload writes eepreg.kdx without a question, and the first table's
    // saved file stays as saved; once this table is saved, the upload writes its file.
    void a_single_file_uploads_into_its_own_file() {
        t->dialogs.files = {copy_of("DG1", "A.kdx")};
        main()->load_file();
        const QString a_saved = t->start.filePath("A_saved.kdx");
        t->dialogs.files = {a_saved};
        QTest::mouseClick(diary()->save_dia, Qt::LeftButton);
        const QStringList a_lines = fixtures::read_lines(a_saved);
        QCOMPARE(a_lines.size(), 512);
        t->dialogs.files = {copy_of("DG2", "B.kdx")};
        main()->load_file();
        QCOMPARE(t->state.project_devices[1].name, QString("B"));
        connect_without_take_over();

        upload_answering(true);
        QVERIFY(t->dialogs.questions.isEmpty());
        QCOMPARE(fixtures::read_lines(t->start.filePath("eepreg.kdx")), table_lines());
        QCOMPARE(fixtures::read_lines(a_saved), a_lines);

        const QString b_saved = t->start.filePath("B_saved.kdx");
        t->dialogs.files = {b_saved};
        QTest::mouseClick(diary()->save_dia, Qt::LeftButton);
        t->state.store_parameter_value("1", 2, false);
        upload_answering(true);
        QCOMPARE(t->dialogs.questions, QStringList{overwrite_question(b_saved)});
        QCOMPARE(fixtures::read_lines(b_saved), table_lines());
        QCOMPARE(fixtures::read_lines(a_saved), a_lines);
    }
};

QTEST_MAIN(UploadFileTest)
#include "tst_upload_file.moc"
