// The communication page: the telegram options of parameter 210 with their enabling, and
// the two registers copied into telegram 6.
#include "core/diary_form.h"
#include "management/communication_page.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QComboBox>
#include <QtTest>

using namespace expected;

namespace {
// Labels in bit order as the tests read them: Label9 is bit 0 ($0001), Label14 bit 1 ($0002),
// Label19 bit 8, Label22 bit 9, Label24 bit 10, Label28 bit 11 and Label31 bit 15. For example,
// $0A00 sets only Label22 and Label28, which gives "0001010".
const QStringList kLabels = {"Label9", "Label14", "Label19", "Label22", "Label24", "Label28", "Label31"};
}  // namespace

class CommunicationPageTest : public PageTest<TCommunicationForm> {
    Q_OBJECT
    void fill_table() override {
        // Default table for every test. Its values are relied on later: the word $0001 gives the
        // "1000000" start of the empty-word test, and 12 and 40 are the texts checked in Edit3 and
        // Edit1. The two further arguments are the register limits, 0 and 9999.
        set_word(210, "$0001");
        set(231, "12", "0", "9999");
        set(232, "40", "0", "9999");
    }
    // The labels lime by their own colour ("1") or silver ("0"), in kLabels' order.
    QString colours() const {
        // One character per label in kLabels' order, so each expected string has exactly seven
        // characters.
        QString out;
        for (const QString& l : kLabels) {
            // The Active group is read here, so a disabled label that is still set still counts as
            // lime.
            const QColor c = page->bit(l)->palette().color(QPalette::Active, QPalette::WindowText);
            // Any colour other than lime or silver shows as '?', so a wrong paint fails the
            // comparison and is not taken as a set or clear bit.
            out += c == page_colour::lime ? '1' : c == kSilver ? '0' : '?';
        }
        return out;
    }
    // Which labels take a click now ("1"), in kLabels' order.
    QString enabled() const {
        QString out;
        // Only the enabled state is read here, not the colour, so this string is separate from
        // colours().
        for (const QString& l : kLabels) out += page->bit(l)->isEnabled() ? '1' : '0';
        return out;
    }

private slots:
    void paints_the_word_and_its_enabling_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("colours");
        QTest::addColumn<QString>("enabled");
        // Label9 5 tel., Label14 6 tel., Label19, Label22 only 5, Label24, Label28 only 6, Label31
        QTest::newRow("none") << "$0000"
                              << "0000000"
                              << "1110101";
        // With only bit 0 set, Label14 and Label28 turn off and Label22 turns on: "1011101".
        QTest::newRow("5 telegrams") << "$0001"
                                     << "1000000"
                                     << "1011101";
        // With only bit 1 set, Label9 is the one label that turns off: "0111111".
        QTest::newRow("6 telegrams") << "$0002"
                                     << "0100000"
                                     << "0111111";
        // Bits 9 and 11 do not count toward enabling; the enabling stays as it is with no count
        // set.
        QTest::newRow("only 5 and 6 without a count") << "$0A00"
                                                      << "0001010"
                                                      << "1110101";
        QTest::newRow("the others") << "$8500"
                                    << "0010101"
                                    << "1110101";
        // Both counts: either can still be cleared.
        QTest::newRow("5 and 6 telegrams") << "$0003"
                                           << "1100000"
                                           << "1111111";
    }
    void paints_the_word_and_its_enabling() {
        QFETCH(QString, word);
        QFETCH(QString, colours);
        QFETCH(QString, enabled);
        set_word(210, word);
        open();
        QCOMPARE(this->colours(), colours);
        QCOMPARE(this->enabled(), enabled);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Each click changes exactly its own bit; the enabling follows the word it stored.
    void clicks_change_their_bit_and_the_enabling_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("enabled");
        // The clicks clear bits one at a time: $0A02 loses $0800 (Label28), then $0200 (Label22),
        // then $0002 (Label14). This ends at $0000 and the "none" enabling.
        QTest::newRow("single telegrams, then the count") << "$0A02" << QStringList{"Label28", "Label22", "Label14"}
                                                          << QStringList{"$0202", "$0002", "$0000"} << "1110101";
        QTest::newRow("analog data cleared") << "$0700" << QStringList{"Label24"} << QStringList{"$0300"} << "1110101";
        QTest::newRow("5 telegrams set") << "$8000" << QStringList{"Label9"} << QStringList{"$8001"} << "1011101";
        QTest::newRow("6 telegrams set") << "$0100" << QStringList{"Label14"} << QStringList{"$0102"} << "0111111";
        QTest::newRow("both counts, 5 cleared")
            << "$0003" << QStringList{"Label9"} << QStringList{"$0002"} << "0111111";
        QTest::newRow("both counts, 6 cleared")
            << "$0003" << QStringList{"Label14"} << QStringList{"$0001"} << "1011101";
        // Two clicks on Label31 toggle bit 15 on and then off again, and no other bit changes.
        QTest::newRow("MODBUS tunnel") << "$0001" << QStringList{"Label31", "Label31"} << QStringList{"$8001", "$0001"}
                                       << "1011101";
    }
    void clicks_change_their_bit_and_the_enabling() {
        QFETCH(QString, word);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, words);
        QFETCH(QString, enabled);
        set_word(210, word);
        open();
        // The cell is sampled after each click, so the test also checks the words in between, not
        // just the final word.
        QStringList stored;
        for (const QString& label : clicks) {
            click(label);
            stored << cell(210);
        }
        QCOMPARE(stored, words);
        QCOMPARE(this->enabled(), enabled);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // A label that cannot be clicked now takes no click, its shadow neither, and looks
    // greyed; its bit stays.
    void a_disabled_label_takes_no_click() {
        set_word(210, "$0201");
        open();
        BitToggleLabel* six = page->bit("Label14");
        QVERIFY(!six->isEnabled());
        // Both the label and its shadow are clicked through the window, so neither one can change
        // the bit.
        click_through_window(six);
        click_through_window(six->shadow);
        QCOMPARE(cell(210), QString("$0201"));
        // The disabled palette is the base colour darkened by 175, so a cleared bit is
        // silver.darker(175).
        QCOMPARE(six->palette().color(QPalette::Disabled, QPalette::WindowText), kSilver.darker(175));
        // Removing bit 0 while bit 9 stays set disables Label22. The refresh has to repaint it as
        // a set bit, lime.darker(175).
        set_word(210, "$0200");
        page->refresh();
        // Only 5 is disabled now, and still shown set, greyed.
        QVERIFY(!page->bit("Label22")->isEnabled());
        QCOMPARE(page->bit("Label22")->palette().color(QPalette::Disabled, QPalette::WindowText),
                 page_colour::lime.darker(175));
    }

    void registers_are_stored_as_typed_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("boxes");
        QTest::newRow("register 2") << "Edit3" << 231 << "150"
                                    << "150" << 0;
        QTest::newRow("register 3") << "Edit1" << 232 << "7"
                                    << "7" << 0;
        // The field keeps only four characters, so 123456 is stored as 1234.
        QTest::newRow("four digits at most") << "Edit1" << 232 << "123456"
                                             << "1234" << 0;
        // A value outside the 0–9999 limits is still stored, but it raises exactly one dialog.
        QTest::newRow("beyond its limits, one warning") << "Edit3" << 231 << "-5"
                                                        << "-5" << 1;
        // Text that is not a number is not stored. The cell keeps the 12 from fill_table and one
        // dialog is shown.
        QTest::newRow("no number") << "Edit3" << 231 << "1x"
                                   << "12" << 1;
    }
    void registers_are_stored_as_typed() {
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(int, boxes);
        open();
        QCOMPARE(page->field("Edit3")->text(), QString("12"));
        QCOMPARE(page->field("Edit1")->text(), QString("40"));
        // No tooltip is expected on the field before typing.
        QCOMPARE(page->field(field)->toolTip(), QString());
        type(field, typed);
        QCOMPARE(cell(row), stored);
        QCOMPARE(t->dialogs.texts().size(), boxes);
    }

    // An empty word leaves the labels and their enabling; a click says why, once.
    void an_empty_word_changes_nothing() {
        open();
        set(210, "", "$0000", "$FFFF");
        page->refresh();
        QCOMPARE(colours(), QString("1000000"));
        QCOMPARE(enabled(), QString("1011101"));
        click("Label9");
        // A click on an empty word does not write a word. It leaves the cell empty and shows one
        // dialog.
        QCOMPARE(cell(210), QString(""));
        QCOMPARE(t->dialogs.texts().size(), 1);
    }

    // In a project the device chooser shows the chosen device's options and registers.
    void the_chooser_shows_the_chosen_device() {
        auto* diary = t->make<TDiaryform>();
        // One project folder holds two device files. Device d gets word words[d-1] and register
        // 231 set to d*11, so they read 11 and 22.
        const QString folder = t->start.path() + "/plant";
        const QStringList words = {"$0001", "$0A02"};
        for (int d = 1; d <= 2; ++d) {
            QStringList lines = fixtures::parameter_lines(240);
            // Each line of the parameter list is indexed by its row number, so the lines for rows
            // 210 and 231 are replaced in place.
            lines[210] = QString("210,%1,$FFFF,$0000; CAN-Telegrams").arg(words[d - 1]);
            lines[231] = QString("231,%1,9999,0; Register 2").arg(d * 11);
            fixtures::write_file(folder, QString("D%1.kdx").arg(d), lines);
        }
        // The dialog stub returns this folder when load_project_click asks for a project.
        t->dialogs.files = {folder};
        main->load_project_click();
        open();
        QCOMPARE(colours(), QString("1000000"));
        diary->actual_device->setCurrentIndex(1);
        // Index 1 is D2 with word $0A02. Bits 1, 9 and 11 give "0101010", and bit 1 alone gives
        // the enabling "0111111".
        QCOMPARE(colours(), QString("0101010"));
        QCOMPARE(enabled(), QString("0111111"));
        QCOMPARE(page->field("Edit3")->text(), QString("22"));
        // Switching back to D1 has to repaint from that device's own word and register, not keep
        // D2's state.
        diary->actual_device->setCurrentIndex(0);
        QCOMPARE(colours(), QString("1000000"));
        QCOMPARE(page->field("Edit3")->text(), QString("11"));
    }
};

// Runs every private slot. Each slot ending in _data supplies the rows for the slot of the same
// name without that suffix.
QTEST_MAIN(CommunicationPageTest)
#include "tst_communication_page.moc"
