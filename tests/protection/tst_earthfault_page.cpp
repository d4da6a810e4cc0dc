// The earth-fault protection page: the fields of both sets of its two functions, the
// reaction and function bits of words 124 to 127 (the displacement words written straight
// into the table), the 67N direction in the high byte of 91, the rated voltage it stores
// again, and the tutorial frame that stays open until "Back" or the diary's icons.
#include "core/diary_form.h"
#include "core/model/integer_text.h"
#include "protection/earthfault_page.h"
#include "tests/support/expected.h"
#include "tests/support/page_test.h"

#include <QtTest>

using namespace expected;

namespace {

struct Bit {
    const char* label;
    const char* shadow;
    int bit;
};
// By bit 0x01 .. 0x80.
const Bit kEarthFault[] = {{"Label26", "Label16", 0x01},  {"Label27", "Label14", 0x02}, {"Label62", "Label13", 0x04},
                           {"Label33", "Label15", 0x08},  {"Label61", "Label12", 0x10}, {"Label29", "Label18", 0x20},
                           {"Label30", "Label17", 0x40},  {"Label31", "Label19", 0x80}, {"Label28", "Label25", 0x100},
                           {"Label35", "Label32", 0x200}, {"Label36", "Label34", 0x400}};
const Bit kDisplacement[] = {{"Label44", "Label2", 0x01},  {"Label45", "Label3", 0x02}, {"Label50", "Label22", 0x04},
                             {"Label51", "Label23", 0x08}, {"Label46", "Label4", 0x10}, {"Label47", "Label5", 0x20},
                             {"Label48", "Label20", 0x40}, {"Label49", "Label21", 0x80}};
const QStringList kDirection = {"Edit8", "Label37", "Label38", "Bevel9"};
}  // namespace

class EarthFaultPageTest : public PageTest<TEarthFaultForm> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"RatedForm", "paralist"}; }
    TEarthFaultForm* make_page() override {
        write_picture("Earthfault.bmp", {12, 7});
        return t->make<TEarthFaultForm>();
    }
    void fill_table() override {
        for (int r = 47; r <= 54; ++r) set(r, QString::number(r * 10), "0", "1000");
        set(191, "5000", "100", "30000");
        set(160, "440", "100", "15000");
        set_word(91, "$0A03");
        set_word(124, "$0501");
        set_word(125, "$0201");
        set_word(126, "$0001");
        set_word(127, "$0000");
    }
    // Every value the value store writes into row n from now on, in order.
    QStringList stored;
    void follow_stores(int n) {
        stored.clear();
        connect(&t->state, &AppState::value_stored, this, [this, n](int row, const QString& text) {
            if (row == n) stored << text;
        });
    }
    bool direction_shown() const {
        bool all = true, none = true;
        for (const QString& n : kDirection) (page->widget(n)->isVisible() ? none : all) = false;
        if (!all && !none) qWarning("the direction group is shown in part");
        return all && !none;
    }

