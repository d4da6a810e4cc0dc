// The transformer protection page: the transformer data of "1/3", the differential
// protection of "2/3" with word 132 (reactions, the 7-bit trip delay, "Deactivate"), the
// second-harmonics alarm of "3/3" that only the larger variant has, and the coupling of the
// rated voltages 160 and 179 for a generator device.
#include "core/model/integer_text.h"
#include "core/model/parameter_file.h"
#include "core/model/project.h"
#include "core/model/tracker.h"
#include "protection/transformer_page.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QtTest>

using namespace expected;

namespace {
const QString kMaximal = "Maximal value is 127, because of parameter using!";
const QString kNegative = "The trip delay holds 0 to 127.";
const QStringList kReactions = {"Label7", "Label8", "Label21", "Label22", "Label9", "Label10", "Label19", "Label20"};
const QStringList kCaptions = {
    "     Operating",          "   Trip", "  Deexcitation",          "   Engine Stop", " Local Quit",
    "          Start Passing", "  Block", "             BusBarBlock"};
const QStringList kCoil2 = {
    "Edit3", "Edit4", "Label_coil2_voltage", "Label_coil2_voltage_unit", "Label_coil2_angle", "Label_coil2_angle_unit"};
const QStringList kWarning = {"Label_warning1", "Label_warning2"};
}  // namespace

class TransformerPageTest : public PageTest<TTrasformerForm> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"RatedForm"}; }
    // Each picture its own size, so a wrong file shows; the page reads them when it is made.
    TTrasformerForm* make_page() override {
        write_picture("Trasformator.bmp", {10, 6});
        write_picture("Tree.bmp", {12, 6});
        write_picture("DiffProt.bmp", {14, 6});
        write_picture("Trip.bmp", {16, 6});
        return t->make<TTrasformerForm>();
    }
    void fill_table() override {
        set_word(161, "$010A");  // a transformer
        set(160, "6600", "100", "15000");
        set(179, "400", "100", "15000");
        for (int r : {89, 94, 95, 96, 97, 98, 99, 166, 167, 168, 169, 177, 178, 180, 321, 322})
            set(r, QString::number(r), "0", "30000");
        set(163, "1640", "1", "30000");
        set_word(132, "$8A0B");
        set_word(323, "$0000");
    }
    bool shown(const QStringList& names) const {
        for (const QString& n : names)
            if (!page->widget(n)->isVisible()) return false;
        return true;
    }
    bool hidden(const QStringList& names) const {
        for (const QString& n : names)
            if (!page->widget(n)->isHidden()) return false;
        return true;
    }
    LinkLabel* link(const QString& caption, int part) const {
        for (LinkLabel* l : page->part(part)->findChildren<LinkLabel*>())
            if (l->text() == caption && l->parentWidget() == page->part(part)) return l;
        return nullptr;
    }
    // A project of a diesel generator and a transformer, as the diary shows a device.
    QString device_file(const QString& name, const QString& type, const QString& rated, const QString& coil1) {
        QStringList lines = fixtures::parameter_lines(512);
        lines[160] = "160," + rated + ",15000,100; Rated Voltage [V]";
        lines[161] = "161," + type + ",$FFFF,$0000; Device number / device type";
        lines[179] = "179," + coil1 + ",15000,100; Rated Secondary Voltage 1 [V]";
        return fixtures::write_file(t->start.path() + "/plant", name + ".kdx", lines);
    }
    void show_device(int d) {
        switch_device(t->state, d);
        t->state.current_device = t->state.chosen_device = d;
        page->refresh();
    }

