// The generator device page: its byte fields, the device number's mirror group and
// "Down3" read from a decimal word.
#include "devices/graphic_page.h"
#include "tests/devices/device_page_test.h"

namespace {
// The four fields that all edit the high byte of Par. 161, the device number. A value typed into
// any one of them must show in the other three.
const QStringList kGroupA = {"Edit1", "Edit2", "Edit4", "Edit6"};
}

class GraphicPageTest : public DevicePageTest<TGraphicForm> {
    Q_OBJECT

private slots:
    void opening_shows_the_bytes() {
        open();
        // All four mirrors read 12, the high byte of the $0C01 that Par. 161 starts with. Edit3
        // and Edit5 are the low and high bytes of Par. 162 ($1E14), and Edit7 is the low byte of
        // Par. 91.
        QCOMPARE(shown(kGroupA), QStringList(QList<QString>(4, "12")));
        QCOMPARE(shown("Edit3"), QString("20"));
        QCOMPARE(shown("Edit5"), QString("30"));
        QCOMPARE(shown("Edit7"), QString("30"));
        // Opening may raise no message box.
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    void each_field_writes_its_byte_data() {
        byte_field_columns();
        // Each row gives the field, its parameter row, the typed text and the expected word. Only
        // the field's own byte changes: 7 turns $0C01 into $0701, and the low $01 is kept.
        QTest::newRow("Edit1 device number") << "Edit1" << 161 << "7"
                                             << "$0701";
        QTest::newRow("Edit2 up") << "Edit2" << 161 << "13"
                                  << "$0D01";
        QTest::newRow("Edit4 up") << "Edit4" << 161 << "7"
                                  << "$0701";
        QTest::newRow("Edit6 up") << "Edit6" << 161 << "255"
                                  << "$FF01";
        // Edit3 writes the low byte. 21 is $15, so $1E14 becomes $1E15 and the high $1E is
        // untouched.
        QTest::newRow("Edit3 down") << "Edit3" << 162 << "21"
                                    << "$1E15";
        // Edit5 holds the high byte of the same word, so 0 leaves $0014.
        QTest::newRow("Edit5 down2") << "Edit5" << 162 << "0"
                                     << "$0014";
        // 127 is $7F in the low byte of Par. 91, and the $0A above it stays.
        QTest::newRow("Edit7 down3") << "Edit7" << 91 << "127"
                                     << "$0A7F";
    }
    void each_field_writes_its_byte() { check_byte_field(); }

    void the_device_number_shows_in_its_mirrors_data() {
        mirror_columns();
        for (const QString& f : kGroupA)
            QTest::addRow("7 into %s", qPrintable(f)) << f << "7"
                                                      << "$0701"
                                                      << "7" << QStringList{};
        // Key by key: "30" was stored, but the entry ends on "300", which is refused: the word
        // is as before the entry and every member shows 12 again.
        QTest::newRow("300 into Edit4") << "Edit4"
                                        << "300"
                                        << "$0C01"
                                        << "12" << QStringList{ByteField::kRange};
        // An emptied field writes 0 into its byte ($0001), yet every mirror shows an empty text
        // rather than 0.
        QTest::newRow("emptied Edit6") << "Edit6"
                                       << ""
                                       << "$0001"
                                       << "" << QStringList{};
    }
    // Runs each row above against Par. 161 and the four fields of kGroupA.
    void the_device_number_shows_in_its_mirrors() { check_mirror_group(161, kGroupA); }

    void down3_of_a_decimal_word_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // Only the low byte is shown: $0A1E gives $1E, which is 30.
        QTest::newRow("a word shows its low byte") << "$0A1E"
                                                   << "30";
        // A cell in plain decimal is shown as it stands, even above 255.
        QTest::newRow("a decimal text shows whole") << "300"
                                                    << "300";
        // A word of one byte has $1E as its low byte.
        QTest::newRow("a short word") << "$1E"
                                      << "30";
        QTest::newRow("empty") << ""
                               << "";
    }
    void down3_of_a_decimal_word() {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        set_word(91, value);
        open();
        QCOMPARE(this->shown("Edit7"), shown);
        QCOMPARE(cell(91), value);  // opening writes nothing
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    // Par. 91 the loaded file lacks (the row holds the "0" a load puts there): "Down3" shows
    // "n.a." as its byte field does, not the 0 nobody gave.
    void down3_of_a_word_the_file_lacks() {
        set(91, "0");
        t->state.grid1.set_given(91, false);
        open();
        QCOMPARE(shown("Edit7"), QString("n.a."));
        QCOMPARE(cell(91), QString("0"));
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    // The decimal 300 is $012C. Typing 5 replaces only the low byte and stores the result as a hex
    // word, $0105, with the $01 kept.
    void an_edit_of_a_decimal_down3_writes_a_word() {
        set_word(91, "300");
        open();
        type("Edit7", "5");
        QCOMPARE(cell(91), QString("$0105"));
    }

    // Positions, the image's geometry and the help texts are compared exactly, so moving any
    // control or editing any text of the page fails this slot.
    void laid_out_as_given() {
        const std::pair<const char*, QPoint> at[] = {
            {"Edit1", {720, 576}}, {"Edit2", {592, 416}},  {"Edit3", {592, 368}}, {"Edit4", {760, 416}},
            {"Edit5", {760, 336}}, {"Edit6", {1032, 416}}, {"Edit7", {1032, 336}}};
        for (const auto& [name, pos] : at) QCOMPARE(widget(name)->pos(), pos);
        QCOMPARE(widget("Image1")->geometry(), QRect(336, 64, 729, 665));
        QCOMPARE(page->label("Label9")->text(), QString(" Generator"));
        check_lines(
            {QString::fromUtf8("by breakers etc. An unique Busbar No. must be assigned to any "),
             QString::fromUtf8("Any network part enclosed by breakers gets a number between 0 and 127.The BusBar "
                               "Number should be between 13 and 127($7F)."),
             QString::fromUtf8(
                 "(normally unique) combination of „up“ and „down“ parameters (Par 161). The breaker's position "),
             QString::fromUtf8("scheme:"), QString::fromUtf8(" A Subnet No. is assigned to every device."),
             QString::fromUtf8("4. Opened tiebreakers and coupling devices carry Subnet Number 250."),
             QString::fromUtf8("Only with MIR700#3:16"), QString::fromUtf8(" active (DI 8)"),
             QString::fromUtf8("Only with MIR700#3:15"), QString::fromUtf8(" active (DI 7)")});
    }
};

QTEST_MAIN(GraphicPageTest)
#include "tst_graphic_page.moc"
