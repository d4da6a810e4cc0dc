// store_parameter_value and the limit check: what reaches column 2 and which boxes show.
#include "core/model/app_state.h"
#include "core/model/integer_text.h"
#include "tests/support/expected.h"
#include "tests/support/recording_dialogs.h"

#include <QtTest>

using namespace expected;

namespace {}

// Row 15 holds 50 with limits 0 to 100 before each test; the RecordingDialogs collect every box,
// so a test compares the cell and the list of shown texts.
class ValueStoreTest : public QObject {
    Q_OBJECT
    RecordingDialogs dialogs;
    std::unique_ptr<AppState> state;

    // The description is written into the warning right after the number, so the default's leading
    // blank gives the double space in "Parameter 15  Test [%]".
    void set_row(int n, const QString& value, const QString& max, const QString& min,
                 const QString& description = " Test [%]") {
        state->grid1.set_cell(kValue, n, value);
        state->grid1.set_cell(kMaximum, n, max);
        state->grid1.set_cell(kMinimum, n, min);
        state->grid1.set_cell(kDescription, n, description);
    }

private slots:
    void init() {
        dialogs = RecordingDialogs();
        state = std::make_unique<AppState>(dialogs);
        // Refused input leaves this "50" in the cell, which is how the rows below tell a refusal
        // from a store.
        set_row(15, "50", "100", "0");
    }

    // Decimal-path rows (hex false) for row 15: the typed text, the value expected in kValue
    // afterwards and the boxes in the order shown.
    void store_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");

