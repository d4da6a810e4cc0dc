// The breaker device page: its byte fields and "Activate Down3", which shows "Down3" by
// bit 0x40 of Par. 189 and writes the word straight into its cell.
#include "core/model/integer_text.h"
#include "core/model/tracker.h"
#include "devices/breaker_page.h"
#include "tests/devices/device_page_test.h"
#include "tests/support/expected.h"

using namespace expected;

namespace {}

// Runs against a TCurrentform page, whose widgets are looked up by their layout names such as
// Edit2 and Label16.
class BreakerPageTest : public DevicePageTest<TCurrentform> {
    Q_OBJECT

    BitToggleLabel* toggle() const { return page->bit("Label16"); }
    // Edit2 is the Down3 field (see the data rows); it counts as shown when not hidden, and the
    // rows below tie that to bit 0x40 of Par. 189.
    bool down3_shown() const { return !widget("Edit2")->isHidden(); }

private slots:
    // Each byte field shows its byte as decimal text on opening, and opening raises no dialog.
    void opening_shows_the_bytes() {
        open();
        QCOMPARE(shown("Edit4"), QString("12"));
        QCOMPARE(shown("Edit1"), QString("30"));
        QCOMPARE(shown("Edit3"), QString("20"));
        QCOMPARE(shown("Edit2"), QString("30"));
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    // Each row gives the field, its parameter row, the typed text and the word then expected;
    // Edit4 and Edit1 replace the high byte, Edit3 and Edit2 the low one. For example Edit3 typed
    // 250 puts $FA into the low byte of Par. 162 while its high byte $1E, the 30 that Edit1 shows,
    // stays.
    void each_field_writes_its_byte_data() {
        byte_field_columns();
        QTest::newRow("Edit4 device number") << "Edit4" << 161 << "3"
                                             << "$0301";
        QTest::newRow("Edit1 up") << "Edit1" << 162 << "13"
                                  << "$0D14";
        QTest::newRow("Edit3 down") << "Edit3" << 162 << "250"
                                    << "$1EFA";
        QTest::newRow("Edit2 down3") << "Edit2" << 91 << "14"
                                     << "$0A0E";
    }
    // Bit 0x40 of Par. 189 is set before the rows run, so the Down3 field Edit2 is shown for its
    // row, as the $0040 case of activate_down3 shows.
    void each_field_writes_its_byte() {
        set_word(189, "$0040");
        check_byte_field();
    }

    void activate_down3_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("shown_before");
        QTest::addColumn<QColor>("colour_before");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("shown_after");
        QTest::addColumn<QColor>("colour_after");
        QTest::addColumn<QStringList>("messages");
        // Each row: the word of Par. 189, Down3's visibility and the toggle's colour after
        // opening, the text the click leaves in the cell, both states after it, and the dialog
        // texts of the click alone.
        QTest::newRow("$0000 sets the bit")
            << "$0000" << false << kSilver << "$0040" << true << page_colour::lime << QStringList{};
        QTest::newRow("$FFFF clears it") << "$FFFF" << true << page_colour::lime << "$FFBF" << false << kSilver
                                         << QStringList{};
        // Only bit 0x40 flips: $34 is 0011 0100, and with 0x40 set it becomes 0111 0100, $74, so
        // $1234 becomes $1274.
        QTest::newRow("$1234 keeps the other bits")
            << "$1234" << false << kSilver << "$1274" << true << page_colour::lime << QStringList{};
        // Decimal 64 equals $40, so Down3 starts shown; clearing the bit leaves 0, written as
        // $0000.
        QTest::newRow("a decimal word becomes $ and four digits")
            << "64" << true << page_colour::lime << "$0000" << false << kSilver << QStringList{};
        // As laid out: "Down3" shown, the toggle red; the click changes nothing.
        QTest::newRow("empty") << "" << true << page_colour::layout_red << "" << true << page_colour::layout_red
                               << QStringList{integer_text::conversion_error(189, "")};
        // Unlike the empty word, an unreadable one hides Down3 and greys the toggle on opening;
        // the click leaves the text as it was.
        QTest::newRow("unreadable") << "$00G0" << false << kSilver << "$00G0" << false << kSilver
                                    << QStringList{integer_text::conversion_error(189, "$00G0")};
    }
    void activate_down3() {
        QFETCH(QString, word);
        QFETCH(bool, shown_before);
        QFETCH(QColor, colour_before);
        QFETCH(QString, written);
        QFETCH(bool, shown_after);
        QFETCH(QColor, colour_after);
        QFETCH(QStringList, messages);
        set_word(189, word);
        open();
        QCOMPARE(down3_shown(), shown_before);
        QCOMPARE(toggle()->colour(), colour_before);
        // Clearing here leaves only the click's messages for the final check, whatever opening
        // raised.
        t->dialogs.clear();
        const QMap<int, QString> before = words();
        click(toggle());
        // Only Par. 189 may change; every other word must equal its value from before the click.
        QMap<int, QString> expected = before;
        expected[189] = written;
        QCOMPARE(words(), expected);
        QCOMPARE(down3_shown(), shown_after);
        QCOMPARE(toggle()->colour(), colour_after);
        QCOMPARE(t->dialogs.texts(), messages);
    }

