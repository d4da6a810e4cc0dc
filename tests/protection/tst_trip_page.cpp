// The preferential trip page: the five steps' fields, the extension bit of word 104 that
// releases steps 4 and 5, and on "2/2" the CAN trips of word 213 and "Disable" of word 102.
#include "core/menu_left_form.h"
#include "core/model/float_text.h"
#include "core/model/integer_text.h"
#include "protection/trip_page.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QScrollBar>
#include <QtTest>

using namespace expected;

namespace {
const QColor kGrey(178, 178, 178);

QStringList extended_fields() {
    QStringList out;
    for (int k = 16; k <= 25; ++k) out << QString("Edit%1").arg(k);
    return out;
}
QString hertz(const QString& shown) {
    return QLocale::system().decimalPoint() == "," ? QString(shown).replace('.', ',') : shown;
}
}  // namespace

class TripPageTest : public PageTest<TTripForm> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"Currentlist", "RatedForm"}; }
    void fill_table() override {
        for (int n = 1; n <= 5; ++n) {
            set(35 + 2 * n, QString::number(100 + n), "50", "200");
            set(36 + 2 * n, QString::number(90 + n), "80", "100");
            set(118 + n, QString::number(100 * n), "0", "30000");
        }
        set(163, "1640", "1", "30000");
        set(165, "600", "450", "650");
        set_word(104, "$8081");
        set_word(213, "$A400");
        set_word(102, "$0083");
    }
    QList<LinkLabel*> links(const QString& caption, int part = 1) const {
        QList<LinkLabel*> out;
        for (LinkLabel* l : page->part(part)->findChildren<LinkLabel*>())
            if (l->text() == caption && l->parentWidget() == page->part(part)) out << l;
        return out;
    }
    QStringList texts(const QStringList& fields) const {
        QStringList out;
        for (const QString& f : fields) out << page->field(f)->text();
        return out;
    }

