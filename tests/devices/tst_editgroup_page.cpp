// The device page of transformers, motors, filters, HR earthing and 3-winding
// transformers: its byte fields, the device number placed by the type, and the links to
// the preferential trip page.
#include "devices/editgroup_page.h"
#include "tests/devices/device_page_test.h"

// Tests the group device page with TripForm as the target of both orange links. Type $0C0A holds
// device number 12 (0x0C) in the high byte and type 10 in the low byte.
class EditGroupPageTest : public DevicePageTest<TEditGroup> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"TripForm"}; }

    void fill_table() override {
        DevicePageTest::fill_table();
        set_word(161, "$0C0A");
    }
    // Edit2 shows the device number, and its position is what the type changes.
    QPoint number_at() const { return widget("Edit2")->pos(); }

private slots:
    // Edit2 shows the high byte of 161 (0x0C = 12). Edit3 and Edit5 show the high and low bytes of
    // 162, and Edit7 the low byte of 91.
    void opening_shows_the_bytes() {
        open();
        QCOMPARE(shown("Edit2"), QString("12"));
        QCOMPARE(shown("Edit3"), QString("30"));
        QCOMPARE(shown("Edit5"), QString("20"));
        QCOMPARE(shown("Edit7"), QString("30"));
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    // Each field rewrites one byte and keeps the other. "9" in Edit2 gives $090A, keeping type 10,
    // and "13" in Edit3 gives $0D14.
    void each_field_writes_its_byte_data() {
        byte_field_columns();
        QTest::newRow("Edit2 device number") << "Edit2" << 161 << "9"
                                             << "$090A";
        QTest::newRow("Edit3 up") << "Edit3" << 162 << "13"
                                  << "$0D14";
        QTest::newRow("Edit5 down") << "Edit5" << 162 << "250"
                                    << "$1EFA";
        QTest::newRow("Edit7 down3") << "Edit7" << 91 << "17"
                                     << "$0A11";
    }
    void each_field_writes_its_byte() { check_byte_field(); }

    // The device number beside the device's picture; a transformer (10) leaves it where
    // the type shown before put it.
    void the_device_number_is_placed_by_the_type_data() {
        // Codes are applied in order, and the place after the last one is checked. "14, 10, 12"
        // ends where 12 puts it, and "11, then 10" stays where 11 put it.
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("10 at first") << QList<int>{10} << QPoint(912, 392);
        QTest::newRow("11") << QList<int>{11} << QPoint(744, 510);
        QTest::newRow("12") << QList<int>{12} << QPoint(960, 512);
        QTest::newRow("13") << QList<int>{13} << QPoint(960, 512);
        QTest::newRow("14") << QList<int>{14} << QPoint(608, 550);
        QTest::newRow("11, then 10") << QList<int>{11, 10} << QPoint(744, 510);
        QTest::newRow("14, 10, 12") << QList<int>{14, 10, 12} << QPoint(960, 512);
        QTest::newRow("an unreadable type leaves it") << QList<int>{13, -1} << QPoint(960, 512);
    }
    void the_device_number_is_placed_by_the_type() {
        QFETCH(QList<int>, codes);
        QFETCH(QPoint, at);
        for (int code : codes) {
            // The code is written as two upper-case hex digits after $0C: 10 gives "$0C0A" and 14
            // gives "$0C0E". A negative code writes "$0CXY", which cannot be read.
            set_word(161, code < 0 ? "$0CXY" : QString("$0C%1").arg(code, 2, 16, QChar('0')).toUpper());
            open();
            page->hide();
        }
        QCOMPARE(number_at(), at);
        // The frame and label move with the number at fixed offsets. With the number at (744,
        // 510), Bevel2 lands at (624, 502).
        QCOMPARE(widget("Bevel2")->pos(), at + QPoint(-120, -8));
        QCOMPARE(widget("Label2")->pos(), at + QPoint(-112, 0));
        // Placing the number reads the type only, so the device-number byte is still $0C.
        QCOMPARE(cell(161).left(3), QString("$0C"));  // only read
    }

    void the_orange_links_show_the_trip_page_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("Only with MIR700#3:15") << "Label11";
        QTest::newRow(" active (DI 7)") << "Label12";
    }
    // Either link hides the group page and shows TripForm, and main stays hidden throughout.
    void the_orange_links_show_the_trip_page() {
        QFETCH(QString, link);
        open();
        QVERIFY(!main->isVisible());
        click(link);
        QVERIFY(stand_in("TripForm")->isVisible());
        QVERIFY(page->isHidden());
        QVERIFY(!main->isVisible());
    }

    void laid_out_as_given() {
        const std::pair<const char*, QPoint> at[] = {
            {"Edit2", {912, 392}}, {"Edit3", {592, 288}}, {"Edit5", {856, 640}}, {"Edit7", {1192, 288}}};
        for (const auto& [name, pos] : at) QCOMPARE(widget(name)->pos(), pos);
        QCOMPARE(widget("Image1")->geometry(), QRect(632, 232, 601, 273));
        QCOMPARE(widget("Image2")->geometry(), QRect(648, 421, 177, 289));
        QCOMPARE(widget("Image3")->geometry(), QRect(768, 440, 201, 161));
        QCOMPARE(widget("Image4")->geometry(), QRect(992, 436, 142, 169));
        QCOMPARE(widget("Label11")->pos(), QPoint(1094, 328));
        // Further right only where the type of the first note reaches its blank.
        QVERIFY(widget("Label12")->x() >= 1206);
        QCOMPARE(widget("Label12")->y(), 328);
        QCOMPARE(page->label("Label11")->palette().color(QPalette::WindowText), QColor(255, 128, 0));
        // The note lines are compared verbatim, typographic quotes included, so they are built
        // from UTF-8.
        check_lines(
            {QString::fromUtf8("by breakers etc. An unique Busbar Number must be assigned to any "),
             QString::fromUtf8(
                 "(normally unique) combination of „up“ and „down“ parameters (Par 161). The breaker`s position "),
             QString::fromUtf8("Subnet number is calculated according to the following scheme:"),
             QString::fromUtf8("1. Subnet number is the lowest device. Number (Par.161) carried by any of the "
                               "generators feeding this subnet."),
             QString::fromUtf8(" A Subnet Number is assigned to every device.")});
    }
};

QTEST_MAIN(EditGroupPageTest)
#include "tst_editgroup_page.moc"