    // Two clicks set bit 0x40 and clear it again, so Par. 189 ends at $0000 with Down3 hidden and
    // the toggle silver.
    void a_second_click_gives_the_word_back() {
        open();
        click(toggle());
        click(toggle());
        QCOMPARE(cell(189), QString("$0000"));
        QVERIFY(!down3_shown());
        QCOMPARE(toggle()->colour(), kSilver);
    }

    // Written without the value store's checks: a limit the word is outside of does not
    // stop it, and no store is signalled; the change tracker still books it.
    void activate_down3_writes_the_cell_and_is_booked() {
        set(189, "$0000", "$0000", "$0010");
        open();
        // Restarted after opening, so the diary holds only what follows.
        restart_diary(t->state);
        int stores = 0;
        connect(&t->state, &AppState::value_stored, this, [&] { ++stores; });
        click(toggle());
        // $0040 lies above the $0010 limit given to set() for this row, yet it is written.
        QCOMPARE(cell(189), QString("$0040"));
        QCOMPARE(stores, 0);
        QCOMPARE(t->dialogs.texts(), QStringList{});
        // The tracker is run only after the click and must still book Par. 189 as changed; the
        // whole diary is printed if it does not.
        track_parameter_changes(t->state);
        QVERIFY2(t->state.diary.join('\n').contains("Par. 189 changed"), qPrintable(t->state.diary.join('\n')));
    }

    void laid_out_as_given() {
        const std::pair<const char*, QPoint> at[] = {
            {"Edit4", {856, 488}}, {"Edit1", {584, 328}}, {"Edit3", {824, 576}}, {"Edit2", {1056, 328}}};
        for (const auto& [name, pos] : at) QCOMPARE(widget(name)->pos(), pos);
        QCOMPARE(toggle()->geometry(), QRect(928, 276, 220, 33));
        // Label2 has the toggle's size and lies two pixels lower, so the two overlap.
        QCOMPARE(widget("Label2")->geometry(), QRect(928, 278, 220, 33));
        QCOMPARE(toggle()->text(), QString("Activate Down3"));
        QCOMPARE(widget("Image1")->geometry(), QRect(448, 336, 713, 273));
        QCOMPARE(page->width(), 1280);
        // The lines are built from UTF-8 so the „ and “ quotes match the page text.
        check_lines(
            {QString::fromUtf8("by breakers etc. An unique Busbar No. must be assigned to any "),
             QString::fromUtf8(
                 "(normally unique) combination of „up“ and „down“ parameters (Par 161). The breakers position "),
             QString::fromUtf8("Subnet number is calculated according to the following "),
             QString::fromUtf8("1. Subnet number is the lowest Device. No. (Par.161) carried by any of the generators "
                               "feeding this subnet."),
             QString::fromUtf8("Only with MIR700#3:15"), QString::fromUtf8(" active (DI 7)")});
    }
};

QTEST_MAIN(BreakerPageTest)
#include "tst_breaker_page.moc"
