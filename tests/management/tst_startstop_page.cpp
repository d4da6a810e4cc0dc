// The start/stop page: the decimal fields with their checks and the mirror, the byte
// fields that keep the other byte, the two computed voltages, the reactions of the start
// and stop failure, blackout start, the gates and the link to the switch-on release.
#include "core/fonts.h"
#include "core/model/float_text.h"
#include "core/model/integer_text.h"
#include "core/model/parameter_file.h"
#include "management/startstop_page.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtTest>

using namespace expected;

namespace {
// The start failure reactions of parameter 143 in bit order, so that label i toggles bit 1 << i.
// each_label_switches_its_bit relies on this order.
const QStringList kStartFailure = {"Label52", "Label62", "Label47", "Label45",
                                   "Label46", "Label33", "Label43", "Label44"};
// The stop failure reactions in the same bit order, for parameter 144.
const QStringList kStopFailure = {"Label15", "Label34", "Label40", "Label38",
                                  "Label39", "Label11", "Label36", "Label37"};
// The captions are index-matched to both label lists. Their leading spaces are part of the
// expected label text.
const QStringList kCaptions = {" Operating",  " Trip",          "  Deexcitation", "Engine Stop",
                               " Local Quit", " Start Passing", "Block",          "BusBarBlock"};
}  // namespace

// The page reads decimal rows, byte halves of word rows and reaction bits, and computes two
// voltages from rows 185 and 160. "SyncroForm" is named here as the window that the release link
// opens.
class StartStopPageTest : public PageTest<TStartStopForm> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"SyncroForm"}; }
    // Rows 185 and 160 give the two computed voltages: 85 × 440 / 100 = 374 shown in Edit1, and
    // 440 × 10 / 100 = 44 shown in Edit3.
    void fill_table() override {
        set(83, "15", "1", "300");
        set(84, "10", "1", "300");
        set(100, "30", "0", "600");
        set(160, "440", "100", "15000");
        set(176, "1800", "0", "30000");
        set(185, "85", "50", "100");
        set(190, "20", "0", "999");
        // Row 141 "$0303" shows its high byte, 3, as the start attempts in Edit5.
        set_word(141, "$0303");
        set_word(142, "$0A00");
        // The high byte of row 143, 03, is the pulse count in Edit7. Its low byte 0x21 sets
        // Operating (0x01) and Start Passing (0x20) of the start failure.
        set_word(143, "$0321");
        // Bit 0x01 of row 144 is the stop failure's Operating, so Shape9's cover is hidden at
        // opening.
        set_word(144, "$0001");
        // Bit 0x01 of row 189 is blackout start, so Label49 is lime.
        set_word(189, "$0007");
        // Rows 223 and 224 are read from the low byte: 0x1E shows 30 in Edit9 and 0x14 shows 20 in
        // Edit10.
        set_word(223, "$001E");
        set_word(224, "$0014");
    }
    // Empties the field key by key and ends the entry, or types the text.
    void enter(FieldEdit* f, const QString& text) {
        // An empty text cannot be typed, so the field is emptied by hand: select all, Backspace,
        // then Return to end the entry.
        if (!text.isEmpty()) return type(f, text);
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClick(f, Qt::Key_Return);
    }

