// The access code of ONLINE mode: the key derivation, the installation's setting, the
// prompt, and the tool and script that set the code.
#include "core/model/access_code.h"
#include "core/password_form.h"
#include "tests/support/test_app.h"

#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

namespace {
// A stand-in for the connection window.
class Target : public Form {
public:
    // Adds nothing to Form; it is a named form whose visibility the tests check to see whether the
    // prompt let the user through.
    Target(App& app, const QString& name) : Form(app, name) {}
};

// Turns the hex literals of the vector table into raw bytes; the expected key's size also sets how
// many bytes the derivation is asked for.
QByteArray unhex(const char* s) { return QByteArray::fromHex(s); }

// The tool is built beside the tests, in the build tree's app folder.
QString tool_path() {
    // Looks for the tool in the test executable's directory, its parent and its grandparent (cdUp
    // runs after each check). If none has it, the result is an empty string, so isExecutable is
    // false and the tool tests skip.
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 3; ++up, dir.cdUp())
        if (dir.exists("app/tarvelo_access_code")) return dir.filePath("app/tarvelo_access_code");
    return {};
}
// TARVELO_SOURCE_DIR is fixed at compile time, so the script comes from the source tree while the
// tool comes from the build tree.
QString script_path() { return QStringLiteral(TARVELO_SOURCE_DIR) + "/scripts/set-access-code"; }

// The file's permission bits, as ls shows them.
unsigned mode_of(const QString& path) {
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type, so a
    // regular file with mode 0100600 gives 0600. A failed stat gives 0, which matches neither 0600
    // nor 0644.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}
}  // namespace

// QtTest calls init before and cleanup after every test function, so each test gets its own
// TestApp, start directory and settings file.
class AccessTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;
    // Set in init from the current TestApp; they are only valid until cleanup resets t.
    Tpasswordform* prompt = nullptr;
    Target* connection = nullptr;

    // ini() depends on state.start_dir, so init must set that before any test stores or checks a
    // code.
    QString ini() const { return access_code::settings_path(t->state.start_dir); }
    // The default of 1000 iterations keeps derivation fast. If store fails, QVERIFY2 records the
    // failure and returns from this helper only, so the calling test goes on.
    void set_code(const QString& code, int iterations = 1000) {
        QString problem;
        QVERIFY2(access_code::store(ini(), code, iterations, &problem), qPrintable(problem));
    }
    // Types the entry key by key into the line edit and clicks OK, as a user would.
    void type_and_ok(const QString& entry) {
        QTest::keyClicks(prompt->Edit1, entry);
        QTest::mouseClick(prompt->OK, Qt::LeftButton);
    }

