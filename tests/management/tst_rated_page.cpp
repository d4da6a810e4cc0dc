// The rated values page: four values stored as typed, their hints and links.
#include "core/model/integer_text.h"
#include "management/rated_page.h"
#include "tests/support/page_test.h"

#include <QtTest>

// Each slot works on a table filled by fill_table. The third and fourth arguments of set are the
// limits that a field's hint shows: row 160, set with 100 and 1000, gives "Min.100 / Max. 1000".
class RatedPageTest : public PageTest<TRatedForm> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"Loadform", "TrasformerForm"}; }
    // Rows 160, 163, 164 and 165 back Edit1 to Edit4 in that order. The shown values 440, 1640,
    // 1000 and 600 come straight from these calls.
    void fill_table() override {
        set(160, "440", "100", "1000");
        set(163, "1640", "1", "30000");
        set(164, "1000", "1", "30000");
        set(165, "600", "450", "650");
    }

private slots:
    void opens_with_the_four_values() {
        open();
        const QStringList shown = {page->field("Edit1")->text(), page->field("Edit2")->text(),
                                   page->field("Edit3")->text(), page->field("Edit4")->text()};
        // Opening shows each row's text unchanged and raises no dialog. The hints of Edit1 and
        // Edit4 carry the limits of rows 160 and 165.
        QCOMPARE(shown, (QStringList{"440", "1640", "1000", "600"}));
        QCOMPARE(page->field("Edit1")->toolTip(), QString("Min.100 / Max. 1000"));
        QCOMPARE(page->field("Edit4")->toolTip(), QString("Min.450 / Max. 650"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Each data row holds the field, the row it writes, the text typed, the text expected in the
    // cell afterwards and the exact list of dialog texts.
    void typed_values_are_stored_as_typed_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        // The limits in the hint are not enforced on this page: 4000 typed over a maximum of 1000
        // is stored as typed, and no box appears.
        QTest::newRow("above the maximum, no warning") << "Edit1" << 160 << "4000"
                                                       << "4000" << QStringList{};
        const QString invalid =
            "This value is invalid and will not be accepted!\rFor the last correct value you "
            "have to refresh the page \ror look in the memo!";
        // Refused when the entry ends: the value is as before the entry.
        QTest::newRow("a letter is refused") << "Edit4" << 165 << "50a"
                                             << "600" << QStringList{invalid};
        // Different bad texts give different refusals. "50a" in Edit4 raises the long invalid box,
        // while "1x" in Edit2 raises a message naming the text. Both leave the earlier value in
        // the cell.
        QTest::newRow("other letters are refused") << "Edit2" << 163 << "1x"
                                                   << "1640" << QStringList{"Parameter 1x: This value is invalid"};
        // A leading minus sign makes the text invalid, so row 160 keeps 440.
        QTest::newRow("a negative value is refused") << "Edit1" << 160 << "-5"
                                                     << "440" << QStringList{"Parameter -5: This value is invalid"};
        // A "$" prefix is taken as hexadecimal and stored upper-cased, so "$3c" becomes "$3C"
        // without a message.
        QTest::newRow("hexadecimal with $") << "Edit4" << 165 << "$3c"
                                            << "$3C" << QStringList{};
        // Typing is cut at the field's length: five characters for Edit3, so "123456" stores
        // "12345", and four for Edit4, so "60012" stores "6001". Neither cut raises a box.
        QTest::newRow("five characters at most") << "Edit3" << 164 << "123456"
                                                 << "12345" << QStringList{};
        QTest::newRow("four for the frequency") << "Edit4" << 165 << "60012"
                                                << "6001" << QStringList{};
    }
    // For each data row a fresh page is opened and the text is typed into the named field. The
    // cell and every dialog text shown are then compared with the row's expectations.
    void typed_values_are_stored_as_typed() {
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        open();
        type(field, typed);
        QCOMPARE(cell(row), stored);
        QCOMPARE(t->dialogs.texts(), messages);
    }

    // An emptied value is no number the save could write: refused when the entry ends.
    void an_emptied_value_is_put_back_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::newRow("rated current") << "Edit2" << 163;
        QTest::newRow("rated frequency") << "Edit4" << 165;
    }
    // The expected message is built with integer_text::conversion_error for this row and an empty
    // text, so the check follows that function's wording rather than repeating it.
    void an_emptied_value_is_put_back() {
        QFETCH(QString, field);
        QFETCH(int, row);
        open();
        type_unsaved(page->field(field), "", integer_text::conversion_error(row, ""), {row});
    }

    // Row 160 is given a six-character value before opening. It is shown whole and the cell is not
    // rewritten, because the length cut seen when typing does not apply to a value already in the
    // table.
    void a_long_value_is_shown_whole() {
        set(160, "123456", "100", "1000");
        open();
        QCOMPARE(page->field("Edit1")->text(), QString("123456"));
        QCOMPARE(cell(160), QString("123456"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Both transformer links lead to TrasformerForm and the three load links lead to Loadform. The
    // captions are compared exactly as they stand.
    void links_open_their_page_and_hide_this_one_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("target");
        QTest::newRow("Secondary Coils") << "Label1"
                                         << "Secondary Coils"
                                         << "TrasformerForm";
        QTest::newRow("current transformers") << "Label2"
                                              << "current transformers"
                                              << "TrasformerForm";
        QTest::newRow("Power Managment") << "Label3"
                                         << "Power Managment"
                                         << "Loadform";
        QTest::newRow("Reverse power") << "Label4"
                                       << "Reverse power"
                                       << "Loadform";
        QTest::newRow("Underload") << "Label5"
                                   << "Underload"
                                   << "Loadform";
    }
    // The target window is looked up by name in t->windows. After the click it must be visible,
    // while this page and main are both hidden.
    void links_open_their_page_and_hide_this_one() {
        QFETCH(QString, link);
        QFETCH(QString, caption);
        QFETCH(QString, target);
        open();
        auto* label = page->find<LinkLabel>(link);
        QCOMPARE(label->text(), caption);
        click(label);
        QVERIFY(t->windows.find(target)->isVisible());
        QVERIFY(!page->isVisible());
        QVERIFY(!main->isVisible());
    }

    // Two pixels of the grabbed canvas are compared. Near the top, at x 1200, the grey is exactly
    // 120, 120, 120. Near the bottom the red channel must lie within 2 of 20, so the background
    // darkens downwards.
    void the_background_is_the_grey_gradient() {
        open();  // no "Bilder" in the test's start directory: the gradient shows
        const QImage shot = page->canvas()->grab().toImage();
        QCOMPARE(shot.pixelColor(1200, 2), QColor(120, 120, 120));
        QVERIFY(qAbs(shot.pixelColor(1200, shot.height() - 2).red() - 20) <= 2);
    }
};

// QTEST_MAIN builds the application and runs every private slot, and runs a slot that has a _data
// twin once per data row.
QTEST_MAIN(RatedPageTest)
#include "tst_rated_page.moc"
