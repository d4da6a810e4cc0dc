// The start-directory tool: pictures, the copied sample plant and the help pages, run as
// the real executable on a temporary folder.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Raw Windows-1252 bytes, so the tool's decoding is checked against the bytes themselves:
// 0x80 is the euro sign, 0x93/0x94 curly quotes, 0xB0 the degree sign.
const QByteArray kPlantFile =
    "; plant A for the start-directory test\r\n"
    "1,300,800,100; ANSI 50: Instantaneous Overcurrent (Step 1)[%]\r\n"
    "2,5,10000,0; Angle <5 \x93limit\x94 [\xb0] cost \x80\r\n"
    "3,$0045,$FFFF,$0000; Reaction word\r\n";

// Creates every missing parent folder first, so a path deep under the temporary directory can be
// written in one call; truncation means no earlier content survives. A failed open marks the
// running test failed through QVERIFY2, which returns only from this helper.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike to the checks; help_pages relies on isEmpty to catch both.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Outcome of one run of the tool: code stays -1 unless the process exited normally, which keeps a
// crash or a kill apart from any real exit code; err carries its standard error for failure
// messages.
struct Run {
    int code = -1;
    QString err;
};

}  // namespace

// Slots run in declaration order against one start directory built once in initTestCase; the rerun
// test changes that directory, so it comes after the slots that read the first result.
class StartDirTest : public QObject {
    Q_OBJECT
    QString tool;
    // Holds the resources tree and every output folder; it is removed together with the test
    // object.
    QTemporaryDir tmp;
    QString resources, start;