private slots:
    // Every step filled, also those the extension hides; the rated values as references.
    void opens_with_the_five_steps() {
        set_word(104, "$0081");
        open();
        for (int n = 1; n <= 5; ++n) {
            const int k = 5 * (n - 1);
            QCOMPARE(texts({QString("Edit%1").arg(k + 1), QString("Edit%1").arg(k + 2), QString("Edit%1").arg(k + 3),
                            QString("Edit%1").arg(k + 4), QString("Edit%1").arg(k + 5)}),
                     (QStringList{QString::number(100 + n), "1640", QString::number(90 + n), "60",
                                  QString::number(100 * n)}));
            QCOMPARE(page->field(QString("Edit%1").arg(k + 1))->toolTip(), QString("Min.50 / Max. 200"));
            QCOMPARE(page->field(QString("Edit%1").arg(k + 3))->toolTip(), QString("Min.80 / Max. 100"));
            QVERIFY(page->field(QString("Edit%1").arg(k + 2))->isReadOnly());
            QVERIFY(page->field(QString("Edit%1").arg(k + 4))->isReadOnly());
            QCOMPARE(page->field(QString("Edit%1").arg(k + 2))->toolTip(), QString());
        }
        QCOMPARE(page->focusWidget(), page->Menu_left_form1->ScrollBar1);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Each field its own parameter: typing held to the field's length, the decimal check and
    // the limit warning at the end of the entry.
    void fields_store_into_their_parameter_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("length");
        for (int n = 1; n <= 5; ++n) {
            const int k = 5 * (n - 1);
            const QString step = QString("step %1 ").arg(n);
            QTest::newRow(qPrintable(step + "current")) << QString("Edit%1").arg(k + 1) << 35 + 2 * n << 3;
            QTest::newRow(qPrintable(step + "frequency")) << QString("Edit%1").arg(k + 3) << 36 + 2 * n << 4;
            QTest::newRow(qPrintable(step + "delay")) << QString("Edit%1").arg(k + 5) << 118 + n << 6;
        }
    }
    void fields_store_into_their_parameter() {
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(int, length);
        QList<int> others;
        for (int r : {37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 119, 120, 121, 122, 123})
            if (r != row) others << r;
        field_stores_into_its_parameter({.field = field, .row = row, .length = length, .untouched = others});
    }

    // The extension bit, with the low byte (the current page's reactions) kept: clear, the
    // ten fields of steps 4 and 5 hide under the cover while their captions stay.
    void the_extension_releases_steps_4_and_5_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("clicked");
        QTest::newRow("$0081, clear") << "$0081" << false << "$8081";
        QTest::newRow("$8081, set") << "$8081" << true << "$0081";
        QTest::newRow("$FFFF, set") << "$FFFF" << true << "$7FFF";
    }
    void the_extension_releases_steps_4_and_5() {
        QFETCH(QString, word);
        QFETCH(bool, set);
        QFETCH(QString, clicked);
        set_word(104, word);
        open();
        BitToggleLabel* extension = page->bit("Label32");
        QWidget* cover = page->widget("Shape2");
        auto shows = [&](bool on) {
            QCOMPARE(extension->colour(), on ? kLime : kSilver);
            QCOMPARE(cover->isVisible(), !on);
            for (const QString& f : extended_fields()) QCOMPARE(page->field(f)->isVisible(), on);
        };
        shows(set);
        QCOMPARE(texts({"Edit16", "Edit20", "Edit25"}), (QStringList{"104", "400", "500"}));  // filled while hidden
        for (const QString& f : extended_fields()) QVERIFY(cover->geometry().contains(page->field(f)->geometry()));
        click_through_window(extension);  // the label lies above its cover
        QCOMPARE(cell(104), clicked);
        shows(!set);
        click_through_window(extension);
        QCOMPARE(cell(104), word);
        shows(set);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Parameter 165 in tenths of a hertz, in all five steps.
    void rated_frequency_in_hertz_data() {
        QTest::addColumn<QString>("tenths");
        QTest::addColumn<QString>("shown");
        QTest::newRow("600") << "600"
                             << "60";
        QTest::newRow("605") << "605"
                             << "60.5";
        QTest::newRow("0") << "0"
                           << "0";
    }
    void rated_frequency_in_hertz() {
        QFETCH(QString, tenths);
        QFETCH(QString, shown);
        set(165, tenths, "0", "650");
        open();
        QCOMPARE(texts({"Edit4", "Edit9", "Edit14", "Edit19", "Edit24"}), QStringList(5, hertz(shown)));
        QCOMPARE(cell(165), tenths);
    }

    // A rated frequency that cannot be read empties only the rated-frequency fields, with one
    // message; no field keeps another device's value, and the rest of the page fills.
    void an_unreadable_rated_frequency_empties_only_its_fields_data() {
        QTest::addColumn<QString>("tenths");
        QTest::newRow("not a number") << "5x0";
        QTest::newRow("empty") << "";
    }
    void an_unreadable_rated_frequency_empties_only_its_fields() {
        QFETCH(QString, tenths);
        open();
        QCOMPARE(page->field("Edit24")->text(), QString("60"));
        // The next device: its own values, and a rated frequency that cannot be read.
        set(165, tenths, "450", "650");
        set(45, "77", "50", "200");
        set(123, "321");
        set_word(213, "$0400");
        set_word(102, "$1000");
        page->refresh();
        QCOMPARE(t->dialogs.texts(),
                 QStringList{integer_text::about_parameter(165, float_text::conversion_error(tenths))});
        QCOMPARE(texts({"Edit4", "Edit9", "Edit14", "Edit19", "Edit24"}), QStringList(5, QString()));
        QCOMPARE(texts({"Edit21", "Edit25"}), (QStringList{"77", "321"}));
        QCOMPARE(page->bit("Label32", 2)->colour(), kGrey);
        QCOMPARE(page->bit("Label20", 2)->colour(), kLime);
        QCOMPARE(page->bit("Label28", 2)->colour(), kLime);
        QCOMPARE(cell(165), tenths);
    }

    // "2/2": each "Active" its bit of 213, the low bits of 213 kept; the shadows carry no
    // click.
    void can_trips_switch_their_bits_of_213_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shadow");
        QTest::addColumn<int>("bit");
        QTest::newRow("Preferential Trip 5") << "Label32"
                                             << "Label54" << 0x8000;
        QTest::newRow("Preferential Trip 4") << "Label10"
                                             << "Label11" << 0x4000;
        QTest::newRow("Preferential Trip 3") << "Label12"
                                             << "Label14" << 0x2000;
        QTest::newRow("Preferential Trip 2") << "Label15"
                                             << "Label17" << 0x1000;
        QTest::newRow("Preferential Trip 1") << "Label18"
                                             << "Label19" << 0x0800;
        QTest::newRow("generator breaker") << "Label20"
                                           << "Label22" << 0x0400;
    }
    void can_trips_switch_their_bits_of_213() {
        QFETCH(QString, label);
        QFETCH(QString, shadow);
        QFETCH(int, bit);
        const int word = 0xA6F3;  // 5, 3 and the breaker row set, and low bits this page does not show
        set_word(213, integer_text::word_text(word));
        open();
        page->show_part(2);
        BitToggleLabel* l = page->bit(label, 2);
        QCOMPARE(l->shadow, page->find<ClickLabel>(shadow, 2));
        QCOMPARE(l->colour(), word & bit ? kLime : kGrey);
        click(l->shadow);
        QCOMPARE(cell(213), integer_text::word_text(word));
        click(l);
        QCOMPARE(cell(213), integer_text::word_text(word ^ bit));
        QCOMPARE(l->colour(), word & bit ? kGrey : kLime);
        click(l);
        QCOMPARE(cell(213), integer_text::word_text(word));
        QCOMPARE(cell(102), QString("$0083"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void word_213_of_a400() {
        open();
        QStringList colours;
        for (const char* l : {"Label32", "Label10", "Label12", "Label15", "Label18", "Label20"})
            colours << (page->bit(l, 2)->colour() == kLime ? "lime" : "grey");
        QCOMPARE(colours, (QStringList{"lime", "grey", "lime", "grey", "grey", "lime"}));
        click("Label18", 2);
        QCOMPARE(cell(213), QString("$AC00"));
    }

    // "Disable" is the bit the current page shows as "TripTieBreaker" for its Step 2.
    void disable_switches_bit_0x1000_of_102() {
        open();
        page->show_part(2);
        BitToggleLabel* disable = page->bit("Label28", 2);
        QCOMPARE(disable->colour(), kGrey);
        click("Label27", 2);  // its shadow
        QCOMPARE(cell(102), QString("$0083"));
        click(disable);
        QCOMPARE(cell(102), QString("$1083"));
        QCOMPARE(disable->colour(), kLime);
        click(disable);
        QCOMPARE(cell(102), QString("$0083"));
        QCOMPARE(cell(213), QString("$A400"));
        QCOMPARE(cell(104), QString("$8081"));
    }

    // A word that is empty leaves its labels (and the extension's fields and cover) as they
    // were; a click then gives the conversion error and stores nothing.
    void an_empty_word_leaves_its_labels_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("row");
        QTest::newRow("extension") << 1 << "Label32" << 104;
        QTest::newRow("CAN trip") << 2 << "Label12" << 213;
        QTest::newRow("Disable") << 2 << "Label28" << 102;
    }
    void an_empty_word_leaves_its_labels() {
        QFETCH(int, part);
        QFETCH(QString, label);
        QFETCH(int, row);
        open();
        BitToggleLabel* l = page->bit(label, part);
        const QColor before = l->colour();
        const bool fields = page->field("Edit16")->isVisible();
        set_word(row, "");
        page->refresh();
        QCOMPARE(l->colour(), before);
        QCOMPARE(page->field("Edit16")->isVisible(), fields);
        page->show_part(part);
        click(l);
        QCOMPARE(cell(row), QString());
        QCOMPARE(l->colour(), before);
        QCOMPARE(t->dialogs.texts(), QStringList{integer_text::conversion_error(row, "")});
    }

    // Word 213 the loaded file lacks: beyond its rows (the sample's 192 parameters) or a
    // hole among them. The "Active" labels show clear, not the layout's red, and a click
    // does nothing, without a box; "Disable" of word 102, which the file has, still works.
    void can_trips_of_a_file_without_word_213_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("the sample's 192 parameters") << "KEL192.kdx";
        QTest::newRow("a hole at 213") << "hole";
    }
    void can_trips_of_a_file_without_word_213() {
        QFETCH(QString, file);
        QString path = fixtures::sample_dir() + "/KEL192.kdx";
        if (file == "hole")
            path = fixtures::write_file(t->start.path(), "G1.kdx",
                                        fixtures::without(fixtures::parameter_lines(512), {213}));
        t->dialogs.files = {path};
        main->load_file();
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
        const QString word102 = cell(102), word213 = cell(213);
        open();
        page->show_part(2);
        for (const char* name : {"Label32", "Label10", "Label12", "Label15", "Label18", "Label20"}) {
            BitToggleLabel* l = page->bit(name, 2);
            QCOMPARE(l->colour(), kGrey);
            click(l);
            QCOMPARE(l->colour(), kGrey);
        }
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
        QCOMPARE(cell(213), word213);
        click("Label28", 2);
        QVERIFY(cell(102) != word102);
    }

    void short_circuit_opens_the_current_page() {
        open();
        page->show_part(2);
        auto* link = page->find<LinkLabel>("Label29", 2);
        QCOMPARE(link->text(), QString("short-circuit"));
        click(link);
        QVERIFY(t->windows.find("Currentlist")->isVisible());
        QVERIFY(!page->isVisible());
    }

    // The orange rated-value captions of this page open nothing.
    void rated_value_captions_have_no_action() {
        open();
        const QList<LinkLabel*> captions = links("Rated Current") + links("Rated Frequency");
        QCOMPARE(captions.size(), 10);
        for (LinkLabel* l : captions) click(l);
        QVERIFY(page->isVisible());
        QVERIFY(!t->windows.find("RatedForm")->isVisible());
    }
};

QTEST_MAIN(TripPageTest)
#include "tst_trip_page.moc"
