// The help window: local help pages only, with back and forward.
#include "core/html_page.h"
#include "tests/support/fixtures.h"
#include "tests/support/test_app.h"

#include <QtTest>

// Tests for THTML_Page. Each test runs against a fresh TestApp whose start folder holds a PARA_HTM
// subfolder, and init writes the help pages into that subfolder.
class HelpTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;
    THTML_Page* help = nullptr;
    QString folder;

    // Writes parameterN.htm with the body wrapped in a page: page(2, "Two") gives parameter2.htm
    // holding "<html><body>Two</body></html>".
    void page(int n, const QString& body) {
        fixtures::write_file(folder, QString("parameter%1.htm").arg(n), {"<html><body>" + body + "</body></html>"});
    }
    // Emits the browser's anchorClicked signal directly, as a click on a link would, so the tests
    // need no text layout or mouse position.
    void click(const QString& href) { emit help->Browser->anchorClicked(QUrl(href)); }

private slots:
    void init() {
        t = std::make_unique<TestApp>();
        t->state.start_dir = t->start.path();
        // The tests rely on the help window reading its pages from this subfolder of the start
        // directory.
        folder = t->start.path() + "/PARA_HTM";
        help = t->make<THTML_Page>();
        // Page 1 holds one link to page 2 inside the folder and three links that lead out of it;
        // the link tests click each of them.
        page(1,
             "One <a href='parameter2.htm'>next</a> <a href='../secret.htm'>out</a> "
             "<a href='http://example.com/x.htm'>web</a> <a href='file:///etc/passwd'>etc</a>");
        page(2, "Two");
        // secret.htm really exists one folder above the help folder, so refusing "../secret.htm"
        // cannot be explained by a missing file.
        fixtures::write_file(t->start.path(), "secret.htm", {"<html><body>Secret</body></html>"});
    }
    // init and cleanup run around every test function, so each test gets new files and a new
    // window.
    void cleanup() { t.reset(); }

    void missing_page_keeps_the_window_closed_data() {
        QTest::addColumn<QString>("number");
        QTest::newRow("no file") << "9";
        // Text that is not a number gives the same result as a number with no page.
        QTest::newRow("not a number") << "../secret";
        QTest::newRow("empty") << "";
    }
    void missing_page_keeps_the_window_closed() {
        QFETCH(QString, number);
        help->open_parameter_help(number);
        QVERIFY(!help->isVisible());
        // Exactly one message is shown and the window stays hidden.
        QCOMPARE(t->dialogs.texts(), QStringList{"No help available"});
    }

    void shows_the_page_and_replaces_it() {
        help->open_parameter_help("1");
        QVERIFY(help->isVisible());
        QVERIFY(help->Browser->toPlainText().startsWith("One"));
        help->open_parameter_help("2");
        QVERIFY(help->isVisible());
        QCOMPARE(help->Browser->toPlainText().trimmed(), QString("Two"));
        // The title does not follow the page shown.
        QCOMPARE(help->windowTitle(), QString("HTML_Page"));
    }

    void back_and_forward_follow_the_history() {
        help->open_parameter_help("1");
        // With only one page opened there is nothing to go back or forward to.
        QVERIFY(!help->Back_Button->isEnabled());
        QVERIFY(!help->Forward_Button->isEnabled());
        click("parameter2.htm");
        QCOMPARE(help->Browser->toPlainText().trimmed(), QString("Two"));
        QVERIFY(help->Back_Button->isEnabled());
        QTest::mouseClick(help->Back_Button, Qt::LeftButton);
        QVERIFY(help->Browser->toPlainText().startsWith("One"));
        QVERIFY(help->Forward_Button->isEnabled());
        // Back at the first page, Back is disabled again and Forward is offered.
        QVERIFY(!help->Back_Button->isEnabled());
        QTest::mouseClick(help->Forward_Button, Qt::LeftButton);
        QCOMPARE(help->Browser->toPlainText().trimmed(), QString("Two"));
    }

    void links_out_of_the_help_folder_are_not_followed_data() {
        QTest::addColumn<QString>("href");
        QTest::newRow("parent folder") << "../secret.htm";
        QTest::newRow("web") << "http://example.com/x.htm";
        QTest::newRow("other file") << "file:///etc/passwd";
    }
    void links_out_of_the_help_folder_are_not_followed() {
        QFETCH(QString, href);
        help->open_parameter_help("1");
        click(href);
        QVERIFY(help->Browser->toPlainText().startsWith("One"));
        // Back stays disabled, so a refused link is neither shown nor added to the history.
        QVERIFY(!help->Back_Button->isEnabled());
    }
};

// A full QApplication is created because the window under test is a widget.
QTEST_MAIN(HelpTest)
#include "tst_help.moc"