private slots:
    // initTestCase runs once before every other slot.
    void initTestCase() { register_layout_fonts(); }

    void opens_with_every_value() {
        open();
        QStringList shown;
        for (const char* name : {"sEdit6", "sEdit11", "sEdit12", "Edit1", "Edit2", "Edit3", "Edit8", "Edit4", "Edit5",
                                 "Edit6", "Edit7", "Edit9", "Edit10"})
            shown << page->field(name)->text();
        // In order: rows 100, 176 and 190, then the computed 374, row 83, the computed 44, row 84
        // and its mirror in Edit4, then the high bytes of 141, 142 and 143 and the low bytes of
        // 223 and 224.
        QCOMPARE(shown, (QStringList{"30", "1800", "20", "374", "15", "44", "10", "10", "3", "10", "3", "30", "20"}));
        QCOMPARE(page->bit("Label49")->colour(), kLime);
        QCOMPARE(page->bit("Label52")->colour(), kLime);  // start failure Operating
        QCOMPARE(page->bit("Label33")->colour(), kLime);  // start failure Start Passing
        QCOMPARE(page->bit("Label62")->colour(), kSilver);
        // Both covers are hidden because bit 0x01 is set in 143 ("$0321") and in 144 ("$0001").
        QVERIFY(page->block("Shape19")->cover()->isHidden());
        QVERIFY(page->block("Shape9")->cover()->isHidden());
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Each field its parameter, held to its length; a value outside the limits warns at the
    // end of the entry, a letter is refused and the kept value checked again.
    void decimal_fields_store_into_their_parameters_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("hint");
        // Each row holds a field, its row, a text longer than the field, the part that fits and
        // the hint. The cut value always lies above the hint's maximum, so a limits warning
        // follows.
        QTest::newRow("start failure time") << "Edit2" << 83 << "12345"
                                            << "1234"
                                            << "Min.1 / Max. 300";
        QTest::newRow("stop failure time") << "Edit8" << 84 << "12345"
                                           << "1234"
                                           << "Min.1 / Max. 300";
        QTest::newRow("blackout start delay") << "sEdit12" << 190 << "1234"
                                              << "123"
                                              << "Min.0 / Max. 99";
        QTest::newRow("start block") << "sEdit6" << 100 << "1234"
                                     << "123"
                                     << "Min.0 / Max. 99";
        QTest::newRow("engine cooldown") << "sEdit11" << 176 << "123456"
                                         << "12345"
                                         << "Min.0 / Max. 9999";
    }
    void decimal_fields_store_into_their_parameters() {
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, hint);
        // mid(4, 1) takes the single character after "Min.", which fits the minimums 0 and 1 used
        // here. The maximum is the text after the last space, so "Min.0 / Max. 9999" gives "0" and
        // "9999".
        const QString min = hint.mid(4, 1);
        const QString max = hint.mid(hint.lastIndexOf(' ') + 1);
        set(row, max, min, max);
        open();
        FieldEdit* f = page->field(field);
        // The row holds its maximum, set with the same limits, so the field shows that maximum and
        // the hint shows both limits.
        QCOMPARE(f->text(), max);
        QCOMPARE(f->toolTip(), hint);
        // The cut text, for example "1234" over a maximum of 300, is stored anyway, and the
        // warning comes with it. The double space in the expected text is part of the message.
        type(f, typed);
        QCOMPARE(cell(row), stored);
        const QString warning = QString("Parameter %1  outside from the limits (%2...%3).").arg(row).arg(min, max);
        QCOMPARE(t->dialogs.texts(), QStringList{warning});
        t->dialogs.clear();
        // Refused when the entry ends: the value as before it, shown again; putting it back
        // says nothing more.
        type(f, "5x");
        QCOMPARE(cell(row), stored);
        QCOMPARE(f->text(), stored);
        // "5x" is refused with kInvalid alone, and both the cell and the field go back to the cut
        // value stored before.
        QCOMPARE(t->dialogs.texts(), QStringList{kInvalid});
        // The stop failure time shows in the voltage sentence too, without a store of its own.
        QCOMPARE(page->field("Edit4")->text(), field == "Edit8" ? stored : QString("10"));
        // Fields other than Edit8 leave row 84 and its mirror at 10.
        QCOMPARE(cell(84), field == "Edit8" ? stored : QString("10"));
    }

    // Each store of the state is recorded through AppState::value_stored. Typing "45" gives one
    // store per key, "4" and then "45", both into row 84 only.
    void typing_the_stop_failure_time_shows_it_in_the_voltage_sentence() {
        open();
        QStringList stores;
        connect(&t->state, &AppState::value_stored, this,
                [&](int n, const QString& text) { stores << QString("%1=%2").arg(n).arg(text); });
        type(page->field("Edit8"), "45");
        QCOMPARE(cell(84), QString("45"));
        QCOMPARE(page->field("Edit4")->text(), QString("45"));
        // Edit4 only mirrors Edit8 and cannot be typed into.
        QVERIFY(page->field("Edit4")->isReadOnly());
        QCOMPARE(stores, (QStringList{"84=4", "84=45"}));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // A byte is read from the whole value and only shown, so opening rewrites no word; an
    // edit writes "$" and four digits with the other byte kept; an emptied field writes 0;
    // a number no byte holds is refused and the stored byte shown again; an empty cell
    // shows empty and takes no typing.
    void byte_fields_keep_the_other_byte_data() {
        // Each row holds the field, its row, the word put in the cell, the byte shown, the text
        // typed, the word expected after the entry, the field text after and the exact messages.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");  // empty: the field emptied
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        // Edit5 shows the high byte of "$0A05", which is 10. Typing 3 writes "$0305" and keeps the
        // low byte 05.
        QTest::newRow("attempts") << "Edit5" << 141 << "$0A05"
                                  << "10"
                                  << "3"
                                  << "$0305"
                                  << "3" << none;
        // Emptying the field writes 0 into its byte, so "$0A05" becomes "$0005".
        QTest::newRow("attempts emptied") << "Edit5" << 141 << "$0A05"
                                          << "10"
                                          << ""
                                          << "$0005"
                                          << "" << none;
        QTest::newRow("minutes") << "Edit6" << 142 << "$0A81"
                                 << "10"
                                 << "15"
                                 << "$0F81"
                                 << "15" << none;
        // The low byte 0x21 holds the start failure reactions, so a new pulse count must leave it
        // as it is.
        QTest::newRow("pulses keep the start-failure reactions") << "Edit7" << 143 << "$0321"
                                                                 << "3"
                                                                 << "5"
                                                                 << "$0521"
                                                                 << "5" << none;
        // Edit9 works on the low byte: "$1203" shows 3, and 20 is 0x14, giving "$1214".
        QTest::newRow("start pulse") << "Edit9" << 223 << "$1203"
                                     << "3"
                                     << "20"
                                     << "$1214"
                                     << "20" << none;
        QTest::newRow("start pulse emptied") << "Edit9" << 223 << "$1203"
                                             << "3"
                                             << ""
                                             << "$1200"
                                             << "" << none;
        QTest::newRow("stop pulse") << "Edit10" << 224 << "$0914"
                                    << "20"
                                    << "7"
                                    << "$0907"
                                    << "7" << none;
        // A decimal cell is read as a number: 2565 is 0x0A05, so the field shows 10. The edit
        // writes back in "$" form, "$0305".
        QTest::newRow("a decimal cell") << "Edit5" << 141 << "2565"
                                        << "10"
                                        << "3"
                                        << "$0305"
                                        << "3" << none;
        // "$A0B" is read as 0x0A0B, whose low byte is 11. The write pads to four digits, "$0A01".
        QTest::newRow("a short cell") << "Edit9" << 223 << "$A0B"
                                      << "11"
                                      << "1"
                                      << "$0A01"
                                      << "1" << none;
        // Refused when the entry ends: the word and the field as before it.
        QTest::newRow("300 is no byte") << "Edit5" << 141 << "$0A05"
                                        << "10"
                                        << "300"
                                        << "$0A05"
                                        << "10" << QStringList{ByteField::kRange};
        QTest::newRow("no number") << "Edit6" << 142 << "$0A00"
                                   << "10"
                                   << "1x"
                                   << "$0A00"
                                   << "10" << QStringList{integer_text::conversion_error("1x")};
        // An empty cell gives an empty, read-only field, and typing stores nothing.
        QTest::newRow("an empty cell") << "Edit7" << 143 << ""
                                       << ""
                                       << "5"
                                       << ""
                                       << "" << none;
    }
    void byte_fields_keep_the_other_byte() {
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, word);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, after);
        QFETCH(QStringList, messages);
        set_word(row, word);
        open();
        FieldEdit* f = page->field(field);
        QCOMPARE(f->text(), shown);
        // The field is read-only exactly when the cell is empty.
        QCOMPARE(f->isReadOnly(), word.isEmpty());
        QCOMPARE(f->toolTip(), QString());
        // Opening leaves the cell's text as given, even "2565" or "$A0B", because the byte is only
        // displayed.
        QCOMPARE(cell(row), word);
        QVERIFY(t->dialogs.texts().isEmpty());
        enter(f, typed);
        QCOMPARE(cell(row), stored);
        QCOMPARE(f->text(), after);
        QCOMPARE(t->dialogs.texts(), messages);
        // The other word rows keep their fill_table texts, so an edit reaches only its own row.
        const QList<QPair<int, QString>> words = {
            {141, "$0303"}, {142, "$0A00"}, {143, "$0321"}, {223, "$001E"}, {224, "$0014"}};
        for (const auto& [other, w] : words)
            if (other != row) QCOMPARE(cell(other), w);
    }

    // Device DG2 of the sample plant makes 3 start attempts ($0303). "300" typed at a
    // person's speed reaches the field key by key and is refused once, when the entry
    // ends; the field shows 3 again and the file saved then holds $0303.
    void a_refused_attempt_count_is_not_saved() {
        // DG2.kdx from the sample plant is loaded, and its load messages are cleared before the
        // page opens.
        t->dialogs.files = {fixtures::sample_dir() + "/plant/DG2.kdx"};
        main->load_file();
        t->dialogs.clear();
        open();
        FieldEdit* attempts = page->field("Edit5");
        QCOMPARE(attempts->text(), QString("3"));
        // keys sends one key at a time with kKeyDelay between them. "300" is taken as typed, and
        // no box appears before Return.
        keys(attempts, "300", kKeyDelay);
        QCOMPARE(attempts->text(), QString("300"));
        QVERIFY(t->dialogs.texts().isEmpty());
        QTest::keyClick(attempts, Qt::Key_Return);
        QCOMPARE(t->dialogs.texts(), QStringList{ByteField::kRange});
        QCOMPARE(attempts->text(), QString("3"));
        // Return refuses 300 and puts "$0303" back, so save_parameter_file writes that word.
        QCOMPARE(cell(141), QString("$0303"));
        const QString saved = t->start.path() + "/DG2.kdx";
        QVERIFY(save_parameter_file(t->state, saved));
        const QStringList lines = fixtures::read_lines(saved);
        // Only the first two comma-separated fields of the line starting "141," are compared,
        // which ignores the rest of the line.
        QCOMPARE(lines.filter(QRegularExpression("^141,")).value(0).section(',', 0, 1), QString("141,$0303"));
    }

    // A click on a reaction of the word whose pulse count is being typed takes the focus
    // and so ends the entry first: the refused count goes back, then the click switches
    // its bit of that word.
    void a_click_on_the_same_word_ends_the_entry_first() {
        // The page must be the active window for setFocus and the later click to move the focus.
        open();
        QVERIFY(QTest::qWaitForWindowActive(page));
        FieldEdit* pulses = page->field("Edit7");
        pulses->setFocus();
        keys(pulses, "300", kKeyDelay);
        // "30" is 0x1E, written into the high byte while the low byte 0x21 is kept.
        QCOMPARE(cell(143), QString("$1E21"));  // "30" on the way
        click(page->bit("Label62"));            // the start failure's " Trip"
        QCOMPARE(t->dialogs.texts(), QStringList{ByteField::kRange});
        // The click ends the entry before it switches its bit. The refused 300 restores 03 in the
        // high byte, and then Trip (0x02) is set: 0x0321 | 0x02 = "$0323".
        QCOMPARE(cell(143), QString("$0323"));
        QCOMPARE(pulses->text(), QString("3"));
        // A later Return finds nothing more to refuse, so the box count stays at one and the word
        // stays "$0323".
        QTest::keyClick(pulses, Qt::Key_Return);
        QCOMPARE(cell(143), QString("$0323"));
        QCOMPARE(t->dialogs.texts().size(), 1);
    }

    // Below 202 rows the pulse lengths show "n.a." and typing changes nothing.
    void gated_pulse_lengths_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::newRow("start pulse, 201") << 201 << "Edit9" << 223;
        QTest::newRow("stop pulse, 201") << 201 << "Edit10" << 224;
        QTest::newRow("start pulse, 224") << 224 << "Edit9" << 223;
        QTest::newRow("stop pulse, 224") << 224 << "Edit10" << 224;
    }
    void gated_pulse_lengths() {
        QFETCH(int, rows);
        QFETCH(QString, field);
        QFETCH(int, row);
        // row_count is set before opening. Below 202 the field shows "n.a.", is read-only, and
        // typing "20" leaves "$1203". At 224 it shows 3 and stores "$1214".
        t->state.row_count = rows;
        set_word(row, "$1203");
        open();
        FieldEdit* f = page->field(field);
        const bool small = rows < 202;
        QCOMPARE(f->text(), small ? QString("n.a.") : QString("3"));
        QCOMPARE(f->isReadOnly(), small);
        type(f, "20");
        QCOMPARE(cell(row), small ? QString("$1203") : QString("$1214"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // 185 x 160 / 100 and 160 x 10 / 100; an operand that cannot be read empties only the
    // values that need it, with one message, also over another device's values.
    void computed_voltages_data() {
        // Each row holds the texts of 185 and 160, the expected Edit1 and Edit3 and the exact
        // messages.
        QTest::addColumn<QString>("p185");
        QTest::addColumn<QString>("p160");
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QStringList>("messages");
        // Fractional results are expected with the system locale's decimal point, so the check
        // holds under any locale.
        const QString dp = QLocale::system().decimalPoint();
        QTest::newRow("80 of 400") << "80"
                                   << "400"
                                   << "320"
                                   << "40" << QStringList{};
        QTest::newRow("85 of 440") << "85"
                                   << "440"
                                   << "374"
                                   << "44" << QStringList{};
        // 90 × 415 / 100 = 373.5 and 415 × 10 / 100 = 41.5.
        QTest::newRow("415") << "90"
                             << "415"
                             << "373" + dp + "5"
                             << "41" + dp + "5" << QStringList{};
        // An empty 185 empties only the release voltage. The stop voltage, 440 × 10 / 100 = 44,
        // needs 160 alone, and one message names parameter 185.
        QTest::newRow("185 empty") << ""
                                   << "440"
                                   << ""
                                   << "44"
                                   << QStringList{integer_text::about_parameter(185, float_text::conversion_error(""))};
        // An unreadable 160 empties both voltages because both use it, and it still gives only one
        // message.
        QTest::newRow("160 not a number")
            << "85"
            << "4x0"
            << ""
            << "" << QStringList{integer_text::about_parameter(160, float_text::conversion_error("4x0"))};
    }
    void computed_voltages() {
        QFETCH(QString, p185);
        QFETCH(QString, p160);
        QFETCH(QString, release);
        QFETCH(QString, stop);
        QFETCH(QStringList, messages);
        open();  // another device's values first
        // fill_table's 85 and 440 first show 374, so the refresh has to replace or empty an
        // existing value.
        QCOMPARE(page->field("Edit1")->text(), QString("374"));
        set(185, p185, "50", "100");
        set(160, p160, "100", "15000");
        set(84, "12", "1", "300");
        set_word(143, "$0400");
        set_word(224, "$0003");
        t->dialogs.clear();
        // The dialogs are cleared just before, so only the refresh's messages are compared.
        page->refresh();
        QCOMPARE(page->field("Edit1")->text(), release);
        QCOMPARE(page->field("Edit3")->text(), stop);
        QCOMPARE(t->dialogs.texts(), messages);
        // The rest of the page still fills.
        QCOMPARE(page->field("Edit8")->text(), QString("12"));
        // 84 = 12 is mirrored in Edit4, the high byte of "$0400" gives 4, and the low byte of
        // "$0003" gives 3.
        QCOMPARE(page->field("Edit4")->text(), QString("12"));
        QCOMPARE(page->field("Edit7")->text(), QString("4"));
        QCOMPARE(page->field("Edit10")->text(), QString("3"));
        // Bit 0x01 of "$0400" is clear, so Shape19's cover shows.
        QVERIFY(!page->block("Shape19")->cover()->isHidden());
        QCOMPARE(cell(185), p185);
        QCOMPARE(cell(160), p160);
    }

    // Every reaction label switches its bit of its word with the high byte kept; each
    // "Operating" moves its cover; blackout start is bit 0x01 of 189 and its shadow carries
    // the click, the reactions' shadows do not.
    void each_label_switches_its_bit_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("bit");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("shadow_clicks");
        // Label i of each block owns bit 1 << i: row 143 with cover Shape19 and row 144 with
        // Shape9. Blackout start has no cover and is the only label whose shadow takes clicks.
        for (int i = 0; i < 8; ++i) {
            QTest::newRow(qPrintable("start failure " + kCaptions[i].trimmed()))
                << kStartFailure[i] << kCaptions[i] << 143 << (1 << i) << "Shape19" << false;
            QTest::newRow(qPrintable("stop failure " + kCaptions[i].trimmed()))
                << kStopFailure[i] << kCaptions[i] << 144 << (1 << i) << "Shape9" << false;
        }
        QTest::newRow("blackout start") << "Label49"
                                        << "  Blackout Start" << 189 << 0x01 << "" << true;
    }
    void each_label_switches_its_bit() {
        QFETCH(QString, label);
        QFETCH(QString, caption);
        QFETCH(int, row);
        QFETCH(int, bit);
        QFETCH(QString, cover);
        QFETCH(bool, shadow_clicks);
        // The label's own bit is always cleared first, while Operating and the high byte A5 stay
        // set. For bit 0x02, 0xA55A & ~0x02 = 0xA558, and adding 0x01 gives 0xA559. For bit 0x01
        // the word stays 0xA55A, so Operating starts clear.
        const int others = (0xA55A & ~bit) | (bit == 0x01 ? 0 : 0x01);  // Operating set but for its own row
        // The other rows hold "$0300", so any stray change to them would show in the final check.
        for (int r : {143, 144, 189}) set_word(r, integer_text::word_text(r == row ? others : 0x0300));
        open();
        BitToggleLabel* l = page->bit(label);
        QCOMPARE(l->text(), caption);
        QCOMPARE(l->colour(), kSilver);
        QCOMPARE(l->shadow->palette().color(QPalette::WindowText), QColor(Qt::black));
        click(l);
        QCOMPARE(cell(row), integer_text::word_text(others | bit));
        QCOMPARE(l->colour(), kLime);
        // Only an Operating label with a cover lifts that cover when it sets its bit.
        if (bit == 0x01 && !cover.isEmpty()) QVERIFY(page->block(cover)->cover()->isHidden());
        // A click on a reaction's shadow leaves the word as it is, so the label itself is clicked
        // again to clear the bit. For blackout start the shadow click already clears it.
        click(l->shadow);
        QCOMPARE(cell(row), integer_text::word_text(shadow_clicks ? others : others | bit));
        if (!shadow_clicks) click(l);
        QCOMPARE(cell(row), integer_text::word_text(others));
        QCOMPARE(l->colour(), kSilver);
        if (bit == 0x01 && !cover.isEmpty()) QVERIFY(!page->block(cover)->cover()->isHidden());
        for (int r : {143, 144, 189})
            if (r != row) QCOMPARE(cell(r), QString("$0300"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void a_cover_lies_over_the_reactions_while_operating_is_clear() {
        // "$0300" has Operating clear, so Shape19's cover lies over the start failure reactions at
        // opening.
        set_word(143, "$0300");
        open();
        auto* cover = page->block("Shape19")->cover();
        QVERIFY(cover->isVisible());
        click_through_window(page->bit("Label45"));  // "Engine Stop" beneath the cover
        // Engine Stop (0x08) is clicked beneath the cover, and the word stays "$0300".
        QCOMPARE(cell(143), QString("$0300"));
        click_through_window(page->bit("Label52"));
        // Operating sets 0x01 ("$0301") and hides the cover.
        QCOMPARE(cell(143), QString("$0301"));
        QVERIFY(cover->isHidden());
        click_through_window(page->bit("Label45"));
        // Engine Stop now sets 0x08 ("$0309"), and BusBarBlock (0x80) then gives "$0389".
        QCOMPARE(cell(143), QString("$0309"));
        click_through_window(page->bit("Label44"));
        QCOMPARE(cell(143), QString("$0389"));
        QCOMPARE(page->bit("Label44")->colour(), kLime);
        QVERIFY(page->isVisible());
    }

    void a_click_on_an_unreadable_word_changes_nothing_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("row");
        QTest::newRow("start failure") << "Label62" << 143;
        QTest::newRow("stop failure") << "Label34" << 144;
        QTest::newRow("blackout start") << "Label49" << 189;
    }
    void a_click_on_an_unreadable_word_changes_nothing() {
        QFETCH(QString, label);
        QFETCH(int, row);
        open();
        const QColor before = page->bit(label)->colour();
        // The click is tried on both an empty cell and "$0G01". Each time the cell and the colour
        // stay as they were, and exactly one conversion_error message names the row and the text.
        for (const QString& text : {QString(), QString("$0G01")}) {
            t->dialogs.clear();
            set_word(row, text);
            click(label);
            QCOMPARE(cell(row), text);
            QCOMPARE(page->bit(label)->colour(), before);
            QCOMPARE(t->dialogs.texts(), QStringList{integer_text::conversion_error(row, text)});
        }
    }

    void the_switch_on_release_link_opens_the_synchronisation_page() {
        open();
        auto* link = page->find<LinkLabel>("ReleaseLink");
        QCOMPARE(link->text(), QString("switch-on release, Par 185"));
        // The link text is drawn in orange, 255, 128, 0.
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(255, 128, 0));
        click(link);
        // The click shows SyncroForm and hides both this page and main.
        QVERIFY(t->windows.find("SyncroForm")->isVisible());
        QVERIFY(!page->isVisible());
        QVERIFY(!main->isVisible());
    }

    void headings_are_underlined() {
        const QStringList titles = {
            "Starting/Stopping attempts", "Startfailure", "Stopfailure", "Blackout start", "Start Block",
            "Engine Cooldown time"};
        QStringList found;
        // Heading1 to Heading6 must each be underlined and must carry the titles in this order.
        for (int i = 1; i <= 6; ++i) {
            QLabel* heading = page->label(QString("Heading%1").arg(i));
            QVERIFY(heading->font().underline());
            found << heading->text();
        }
        QCOMPARE(found, titles);
    }
};

// QTEST_MAIN builds the application and runs every private slot, and runs a slot that has a _data
// twin once per data row.
QTEST_MAIN(StartStopPageTest)
#include "tst_startstop_page.moc"
