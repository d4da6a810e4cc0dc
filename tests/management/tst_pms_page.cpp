// The power-management page: the start and stop conditions on the hex path, the alarm and
// load-monitor bits with their covers, the six consumers of "2/2", the explanation of
// "TSP", the memo's timer, and a device switch in the diary.
#include "core/diary_form.h"
#include "core/main_form.h"
#include "core/memo_guard.h"
#include "management/pms_page.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>

using namespace expected;

namespace {
// Builds the warning the decimal path gives for a value beyond a row's limits. For example,
// outside(69, 5000) gives "Parameter 69  Par 69 outside from the limits (0...5000).", where the
// second part repeats the " Par <row>" name that set_limited gives each row.
QString outside(int row, int max) {
    return QString("Parameter %1  Par %1 outside from the limits (0...%2).").arg(row).arg(max);
}
}  // namespace

// Drives TPMSForm through the PageTest helpers. Each test fills the table with fill_table, or with
// its own rows, before calling open(). It then checks the cells with cell() and the messages
// gathered in t->dialogs.
class PmsPageTest : public PageTest<TPMSForm> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"RatedForm"}; }
    // Every test starts from these values. Rows 63 to 68 hold the conditions, and 164, 196 and 199
    // hold the read-only fields. Rows 69 to 80 hold the six consumers, and 145 and 189 hold the
    // two bit words.
    void fill_table() override {
        // Each condition holds twice its row, so row 63 holds "126" and row 68 holds "136"; each
        // has the limits 0 to 1000.
        for (int r : {63, 64, 65, 66, 67, 68}) set_limited(r, QString::number(r * 2), 1000);
        set(164, "1000", "1", "30000");
        set(196, "3", "0", "9");
        set(199, "1", "0", "99");
        // Each consumer row holds ten times its row, so consumer 1's rows 69 and 70 hold "690" and
        // "700"; each has the limits 0 to 5000.
        for (int r = 69; r <= 80; ++r) set_limited(r, QString::number(r * 10), 5000);
        // Bit 0x01 of 145 is set, so the Operating bit starts set and Shape18 starts hidden.
        set_word(145, "$0001");
        // $0006 sets bit 0x04, so Shape17 starts hidden over the operating modes. It also sets bit
        // 0x02, the load-monitor bit.
        set_word(189, "$0006");
    }
    void set_limited(int row, const QString& value, int max) {
        set(row, value, "0", QString::number(max), QString(" Par %1").arg(row));
    }
    // Bit labels show their state by colour: kLime for a set bit and kSilver for a clear one.
    QColor colour(const QString& label) const { return page->bit(label)->colour(); }
    // The radio buttons live in part 2 and mark the chosen consumer through the WindowText colour
    // of their palette.
    QColor radio_colour(int n) const {
        return page->find<QRadioButton>(QString("RadioButton%1").arg(n), 2)->palette().color(QPalette::WindowText);
    }
    // A cover counts as covering whenever its widget is not hidden.
    bool covered(const QString& cover) const { return !page->widget(cover)->isHidden(); }

