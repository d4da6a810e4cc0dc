// The synchronisation page: which parameter each field reads and writes and on which path,
// the references, the mode on its two bits, the reactions and options of parameter 147,
// the pre-magnetisation time with "Select device", the gates and the "Blackout 2" line.
#include "core/child_window.h"
#include "core/fonts.h"
#include "core/model/float_text.h"
#include "core/model/integer_text.h"
#include "management/syncro_page.h"
#include "protection/voltage_page.h"
#include "tests/support/expected.h"
#include "tests/support/page_test.h"

#include <QLocale>
#include <QtTest>

using namespace expected;

namespace {
// Qt Test cases for the synchronisation page, built on a page-test harness that fills a parameter
// table, opens the page and reads back the stored cells, the widgets and the dialog texts.
// fill_table seeds every parameter the page reads. Each test may then override rows with set or
// set_word before open() or refresh(). Helpers sit between the test slots and the page:
// mode_colours reduces the three mode labels to colour names, line_of finds a fixed text line in a
// part, and stores_of records each value written to a row during one step. Most checks end by
// asserting which messages were raised.
const QColor kGrey(178, 178, 178);
const QStringList kMode = {"Label61", "Label62", "Label27"};
const QStringList kReactions = {"Label26", "Label14", "Label19", "Label33", "Label17", "Label29", "Label30", "Label31"};

// Maps the page's colours to short names so that a failed comparison reads as "lime", "silver" or
// "grey"; any other colour falls back to its hex name.
QString colour_name(QColor c) { return c == kLime ? "lime" : c == kSilver ? "silver" : c == kGrey ? "grey" : c.name(); }

// The window the release dialog will be: a child window of that form name.
class ReleaseDialog : public ChildWindow {
public:
    // Registered through t->make in the "Select device" tests; without it, the test that builds no
    // dialog expects a click to open nothing.
    explicit ReleaseDialog(App& app) : ChildWindow(app, "inrush_device_form") { resize(300, 200); }
};
}  // namespace