private slots:
    // Each field its own parameter, through the value store with its check and the limit
    // warning; "a1" (96) as every other.
    void fields_store_into_their_parameter_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("hint");
        QTest::newRow("coil 1 voltage") << 1 << "Edit10" << 179 << 5 << true;
        QTest::newRow("coil 1 angle") << 1 << "Edit2" << 177 << 4 << true;
        QTest::newRow("coil 2 voltage") << 1 << "Edit3" << 180 << 5 << true;
        QTest::newRow("coil 2 angle") << 1 << "Edit4" << 178 << 4 << true;
        QTest::newRow("voltage ratio") << 1 << "Edit6" << 166 << 5 << true;
        QTest::newRow("CT prim. S") << 1 << "Edit7" << 167 << 5 << true;
        QTest::newRow("CT sec. 1D") << 1 << "Edit8" << 168 << 5 << true;
        QTest::newRow("CT sec. 2E") << 1 << "Edit9" << 169 << 5 << true;
        QTest::newRow("premagnetization") << 1 << "Edit12" << 89 << 4 << true;
        QTest::newRow("a1") << 2 << "Edit1" << 96 << 3 << true;
        QTest::newRow("a2") << 2 << "Edit2" << 98 << 3 << true;
        QTest::newRow("ku") << 2 << "Edit5" << 95 << 3 << true;
        QTest::newRow("v1") << 2 << "Edit3" << 97 << 3 << true;
        QTest::newRow("v2") << 2 << "Edit4" << 99 << 3 << true;
        QTest::newRow("second harmonics") << 2 << "Edit6" << 94 << 3 << false;
        QTest::newRow("alarm limit") << 3 << "Edit1" << 321 << 3 << false;
        QTest::newRow("alarm delay") << 3 << "Edit10" << 322 << 3 << false;
    }
    void fields_store_into_their_parameter() {
        QFETCH(int, part);
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(int, length);
        QFETCH(bool, hint);
        field_stores_into_its_parameter({.part = part,
                                         .field = field,
                                         .row = row,
                                         .length = length,
                                         .hint = hint,
                                         .refused = "1a",
                                         .untouched = {160}});
    }

    // The rated voltage and rated currents are shown, never typed into; the rated
    // voltage's hint names its limits as every hint does.
    void display_fields_take_no_typing_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("hint");
        QTest::newRow("rated voltage") << 1 << "Edit5" << 160 << "Min.100 / Max. 15000";
        QTest::newRow("rated current, 2/3") << 2 << "Edit7" << 163 << "";
        QTest::newRow("rated current, 3/3") << 3 << "Edit2" << 163 << "";
    }
    void display_fields_take_no_typing() {
        QFETCH(int, part);
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, hint);
        open();
        page->show_part(part);
        FieldEdit* f = page->field(field, part);
        const QString value = cell(row);
        QCOMPARE(f->text(), value);
        QVERIFY(f->isReadOnly());
        QCOMPARE(f->toolTip(), hint);
        QTest::keyClicks(f, "9");
        QCOMPARE(f->text(), value);
        QCOMPARE(cell(row), value);
    }

    // Bits 8 to 14 of 132: the delay in steps of 3.2 ms; bit 15 and the low byte kept.
    void the_trip_delay_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");  // "<empty>": the field emptied
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("26") << "$8A0B"
                            << "10"
                            << "26"
                            << "$9A0B"
                            << "26" << QStringList{};
        QTest::newRow("127, no message") << "$8A0B"
                                         << "10"
                                         << "127"
                                         << "$FF0B"
                                         << "127" << QStringList{};
        QTest::newRow("128") << "$8A0B"
                             << "10"
                             << "128"
                             << "$FF0B"
                             << "127" << QStringList{kMaximal};
        QTest::newRow("200") << "$8A0B"
                             << "10"
                             << "200"
                             << "$FF0B"
                             << "127" << QStringList{kMaximal};
        QTest::newRow("emptied") << "$8A0B"
                                 << "10"
                                 << "<empty>"
                                 << "$800B"
                                 << "" << QStringList{};
        QTest::newRow("0") << "$8A0B"
                           << "10"
                           << "0"
                           << "$800B"
                           << "0" << QStringList{};
        QTest::newRow("Deactivate clear") << "$0A0B"
                                          << "10"
                                          << "5"
                                          << "$050B"
                                          << "5" << QStringList{};
        // Refused when the entry ends, of the text it ends with: the word as before it.
        QTest::newRow("negative") << "$8A0B"
                                  << "10"
                                  << "-1"
                                  << "$8A0B"
                                  << "10" << QStringList{kNegative};
        QTest::newRow("no number") << "$8A0B"
                                   << "10"
                                   << "1x"
                                   << "$8A0B"
                                   << "10" << QStringList{integer_text::conversion_error("1x")};
        QTest::newRow("a decimal cell") << "35339"
                                        << "10"
                                        << "26"
                                        << "$9A0B"
                                        << "26" << QStringList{};
    }
    void the_trip_delay() {
        QFETCH(QString, word);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, after);
        QFETCH(QStringList, messages);
        set(132, word, "$0000", "$FFFF");
        open();
        page->show_part(2);
        FieldEdit* delay = page->field("Edit8", 2);
        QCOMPARE(delay->text(), shown);
        QCOMPARE(delay->toolTip(), QString());
        QCOMPARE(cell(132), word);  // showing the page writes nothing
        if (typed == "<empty>") {
            delay->selectAll();
            QTest::keyClick(delay, Qt::Key_Delete);
        } else {
            type(delay, typed);
        }
        QCOMPARE(cell(132), stored);
        QCOMPARE(delay->text(), after);
        QCOMPARE(t->dialogs.texts(), messages);
    }

    // A word that cannot be read shows no delay and takes none.
    void an_unreadable_delay_word_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("not a number") << "$8G0B" << QStringList{integer_text::conversion_error(132, "$8G0B")};
    }
    void an_unreadable_delay_word() {
        QFETCH(QString, word);
        QFETCH(QStringList, messages);
        open();
        set(132, word, "$0000", "$FFFF");
        page->refresh();
        page->show_part(2);
        FieldEdit* delay = page->field("Edit8", 2);
        QCOMPARE(delay->text(), QString());
        QVERIFY(delay->isReadOnly());
        QCOMPARE(t->dialogs.texts(), messages);
        QTest::keyClicks(delay, "5");
        QCOMPARE(cell(132), word);
    }

    // Word 132 the loaded file lacks: the delay shows "n.a." and takes no typing, its bits
    // take no click, so nothing is stored, booked or saved for it, without a box. The same
    // once a take-over has given the row the KEL's word: it is shown, but no save keeps it.
    void a_delay_word_the_file_lacks_data() {
        QTest::addColumn<QString>("kel");  // the KEL's word taken over; empty: none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("deactivate");
        QTest::newRow("nobody gave it") << ""
                                        << "n.a." << kSilver;
        QTest::newRow("only the KEL gave it") << "$8A0B"
                                              << "10" << kLime;
    }
    void a_delay_word_the_file_lacks() {
        QFETCH(QString, kel);
        QFETCH(QString, shown);
        QFETCH(QColor, deactivate);
        const QString path =
            fixtures::write_file(t->start.path(), "G1.kdx", fixtures::without(fixtures::parameter_lines(512), {132}));
        t->dialogs.files = {path};
        main->load_file();
        t->state.Timer3.stop();
        if (!kel.isEmpty()) {
            // As the take-over leaves it.
            t->state.grid1.set_cell(kValue, 132, kel);
            t->state.grid1.set_given(132, true);
            t->state.grid2.set(132, kel);
        }
        const QString word = cell(132);
        t->dialogs.clear();
        open();
        page->show_part(2);
        FieldEdit* delay = page->field("Edit8", 2);
        QCOMPARE(delay->text(), shown);
        QVERIFY(delay->isReadOnly());
        keys(delay, "7", kKeyDelay);
        QTest::keyClick(delay, Qt::Key_Return);
        QCOMPARE(delay->text(), shown);
        BitToggleLabel* bit = page->bit("Label43", 2);
        QCOMPARE(bit->colour(), deactivate);
        QCOMPARE(bit->cursor().shape(), Qt::ArrowCursor);
        click(bit);
        click(kReactions[0], 2);
        QCOMPARE(cell(132), word);
        QCOMPARE(page->field("Edit6", 2)->text(), QString("94"));  // the rest fills as ever
        track_parameter_changes(t->state);
        QCOMPARE(t->state.diary.filter("Par. 132"), QStringList{});
        QVERIFY(save_parameter_file(t->state, path));
        const QStringList saved = fixtures::read_lines(path);
        QCOMPARE(saved.filter(QRegularExpression("^132,")), QStringList{});
        QCOMPARE(saved.filter(QRegularExpression("^133,")).size(), 1);
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
    }

    // "Deactivate" is bit 15 of the same word; the delay stays.
    void deactivate_is_bit_15() {
        set_word(132, "$0A0B");
        open();
        page->show_part(2);
        BitToggleLabel* deactivate = page->bit("Label43", 2);
        QCOMPARE(deactivate->text(), QString("Deactivate"));
        QCOMPARE(deactivate->colour(), kSilver);
        click(deactivate);
        QCOMPARE(cell(132), QString("$8A0B"));
        QCOMPARE(deactivate->colour(), kLime);
        QCOMPARE(page->field("Edit8", 2)->text(), QString("10"));
        click(deactivate->shadow);  // the shadows of "2/3" carry the click
        QCOMPARE(cell(132), QString("$0A0B"));
        page->refresh();
        QCOMPARE(page->field("Edit8", 2)->text(), QString("10"));
        QCOMPARE(deactivate->colour(), kSilver);
    }

    // The reactions of 132 ("2/3", shadows clicking) and 323 ("3/3", shadows silent), every
    // other bit kept.
    void reaction_blocks_toggle_their_bits_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("shadow_clicks");
        QTest::newRow("differential") << 2 << 132 << true;
        QTest::newRow("second harmonics") << 3 << 323 << false;
    }
    void reaction_blocks_toggle_their_bits() {
        QFETCH(int, part);
        QFETCH(int, row);
        QFETCH(bool, shadow_clicks);
        set_word(row, "$8A00");
        open();
        page->show_part(part);
        auto* hatch = page->find<HatchCover>("Shape9", part);
        QVERIFY(hatch->isVisible());
        click(kReactions[0], part);
        QCOMPARE(cell(row), QString("$8A01"));
        QVERIFY(!hatch->isVisible());
        for (int i = 0; i < 8; ++i) {
            BitToggleLabel* l = page->bit(kReactions[i], part);
            QCOMPARE(l->text(), kCaptions[i]);
            if (i == 0) continue;
            QCOMPARE(l->colour(), kSilver);
            click(l);
            QCOMPARE(cell(row), integer_text::word_text(0x8A01 | 1 << i));
            QCOMPARE(l->colour(), kLime);
            click(l->shadow);
            QCOMPARE(cell(row), shadow_clicks ? QString("$8A01") : integer_text::word_text(0x8A01 | 1 << i));
            if (!shadow_clicks) click(l);
            QCOMPARE(cell(row), QString("$8A01"));
        }
        QCOMPARE(page->field("Edit8", 2)->text(), QString("10"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // The second-harmonics alarm exists on the larger variant only: on a small set its
    // fields show "n.a." and its labels are neither painted nor clicked.
    void the_alarm_of_the_larger_variant_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("192 parameters") << 192;
        QTest::newRow("201 parameters") << 201;
        QTest::newRow("323 parameters") << 323;
        QTest::newRow("512 parameters") << 512;
    }
    void the_alarm_of_the_larger_variant() {
        QFETCH(int, rows);
        const bool extended = rows >= 202;
        t->state.row_count = rows;
        set_word(323, "$0003");
        open();
        page->show_part(3);
        FieldEdit* limit = page->field("Edit1", 3);
        FieldEdit* delay = page->field("Edit10", 3);
        QCOMPARE(limit->text(), extended ? QString("321") : QString("n.a."));
        QCOMPARE(delay->text(), extended ? QString("322") : QString("n.a."));
        QCOMPARE(limit->isReadOnly(), !extended);
        QCOMPARE(limit->toolTip(), QString());
        BitToggleLabel* trip = page->bit("Label8", 3);
        QCOMPARE(trip->colour(), extended ? kLime : QColor(255, 0, 0));  // the layout's red, unpainted
        QCOMPARE(trip->isEnabled(), extended);
        click_through_window(trip);
        QCOMPARE(cell(323), extended ? QString("$0001") : QString("$0003"));
        type(limit, "55");
        QCOMPARE(cell(321), extended ? QString("55") : QString("321"));
        QCOMPARE(cell(322), QString("322"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // A smaller set after a larger one: the labels take no click, whatever they showed.
    void the_alarm_labels_follow_the_set_shown() {
        open();
        QVERIFY(page->bit("Label7", 3)->isEnabled());
        t->state.row_count = 192;
        page->refresh();
        QVERIFY(!page->bit("Label7", 3)->isEnabled());
        t->state.row_count = 512;
        page->refresh();
        QVERIFY(page->bit("Label7", 3)->isEnabled());
    }

    // For a generator, 179 is 160 every time the page is shown, and a typed coil voltage is
    // the rated voltage too; a transformer keeps both its own.
    void the_generator_coupling() {
        device_file("DG1", "$0101", "440", "400");
        device_file("TR1", "$010A", "6600", "400");
        QVERIFY(load_project(t->state, t->start.path() + "/plant"));
        t->state.Timer3.stop();
        t->dialogs.clear();
        open();
        FieldEdit* coil1 = page->field("Edit10");
        QVERIFY(page->generator_mode);
        QCOMPARE(coil1->text(), QString("440"));
        QCOMPARE(cell(179), QString("440"));
        QCOMPARE(cell(160), QString("440"));
        QVERIFY(page->field("Edit11")->isVisible());
        QVERIFY(hidden(kCoil2));
        QVERIFY(shown(kWarning));
        // The transformer: its own values, nothing coupled.
        show_device(2);
        QVERIFY(!page->generator_mode);
        QCOMPARE(coil1->text(), QString("400"));
        QCOMPARE(cell(160), QString("6600"));
        QCOMPARE(cell(179), QString("400"));
        QVERIFY(page->field("Edit11")->isHidden());
        QCOMPARE(page->field("Edit5")->text(), QString("6600"));
        QVERIFY(shown(kCoil2));
        QVERIFY(hidden(kWarning));
        type(coil1, "690");
        QCOMPARE(cell(179), QString("690"));
        QCOMPARE(cell(160), QString("6600"));
        // Back on the generator, whose 179 was set apart from 160 elsewhere (the list):
        // the field shows what it showed before, and 179 follows 160 all the same.
        show_device(1);
        QCOMPARE(cell(179), QString("440"));
        t->state.grid1.set_cell(kValue, 179, "400");
        page->refresh();
        QCOMPARE(coil1->text(), QString("440"));
        QCOMPARE(cell(179), QString("440"));
        type(coil1, "690");
        QCOMPARE(cell(179), QString("690"));
        QCOMPARE(cell(160), QString("690"));
        QCOMPARE(page->field("Edit11")->text(), QString("690"));
        QVERIFY(t->dialogs.texts().isEmpty());
        // Each device kept what was stored into it.
        show_device(2);
        QCOMPARE(cell(160), QString("6600"));
        QCOMPARE(cell(179), QString("690"));
    }

    // The coil voltage over rows the loaded file lacks (for a generator, 160 or 179) shows
    // "n.a.", over a rated voltage only the KEL gave (a take-over) it shows that value; in
    // neither case does it take typing or couple one row into the other, so nothing is
    // stored, booked or saved for them, without a box.
    void the_coil_voltage_over_rows_the_file_does_not_keep_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<int>>("missing");
        QTest::addColumn<bool>("kel_gave_160");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a generator without 160") << "$0101" << QList<int>{160} << false << "n.a.";
        QTest::newRow("a generator without 179") << "$0101" << QList<int>{179} << false << "n.a.";
        QTest::newRow("a transformer without 179") << "$010A" << QList<int>{179} << false << "n.a.";
        QTest::newRow("a generator whose 160 only the KEL gave") << "$0101" << QList<int>{160} << true << "568";
    }
    void the_coil_voltage_over_rows_the_file_does_not_keep() {
        QFETCH(QString, type);
        QFETCH(QList<int>, missing);
        QFETCH(bool, kel_gave_160);
        QFETCH(QString, shown);
        QStringList lines = fixtures::parameter_lines(512);
        lines[160] = "160,440,15000,100; Rated Voltage [V]";
        lines[161] = "161," + type + ",$FFFF,$0000; Device number / device type";
        lines[179] = "179,400,15000,100; Rated Secondary Voltage 1 [V]";
        const QString path = fixtures::write_file(t->start.path(), "G1.kdx", fixtures::without(lines, missing));
        t->dialogs.files = {path};
        main->load_file();
        t->state.Timer3.stop();
        if (kel_gave_160) {
            // As a take-over leaves it: the KEL's value in a row the file has no line for.
            t->state.grid1.set_cell(kValue, 160, "568");
            t->state.grid1.set_given(160, true);
            t->state.grid2.set(160, "568");
        }
        const QString before_160 = cell(160), before_179 = cell(179);
        t->dialogs.clear();
        open();
        FieldEdit* coil1 = page->field("Edit10");
        QCOMPARE(coil1->text(), shown);
        QVERIFY(coil1->isReadOnly());
        QTest::mouseClick(coil1, Qt::LeftButton);
        keys(coil1, "690", kKeyDelay);
        QTest::keyClick(coil1, Qt::Key_Return);
        page->refresh();
        QCOMPARE(coil1->text(), shown);
        QCOMPARE(cell(160), before_160);
        QCOMPARE(cell(179), before_179);
        track_parameter_changes(t->state);
        QCOMPARE(t->state.diary.filter(QRegularExpression("Par\\. (160|179) ")), QStringList{});
        QVERIFY(save_parameter_file(t->state, path));
        const QStringList saved = fixtures::read_lines(path);
        QCOMPARE(
            saved.filter(QRegularExpression("^179,")),
            missing.contains(179) ? QStringList{} : QStringList{"179,400,15000,100; Rated Secondary Voltage 1 [V]"});
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
    }

    // The coupled store warns for both values once, at the end of the entry; a refused
    // text reaches neither.
    void the_coupled_values_are_checked_once() {
        set_word(161, "$0101");
        set(160, "440", "100", "15000");
        set(179, "440", "100", "15000");
        open();
        type("Edit10", "20000");
        QCOMPARE(cell(179), QString("20000"));
        QCOMPARE(cell(160), QString("20000"));
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning),
                 (QStringList{"Parameter 179  outside from the limits (100...15000).",
                              "Parameter 160  outside from the limits (100...15000)."}));
        t->dialogs.clear();
        // Refused when the entry ends: both values as before it, and the field shows 179
        // again without a word more.
        type("Edit10", "69a");
        QCOMPARE(t->dialogs.texts(), QStringList{kInvalid});
        QCOMPARE(cell(179), QString("20000"));
        QCOMPARE(cell(160), QString("20000"));
        QCOMPARE(page->field("Edit10")->text(), QString("20000"));
        QCOMPARE(page->field("Edit11")->text(), QString("20000"));
    }

    // A coil voltage that is no number is refused when the entry ends: for a generator
    // neither 179 nor the rated voltage 160 it was coupled to keeps it.
    void a_coil_voltage_that_is_no_number_is_put_back_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("a generator, both rows") << "$0101" << QList<int>{179, 160};
        QTest::newRow("a transformer") << "$010A" << QList<int>{179, 160};
    }
    void a_coil_voltage_that_is_no_number_is_put_back() {
        QFETCH(QString, type);
        QFETCH(QList<int>, rows);
        set_word(161, type);
        set(160, "440", "100", "15000");
        set(179, "440", "100", "15000");
        open();
        type_unsaved(page->field("Edit10"), "4-4", integer_text::conversion_error(179, "4-4"), rows);
        QCOMPARE(page->field("Edit11")->text(), QString("440"));
    }

    void links_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("caption");
        QTest::newRow("rated voltage") << 1 << "Rated Voltage:";
        QTest::newRow("rated current") << 3 << "Rated Current";
    }
    void links() {
        QFETCH(int, part);
        QFETCH(QString, caption);
        open();
        page->show_part(part);
        click(link(caption, part));
        QVERIFY(t->windows.find("RatedForm")->isVisible());
        QVERIFY(!page->isVisible());
    }

    // "Differential Protection" shows "2/3" as "Next" does; "Next" on "2/3" hides it.
    void the_way_through_the_parts() {
        open();
        click(link("Differential Protection", 1));
        QVERIFY(page->isVisible());
        QCOMPARE(page->shown_part(), 2);
        click(page->sub_pages[0]->next);
        QVERIFY(page->sub_pages[0]->isHidden());
        QVERIFY(page->sub_pages[1]->isVisible());
        click(page->sub_pages[1]->previous);
        QVERIFY(page->sub_pages[0]->isVisible());
        QVERIFY(page->sub_pages[1]->isHidden());
    }

    void pictures_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("voltage transformer") << 1 << "Image2" << QSize(10, 6);
        QTest::newRow("current transformers") << 1 << "Image3" << QSize(12, 6);
        QTest::newRow("differential protection") << 2 << "Image2" << QSize(14, 6);
        QTest::newRow("characteristic") << 2 << "Image3" << QSize(16, 6);
    }
    void pictures() {
        QFETCH(int, part);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QCOMPARE(page->label(name, part)->pixmap().size(), size);
    }
};

QTEST_MAIN(TransformerPageTest)
#include "tst_transformer_page.moc"