private slots:
    void opens_with_its_values() {
        open();
        QStringList shown;
        for (const QString& f : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit8", "Edit9", "Edit10", "Edit5", "Edit7"})
            shown << page->field(f)->text();
        // The fields map to their rows in this order: Edit1 to 63, Edit2 to 64, Edit3 to 65, Edit4
        // to 66, Edit8 to 67, Edit9 to 164, Edit10 to 68, Edit5 to 199 and Edit7 to 196.
        QCOMPARE(shown, (QStringList{"126", "128", "130", "132", "134", "1000", "136", "1", "3"}));
        QCOMPARE(page->field("Edit1")->toolTip(), QString("Min.0 / Max. 1000"));
        QCOMPARE(page->field("Edit10")->toolTip(), QString("Min.0 / Max. 1000"));
        QCOMPARE(page->field("Edit5")->toolTip(), QString("Min.0 / Max. 99"));
        QCOMPARE(page->field("Edit7")->toolTip(), QString("Min.0 / Max. 9"));
        // The rated-power field carries no tooltip, although its row has limits of 1 to 30000.
        QCOMPARE(page->field("Edit9")->toolTip(), QString());
        for (const QString& f : {"Edit5", "Edit7", "Edit9"}) QVERIFY(page->field(f)->isReadOnly());
        // The first opening shows consumer 1.
        QVERIFY(page->find<QRadioButton>("RadioButton1", 2)->isChecked());
        QCOMPARE(radio_colour(1), kLime);
        for (int n = 2; n <= 6; ++n) QCOMPARE(radio_colour(n), kSilver);
        // Consumer 1's power comes from row 69 ("690"). Its ratio, from row 70 ("700"), shows in
        // both Edit3 and Edit2.
        QCOMPARE(page->field("Edit1", 2)->text(), QString("690"));
        QCOMPARE(page->field("Edit3", 2)->text(), QString("700"));
        QCOMPARE(page->field("Edit2", 2)->text(), QString("700"));
        QCOMPARE(page->windowTitle(), QString("Tarvelo"));
        // Opening with the values from fill_table must give no message at all.
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // The conditions are decimal numbers stored through the hex path: no limit check, and
    // text that is neither a decimal without a sign nor a "$" number is refused when the
    // entry ends, which leaves the condition as it was.
    void conditions_store_through_the_hex_path_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("start power 1") << "Edit1" << 63 << "250"
                                       << "250" << QStringList{};
        // The hex path checks no limits, so 99999 is stored although row 63 allows at most 1000.
        QTest::newRow("above the maximum, no warning") << "Edit1" << 63 << "99999"
                                                       << "99999" << QStringList{};
        // A refused entry leaves the cell at the value from fill_table, which is 126 for row 63.
        QTest::newRow("a letter is refused") << "Edit1" << 63 << "12a"
                                             << "126" << QStringList{kInvalid};
        QTest::newRow("negative") << "Edit2" << 64 << "-5"
                                  << "128" << QStringList{"Parameter -5: This value is invalid"};
        // The hex path stores a "$" number in upper case.
        QTest::newRow("hexadecimal") << "Edit3" << 65 << "$1f"
                                     << "$1F" << QStringList{};
        QTest::newRow("start delay 2") << "Edit4" << 66 << "45"
                                       << "45" << QStringList{};
        QTest::newRow("stop power") << "Edit8" << 67 << "1x"
                                    << "134" << QStringList{"Parameter 1x: This value is invalid"};
        QTest::newRow("stop delay") << "Edit10" << 68 << "5000"
                                    << "5000" << QStringList{};
        // The field takes five characters at most, so the sixth key is lost before the entry ends.
        QTest::newRow("five characters at most") << "Edit10" << 68 << "123456"
                                                 << "12345" << QStringList{};
    }
    void conditions_store_through_the_hex_path() {
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        open();
        // The helper types the text and then ends the entry, which is when the store happens and
        // any refusal is reported.
        type(field, typed);
        QCOMPARE(cell(row), stored);
        QCOMPARE(t->dialogs.texts(), messages);
    }

    // The read-only fields store what a fill shows them: the rated power on the hex path,
    // the priority and the hours straight into the cell; none takes typing.
    void read_only_fields_store_what_they_show() {
        set(164, "$12ab", "1", "30000");
        set(199, "abc", "0", "99");
        open();
        // The value went through the hex path: "$12ab" comes back as "$12AB".
        QCOMPARE(cell(164), QString("$12AB"));
        // The hours cell takes the text as it stands. Even "abc" gives no message, because nothing
        // checks it.
        QCOMPARE(cell(199), QString("abc"));
        QVERIFY(t->dialogs.texts().isEmpty());
        // Edit7 is read-only, so the typed "7" never reaches row 196.
        type("Edit7", "7");
        QCOMPARE(cell(196), QString("3"));
    }

    // The focus sink beside the priority stores the second start power again.
    void the_sink_stores_the_second_start_power() {
        open();
        // Row 65 is changed behind the page's back after opening, while Edit3 still shows "130".
        set_limited(65, "77", 1000);
        // An entry ended in the sink writes Edit3's text into row 65. This replaces the "77" and
        // leaves row 199, beside the sink, unchanged.
        type("Edit6", "9");
        QCOMPARE(cell(65), page->field("Edit3")->text());
        QCOMPARE(cell(65), QString("130"));
        QCOMPARE(cell(199), QString("1"));
    }

    // Once the pointer has left the memo the focus is in the sink, and keys typed there are
    // an entry of the second start power's: with 65 holding -5, as a file may give it, its
    // report comes once when the entry ends, not once per key; nothing is stored and the sink
    // is empty again.
    void keys_in_the_sink_speak_once_at_the_end() {
        set_limited(65, "-5", 1000);
        MemoGuard* guard = page->memo_guard;
        auto* memo = page->find<QPlainTextEdit>("Memo1");
        QPoint pointer;
        // The guard reads this lambda instead of the real cursor, so each tick() sees the position
        // the test puts into pointer.
        guard->pointer = [&pointer] { return pointer; };
        open();
        QCOMPARE(t->dialogs.texts(), QStringList{"Parameter -5: This value is invalid"});  // the fill of Edit3
        t->dialogs.clear();
        // The first tick sees the pointer over the memo and the second sees it away from it.
        // Leaving the memo moves the focus into the sink.
        pointer = memo->mapToGlobal(memo->rect().center());
        guard->tick();
        pointer = page->mapToGlobal(QPoint(2, 2));
        guard->tick();
        FieldEdit* sink = page->field("Edit6");
        QVERIFY(sink->hasFocus());
        // Typing key by key with a delay would show any report made per key. None may appear until
        // the entry ends.
        QTest::keyClicks(sink, "abc", Qt::NoModifier, kKeyDelay);
        QCOMPARE(sink->text(), QString("abc"));
        QVERIFY(t->dialogs.texts().isEmpty());
        // Moving the focus to Edit1 ends the sink's entry. That entry is refused once for row 65's
        // "-5", stores nothing and empties the sink.
        click(page->field("Edit1"));
        QCOMPARE(t->dialogs.texts(), QStringList{"Parameter -5: This value is invalid"});
        QCOMPARE(cell(65), QString("-5"));
        QCOMPARE(page->field("Edit3")->text(), QString("-5"));
        QCOMPARE(sink->text(), QString());
    }

    void labels_toggle_their_bit_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("word");
        // Each row gives the word before opening and the word after one click. The click flips
        // exactly one bit and keeps all the others.
        QTest::addColumn<QString>("stored");
        QTest::newRow("Operating") << "Label54" << 145 << "$0001"
                                   << "$0000";
        // Trip is bit 0x02, so $0001 becomes $0003. The following rows take 0x04, 0x08, 0x10, 0x20
        // and 0x40 in turn.
        QTest::newRow("Trip") << "Label27" << 145 << "$0001"
                              << "$0003";
        QTest::newRow("Deexcitation") << "Label32" << 145 << "$0001"
                                      << "$0005";
        QTest::newRow("Engine Stop") << "Label33" << 145 << "$0001"
                                     << "$0009";
        QTest::newRow("Local Quit") << "Label28" << 145 << "$0001"
                                    << "$0011";
        QTest::newRow("Start Passing") << "Label29" << 145 << "$0001"
                                       << "$0021";
        QTest::newRow("Block") << "Label30" << 145 << "$0001"
                               << "$0041";
        // BusBarBlock is bit 0x80 of the low byte, so $A501 becomes $A581 and the high byte A5 is
        // kept.
        QTest::newRow("BusBarBlock, high byte kept") << "Label31" << 145 << "$A501"
                                                     << "$A581";
        // Load Monitor is bit 0x02 of row 189, so $0007 becomes $0005 and bit 0x01 stays set.
        QTest::newRow("Load Monitor, blackout start kept") << "Label2" << 189 << "$0007"
                                                           << "$0005";
        // Label60 and Label44 both flip bit 0x04, so $0006 becomes $0002 for either of them.
        QTest::newRow("Operation Mode Selection") << "Label60" << 189 << "$0006"
                                                  << "$0002";
        QTest::newRow("Stop/Disconnection Gen. Block") << "Label44" << 189 << "$0006"
                                                       << "$0002";
        // Label46 flips bit 0x80 of row 189, so $1206 becomes $1286.
        QTest::newRow("Disconnection of Unloaded Busbars") << "Label46" << 189 << "$1206"
                                                           << "$1286";
    }
    void labels_toggle_their_bit() {
        QFETCH(QString, label);
        QFETCH(int, row);
        QFETCH(QString, word);
        QFETCH(QString, stored);
        // Row 145's rows keep 189 at $0006 from fill_table, and row 189's rows keep 145 at $0001.
        // As a result neither cover lies over the clicked label.
        set_word(row, word);
        open();
        click(page->bit(label));
        QCOMPARE(cell(row), stored);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void captions_and_tooltip() {
        open();
        const QStringList captions = {page->bit("Label54")->text(), page->bit("Label32")->text(),
                                      page->bit("Label29")->text(), page->bit("Label31")->text(),
                                      page->bit("Label60")->text()};
        // The captions must keep their leading spaces exactly as shown.
        QCOMPARE(captions, (QStringList{" Operating", "             Deexcitation", "          Start Passing",
                                        "BusBarBlock", " Operation Mode Selection"}));
        QCOMPARE(page->bit("Label46")->toolTip(),
                 QString("Blackout on medium-voltage busbars may allowed if low-voltage mains is fed via "
                         "shore-connection or from special harbour generator"));
    }

    // Bit 0x04 of 189 has two labels: a click on either shows the bit on both and moves
    // the cover over the operating modes, so the two never disagree.
    void both_labels_of_the_mode_selection_follow_a_click_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("Operation Mode Selection twice") << "Label60"
                                                        << "Label60";
        QTest::newRow("Stop/Disconnection Gen. Block twice") << "Label44"
                                                             << "Label44";
        QTest::newRow("one, then the other") << "Label60"
                                             << "Label44";
        QTest::newRow("the other, then one") << "Label44"
                                             << "Label60";
    }
    void both_labels_of_the_mode_selection_follow_a_click() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // $0082 leaves bit 0x04 clear. Both labels therefore start silver and Shape17 starts
        // shown.
        set_word(189, "$0082");
        open();
        QCOMPARE(colour("Label60"), kSilver);
        QCOMPARE(colour("Label44"), kSilver);
        QVERIFY(covered("Shape17"));
        click(page->bit(first));
        // Whichever label is clicked first, only bit 0x04 is set: $0082 becomes $0086.
        QCOMPARE(cell(189), QString("$0086"));
        QCOMPARE(colour("Label60"), kLime);
        QCOMPARE(colour("Label44"), kLime);
        QVERIFY(!covered("Shape17"));
        click(page->bit(second));
        // The second click, on the same label or the other one, clears the same bit again.
        QCOMPARE(cell(189), QString("$0082"));
        QCOMPARE(colour("Label60"), kSilver);
        QCOMPARE(colour("Label44"), kSilver);
        QVERIFY(covered("Shape17"));
    }

    // What lies under a cover takes no click; what lifts it lies above it.
    void covers_take_the_clicks_beneath_them_data() {
        QTest::addColumn<QString>("word189");
        QTest::addColumn<QString>("word145");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("stored145");
        // With 189 at $0000, Shape17 lies over the modes. A click on Trip then leaves $0001 as it
        // was.
        QTest::newRow("modes covered: Trip") << "$0000"
                                             << "$0001"
                                             << "Label27"
                                             << "$0001";
        // Operating lies under Shape17 too, so the click leaves row 145 clear.
        QTest::newRow("modes covered: Operating") << "$0000"
                                                  << "$0000"
                                                  << "Label54"
                                                  << "$0000";
        // Row 189 at $0004 lifts Shape17, but row 145 at $0000 leaves Shape18 over Trip, so Trip
        // takes no click.
        QTest::newRow("Operating clear: Trip") << "$0004"
                                               << "$0000"
                                               << "Label27"
                                               << "$0000";
        // Operating lies above Shape18: its click sets bit 0x01 and so lifts that cover.
        QTest::newRow("Operating clear: Operating") << "$0004"
                                                    << "$0000"
                                                    << "Label54"
                                                    << "$0001";
        // With both covers lifted, Block sets bit 0x40: $0001 becomes $0041.
        QTest::newRow("nothing covered: Block") << "$0004"
                                                << "$0001"
                                                << "Label30"
                                                << "$0041";
    }
    void covers_take_the_clicks_beneath_them() {
        QFETCH(QString, word189);
        QFETCH(QString, word145);
        QFETCH(QString, label);
        QFETCH(QString, stored145);
        set_word(189, word189);
        set_word(145, word145);
        open();
        // The click is delivered through the window at the label's place, so a cover lying on top
        // receives it instead of the label.
        click_through_window(page->bit(label));
        QCOMPARE(cell(145), stored145);
        // Shape18 is shown exactly when bit 0x01 of 145 is clear after the click. For "$0041",
        // mid(1) gives "0041", which is 0x41, and 0x41 & 1 is 1, so the cover is hidden.
        QCOMPARE(covered("Shape18"), !(stored145.mid(1).toInt(nullptr, 16) & 1));
    }

    void the_consumer_radios_choose_the_rows_data() {
        QTest::addColumn<int>("consumer");
        for (int n = 1; n <= 6; ++n) QTest::newRow(qPrintable(QString("Consumer %1").arg(n))) << n;
    }
    void the_consumer_radios_choose_the_rows() {
        QFETCH(int, consumer);
        open();
        // Label74 shows part 2, where the consumers' radios and fields live.
        click("Label74");
        choose(QString("RadioButton%1").arg(consumer), 2);
        QCOMPARE(t->state.selected_consumer, consumer);
        // Consumer n uses rows 67 + 2n and 68 + 2n, so consumer 1 uses 69 and 70 and consumer 6
        // uses 79 and 80.
        const int power = 67 + 2 * consumer, ratio = 68 + 2 * consumer;
        QCOMPARE(page->field("Edit1", 2)->text(), cell(power));
        QCOMPARE(page->field("Edit3", 2)->text(), cell(ratio));
        QCOMPARE(page->field("Edit2", 2)->text(), cell(ratio));
        for (int n = 1; n <= 6; ++n) QCOMPARE(radio_colour(n), n == consumer ? kLime : kSilver);
        // Both fields are typed in turn, but only the chosen consumer's two rows may change.
        type("Edit1", "4321", 2);
        type("Edit3", "42", 2);
        QCOMPARE(cell(power), QString("4321"));
        QCOMPARE(cell(ratio), QString("42"));
        // Edit2 shows the ratio too, so storing through Edit3 updates it.
        QCOMPARE(page->field("Edit2", 2)->text(), QString("42"));
        // Every other consumer row still holds ten times its row number.
        for (int r = 69; r <= 80; ++r)
            if (r != power && r != ratio) QCOMPARE(cell(r), QString::number(r * 10));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // The consumers' fields take the decimal path: refused text, the limit warning, and a
    // click that stores again and so warns again.
    void consumer_fields_store_on_the_decimal_path() {
        open();
        click("Label74");
        // The decimal path refuses "1x" with kInvalid and keeps row 70 at "700".
        type("Edit3", "1x", 2);
        QCOMPARE(cell(70), QString("700"));
        QCOMPARE(t->dialogs.texts(), QStringList{kInvalid});
        t->dialogs.clear();
        // Unlike the hex path, the decimal path stores a value beyond the limits and then warns,
        // here for 6000 against 5000.
        type("Edit1", "6000", 2);
        QCOMPARE(cell(69), QString("6000"));
        QCOMPARE(t->dialogs.texts(), QStringList{outside(69, 5000)});
        // A click stores the field again and so repeats the same warning, which gives two entries
        // in the list.
        click(page->field("Edit1", 2));
        QCOMPARE(t->dialogs.texts(), (QStringList{outside(69, 5000), outside(69, 5000)}));
    }

    void the_consumer_and_the_part_shown_are_kept() {
        open();
        click("Label74");
        choose("RadioButton4", 2);
        // The page is left through "Home" while part 2 shows consumer 4.
        click("Home", 2);
        // Row 75 is consumer 4's power (67 + 2 × 4). It is changed while the page is away to show
        // that reopening refills from the table.
        set_limited(75, "1234", 5000);
        open();
        QVERIFY(!page->sub_page(2)->isHidden());
        QVERIFY(page->find<QRadioButton>("RadioButton4", 2)->isChecked());
        QCOMPARE(page->field("Edit1", 2)->text(), QString("1234"));
    }

    void tsp_opens_its_explanation_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("start condition 1") << "Label66";
        QTest::newRow("start condition 2") << "Label67";
        QTest::newRow("stop condition") << "Label68";
    }
    void tsp_opens_its_explanation() {
        QFETCH(QString, link);
        open();
        SubPage* box = page->sub_page(3);
        QVERIFY(box->isHidden());
        // All three conditions carry a link with the same "TSP" text, and each opens the same box.
        QCOMPARE(page->find<LinkLabel>(link)->text(), QString("TSP"));
        click(link);
        QVERIFY(!box->isHidden());
        QVERIFY(page->isVisible());
        QCOMPARE(box->geometry(), QRect(480, 100, 638, 345));
        // The box lies over part 1, which stays the part shown.
        QCOMPARE(page->shown_part(), 1);
        QStringList texts;
        for (QLabel* l : box->findChildren<QLabel*>()) texts << l->text();
        QVERIFY(texts.contains("The total spare power (TSP) is calculated in the following way:"));
        // Our own diagram in the picture area: more than a white page.
        const QImage picture = page->label("Image3", 3)->pixmap().toImage();
        // Sampling every third pixel of 638 × 249 gives 213 × 83 = 17679 samples. More than 1000
        // of them must be other than white.
        QCOMPARE(picture.size(), QSize(638, 249));
        int inked = 0;
        for (int y = 0; y < picture.height(); y += 3)
            for (int x = 0; x < picture.width(); x += 3) inked += picture.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY(inked > 1000);
        // It stays open while the page is left, until "Back".
        click("Label3");
        open();
        QVERIFY(!box->isHidden());
        click("Back", 3);
        QVERIFY(box->isHidden());
    }

    void rated_power_opens_the_rated_values_page() {
        open();
        QCOMPARE(page->find<LinkLabel>("Label59")->text(), QString("Rated Power"));
        click("Label59");
        // "RatedForm" is among the stand_ins, so t->windows holds a window that the link can show
        // while it hides this page.
        QVERIFY(t->windows.find("RatedForm")->isVisible());
        QVERIFY(!page->isVisible());
    }

    // The memo's timer runs while "1/2" is shown, and over "2/2" the memo does not count.
    void the_memo_timer_runs_on_the_first_part() {
        MemoGuard* guard = page->memo_guard;
        QVERIFY(guard);
        auto* memo = page->find<QPlainTextEdit>("Memo1");
        // The memo's text has 22 lines, so split('\n') yields 22 parts.
        QCOMPARE(memo->toPlainText().split('\n').size(), 22);
        QPoint pointer;
        guard->pointer = [&pointer] { return pointer; };
        open();
        // Opening on part 1 starts the guard's timer.
        QVERIFY(guard->running());
        pointer = memo->mapToGlobal(memo->rect().center());
        guard->tick();
        QVERIFY(guard->over_memo());
        click("Label74");
        // Showing part 2 stops the timer, so the tick below no longer finds the pointer over the
        // memo, although the pointer has not moved.
        QVERIFY(!guard->running());
        guard->tick();
        QVERIFY(!guard->over_memo());
        click("Previous", 2);
        // Going back with "Previous" restarts the timer, and the same pointer position counts
        // again.
        QVERIFY(guard->running());
        guard->tick();
        QVERIFY(guard->over_memo());
        // Opening the main form stops the timer as well.
        main->open();
        QVERIFY(!guard->running());
    }

    // The diary's device chooser shows the new device here too: no click decides by the
    // bits of the device shown before, and no field stores its values into the new one.
    void a_device_switch_shows_the_new_device() {
        auto* diary = t->make<TDiaryform>();
        const QString folder = t->start.path() + "/plant";
        // Device 1 starts with Trip set ($0003) and device 2 with it clear ($0001). A click that
        // read the wrong device's bits would therefore store the wrong word.
        const QStringList trip = {"$0003", "$0001"};
        for (int d = 1; d <= 2; ++d) {
            QStringList lines = fixtures::parameter_lines(200);
            // Each line reads "row,value,max,min; name", and 189 is given bit 0x04 so that Shape17
            // leaves Trip uncovered on both devices.
            lines[145] = QString("145,%1,$FFFF,$0000; No generator available").arg(trip[d - 1]);
            lines[189] = "189,$0004,$FFFF,$0000; Load monitor";
            // Consumer 1's power is 111 on device 1 and 222 on device 2.
            lines[69] = QString("69,%1,5000,0; Consumer 1 [kVA]").arg(d * 111);
            fixtures::write_file(folder, QString("D%1.kdx").arg(d), lines);
        }
        t->dialogs.files = {folder};
        main->load_project_click();
        t->dialogs.clear();
        open();
        QCOMPARE(colour("Label27"), kLime);
        click("Label74");
        QCOMPARE(page->field("Edit1", 2)->text(), QString("111"));
        // Choosing the second entry of the diary's chooser makes device 2 current. The page must
        // then refill both the bit labels and the fields.
        diary->actual_device->setCurrentIndex(1);
        QCOMPARE(t->state.current_device, 2);
        QCOMPARE(colour("Label27"), kSilver);
        QCOMPARE(page->field("Edit1", 2)->text(), QString("222"));
        // The click stores the field's "222" into device 2's row 69, and not device 1's "111" into
        // it.
        click(page->field("Edit1", 2));
        QCOMPARE(cell(69), QString("222"));
        // Trip is clear on device 2, so the click sets it: $0001 becomes $0003.
        click(page->bit("Label27"));
        QCOMPARE(cell(145), QString("$0003"));
        diary->actual_device->setCurrentIndex(0);
        // After switching back, device 1 still holds its own $0003 and 111, so nothing from device
        // 2 was written into it.
        QCOMPARE(cell(145), QString("$0003"));
        QCOMPARE(cell(69), QString("111"));
        QCOMPARE(page->field("Edit1", 2)->text(), QString("111"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }
};

// QTEST_MAIN builds the application and runs every private slot of PmsPageTest, with each _data
// slot supplying rows to its test.
QTEST_MAIN(PmsPageTest)
#include "tst_pms_page.moc"