// Cases run on a TSyncroForm through PageTest; each test slot starts from fill_table and changes
// only the rows it checks.
class SyncroPageTest : public PageTest<TSyncroForm> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"RatedForm"}; }
    // Each set gives the value, then the minimum and maximum, as the "Min.0 / Max. 9" hint in the
    // field test shows. 147 starts at $1223, which is Operating, Trip, Start Passing, Automatic
    // and the pre-magnetisation option.
    void fill_table() override {
        set(87, "6000", "100", "30000");
        set(90, "30", "0", "600");
        set(160, "440", "100", "15000");
        set(165, "600", "450", "650");
        set(181, "80", "5", "99");
        set(182, "5", "1", "20");
        set(183, "20", "5", "200");
        set(184, "10", "1", "50");
        set(185, "85", "50", "100");
        set(214, "0", "0", "30000");
        set(225, "3", "0", "60");
        // The reactions, the options and the mode of the page all live in this one word.
        set_word(147, "$1223");
        // The low byte of 161 is the device type that gates the "Blackout 2" line; 01 hides it.
        set_word(161, "$0101");
    }
    // Order is none, Manual, Automatic, so {"silver", "lime", "silver"} means Manual is chosen.
    QStringList mode_colours() const {
        QStringList out;
        for (const QString& n : kMode) out << colour_name(page->bit(n)->colour());
        return out;
    }
    // Matches only the exact text among direct child labels of the part, and returns nullptr when
    // no line has it, so a test can assert that a line is absent.
    QLabel* line_of(const QString& text, int part) const {
        for (QLabel* l : page->part(part)->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (l->text() == text) return l;
        return nullptr;
    }
    // The lambda captures seen by reference, so the connection is dropped before returning; a
    // store fired later would otherwise write into a dead list.
    QStringList stores_of(int row, const std::function<void()>& step) {
        QStringList seen;
        auto c = connect(&t->state, &AppState::value_stored, this, [&](int n, const QString& text) {
            if (n == row) seen << text;
        });
        step();
        disconnect(c);
        return seen;
    }

private slots:
    // Runs once before the first test, so every page is laid out with the same registered fonts.
    void initTestCase() { register_layout_fonts(); }

    void opens_with_its_two_parts() {
        open();
        // One sub-page holds the second part; the home, next and previous labels are resolved
        // through their widget names.
        QCOMPARE(page->sub_pages.size(), 1);
        QCOMPARE(page->sub_pages[0]->objectName(), QString("syncro2form1"));
        QCOMPARE(page->widget("Label42"), page->home);
        QCOMPARE(page->widget("Label64"), page->next);
        QCOMPARE(page->widget("Label97"), page->previous);
        const QStringList shown = {
            page->field("Edit1")->text(),  page->field("Edit3")->text(),  page->field("Edit4")->text(),
            page->field("Edit6")->text(),  page->field("Edit8")->text(),  page->field("Edit10")->text(),
            page->field("Edit11")->text(), page->field("Edit13")->text(), page->field("Edit1", 2)->text()};
        // Each value comes from fill_table: Edit1 shows 185, Edit3 to Edit8 show 181 to 184,
        // Edit10 shows 87, Edit11 shows 90, Edit13 shows 214, and Edit1 of part 2 shows 225.
        QCOMPARE(shown, (QStringList{"85", "80", "5", "20", "10", "6000", "30", "0", "3"}));
        QCOMPARE(page->field("Edit12")->text(), QString("85"));
        // The hint format keeps its odd spacing between "Min." and "Max.".
        QCOMPARE(page->field("Edit11")->toolTip(), QString("Min.0 / Max. 600"));
        QCOMPARE(cell(147), QString("$1223"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Typing held to the field's length; the decimal path warns for a value outside the
    // limits and refuses a letter (then checks the kept value); the start-passing time goes
    // the hex path: no limit check, a letter refused all the same.
    void fields_store_into_their_parameters_data() {
        // One row per editable field; stored is what the cell holds after typing, cut to the
        // field's length.
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("decimal");
        // Field length 3: "1234" keeps "123", which is outside 0...9 and is stored anyway, with
        // the warning.
        QTest::newRow("switch-on release") << 1 << "Edit1" << 185 << "1234"
                                           << "123" << true;
        QTest::newRow("phase angle") << 1 << "Edit3" << 181 << "123"
                                     << "12" << true;
        QTest::newRow("voltage difference") << 1 << "Edit4" << 182 << "123"
                                            << "12" << true;
        QTest::newRow("frequency difference") << 1 << "Edit6" << 183 << "1234"
                                              << "123" << true;
        QTest::newRow("beat voltage") << 1 << "Edit8" << 184 << "123"
                                      << "12" << true;
        QTest::newRow("failure time") << 1 << "Edit10" << 87 << "123456"
                                      << "12345" << true;
        QTest::newRow("synchronising delay") << 1 << "Edit13" << 214 << "123456"
                                             << "12345" << true;
        // This field has no length limit, so all seven digits reach the cell.
        QTest::newRow("pre-magnetisation time, no length") << 2 << "Edit1" << 225 << "1234567"
                                                           << "1234567" << true;
        // Row 90 goes the hex path, so "12345" is stored with no limit warning.
        QTest::newRow("start passing, hex path") << 1 << "Edit11" << 90 << "123456"
                                                 << "12345" << false;
    }
    void fields_store_into_their_parameters() {
        QFETCH(int, part);
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, decimal);
        set(row, "1", "0", "9");
        // The pre-magnetisation option bit 0x1000 must be set, or part 2's Edit1 stays hidden and
        // cannot be typed into.
        set_word(147, "$1000");  // the pre-magnetisation time shows
        open();
        page->show_part(part);
        FieldEdit* f = page->field(field, part);
        QCOMPARE(f->text(), QString("1"));
        QCOMPARE(f->toolTip(), QString("Min.0 / Max. 9"));
        // Two spaces before "outside" are part of the expected text.
        const QString warning = QString("Parameter %1  outside from the limits (0...9).").arg(row);
        type(f, typed);
        QCOMPARE(cell(row), stored);
        QCOMPARE(t->dialogs.texts(), decimal ? QStringList{warning} : QStringList{});
        t->dialogs.clear();
        // Refused when the entry ends: the value as before it, shown again; putting it back
        // says nothing more.
        type(f, "7x");
        QCOMPARE(cell(row), stored);
        // The two paths word the refusal differently; the hex path quotes the refused text.
        QCOMPARE(t->dialogs.texts(), QStringList{decimal ? kInvalid : QString("Parameter 7x: This value is invalid")});
        // Typing into a field must never touch the flag word.
        QCOMPARE(cell(147), QString("$1000"));
    }

    void the_switch_on_release_shows_in_the_failure_paragraph() {
        open();
        QCOMPARE(page->field("Edit12")->text(), QString("85"));
        // Edit12 is a read-only mirror of parameter 185 and follows Edit1 as each key is typed.
        QVERIFY(page->field("Edit12")->isReadOnly());
        keys(page->field("Edit1"), "9");
        QCOMPARE(page->field("Edit12")->text(), QString("9"));
        QCOMPARE(cell(185), QString("9"));
        set(185, "77", "50", "100");
        // A table change behind the page shows only after refresh.
        page->refresh();
        QCOMPARE(page->field("Edit12")->text(), QString("77"));
    }

    // The rated voltage three times as it stands, the rated frequency in hertz; an operand
    // that cannot be read empties its value alone, once, also over another device's value.
    void references_and_the_rated_frequency_data() {
        QTest::addColumn<QString>("p160");
        QTest::addColumn<QString>("p165");
        QTest::addColumn<QString>("hertz");
        QTest::addColumn<QStringList>("messages");
        // The hertz value uses the system decimal point, so the expected text is built from the
        // locale rather than fixed as "60.5".
        const QString dp = QLocale::system().decimalPoint();
        QTest::newRow("500") << "440"
                             << "500"
                             << "50" << QStringList{};
        // Rated frequency 605 shows as "60" plus the decimal point plus "5", that is, the stored
        // value divided by ten.
        QTest::newRow("605") << "690"
                             << "605"
                             << "60" + dp + "5" << QStringList{};
        // An empty or unreadable 165 empties only Edit7 and raises one message naming 165.
        QTest::newRow("165 empty") << "440"
                                   << ""
                                   << ""
                                   << QStringList{integer_text::about_parameter(165, float_text::conversion_error(""))};
        QTest::newRow("165 not a number")
            << "440"
            << "6x0"
            << "" << QStringList{integer_text::about_parameter(165, float_text::conversion_error("6x0"))};
        // An unreadable 160 is shown as it stands in all three reference fields, with no message.
        QTest::newRow("160 not a number") << "4x0"
                                          << "600"
                                          << "60" << QStringList{};
    }
    void references_and_the_rated_frequency() {
        QFETCH(QString, p160);
        QFETCH(QString, p165);
        QFETCH(QString, hertz);
        QFETCH(QStringList, messages);
        // Opening with fill_table's 600 puts "60" in Edit7 first, so the empty cases prove that
        // the old value is cleared.
        open();  // another device's values first
        QCOMPARE(page->field("Edit7")->text(), QString("60"));
        set(160, p160, "100", "15000");
        set(165, p165, "450", "650");
        set(87, "5000", "100", "30000");
        // $0101 sets Operating and Manual, which gives the colour and cover checks below their
        // expected values.
        set_word(147, "$0101");
        t->dialogs.clear();
        page->refresh();
        // The three references show the text of 160 as it stands, with no conversion.
        for (const char* name : {"Edit2", "Edit5", "Edit9"}) QCOMPARE(page->field(name)->text(), p160);
        QCOMPARE(page->field("Edit7")->text(), hertz);
        QCOMPARE(t->dialogs.texts(), messages);
        // The rest of the page still fills.
        QCOMPARE(page->field("Edit10")->text(), QString("5000"));
        QCOMPARE(mode_colours(), (QStringList{"silver", "lime", "silver"}));
        // The cover is hidden while bit 0x01, Operating, is set.
        QVERIFY(page->block("Shape12")->cover()->isHidden());
        QCOMPARE(cell(165), p165);
        QCOMPARE(cell(160), p160);
    }

    // Each click converts the word first and stores twice: its own bit set, the other
    // cleared, every other bit kept; a chosen label stores nothing, but "Automatic".
    void the_mode_is_two_bits_data() {
        // Manual is bit 0x0100 and Automatic is bit 0x0200 of 147, as the stored words in these
        // rows show.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("painted");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QStringList>("stores");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("messages");
        const QString s = "silver", l = "lime";
        // $F6A5 has only Automatic. Clicking Manual first stores $F7A5, with 0x0100 set, and then
        // stores $F5A5, with 0x0200 cleared.
        QTest::newRow("Automatic to Manual") << "$F6A5" << QStringList{s, s, l} << "Label62"
                                             << QStringList{"$F7A5", "$F5A5"} << QStringList{s, l, s} << QStringList{};
        QTest::newRow("Manual to none") << "$F5A5" << QStringList{s, l, s} << "Label61" << QStringList{"$F4A5", "$F4A5"}
                                        << QStringList{l, s, s} << QStringList{};
        QTest::newRow("none to Automatic") << "$F4A5" << QStringList{l, s, s} << "Label27"
                                           << QStringList{"$F6A5", "$F6A5"} << QStringList{s, s, l} << QStringList{};
        // With both bits set, the page paints Automatic. A click on it still stores twice, and the
        // second store drops Manual, giving $0201.
        QTest::newRow("both set show Automatic, which clears Manual")
            << "$0301" << QStringList{s, s, l} << "Label27" << QStringList{"$0301", "$0201"} << QStringList{s, s, l}
            << QStringList{};
        QTest::newRow("none again stores nothing")
            << "$0001" << QStringList{l, s, s} << "Label61" << QStringList{} << QStringList{l, s, s} << QStringList{};
        QTest::newRow("Manual again stores nothing")
            << "$0100" << QStringList{s, l, s} << "Label62" << QStringList{} << QStringList{s, l, s} << QStringList{};
        // A word that cannot be converted stores nothing and keeps the paint, with one conversion
        // message.
        QTest::newRow("an unreadable word")
            << "$01G0" << QStringList{l, s, s} << "Label62" << QStringList{} << QStringList{l, s, s}
            << QStringList{integer_text::conversion_error(147, "$01G0")};
    }
    void the_mode_is_two_bits() {
        QFETCH(QString, word);
        QFETCH(QStringList, painted);
        QFETCH(QString, click);
        QFETCH(QStringList, stores);
        QFETCH(QStringList, after);
        QFETCH(QStringList, messages);
        set_word(147, word);
        open();
        QCOMPARE(mode_colours(), painted);
        // Clears the opening's messages, so only those raised by the click are compared.
        t->dialogs.clear();  // the click's own messages
        QCOMPARE(stores_of(147, [&] { this->click(click); }), stores);
        // When nothing was stored, the cell must still hold the word as it was set.
        QCOMPARE(cell(147), stores.isEmpty() ? word : stores.last());
        QCOMPARE(mode_colours(), after);
        QCOMPARE(t->dialogs.texts(), messages);
        // Only the none and Manual labels carry a hint; Automatic has none.
        QCOMPARE(page->bit(click)->toolTip(),
                 click == "Label61"   ? QString("No synchronisation by KEL700 (Breaker will never be closed by KEL700)")
                 : click == "Label62" ? QString("KEL700 will connect after „START COMMAND“")
                                      : QString());
    }

    // Every reaction and option label switches exactly its bit of 147; "Operating" moves the
    // cover; the shadows carry no click.
    void each_label_switches_its_bit_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("grey");
        // The leading spaces are part of each caption and are compared exactly; they are trimmed
        // only for the row name.
        const QStringList captions = {"      Operating", " Trip",          "   Deexcitation", "    Engine Stop",
                                      " Local Quit",     " Start Passing", "   Block",        "  BusBarBlock"};
        for (int i = 0; i < 8; ++i)
            QTest::newRow(qPrintable(captions[i].trimmed())) << 1 << kReactions[i] << captions[i] << (1 << i) << 192;
        QTest::newRow("diesel running") << 2 << "Label32"
                                        << "Active" << 0x0400 << 178;
        QTest::newRow("thruster mode") << 2 << "Label8"
                                       << "Active" << 0x0800 << 178;
        QTest::newRow("pre-magnetisation") << 2 << "Label15"
                                           << "Active" << 0x1000 << 178;
        QTest::newRow("additional condition") << 2 << "Label21"
                                              << "Active" << 0x2000 << 178;
        QTest::newRow("ring synchronisation") << 2 << "Label29"
                                              << "Active" << 0x4000 << 178;
        QTest::newRow("output separation") << 2 << "Label39"
                                           << "Active" << 0x8000 << 178;
    }
    void each_label_switches_its_bit() {
        QFETCH(int, part);
        QFETCH(QString, label);
        QFETCH(QString, caption);
        QFETCH(int, bit);
        QFETCH(int, grey);
        // Every other bit comes from the fixed 0x5AA5 pattern with the tested bit removed. For
        // Operating, 0x01, others is 0x5AA4, so the cover starts shown and hides after the click.
        const int others = 0x5AA5 & ~bit;
        set_word(147, integer_text::word_text(others));
        open();
        page->show_part(part);
        BitToggleLabel* l = page->bit(label, part);
        QCOMPARE(l->text(), caption);
        QCOMPARE(l->colour(), QColor(grey, grey, grey));
        auto* cover = page->block("Shape12")->cover();
        // The cover is hidden exactly when the Operating bit of the starting word is set.
        QCOMPARE(cover->isHidden(), bool(others & 0x01));
        click(l);
        QCOMPARE(cell(147), integer_text::word_text(others | bit));
        QCOMPARE(l->colour(), kLime);
        if (bit == 0x01) QVERIFY(cover->isHidden());
        // Clicking the shadow must leave the word unchanged, because only the label toggles.
        click(l->shadow);
        QCOMPARE(cell(147), integer_text::word_text(others | bit));
        click(l);
        // A second click on the label clears only its own bit, and every other bit of 0x5AA5
        // stays.
        QCOMPARE(cell(147), integer_text::word_text(others));
        QCOMPARE(l->colour(), QColor(grey, grey, grey));
        if (bit == 0x01) QVERIFY(!cover->isHidden());
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void a_click_on_an_unreadable_word_changes_nothing_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("label");
        QTest::newRow("a reaction") << 1 << "Label14";
        QTest::newRow("an option") << 2 << "Label39";
        QTest::newRow("pre-magnetisation") << 2 << "Label15";
    }
    void a_click_on_an_unreadable_word_changes_nothing() {
        QFETCH(int, part);
        QFETCH(QString, label);
        // $0003 is a word the page can read, so it opens normally; the bad word is put in only
        // after opening.
        set_word(147, "$0003");
        open();
        page->show_part(part);
        BitToggleLabel* l = page->bit(label, part);
        const QColor before = l->colour();
        // The page still shows its old state; the click must read the table again and fail to
        // convert the new word.
        set_word(147, "$00G3");  // changed behind the page
        click(l);
        QCOMPARE(cell(147), QString("$00G3"));
        QCOMPARE(l->colour(), before);
        QCOMPARE(t->dialogs.texts(), QStringList{integer_text::conversion_error(147, "$00G3")});
        // The time line and "Select device" stay as they were.
        QVERIFY(page->field("Edit1", 2)->isHidden());
        QVERIFY(page->widget("Label45", 2)->isHidden());
    }

    // The time line follows the option; "Select device" shows with it on opening, and once
    // clicked it stays until the next opening.
    void the_pre_magnetisation_time_follows_its_option() {
        // These three widgets of part 2 make up the time line: the field and the lines on each
        // side of it.
        const QStringList line = {"DeexciteLine", "Edit1", "IntervalLine"};
        auto shown = [&](const QStringList& names) {
            for (const QString& n : names)
                if (page->widget(n, 2)->isHidden()) return false;
            return true;
        };
        auto hidden = [&](const QStringList& names) {
            for (const QString& n : names)
                if (!page->widget(n, 2)->isHidden()) return false;
            return true;
        };
        // The "Select device" widgets, label and shape together, including the shadow label used
        // in the dialog test.
        const QStringList select = {"Label45", "Shape7", "Label44"};
        // $0223 lacks 0x1000, so part 2 opens with both groups hidden.
        set_word(147, "$0223");
        open();
        page->show_part(2);
        QVERIFY(hidden(line) && hidden(select));
        BitToggleLabel* option = page->bit("Label15", 2);
        click(option);
        // Setting bit 0x1000 on $0223 gives $1223.
        QCOMPARE(cell(147), QString("$1223"));
        QVERIFY(shown(line) && shown(select));
        click(option);
        QCOMPARE(cell(147), QString("$0223"));
        QVERIFY(hidden(line));
        // Clearing the option hides only the time line; "Select device" stays until the next
        // refresh.
        QVERIFY(shown(select));
        page->refresh();
        // The refresh rereads $0223 and hides both groups again.
        QVERIFY(hidden(line) && hidden(select));
        set_word(147, "$1000");
        page->refresh();
        QVERIFY(shown(line) && shown(select));
        // The field was filled while hidden.
        QCOMPARE(page->field("Edit1", 2)->text(), QString("3"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void select_device_opens_the_release_dialog_beside_the_page() {
        // The dialog must exist before the click; otherwise nothing opens.
        auto* dialog = t->make<ReleaseDialog>();
        set_word(147, "$1000");
        open();
        page->move(40, 50);
        page->show_part(2);
        click("Label44", 2);  // the shadow carries the click too
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->opener(), page);
        // The dialog is placed at a fixed offset of (320, 370) from the page's own position, so
        // moving the page first makes the check meaningful.
        QCOMPARE(dialog->pos(), page->pos() + QPoint(320, 370));
        // The page stays disabled while the dialog is open and is enabled again by
        // close_to_opener.
        QVERIFY(!page->isEnabled());
        dialog->close_to_opener();
        QVERIFY(page->isEnabled());
        // After closing, the plain label opens the dialog again, just as the shadow did.
        click("Label45", 2);
        QVERIFY(dialog->isVisible());
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void select_device_opens_nothing_while_the_dialog_is_not_built() {
        set_word(147, "$1000");
        open();
        page->show_part(2);
        click("Label45", 2);
        QVERIFY(page->isVisible());
        QVERIFY(page->isEnabled());
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Below 202 rows the delay and the pre-magnetisation time show "n.a." without a hint and
    // take no typing; the table keeps its values.
    void gated_fields_data() {
        // 202 rows is the threshold: 201 is the last count that gates the fields, and 225 does not
        // gate them.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::newRow("delay, 201 rows") << 201 << 1 << "Edit13" << 214 << "0";
        QTest::newRow("pre-magnetisation, 201 rows") << 201 << 2 << "Edit1" << 225 << "3";
        QTest::newRow("delay, 225 rows") << 225 << 1 << "Edit13" << 214 << "0";
        QTest::newRow("pre-magnetisation, 225 rows") << 225 << 2 << "Edit1" << 225 << "3";
    }
    void gated_fields() {
        QFETCH(int, rows);
        QFETCH(int, part);
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, value);
        // The row count is set before opening, because the gate is read when the page fills.
        t->state.row_count = rows;
        set_word(147, "$1000");
        open();
        page->show_part(part);
        FieldEdit* f = page->field(field, part);
        const bool small = rows < 202;
        QCOMPARE(f->text(), small ? QString("n.a.") : value);
        // Ungated fields carry the same limits hint that the harness builds from grid1 for that
        // row.
        QCOMPARE(f->toolTip(), small ? QString() : limits_hint(t->state.grid1, row));
        QCOMPARE(f->isReadOnly(), small);
        type(f, "5");
        // A gated field takes no typing, so the cell keeps the value from fill_table.
        QCOMPARE(cell(row), small ? value : QString("5"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Shown for generators and breakers that see the busbar (3 to 10), hidden for 0 to 2 and
    // 11 to 14; 7, types above 14 and a value that names none leave it as it was.
    void blackout_2_by_the_device_type_data() {
        // The last value decides the line. An earlier value sets what types 7, above 14 and
        // unreadable words leave unchanged.
        QTest::addColumn<QStringList>("values");  // of 161, each shown in turn
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("0") << QStringList{"$0100"} << false << QStringList{};
        QTest::newRow("1") << QStringList{"$0101"} << false << QStringList{};
        QTest::newRow("2") << QStringList{"$0102"} << false << QStringList{};
        QTest::newRow("3") << QStringList{"$0103"} << true << QStringList{};
        QTest::newRow("6") << QStringList{"$0106"} << true << QStringList{};
        QTest::newRow("8 after 1") << QStringList{"$0101", "$0108"} << true << QStringList{};
        // The type is read from the low byte only, since a high byte of 03 still gives type 9.
        QTest::newRow("09, a transfer breaker") << QStringList{"$0309"} << true << QStringList{};
        QTest::newRow("10") << QStringList{"$010A"} << true << QStringList{};
        QTest::newRow("0B, a motor") << QStringList{"$010B"} << false << QStringList{};
        QTest::newRow("14") << QStringList{"$010E"} << false << QStringList{};
        QTest::newRow("7 after 1: hidden") << QStringList{"$0101", "$0107"} << false << QStringList{};
        QTest::newRow("7 after 3: shown") << QStringList{"$0103", "$0107"} << true << QStringList{};
        // $0110 is type 16, above 14, so the hidden state left by type 11 stays.
        QTest::newRow("above 14 after 11: hidden") << QStringList{"$010B", "$0110"} << false << QStringList{};
        // With 7 as the very first value, the line keeps its laid-out state, which is shown.
        QTest::newRow("7 first: as laid out") << QStringList{"$0107"} << true << QStringList{};
        QTest::newRow("unreadable after 1: hidden")
            << QStringList{"$0101", "$01G9"} << false << QStringList{integer_text::conversion_error(161, "$01G9")};
    }
    void blackout_2_by_the_device_type() {
        QFETCH(QStringList, values);
        QFETCH(bool, shown);
        QFETCH(QStringList, messages);
        for (const QString& v : values) {
            // Only the messages from the last step are compared.
            t->dialogs.clear();
            set_word(161, v);
            // The first value opens the page; each later value is read with refresh.
            page->isVisible() ? page->refresh() : open();
        }
        QCOMPARE(page->label("Label47")->text(),
                 QString("Blackout 2: Vgen12 < 10 % AND Vgen23 < 10 % AND Vgen31 < 10 % Vrated "));
        QCOMPARE(page->label("Label47")->isVisible(), shown);
        QCOMPARE(t->dialogs.texts(), messages);
        QCOMPARE(cell(161), values.last());
        // "2/2" repeats the texts without that line, with its own wording.
        page->show_part(2);
        QVERIFY(line_of(
            "Blackout 1: Vmains12 < 10 % Vrated AND Digital input MIR700(2):16 is set (See Blackout Interlock)", 2));
        QVERIFY(
            line_of("is normally not measured. Connection of a consumer is always a blackout connection and "
                    "requires Digital input MIR700(2):16 ",
                    2));
        // Part 2 shows these texts without the "Blackout 2" line and with its own wording: "a
        // blackout" here where part 1 reads "an blackout".
        QVERIFY(!line_of(page->label("Label47")->text(), 2));
        QVERIFY(
            line_of("is normally not measured. Connection of a consumer is always an blackout connection and "
                    "requires Digital input MIR700(2):16 ",
                    1));
    }

    // Left to us: the ring line is text, and a click on it changes nothing.
    void the_explanatory_line_is_text_only() {
        open();
        page->show_part(2);
        QLabel* line =
            line_of("which will normally only be the case, if the compared voltages are from the same source.", 2);
        QVERIFY(line);
        click(line);
        // The line is a plain label: a click on it leaves 147 at the $1223 from fill_table.
        QCOMPARE(cell(147), QString("$1223"));
        // $1223 lacks bit 0x2000, so the nearby additional-condition option must stay grey after
        // the click.
        QCOMPARE(page->bit("Label21", 2)->colour(), kGrey);
    }

    void links_open_the_rated_values_page_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("caption");
        QTest::newRow("switch-on release") << "RatedVoltageLink1"
                                           << "Rated Voltage";
        QTest::newRow("voltage difference") << "RatedVoltageLink2"
                                            << "Rated Voltage";
        QTest::newRow("frequency difference") << "RatedFrequencyLink"
                                              << "Rated frequency";
        QTest::newRow("beat voltage") << "RatedVoltageLink3"
                                      << "Rated Voltage";
    }
    void links_open_the_rated_values_page() {
        QFETCH(QString, link);
        QFETCH(QString, caption);
        open();
        auto* label = page->find<LinkLabel>(link);
        QCOMPARE(label->text(), caption);
        // Each link is drawn in orange through the WindowText palette role.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 128, 0));
        click(label);
        // A link shows the rated values form and hides both this page and the main window.
        QVERIFY(t->windows.find("RatedForm")->isVisible());
        QVERIFY(!page->isVisible());
        QVERIFY(!main->isVisible());
    }

    void the_voltage_pages_release_link_opens_this_page() {
        auto* voltage = t->make<TVoltageForm>();
        voltage->open();
        QVERIFY(QTest::qWaitForWindowExposed(voltage));
        // Label70 on the voltage page opens this page, hides the voltage page and records
        // "SyncroForm" as the current page name.
        click(voltage->widget("Label70"));
        QVERIFY(page->isVisible());
        QVERIFY(!voltage->isVisible());
        QCOMPARE(t->state.actual_page_name, QString("SyncroForm"));
    }
};

QTEST_MAIN(SyncroPageTest)
#include "tst_syncro_page.moc"
