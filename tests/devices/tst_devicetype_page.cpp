// The device-type page: the loaded type, and a type chosen by its caption.
#include "core/model/integer_text.h"
#include "core/model/tracker.h"
#include "devices/devicetype_page.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QtTest>

class DevicetypePageTest : public PageTest<TDevicetypeform> {
    Q_OBJECT
    QStringList stand_ins() const override {
        // These names are built as StandInPage objects so device_page can read back the title and
        // pictures a choice sets. Opening a type page never shows them.
        return {"TrasSform", "GraphicForm", "EMGeneratorForm", "Currentform", "EditGroup"};
    }
    // Each case starts with parameter 161 empty. The cases that need a type set it themselves
    // before open.
    void fill_table() override { set_word(161, ""); }

    // Label18 shows the chosen type. A caption click writes the caption there with leading spaces,
    // so the expected texts keep those spaces.
    QString selected() const { return page->label("Label18")->text(); }
    StandInPage* device_page(const QString& name) { return t->windows.get<StandInPage>(name); }
    // The search skips Label18 because it can hold the same words as a caption: low byte 0 shows
    // "Transformer F", which is also a caption. qFatal ends the run when no caption matches, so a
    // renamed caption fails at once rather than clicking null.
    ClickLabel* caption(const QString& text) {
        for (auto* l : page->canvas()->findChildren<ClickLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (l->text() == text && l != page->label("Label18")) return l;
        qFatal("no caption %s", qPrintable(text));
    }

private slots:
    // $0A0B has low byte 0x0B (11), which the page shows as "Motor". The high byte plays no part
    // in the name, and activating the page hides the main window.
    void opens_with_the_loaded_type() {
        set_word(161, "$0A0B");
        main->show();
        open();
        QCOMPARE(selected(), QString("Motor"));
        QVERIFY(!main->isVisible());
    }

    // Low bytes 0, 1, 5, 9 and 14 each pick a name, and 7 and 31 leave Label18 at
    // "DieselGenerator". A bare decimal also parses: 266 is 0x010A, low byte 10, shown as
    // "Transformer". Only an unreadable word raises the conversion error for 161 and keeps main
    // visible.
    void activation_shows_the_loaded_type_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("main_hidden");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("0") << "$0100"
                           << "Transformer F" << true << QStringList{};
        QTest::newRow("1") << "$0101"
                           << "Dieselgenerator" << true << QStringList{};
        QTest::newRow("5") << "$0105"
                           << "Emergency/Harbour Generator" << true << QStringList{};
        QTest::newRow("9") << "$0A09"
                           << "Transfer Break" << true << QStringList{};
        QTest::newRow("14") << "$0A0E"
                            << "3-wind Transfor" << true << QStringList{};
        QTest::newRow("7 leaves the text") << "$0107"
                                           << "DieselGenerator" << true << QStringList{};
        QTest::newRow("31 leaves the text") << "$0A1F"
                                            << "DieselGenerator" << true << QStringList{};
        QTest::newRow("decimal 266 is $010A") << "266"
                                              << "Transformer" << true << QStringList{};
        QTest::newRow("not hexadecimal") << "$0AXB"
                                         << "DieselGenerator" << false
                                         << QStringList{integer_text::conversion_error(161, "$0AXB")};
    }
    // The cell text is written as given so decimal and broken forms reach the page as they are.
    // The last compare shows that activation only reads the cell, even when it fails to parse.
    void activation_shows_the_loaded_type() {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(bool, main_hidden);
        QFETCH(QStringList, messages);
        t->state.grid1.set_cell(kValue, 161, value);
        main->show();
        open();
        QCOMPARE(selected(), shown);
        QCOMPARE(main->isHidden(), main_hidden);
        QCOMPARE(t->dialogs.texts(), messages);
        QCOMPARE(cell(161), value);
    }