private slots:
    // Each field the row of its radio's set, with that row's hint; the other set stays.
    void fields_store_into_the_set_of_their_radio_data() {
        QTest::addColumn<QString>("radio");  // empty: the Standard sets
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("other");
        QTest::addColumn<int>("length");
        QTest::newRow("51N threshold, Standard") << ""
                                                 << "Edit1" << 47 << 49 << 4;
        QTest::newRow("51N threshold, Prealarm") << "RadioButton4"
                                                 << "Edit1" << 49 << 47 << 4;
        QTest::newRow("51N delay, Standard") << ""
                                             << "Edit3" << 48 << 50 << 5;
        QTest::newRow("51N delay, Prealarm") << "RadioButton4"
                                             << "Edit3" << 50 << 48 << 5;
        QTest::newRow("59N threshold, Standard") << ""
                                                 << "Edit4" << 51 << 53 << 3;
        QTest::newRow("59N threshold, Prealarm") << "RadioButton2"
                                                 << "Edit4" << 53 << 51 << 3;
        QTest::newRow("59N delay, Standard") << ""
                                             << "Edit6" << 52 << 54 << 5;
        QTest::newRow("59N delay, Prealarm") << "RadioButton2"
                                             << "Edit6" << 54 << 52 << 5;
        QTest::newRow("ZCT ratio") << ""
                                   << "Edit7" << 191 << 0 << 5;
    }
    void fields_store_into_the_set_of_their_radio() {
        QFETCH(QString, radio);
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(int, other);
        QFETCH(int, length);
        const QString max(length - 1, '9');
        set(row, "7", "1", max);
        open();
        if (!radio.isEmpty()) choose(radio);
        FieldEdit* f = page->field(field);
        QCOMPARE(f->text(), QString("7"));
        QCOMPARE(f->toolTip(), "Min.1 / Max. " + max);
        const QString before = other ? cell(other) : QString();
        type(f, "8");
        QCOMPARE(cell(row), QString("8"));
        QVERIFY(t->dialogs.texts().isEmpty());
        type(f, QString(length + 1, '9'));
        QCOMPARE(cell(row), QString(length, '9'));
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning),
                 QStringList{QString("Parameter %1  outside from the limits (1...%2).").arg(row).arg(max)});
        t->dialogs.clear();
        type(f, "1a");
        QCOMPARE(cell(row), QString(length, '9'));
        QVERIFY(t->dialogs.texts().value(0).startsWith("This value is invalid and will not be accepted!"));
        if (other) QCOMPARE(cell(other), before);
    }

    // Each label flips exactly its bit, every other bit kept (bits 11 to 15 of the
    // earth-fault words, the high byte of the displacement words); the shadows carry no
    // click; the other set's word stays. The earth-fault words go through the value store,
    // the displacement words straight into the table, past it.
    void bits_flip_only_their_bit_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("other");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shadow");
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("word");
        QTest::addColumn<bool>("through_the_store");
        // Earth fault: Operating set, 87N and 67N set, bits 13 and 15 set.
        for (const Bit& b : kEarthFault) {
            QTest::newRow(qPrintable(QString("Standard %1").arg(b.label)))
                << "" << 124 << 125 << b.label << b.shadow << b.bit << 0xA6A5 << true;
            QTest::newRow(qPrintable(QString("Prealarm %1").arg(b.label)))
                << "RadioButton4" << 125 << 124 << b.label << b.shadow << b.bit << 0xA6A5 << true;
        }
        // Displacement: Operating set; the high byte is no reaction and stays.
        for (const Bit& b : kDisplacement) {
            QTest::newRow(qPrintable(QString("Standard %1").arg(b.label)))
                << "" << 126 << 127 << b.label << b.shadow << b.bit << 0xC35B << false;
            QTest::newRow(qPrintable(QString("Prealarm %1").arg(b.label)))
                << "RadioButton2" << 127 << 126 << b.label << b.shadow << b.bit << 0xC35B << false;
        }
    }
    void bits_flip_only_their_bit() {
        QFETCH(QString, radio);
        QFETCH(int, row);
        QFETCH(int, other);
        QFETCH(QString, label);
        QFETCH(QString, shadow);
        QFETCH(int, bit);
        QFETCH(int, word);
        QFETCH(bool, through_the_store);
        set_word(row, integer_text::word_text(word));
        set_word(other, "$0000");
        open();
        if (!radio.isEmpty()) choose(radio);
        BitToggleLabel* l = page->bit(label);
        QCOMPARE(l->shadow, page->find<ClickLabel>(shadow));
        QCOMPARE(l->colour(), word & bit ? kLime : kSilver);
        follow_stores(row);
        click(l->shadow);
        QCOMPARE(cell(row), integer_text::word_text(word));
        click(l);
        QCOMPARE(cell(row), integer_text::word_text(word ^ bit));
        QCOMPARE(l->colour(), word & bit ? kSilver : kLime);
        QCOMPARE(stored, through_the_store ? QStringList{integer_text::word_text(word ^ bit)} : QStringList{});
        click(l);
        QCOMPARE(cell(row), integer_text::word_text(word));
        QCOMPARE(cell(other), QString("$0000"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // "67N" shows the direction; "Operating" moves its block's cover.
    void functions_and_operating() {
        open();
        QCOMPARE(page->bit("Label26")->colour(), kLime);
        QCOMPARE(page->bit("Label28")->colour(), kLime);
        QCOMPARE(page->bit("Label36")->colour(), kLime);
        for (const char* n : {"Label27", "Label62", "Label33", "Label61", "Label29", "Label30", "Label31", "Label35"})
            QCOMPARE(page->bit(n)->colour(), kSilver);
        QVERIFY(page->block("Shape18")->cover()->isHidden());
        QVERIFY(direction_shown());
        click("Label36");
        QCOMPARE(cell(124), QString("$0101"));
        QVERIFY(!direction_shown());
        click("Label36");
        QCOMPARE(cell(124), QString("$0501"));
        QVERIFY(direction_shown());
        // The Prealarm word has 87N and no 67N: the direction goes with the set shown.
        choose("RadioButton4");
        QVERIFY(!direction_shown());
        QCOMPARE(page->bit("Label35")->colour(), kLime);
        click("Label36");
        QCOMPARE(cell(125), QString("$0601"));
        QVERIFY(direction_shown());
        click("Label36");
        QCOMPARE(cell(125), QString("$0201"));
        click("Label26");
        QCOMPARE(cell(125), QString("$0200"));
        QVERIFY(page->block("Shape18")->cover()->isVisible());
        // The function labels lie outside the cover and still answer.
        click_through_window(page->bit("Label28"));
        QCOMPARE(cell(125), QString("$0300"));
        QVERIFY(!page->block("Shape16")->cover()->isVisible());
        click("Label44");
        QCOMPARE(cell(126), QString("$0000"));
        QVERIFY(page->block("Shape16")->cover()->isVisible());
        QCOMPARE(cell(124), QString("$0501"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // The direction: the high byte of 91, the low byte ("Down3") kept; the byte rule.
    void the_direction_byte_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("12") << "$0A03"
                            << "10"
                            << "12"
                            << "$0C03"
                            << "12" << QStringList{};
        QTest::newRow("emptied") << "$0A03"
                                 << "10"
                                 << ""
                                 << "$0003"
                                 << "" << QStringList{};
        QTest::newRow("255") << "$0A03"
                             << "10"
                             << "255"
                             << "$FF03"
                             << "255" << QStringList{};
        // Refused when the entry ends: the word and the field as before it.
        QTest::newRow("above a byte") << "$0A03"
                                      << "10"
                                      << "300"
                                      << "$0A03"
                                      << "10" << QStringList{ByteField::kRange};
        QTest::newRow("no number") << "$0A03"
                                   << "10"
                                   << "1x"
                                   << "$0A03"
                                   << "10" << QStringList{integer_text::conversion_error("1x")};
        QTest::newRow("a decimal cell") << "2563"
                                        << "10"
                                        << "12"
                                        << "$0C03"
                                        << "12" << QStringList{};
        QTest::newRow("a short cell") << "$A03"
                                      << "10"
                                      << "12"
                                      << "$0C03"
                                      << "12" << QStringList{};
    }
    void the_direction_byte() {
        QFETCH(QString, word);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, after);
        QFETCH(QStringList, messages);
        set(91, word, "$0000", "$FFFF");
        open();
        FieldEdit* direction = page->field("Edit8");
        QCOMPARE(direction->text(), shown);
        QCOMPARE(cell(91), word);  // showing the page writes nothing
        QCOMPARE(direction->toolTip(), QString());
        if (typed.isEmpty()) {
            direction->selectAll();
            QTest::keyClick(direction, Qt::Key_Delete);
        } else {
            type(direction, typed);
        }
        QCOMPARE(cell(91), stored);
        QCOMPARE(direction->text(), after);
        QCOMPARE(t->dialogs.texts(), messages);
    }

    // The read-only rated voltage stores 160 again only when its text changes, through the
    // value store with its limit warning.
    void the_rated_voltage_is_stored_again_when_it_changes() {
        follow_stores(160);
        open();
        FieldEdit* rated = page->field("Edit5");
        QCOMPARE(rated->text(), QString("440"));
        QVERIFY(rated->isReadOnly());
        QCOMPARE(stored, QStringList{"440"});
        page->refresh();
        choose("RadioButton2");
        choose("RadioButton1");
        QCOMPARE(stored, QStringList{"440"});
        QTest::keyClicks(rated, "9");
        QCOMPARE(cell(160), QString("440"));
        // Another device's rated voltage, outside its limits.
        set(160, "20000", "100", "15000");
        page->refresh();
        QCOMPARE(stored, (QStringList{"440", "20000"}));
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning),
                 QStringList{"Parameter 160  outside from the limits (100...15000)."});
    }

    void rated_voltage_opens_the_rated_values_page() {
        open();
        auto* link = page->find<LinkLabel>("Label11");
        QCOMPARE(link->text(), QString("Rated Voltage"));
        click(link);
        QVERIFY(t->windows.find("RatedForm")->isVisible());
        QVERIFY(!page->isVisible());
    }

    // The tutorial lies over the page without a counter, and stays open while the user
    // goes elsewhere and comes back, until "Back".
    void the_tutorial_stays_open_until_back() {
        open();
        SubPage* tutorial = page->sub_page(2);
        QVERIFY(tutorial && tutorial->overlay);
        QCOMPARE(tutorial->objectName(), QString("Frame71"));
        QVERIFY(page->sub_pages.isEmpty());
        QCOMPARE(page->label("Image2", 2)->pixmap().size(), QSize(12, 7));
        QVERIFY(tutorial->isHidden());
        LinkLabel* link = nullptr;
        for (LinkLabel* l : page->findChildren<LinkLabel*>())
            if (l->text() == "Earthfault Tutorial") link = l;
        QVERIFY(link);
        click(link);
        QVERIFY(tutorial->isVisible());
        click("Label11");  // to the rated values page, and back
        QVERIFY(!page->isVisible());
        open();
        QVERIFY(tutorial->isVisible());
        click(tutorial->back);
        QVERIFY(tutorial->isHidden());
        QVERIFY(page->isVisible());
    }

    // The diary's icons hide the page and its tutorial.
    void the_diary_icons_hide_the_tutorial() {
        auto* diary = t->make<TDiaryform>();
        open();
        page->show_part(2);
        QVERIFY(page->sub_page(2)->isVisible());
        diary->Image1->setEnabled(true);  // as a valid source enables it
        click(diary->Image1);
        QVERIFY(!page->isVisible());
        QVERIFY(t->windows.find("paralist")->isVisible());
        open();
        QVERIFY(page->sub_page(2)->isHidden());
    }
};

QTEST_MAIN(EarthFaultPageTest)
#include "tst_earthfault_page.moc"