        const QString over = "Parameter 15  Test [%] outside from the limits (0...100).";
        QTest::newRow("in limits") << "12" << false << "12" << QStringList{};
        // Empty text and a lone minus are stored and not checked, as a value still being typed.
        QTest::newRow("empty stores, no warning") << "" << false << "" << QStringList{};
        QTest::newRow("minus alone not checked") << "-" << false << "-" << QStringList{};
        // "n.a." is refused like other non-numbers but shows no box.
        QTest::newRow("n.a. refused silently") << "n.a." << false << "50" << QStringList{};
        QTest::newRow("12a refused") << "12a" << false << "50" << QStringList{kInvalid};
        QTest::newRow("+5 refused") << "+5" << false << "50" << QStringList{kInvalid};
        QTest::newRow("leading blank refused") << " 5" << false << "50" << QStringList{kInvalid};
        // Both limits are inclusive: 100 and 0 pass without a warning.
        QTest::newRow("equal to maximum") << "100" << false << "100" << QStringList{};
        QTest::newRow("equal to minimum") << "0" << false << "0" << QStringList{};
        // A value outside the limits is still stored; the check only warns.
        QTest::newRow("above maximum stays stored") << "101" << false << "101" << QStringList{over};
        QTest::newRow("below minimum") << "-1" << false << "-1"
                                       << QStringList{"Parameter 15  Test [%] outside from the limits (0...100)."};
        // The refused "x" leaves 50, which lies inside 0 to 100, so only kInvalid is shown.
        QTest::newRow("refused text checks the kept value") << "x" << false << "50" << QStringList{kInvalid};
        // "1-2" and "--" pass the store but cannot be converted by the limit check, which then
        // shows the conversion error instead of a limit warning.
        QTest::newRow("1-2 stored, conversion error, no warning")
            << "1-2" << false << "1-2" << QStringList{integer_text::conversion_error("1-2")};
        QTest::newRow("-- stored, conversion error")
            << "--" << false << "--" << QStringList{integer_text::conversion_error("--")};
        QTest::newRow("hex lower case capitalised") << "$12ab" << false << "$12AB" << QStringList{};
        // A decimal parameter takes "$" and one to four hexadecimal digits; other text is no
        // number, refused with the hex path's report where it has other characters.
        QTest::newRow("hex invalid refused and reported")
            << "$12G4" << false << "50" << QStringList{"Parameter $12G4: This value is invalid"};
        QTest::newRow("dollar after digits refused") << "3$" << false << "50" << QStringList{kInvalid};
        QTest::newRow("dollar alone refused") << "$" << false << "50" << QStringList{kInvalid};
        QTest::newRow("five hex digits refused") << "$12345" << false << "50" << QStringList{kInvalid};
        // $FFFF is 65535, above the maximum 100, yet no warning shows: text with "$" is not
        // checked against the limits.
        QTest::newRow("hex path never checks limits") << "$FFFF" << false << "$FFFF" << QStringList{};
        QTest::newRow("dollar inside refused") << "1$2" << false << "50" << QStringList{kInvalid};
    }
    void store() {
        QFETCH(QString, text);
        QFETCH(bool, hex);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        // store_parameter_value returns 0 for every row, refused or not.
        QCOMPARE(state->store_parameter_value(text, 15, hex), 0);
        QCOMPARE(state->grid1.cell(kValue, 15), stored);
        QCOMPARE(dialogs.texts(), messages);
    }

    // Bit words and byte pairs store through the hex path as typed; a decimal parameter
    // stored through it (the rated values, the start and stop conditions) takes numbers
    // without a sign only.
    void hex_flag_data() {
        // Rows for row 160 stored with hex true; the maximum makes it a word parameter ("$FFFF")
        // or a decimal one ("100").
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        const QString word = "$FFFF", decimal = "100";
        QTest::newRow("word: without dollar as typed") << word << "12AB"
                                                       << "12AB" << QStringList{};
        QTest::newRow("word: a to f in capitals") << word << "$12ab"
                                                  << "$12AB" << QStringList{};
        // Unlike the decimal case, a word keeps "1x" in the cell and only then reports it.
        QTest::newRow("word: other letters stored, then reported")
            << word << "1x"
            << "1x" << QStringList{"Parameter 1x: This value is invalid"};
        QTest::newRow("decimal: a number") << decimal << "60"
                                           << "60" << QStringList{};
        // The hex path skips the limit check, so 4000 stays without a warning.
        QTest::newRow("decimal: above the maximum, no limit check") << decimal << "4000"
                                                                    << "4000" << QStringList{};
        // A sign is refused on a decimal parameter stored through the hex path, with the hex
        // path's report naming the text.
        QTest::newRow("decimal: negative refused and reported")
            << decimal << "-5"
            << "50" << QStringList{"Parameter -5: This value is invalid"};
        QTest::newRow("decimal: hexadecimal") << decimal << "$1f4"
                                              << "$1F4" << QStringList{};
        QTest::newRow("decimal: empty while typing") << decimal << ""
                                                     << "" << QStringList{};
        QTest::newRow("decimal: a lone minus reported") << decimal << "-"
                                                        << "50" << QStringList{"Parameter -: This value is invalid"};
        QTest::newRow("decimal: 50a refused") << decimal << "50a"
                                              << "50" << QStringList{kInvalid};
        QTest::newRow("decimal: 12AB refused") << decimal << "12AB"
                                               << "50" << QStringList{kInvalid};
        // Other characters than "$", digits and A to F: the hex path's report.
        QTest::newRow("decimal: other letters reported") << decimal << "1x"
                                                         << "50" << QStringList{"Parameter 1x: This value is invalid"};
        QTest::newRow("decimal: bad hex reported") << decimal << "$12G4"
                                                   << "50" << QStringList{"Parameter $12G4: This value is invalid"};
        QTest::newRow("decimal: a lone dollar refused") << decimal << "$"
                                                        << "50" << QStringList{kInvalid};
        QTest::newRow("decimal: minus and dollar reported")
            << decimal << "-$1"
            << "50" << QStringList{"Parameter -$1: This value is invalid"};
        QTest::newRow("decimal: minus inside reported") << decimal << "1-2"
                                                        << "50" << QStringList{"Parameter 1-2: This value is invalid"};
        // Eleven digits are refused as no number rather than stored.
        QTest::newRow("decimal: too long for a number") << decimal << "99999999999"
                                                        << "50" << QStringList{kInvalid};
        QTest::newRow("decimal: n.a. refused silently") << decimal << "n.a."
                                                        << "50" << QStringList{};
    }
    void hex_flag() {
        QFETCH(QString, maximum);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        // The minimum follows the maximum's form: "$0000" for a word, "0" for a decimal parameter.
        set_row(160, "50", maximum, maximum.startsWith('$') ? "$0000" : "0");
        QCOMPARE(state->store_parameter_value(text, 160, true), 0);
        QCOMPARE(state->grid1.cell(kValue, 160), stored);
        QCOMPARE(dialogs.texts(), messages);
    }

    // 200 lies above the maximum 100, giving exactly one box of Kind::Warning.
    void warning_is_a_warning_box() {
        state->store_parameter_value("200", 15, false);
        QCOMPARE(dialogs.texts(Dialogs::Kind::Warning).size(), 1);
    }

    // With skip_limit_check set, 500 is stored with no box of any kind.
    void skip_limit_check_stores_silently() {
        state->skip_limit_check = true;
        state->store_parameter_value("500", 15, false);
        QCOMPARE(state->grid1.cell(kValue, 15), QString("500"));
        QVERIFY(dialogs.shown.isEmpty());
    }

    void limits_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("min");
        QTest::addColumn<bool>("warns");
        // Rows for check_parameter_limits alone: "$FFFF" is read as 65535, so 65535 passes, while
        // 65536 and -1 fall outside $0000 to $FFFF.
        QTest::newRow("hex maximum counts as 65535") << "65535"
                                                     << "$FFFF"
                                                     << "$0000" << false;
        QTest::newRow("above hex maximum") << "65536"
                                           << "$FFFF"
                                           << "$0000" << true;
        QTest::newRow("negative below hex minimum") << "-1"
                                                    << "$FFFF"
                                                    << "$0000" << true;
        // An empty bound is skipped rather than read as zero: 999 passes with no maximum and -999
        // with no minimum.
        QTest::newRow("empty maximum skips") << "999"
                                             << ""
                                             << "0" << false;
        QTest::newRow("empty minimum skips") << "-999"
                                             << "100"
                                             << "" << false;
        // Signed limits -30 to 10 take -20.
        QTest::newRow("signed limits") << "-20"
                                       << "10"
                                       << "-30" << false;
    }
    void limits() {
        QFETCH(QString, value);
        QFETCH(QString, max);
        QFETCH(QString, min);
        QFETCH(bool, warns);
        set_row(7, value, max, min, " Bits");
        state->check_parameter_limits(7);
        QCOMPARE(dialogs.texts(Dialogs::Kind::Warning).size(), warns ? 1 : 0);
        // The check leaves the cell as it was; it only shows or withholds the warning.
        QCOMPARE(state->grid1.cell(kValue, 7), value);
    }

    void warning_inserts_limits_as_stored() {
        set_row(9, "70000", "$FFFF", "$0000", " Word");
        state->check_parameter_limits(9);
        // The limits appear as their stored texts, "$0000" and "$FFFF", not as decimals; 70000
        // lies above 65535.
        QCOMPARE(dialogs.texts(), QStringList{"Parameter 9  Word outside from the limits ($0000...$FFFF)."});
    }

    // Only a to f are raised; g and z stay lower case.
    void upper_case_hex_only_touches_a_to_f() { QCOMPARE(AppState::upper_case_hex("$abcdefgz"), QString("$ABCDEFgz")); }

    // Row 1 gets 5, row 2 has no slot, row 3 gets "$00FF"; with row_count 3 all three rows are
    // copied.
    void copy_device_to_grid_fills_and_sets_baseline() {
        state->row_count = 3;
        state->device_tables[1].set_slot(1, 2, "5");
        state->device_tables[1].set_slot(3, 2, "$00FF");
        state->copy_device_to_grid(1);
        QCOMPARE(state->grid1.cell(kValue, 2), QString("0"));  // an empty slot becomes "0"
        QCOMPARE(state->grid1.cell(kValue, 3), QString("$00FF"));
        QCOMPARE(state->grid1.cell(kLoaded, 1), QString("5"));  // outside a project column 1 too
        // grid2 takes the same values, indexed by row, as the baseline.
        QCOMPARE(state->grid2.at(3), QString("$00FF"));
        // kNumber is filled with the row number.
        QCOMPARE(state->grid1.cell(kNumber, 3), QString("3"));

        state->project_mode = true;
        state->grid1.set_cell(kLoaded, 1, "read");
        state->device_tables[1].set_slot(1, 2, "6");
        state->copy_device_to_grid(1);
        QCOMPARE(state->grid1.cell(kLoaded, 1), QString("read"));  // a project keeps column 1
        QCOMPARE(state->grid1.cell(kValue, 1), QString("6"));
    }

    // Rows 601 and -1 lie outside the table, so writes to them are dropped and reads give an empty
    // string; 600 is still a row and keeps its text, and column 6 reads empty.
    void rows_outside_the_table_read_empty_and_ignore_writes() {
        state->grid1.set_cell(kValue, 601, "x");
        state->grid1.set_cell(kValue, -1, "x");
        QCOMPARE(state->grid1.cell(kValue, 601), QString());
        QCOMPARE(state->grid1.cell(6, 1), QString());
        state->grid1.set_cell(kValue, 600, "last");
        QCOMPARE(state->grid1.cell(kValue, 600), QString("last"));
    }
};

QTEST_GUILESS_MAIN(ValueStoreTest)
#include "tst_value_store.moc"