    // Waits up to two minutes; on timeout the process is killed and reaped, and its crash exit
    // status turns the code into -1. Standard error is decoded with the local 8-bit codec.
    Run run(const QStringList& args) {
        QProcess p;
        p.start(tool, args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

private slots:
    void initTestCase() {
        // The tool is looked for one level above the test binary's folder, under resources; the
        // check below stops the whole case with a message if it is missing or not executable.
        tool = QCoreApplication::applicationDirPath() + "/../resources/tarvelo_start_dir";
        QVERIFY2(QFileInfo(tool).isExecutable(), qPrintable(tool + " is not built"));
        QVERIFY(tmp.isValid());
        resources = tmp.filePath("res");
        start = tmp.filePath("start");
        // The sample holds a single plant file, so the help checks expect pages for parameters 1
        // to 3 only.
        write(resources + "/sample/plant/A.kdx", kPlantFile);
        // The argument order is the resources folder, then the start folder; every later run keeps
        // it.
        const Run r = run({resources, start});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    void pictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("icon");
        // Shared sizes for the diagram pictures: 500x300 and 500x350.
        const QSize wide(500, 300), tall(500, 350);
        const struct {
            const char* name;
            QSize size;
            bool icon;
        } rows[] = {
            {"list.bmp", {38, 41}, true},
            {"groupsicon.bmp", {52, 41}, true},
            {"searchicon.bmp", {39, 41}, true},
            {"saveicon.bmp", {48, 41}, true},
            {"memoicon.bmp", {47, 41}, true},
            {"checkicon.bmp", {47, 41}, true},
            {"BGD.bmp", {1280, 1024}, false},
            {"BG.bmp", {1280, 1024}, false},
            {"GENERATOR.bmp", {729, 665}, false},
            {"Em GENERATOR.bmp", {729, 585}, false},
            {"device.jpg", {40, 40}, false},
            {"current.bmp", wide, false},
            {"FormulaOver.bmp", wide, false},
            {"Over(inverse).bmp", wide, false},
            {"Earthfault.bmp", tall, false},
            {"field.bmp", tall, false},
            {"Trasformator.bmp", tall, false},
            {"Tree.bmp", tall, false},
            {"DiffProt.bmp", tall, false},
            {"Trip.bmp", tall, false},
            {"MIR700_voltage_ctrl.jpg", {595, 468}, false},
            {"Load Distribution.bmp", tall, false},
            {"load diesel.bmp", tall, false},
        };
        // Each row is named after its file, so a failure report names the picture.
        for (const auto& r : rows) QTest::newRow(r.name) << r.name << r.size << r.icon;
    }
    void pictures() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, icon);
        const QString path = start + "/Bilder/" + name;
        // The file's own bytes must say its format: a .jpg written as BMP would still load.
        const QByteArray head = read(path).left(3);
        // A name ending in .jpg must begin with the three bytes shown, and any other name with BM.
        QVERIFY(name.endsWith(".jpg") ? head == QByteArray("\xFF\xD8\xFF") : head.startsWith("BM"));
        const QImage img(path);
        QVERIFY2(!img.isNull(), qPrintable(path));
        QCOMPARE(img.size(), size);
        // Only icons are checked for a black top-left pixel.
        if (icon) QCOMPARE(QColor(img.pixel(0, 0)), QColor(Qt::black));
        // The two backgrounds, the only names starting with BG, are meant to be flat and are
        // checked by backgrounds_are_dark_and_quiet instead.
        if (!name.startsWith("BG")) {
            // Something is drawn: light lines on the ground, not one flat colour.
            int lo = 255, hi = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const int g = qGray(img.pixel(x, y));
                    lo = std::min(lo, g);
                    hi = std::max(hi, g);
                }
            // The grey spread over all pixels must exceed 120: a picture ranging from grey 40 to
            // 200 passes with 160, while one flat colour gives 0.
            QVERIFY2(hi - lo > 120, qPrintable(QString("%1: grey %2..%3").arg(name).arg(lo).arg(hi)));
        }
    }

    // White and yellow text is written over the backgrounds: they must stay dark and quiet.
    void backgrounds_are_dark_and_quiet_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("pages") << "BGD.bmp";
        QTest::newRow("search") << "BG.bmp";
    }
    void backgrounds_are_dark_and_quiet() {
        QFETCH(QString, name);
        const QImage img(start + "/Bilder/" + name);
        QVERIFY(!img.isNull());
        int lo = 255, hi = 0;
        qint64 sum = 0, n = 0;
        // Sampling every third pixel in each direction keeps the loop short; for 1280x1024 it
        // visits 427 by 342 pixels.
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3) {
                const int g = qGray(img.pixel(x, y));
                lo = std::min(lo, g);
                hi = std::max(hi, g);
                sum += g;
                ++n;
            }
        // n is at least 1, since the image is not null and pixel (0,0) is always visited.
        const qint64 mean = sum / n;
        // Both bounds are inclusive: samples from 20 to 60 with a mean of 45 pass, but a single
        // pixel at 70 beside one at 20 fails the range check with 50.
        QVERIFY2(mean >= 30 && mean <= 70, qPrintable(QString::number(mean)));
        QVERIFY2(hi - lo <= 40, qPrintable(QString("%1..%2").arg(lo).arg(hi)));
    }

    // One row for each parameter line of the sample plant, giving the description text the page
    // must contain and the kind of value it must state.
    void help_pages_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("kind");
        QTest::newRow("decimal") << 1 << "ANSI 50: Instantaneous Overcurrent (Step 1)[%]"
                                 << "decimal value";
        // Escaped, and every byte 0x80-0x9F decoded by the Windows-1252 table.
        QTest::newRow("1252 and markup") << 2 << "Angle &lt;5 &#8220;limit&#8221; [&#176;] cost &#8364;"
                                         << "decimal value";
        // Parameter 3 is the line whose values carry $ prefixes; its page must call it a bit word.
        QTest::newRow("bit word") << 3 << "Reaction word"
                                  << "bit word";
    }
    void help_pages() {
        QFETCH(int, number);
        QFETCH(QString, description);
        QFETCH(QString, kind);
        // Latin-1 maps each byte to one character, so the page can be compared with the expected
        // text, which uses only ASCII and entities.
        const QString page = QString::fromLatin1(read(start + QString("/PARA_HTM/parameter%1.htm").arg(number)));
        QVERIFY(!page.isEmpty());
        QVERIFY2(page.contains(QString("Parameter %1").arg(number)), qPrintable(page));
        QVERIFY2(page.contains(description), qPrintable(page));
        QVERIFY2(page.contains(kind), qPrintable(page));
        QVERIFY(page.contains("href=\"index.htm\""));
        // Neighbour links: page 1 has no link to parameter0 and page 3 none to parameter4; for
        // number 2, both parameter1.htm and parameter3.htm must appear.
        QCOMPARE(page.contains(QString("href=\"parameter%1.htm\"").arg(number - 1)), number > 1);
        QCOMPARE(page.contains(QString("href=\"parameter%1.htm\"").arg(number + 1)), number < 3);
    }

    // Every page is self-contained: no script, nothing remote, each link a page of the folder.
    void help_pages_stay_inside_their_folder() {
        const QDir folder(start + "/PARA_HTM");
        const QStringList pages = folder.entryList({"*.htm"}, QDir::Files);
        // The index plus one page for each of the three parameters.
        QCOMPARE(pages.size(), 4);
        QVERIFY(pages.contains("index.htm"));
        const QRegularExpression href("href=\"([^\"]*)\"");
        for (const QString& name : pages) {
            const QString page = QString::fromLatin1(read(folder.filePath(name)));
            // Matching ignores case and context, so any occurrence of http, even https or inside a
            // sentence, fails the page.
            for (const char* banned : {"<script", "http", "src=", "url("})
                QVERIFY2(!page.contains(banned, Qt::CaseInsensitive), qPrintable(name + ": " + banned));
            // Since the page was decoded as Latin-1, this requires every byte of the file to be
            // ASCII, which leaves entities as the only way to carry other characters.
            for (const QChar c : page) QVERIFY2(c.unicode() < 0x80, qPrintable(name));
            for (auto m = href.globalMatch(page); m.hasNext();) {
                const QString target = m.next().captured(1);
                // Only a bare file name passes: a slash could leave the folder and a colon could
                // name a scheme. The target must also exist in the folder.
                QVERIFY2(!target.contains('/') && !target.contains(':'), qPrintable(name + ": " + target));
                QVERIFY2(folder.exists(target), qPrintable(name + ": " + target));
            }
        }
        const QString index = QString::fromLatin1(read(folder.filePath("index.htm")));
        // The index must link to all three parameter pages.
        for (int n = 1; n <= 3; ++n) QVERIFY(index.contains(QString("href=\"parameter%1.htm\"").arg(n)));
    }

    // The sample must arrive byte for byte, CRLF line ends and raw Windows-1252 bytes included.
    void sample_is_copied() { QCOMPARE(read(start + "/plant/A.kdx"), kPlantFile); }

    // Every run of scripts/run prepares the start directory again; the user's files there
    // (an edited plant, a saved diary, the installation's settings) must come through.
    void rerun_refreshes_pictures_and_help_but_keeps_the_users_files() {
        // Spoilt generated files, which the rerun must overwrite with fresh pictures and help
        // pages.
        write(start + "/Bilder/BGD.bmp", "spoilt");
        write(start + "/PARA_HTM/parameter2.htm", "spoilt");
        const QByteArray edited = "1,301,800,100; edited by the user\r\n";
        write(start + "/plant/A.kdx", edited);
        write(start + "/plant/diary.txt", "Parameters changed on date: 1.1.2030\r\n");
        write(start + "/tarvelo.ini", "[ports]\nCOM1=/dev/ttyUSB0\n");
        // B.kdx exists only in resources at this point, so the rerun must add it while leaving the
        // edited A.kdx alone.
        write(resources + "/sample/plant/B.kdx", kPlantFile);  // new in the sample since the last run
        const Run r = run({resources, start});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The full 1280x1024 size shows that the spoilt bytes were replaced.
        QCOMPARE(QImage(start + "/Bilder/BGD.bmp").size(), QSize(1280, 1024));
        QVERIFY(read(start + "/PARA_HTM/parameter2.htm").contains("Parameter 2"));
        QCOMPARE(read(start + "/plant/A.kdx"), edited);
        QCOMPARE(read(start + "/plant/diary.txt"), QByteArray("Parameters changed on date: 1.1.2030\r\n"));
        QCOMPARE(read(start + "/tarvelo.ini"), QByteArray("[ports]\nCOM1=/dev/ttyUSB0\n"));
        QCOMPARE(read(start + "/plant/B.kdx"), kPlantFile);
        // A sample file the user deleted comes back.
        QVERIFY(QFile::remove(start + "/plant/B.kdx"));
        // A third run after B.kdx was removed from the start folder but not from resources.
        QCOMPARE(run({resources, start}).code, 0);
        QCOMPARE(read(start + "/plant/B.kdx"), kPlantFile);
        QCOMPARE(read(start + "/plant/A.kdx"), edited);
    }

    // The sample plant is written by its own step; until then the pictures still come.
    void no_sample_yet() {
        // An empty resources folder with no sample subfolder.
        const QString empty = tmp.filePath("empty_res"), out = tmp.filePath("no_sample");
        QVERIFY(QDir().mkpath(empty));
        const Run r = run({empty, out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(QImage(out + "/Bilder/BGD.bmp").size(), QSize(1280, 1024));
        // Without a sample plant, no help pages are made.
        QVERIFY(!QFileInfo::exists(out + "/PARA_HTM/parameter1.htm"));
    }

    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // The blocker is a plain file, so a start folder below it cannot be created; these files
        // are written here so they exist before any row runs.
        write(tmp.filePath("blocker"), "a file, not a folder");
        write(tmp.filePath("bad_res/sample/plant/B.kdx"), "; bad\r\n1,300,800;no minimum\r\n");
        QTest::newRow("no arguments") << QStringList{} << "usage";
        QTest::newRow("start below a file") << QStringList{resources, tmp.filePath("blocker/start")} << "blocker";
        QTest::newRow("no resources folder") << QStringList{tmp.filePath("nothing"), tmp.filePath("s1")} << "nothing";
        QTest::newRow("bad parameter line") << QStringList{tmp.filePath("bad_res"), tmp.filePath("s2")} << "line 2";
    }
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = run(args);
        // Only a positive exit code passes: 0 (success) and -1 (a crash or kill) both fail.
        QVERIFY2(r.code > 0, qPrintable(QString::number(r.code)));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

QTEST_MAIN(StartDirTest)
#include "tst_start_dir.moc"