private slots:
    void init() {
        t = std::make_unique<TestApp>();
        t->state.start_dir = t->start.path();
        prompt = t->make<Tpasswordform>();
        connection = t->make<Target>(QString("Form1"));
    }
    void cleanup() { t.reset(); }

    // The expected keys are 64, 32, 40 and 16 bytes long, so the table covers outputs longer than,
    // equal to, between and shorter than one 32-byte SHA-256 block.
    void pbkdf2_known_vectors_data() {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("key");
        // RFC 7914, section 11.
        QTest::newRow("rfc7914 passwd/salt/1")
            << QByteArray("passwd") << QByteArray("salt") << 1
            << unhex(
                   "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                   "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
        QTest::newRow("rfc7914 Password/NaCl/80000")
            << QByteArray("Password") << QByteArray("NaCl") << 80000
            << unhex(
                   "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                   "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
        // The PBKDF2-HMAC-SHA256 vectors in the style of RFC 6070.
        QTest::newRow("password/salt/1") << QByteArray("password") << QByteArray("salt") << 1
                                         << unhex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
        QTest::newRow("password/salt/2") << QByteArray("password") << QByteArray("salt") << 2
                                         << unhex("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
        QTest::newRow("password/salt/4096")
            << QByteArray("password") << QByteArray("salt") << 4096
            << unhex("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
        QTest::newRow("long, 40 bytes")
            << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096
            << unhex("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
        // The explicit lengths 9 and 5 keep the embedded zero bytes; without them the QByteArray
        // would end at the first NUL.
        QTest::newRow("with zero bytes, 16 bytes") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096
                                                   << unhex("89b69d0516f829893c696226650a8687");
    }
    void pbkdf2_known_vectors() {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, key);
        // Compares hex forms so that a mismatch prints as readable text.
        QCOMPARE(access_code::pbkdf2_sha256(password, salt, iterations, key.size()).toHex(), key.toHex());
    }

    // Covers a difference at the last byte, a difference at the first byte, unequal lengths, and
    // two empty texts, which must count as equal.
    void constant_time_equal_compares_whole_texts() {
        QVERIFY(access_code::constant_time_equal("abcd", "abcd"));
        QVERIFY(!access_code::constant_time_equal("abcd", "abce"));
        QVERIFY(!access_code::constant_time_equal("xbcd", "abcd"));
        QVERIFY(!access_code::constant_time_equal("abc", "abcd"));
        QVERIFY(access_code::constant_time_equal("", ""));
    }

    // Only the exact text is accepted: blanks are not trimmed, and neither a prefix nor an
    // extension of the code matches.
    void entries_against_a_configured_code_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the code") << "4711" << true;
        QTest::newRow("wrong digit") << "4712" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank before") << " 4711" << false;
        QTest::newRow("blank after") << "4711 " << false;
        QTest::newRow("blank inside") << "47 11" << false;
        QTest::newRow("longer") << "47110" << false;
        QTest::newRow("prefix") << "471" << false;
    }
    void entries_against_a_configured_code() {
        QFETCH(QString, entry);
        QFETCH(bool, accepted);
        set_code("4711");
        // The stored salt, iterations and hash are read back from the file for every row; check
        // re-derives the key from the entry.
        const auto r = access_code::check(ini(), entry);
        QCOMPARE(r.status, accepted ? access_code::Status::Accepted : access_code::Status::Wrong);
    }

    // Exactly four ASCII digits may be stored, and a leading zero is kept. Arabic-Indic digits are
    // refused even though Unicode counts them as digits.
    void only_four_digits_can_be_stored_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("stored");
        QTest::newRow("0042") << "0042" << true;
        QTest::newRow("three") << "123" << false;
        QTest::newRow("five") << "12345" << false;
        QTest::newRow("letter") << "12a4" << false;
        QTest::newRow("blank") << " 123" << false;
        QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0662\u0663\u0664") << false;
    }
    void only_four_digits_can_be_stored() {
        QFETCH(QString, code);
        QFETCH(bool, stored);
        QString problem;
        // The second compare shows that a refused code leaves no settings file behind.
        QCOMPARE(access_code::store(ini(), code, 1000, &problem), stored);
        QCOMPARE(QFileInfo::exists(ini()), stored);
    }

    // Readable by its owner only, whether the file is new or was readable by all before.
    void a_new_code_gets_a_new_salt_and_keeps_the_ports() {
        {
            // The scope makes the QSettings destructor write the file before its permissions are
            // changed below.
            QSettings s(ini(), QSettings::IniFormat);
            s.setValue("ports/COM1", "/dev/ttyUSB0");
        }
        // Makes the file group- and world-readable first, so the test shows that store narrows an
        // existing file to 0600.
        QVERIFY(QFile::setPermissions(
            ini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QCOMPARE(mode_of(ini()), 0644u);
        set_code("1111");
        QCOMPARE(mode_of(ini()), 0600u);
        // A second store of the same code must draw a new salt. The salt is kept as hex, so its
        // length is twice kSaltBytes. Other groups such as ports must survive the rewrite.
        const QString first_salt = QSettings(ini(), QSettings::IniFormat).value("access/salt").toString();
        set_code("1111");
        QSettings s(ini(), QSettings::IniFormat);
        QVERIFY(s.value("access/salt").toString() != first_salt);
        QCOMPARE(s.value("access/salt").toString().size(), 2 * access_code::kSaltBytes);
        QCOMPARE(s.value("ports/COM1").toString(), QString("/dev/ttyUSB0"));
        QFile f(ini());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("1111"));
    }

    // A file without an [access] group means NotConfigured. Once the group exists, any unusable
    // field means Damaged: non-hex salt, missing or zero iterations, an iteration count of
    // 999999999, or a hash shorter than 64 hex characters.
    void missing_or_damaged_settings_refuse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        const int none = int(access_code::Status::NotConfigured), damaged = int(access_code::Status::Damaged);
        QTest::newRow("no [access] group") << "[ports]\nCOM1=/dev/ttyS0\n" << none;
        QTest::newRow("salt not hex") << "[access]\nsalt=zz\niterations=10\nhash=" + QString(64, 'a') + "\n" << damaged;
        QTest::newRow("no iterations") << "[access]\nsalt=00ff\nhash=" + QString(64, 'a') + "\n" << damaged;
        QTest::newRow("zero iterations") << "[access]\nsalt=00ff\niterations=0\nhash=" + QString(64, 'a') + "\n"
                                         << damaged;
        QTest::newRow("iterations too many")
            << "[access]\nsalt=00ff\niterations=999999999\nhash=" + QString(64, 'a') + "\n"
            << damaged;
        QTest::newRow("short hash") << "[access]\nsalt=00ff\niterations=10\nhash=abcd\n" << damaged;
    }
    void missing_or_damaged_settings_refuse() {
        QFETCH(QString, text);
        QFETCH(int, status);
        // Writes the text raw, bypassing QSettings, so malformed values reach check exactly as
        // given; Latin-1 suffices because every row is ASCII.
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
        f.close();
        QCOMPARE(int(access_code::check(ini(), "1234").status), status);
    }

    void no_file_is_no_code() {
        // A missing file is reported like a file without the access group, not as damaged.
        QCOMPARE(access_code::check(ini(), "1234").status, access_code::Status::NotConfigured);
    }

    // The prompt.

    void prompt_as_laid_out() {
        QCOMPARE(prompt->objectName(), QString("passwordform"));
        QCOMPARE(prompt->windowTitle(), QString("Password"));
        QCOMPARE(prompt->size(), QSize(726, 79));
        QVERIFY(prompt->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(prompt->Edit1->echoMode(), QLineEdit::Password);
        QCOMPARE(prompt->Edit1->geometry(), QRect(408, 40, 113, 25));
        QCOMPARE(prompt->OK->pos(), QPoint(600, 40));
        QCOMPARE(prompt->Back->pos(), QPoint(656, 40));
        QCOMPARE(prompt->Label2->pos(), QPoint(176, 40));
        QCOMPARE(prompt->Label1->text(),
                 QString::fromUtf8("You\u00B4re switching to the ONLINE mode, please enter the password and then "
                                   "click the 'OK' button."));
        // With Paleft 20 and Patop 30, open moves the prompt to (270, 472), which is 250 and 442
        // beyond those values.
        t->state.Paleft = 20;
        t->state.Patop = 30;
        prompt->open();
        QCOMPARE(prompt->pos(), QPoint(270, 472));
    }

    // Success means the connection form is shown, the prompt is hidden, no dialog appears and the
    // entry is cleared.
    void right_code_shows_the_connection_window() {
        set_code("4711");
        prompt->open();
        type_and_ok("4711");
        QVERIFY(connection->isVisible());
        QVERIFY(!prompt->isVisible());
        QVERIFY(t->dialogs.shown.isEmpty());
        QVERIFY(prompt->Edit1->text().isEmpty());  // hidden: emptied for the next person
    }

    // The warning depends only on how the entry was confirmed: OK gives two trailing dots, Return
    // three. The texts are compared character for character, including the missing space after the
    // comma.
    void wrong_entries_warn_by_how_they_were_confirmed_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("warning");
        const QString two = "The password is wrong,please try again..";
        const QString three = "The password is wrong,please try again...";
        QTest::newRow("wrong, OK") << "1234" << false << two;
        QTest::newRow("wrong, Enter") << "1234" << true << three;
        QTest::newRow("empty, OK") << "" << false << two;
        QTest::newRow("empty, Enter") << "" << true << three;
        QTest::newRow("blank before, OK") << " 4711" << false << two;
        QTest::newRow("blank after, Enter") << "4711 " << true << three;
    }
    void wrong_entries_warn_by_how_they_were_confirmed() {
        QFETCH(QString, entry);
        QFETCH(bool, enter);
        QFETCH(QString, warning);
        set_code("4711");
        prompt->open();
        QTest::keyClicks(prompt->Edit1, entry);
        if (enter)
            QTest::keyClick(prompt->Edit1, Qt::Key_Return);
        else
            QTest::mouseClick(prompt->OK, Qt::LeftButton);
        // Exactly one warning appears, and the prompt stays open with the connection hidden so the
        // user can try again.
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning), QStringList{warning});
        QVERIFY(prompt->isVisible());
        QVERIFY(!connection->isVisible());
    }

    void enter_with_the_right_code_connects() {
        set_code("0815");
        prompt->open();
        QTest::keyClicks(prompt->Edit1, "0815");
        // Qt::Key_Enter, the keypad key, must confirm just as Key_Return does.
        QTest::keyClick(prompt->Edit1, Qt::Key_Enter);
        QVERIFY(connection->isVisible());
    }

    // Back clears the typed code, so reopening and pressing OK on the empty field gives a single
    // warning and no connection.
    void back_hides_and_empties_the_entry() {
        set_code("4711");
        prompt->open();
        QTest::keyClicks(prompt->Edit1, "4711");
        QTest::mouseClick(prompt->Back, Qt::LeftButton);
        QVERIFY(!prompt->isVisible());
        prompt->open();
        QVERIFY(prompt->Edit1->text().isEmpty());
        QTest::mouseClick(prompt->OK, Qt::LeftButton);  // nobody can just press OK
        QVERIFY(!connection->isVisible());
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning).size(), 1);
    }

    // Without a configured code the refusal is one information dialog explaining that no code is
    // set, never the wrong-password warning.
    void without_a_code_online_mode_is_refused() {
        prompt->open();
        type_and_ok("0000");
        QVERIFY(!connection->isVisible());
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Information).size(), 1);
        QVERIFY(t->dialogs.texts().first().startsWith("No access code is set for this installation"));
        QVERIFY(t->dialogs.texts(Dialogs::Kind::Warning).isEmpty());
    }

    void a_damaged_code_is_refused_and_named() {
        // Writing only a bad salt creates the access group, so check reports Damaged rather than
        // NotConfigured, and the dialog names the reason.
        QSettings(ini(), QSettings::IniFormat).setValue("access/salt", "not hex");
        prompt->open();
        type_and_ok("0000");
        QVERIFY(!connection->isVisible());
        QVERIFY(t->dialogs.texts().first().contains("is not valid (salt is not hexadecimal)"));
    }

    // The tool and the script that set the code.

    void tool_sets_a_code_the_prompt_accepts() {
        // Skips rather than fails when tool_path found no executable.
        if (!QFileInfo(tool_path()).isExecutable()) QSKIP("tarvelo_access_code is not built");
        QProcess p;
        // The code goes on stdin with a newline, and closing the write channel gives the tool end
        // of input. The test then checks that --iterations was honoured, that the mode is 0600 and
        // that the prompt accepts the code.
        p.start(tool_path(), {"--iterations", "2000", ini()});
        p.write("2468\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QSettings(ini(), QSettings::IniFormat).value("access/iterations").toInt(), 2000);
        QCOMPARE(mode_of(ini()), 0600u);
        prompt->open();
        type_and_ok("2468");
        QVERIFY(connection->isVisible());
    }

    // A CRLF line end is accepted, while blanks, wrong lengths, letters and non-ASCII digits must
    // give exit code 1.
    void script_refuses_all_but_four_digits_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exit_code");
        QTest::newRow("four digits") << QByteArray("9753\n") << 0;
        QTest::newRow("windows line end") << QByteArray("9753\r\n") << 0;
        QTest::newRow("three") << QByteArray("975\n") << 1;
        QTest::newRow("five") << QByteArray("97531\n") << 1;
        QTest::newRow("letters") << QByteArray("97a3\n") << 1;
        QTest::newRow("blank before") << QByteArray(" 9753\n") << 1;
        QTest::newRow("blank after") << QByteArray("9753 \n") << 1;
        QTest::newRow("empty") << QByteArray("\n") << 1;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0669\u0667\u0665\u0663\n").toUtf8() << 1;
    }
    void script_refuses_all_but_four_digits() {
        QFETCH(QByteArray, input);
        QFETCH(int, exit_code);
        if (!QFileInfo(tool_path()).isExecutable()) QSKIP("tarvelo_access_code is not built");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable points the script at the tool's canonical path, and LC_ALL pins the locale
        // so the run does not depend on the host's settings.
        env.insert("TARVELO_ACCESS_CODE_TOOL", QFileInfo(tool_path()).canonicalFilePath());
        env.insert("LC_ALL", "C.UTF-8");
        p.setProcessEnvironment(env);
        // On success the script must write tarvelo.ini inside this directory.
        const QString start = t->start.path() + "/installation";
        p.start("bash", {script_path(), "--stdin", start});
        p.write(input);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), exit_code);
        const QString written = start + "/tarvelo.ini";
        // The file exists exactly when the exit code is 0, so rejected input leaves nothing
        // behind, and accepted input yields a code that check accepts with mode 0600.
        QCOMPARE(QFileInfo::exists(written), exit_code == 0);
        if (exit_code == 0) {
            QCOMPARE(access_code::check(written, "9753").status, access_code::Status::Accepted);
            QCOMPARE(mode_of(written), 0600u);
        }
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(AccessTest)
#include "tst_access.moc"