    // A click keeps the high byte and puts the caption's code in the low byte as four hex digits.
    // $0A01 with Motor gives $0A0B, and $0A1F with Tie Breaker gives $0A08. "$1" has high byte 0,
    // so Motor gives $000B, and decimal 266 (0x010A) with Filter Circuit gives $010C. The shown
    // text can differ in case from the caption.
    void a_type_caption_writes_the_low_byte_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("Motor") << "$0A01"
                               << "Motor"
                               << "$0A0B"
                               << "    Motor" << QStringList{};
        QTest::newRow("Tie Breaker on 31") << "$0A1F"
                                           << "Tie Breaker"
                                           << "$0A08"
                                           << "    Tie Breaker" << QStringList{};
        QTest::newRow("Transformer F") << "$0A0B"
                                       << "Transformer F"
                                       << "$0A00"
                                       << "    Transformer F" << QStringList{};
        QTest::newRow("3-Wind") << "$0500"
                                << "3-Wind Transformer"
                                << "$050E"
                                << "    3-Wind transformer" << QStringList{};
        QTest::newRow("short cell") << "$1"
                                    << "Motor"
                                    << "$000B"
                                    << "    Motor" << QStringList{};
        QTest::newRow("decimal cell") << "266"
                                      << "Filter Circuit"
                                      << "$010C"
                                      << "   Filter Circuit" << QStringList{};
        // The caption changes only with the parameter.
        QTest::newRow("empty cell") << ""
                                    << "Motor"
                                    << ""
                                    << "DieselGenerator" << QStringList{integer_text::conversion_error(161, "")};
        // The click cannot parse the cell, so it raises the conversion error, stores nothing and
        // leaves the display as activation left it.
        QTest::newRow("unreadable cell") << "$0AXB"
                                         << "Motor"
                                         << "$0AXB"
                                         << "DieselGenerator"
                                         << QStringList{integer_text::conversion_error(161, "$0AXB")};
    }
    // Dialogs are cleared after open so only messages from the click are compared. Otherwise the
    // unreadable and empty rows would also count the error raised on activation.
    void a_type_caption_writes_the_low_byte() {
        QFETCH(QString, value);
        QFETCH(QString, caption);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        t->state.grid1.set_cell(kValue, 161, value);
        open();
        t->dialogs.clear();
        // this-> is needed because the fetched QString named caption hides the member function of
        // the same name.
        click(this->caption(caption));
        QCOMPARE(cell(161), stored);
        QCOMPARE(selected(), shown);
        QCOMPARE(t->dialogs.texts(), messages);
        QVERIFY(page->isVisible());  // choosing does not leave the page
    }

    void a_choice_titles_its_device_page_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("Diesel Generator") << "Diesel Generator"
                                          << "GraphicForm"
                                          << "    DieselGenerator";
        QTest::newRow("Shore connection") << "Shore connection"
                                          << "GraphicForm"
                                          << "    Shoreconnection";
        QTest::newRow("Emergency generator") << "Emergency generator"
                                             << "EMGeneratorForm"
                                             << "      Emergency Generator";
        QTest::newRow("E and H") << "Emergency and harbour Generator"
                                 << "EMGeneratorForm"
                                 << "Emergency and Harbour Gen.";
        QTest::newRow("Transfer Breaker") << "Transfer Breaker"
                                          << "Currentform"
                                          << "Transfer Breaker";
        QTest::newRow("HR Earthing") << "HR Earthing"
                                     << "EditGroup"
                                     << "HR Earthing";
        QTest::newRow("Transformer F titles nothing") << "Transformer F"
                                                      << "TrasSform"
                                                      << "design";
    }
    // A readable type is loaded first so the captions take clicks. The titled page stays hidden,
    // because choosing does not leave the type page.
    void a_choice_titles_its_device_page() {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QFETCH(QString, title);
        set_word(161, "$0101");
        open();
        click(this->caption(caption));
        QCOMPARE(device_page(name)->title(), title);
        QVERIFY(!device_page(name)->isVisible());
    }

    // pictures() lists the visible images of the group page, so all three show before any choice.
    // Filter Circuit keeps Image4, Motor keeps Image3 and 3-Wind Transformer keeps Image2. A
    // choice outside the group, such as Diesel Generator, keeps the last selection.
    void transformer_choices_pick_the_group_picture() {
        set_word(161, "$0101");
        open();
        StandInPage* group = device_page("EditGroup");
        QCOMPARE(group->pictures(), QString("Image2Image3Image4"));
        click(caption("Filter Circuit"));
        QCOMPARE(group->pictures(), QString("Image4"));
        click(caption("Diesel Generator"));
        QCOMPARE(group->pictures(), QString("Image4"));  // until the next transformer choice
        click(caption("Motor"));
        QCOMPARE(group->pictures(), QString("Image3"));
        click(caption("3-Wind Transformer"));
        QCOMPARE(group->pictures(), QString("Image2"));
    }

    // A file without parameter 161 has no type: the page says "n.a." without a box, and no
    // caption takes a click (nor shows the pointing hand), so nothing is stored, booked or
    // titled. A file that gives it is chosen from as ever.
    void a_type_the_file_does_not_give() {
        // One set of 200 parameter lines serves both loads: first without 161, then whole. This
        // checks the same page with and without a type.
        const QStringList lines = fixtures::parameter_lines(200);
        t->dialogs.files = {fixtures::write_file(t->start.path(), "G1.kdx", fixtures::without(lines, {161}))};
        main->load_file();
        t->state.Timer3.stop();
        // Messages from loading are discarded so the final check sees only what the page raised.
        t->dialogs.clear();
        main->show();
        open();
        QCOMPARE(selected(), QString("n.a."));
        QVERIFY(main->isHidden());
        StandInPage* group = device_page("EditGroup");
        for (const char* name : {"Diesel Generator", "Transformer F", "Tie Breaker", "Motor", "Filter Circuit"}) {
            ClickLabel* c = caption(name);
            // The arrow cursor marks a caption that ignores clicks. The cell keeps the "0" the
            // load left, and the display stays at "n.a.".
            QCOMPARE(c->cursor().shape(), Qt::ArrowCursor);
            click(c);
            QCOMPARE(cell(161), QString("0"));
            QCOMPARE(selected(), QString("n.a."));
        }
        QCOMPARE(device_page("GraphicForm")->title(), QString("design"));
        QCOMPARE(device_page("Currentform")->title(), QString("design"));
        QCOMPARE(group->pictures(), QString("Image2Image3Image4"));
        // The diary is built from the state after the clicks. An empty filter for "Par. 161" means
        // no change to 161 was booked.
        track_parameter_changes(t->state);
        QCOMPARE(t->state.diary.filter("Par. 161"), QStringList{});
        // QVERIFY2 prints any messages joined with " | " so a failure shows what was raised.
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));

        t->dialogs.files = {fixtures::write_file(t->start.path(), "G2.kdx", lines)};
        main->load_file();
        t->dialogs.clear();
        open();
        // After the whole file loads, captions show the pointing hand again. Motor then writes
        // code 11 into the low byte of the loaded word.
        QCOMPARE(caption("Motor")->cursor().shape(), Qt::PointingHandCursor);
        click(caption("Motor"));
        QCOMPARE(selected(), QString("    Motor"));
        QCOMPARE(cell(161), QString("$000B"));
    }

    // A type only the KEL gave (a take-over into a file without Par. 161) is shown, but no
    // caption takes a click: no save would keep the type chosen.
    void a_type_only_the_kel_gave() {
        // The file again lacks 161, and the lines below set up the value, the given flag and grid2
        // as a take-over leaves them.
        t->dialogs.files = {
            fixtures::write_file(t->start.path(), "G1.kdx", fixtures::without(fixtures::parameter_lines(200), {161}))};
        main->load_file();
        t->state.Timer3.stop();
        // As the take-over leaves it.
        t->state.grid1.set_cell(kValue, 161, "$0101");
        t->state.grid1.set_given(161, true);
        t->state.grid2.set(161, "$0101");
        t->dialogs.clear();
        open();
        // The type is read and shown: low byte 1 is "Dieselgenerator". Clicks still change neither
        // the cell nor the display.
        QCOMPARE(selected(), QString("Dieselgenerator"));
        for (const char* name : {"Transformer F", "Tie Breaker", "Motor"}) {
            ClickLabel* c = caption(name);
            QCOMPARE(c->cursor().shape(), Qt::ArrowCursor);
            click(c);
            QCOMPARE(cell(161), QString("$0101"));
            QCOMPARE(selected(), QString("Dieselgenerator"));
        }
        track_parameter_changes(t->state);
        QCOMPARE(t->state.diary.filter("Par. 161"), QStringList{});
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
    }

    // Checked without open, so these are the positions and colours the page has from construction.
    // Label18 draws its text in yellow.
    void laid_out_as_the_layout_gives() {
        QCOMPARE(caption("Diesel Generator")->pos(), QPoint(352, 110));
        QCOMPARE(caption("Motor")->pos(), QPoint(400, 660));
        QCOMPARE(page->label("Label18")->geometry(), QRect(304, 832, 961, 64));
        QCOMPARE(page->label("Label18")->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        QCOMPARE(widget("Label17")->pos(), QPoint(1168, 928));
    }
};

QTEST_MAIN(DevicetypePageTest)
#include "tst_devicetype_page.moc"
