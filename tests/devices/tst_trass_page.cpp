// The transformer-secondary device page: its byte fields and the three "Up" fields of
// one busbar.
#include "devices/trass_page.h"
#include "tests/devices/device_page_test.h"

namespace {
// The three fields that all edit the high byte of Par. 162, the "up" busbar. Each must show what
// is typed into any other.
const QStringList kGroupC = {"Edit3", "Edit1", "Edit6"};
}

class TrassPageTest : public DevicePageTest<TTrasSform> {
    Q_OBJECT

private slots:
    void opening_shows_the_bytes() {
        open();
        // They read 30, the $1E above the $14 of Par. 162. Edit5 shows that $14 as 20, and Edit2
        // shows the 12 in the high byte of Par. 161.
        QCOMPARE(shown(kGroupC), QStringList(QList<QString>(3, "30")));
        QCOMPARE(shown("Edit5"), QString("20"));
        QCOMPARE(shown("Edit7"), QString("30"));
        QCOMPARE(shown("Edit2"), QString("12"));
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    void each_field_writes_its_byte_data() {
        byte_field_columns();
        // 4 replaces the high byte of $0C01, and the low $01 stays.
        QTest::newRow("Edit2 device number") << "Edit2" << 161 << "4"
                                             << "$0401";
        // 40 is $28 in the high byte, and the low $14 stays.
        QTest::newRow("Edit3 up") << "Edit3" << 162 << "40"
                                  << "$2814";
        QTest::newRow("Edit1 up") << "Edit1" << 162 << "40"
                                  << "$2814";
        QTest::newRow("Edit6 up") << "Edit6" << 162 << "127"
                                  << "$7F14";
        // Edit5 is the low byte of the same word: 15 is $0F, so $1E14 becomes $1E0F.
        QTest::newRow("Edit5 down") << "Edit5" << 162 << "15"
                                    << "$1E0F";
        // Zero clears the low byte of Par. 91 and keeps its high $0A.
        QTest::newRow("Edit7 down3") << "Edit7" << 91 << "0"
                                     << "$0A00";
    }
    void each_field_writes_its_byte() { check_byte_field(); }

    void the_up_busbar_shows_in_its_mirrors_data() {
        mirror_columns();
        for (const QString& f : kGroupC)
            QTest::addRow("40 into %s", qPrintable(f)) << f << "40"
                                                       << "$2814"
                                                       << "40" << QStringList{};
        // 999 does not fit a byte. The range message shows, the word stays $1E14 and every mirror
        // returns to 30.
        QTest::newRow("999 into Edit1") << "Edit1"
                                        << "999"
                                        << "$1E14"
                                        << "30" << QStringList{ByteField::kRange};
        // Emptied, the high byte becomes 0 ($0014), while the mirrors show an empty text instead
        // of 0.
        QTest::newRow("emptied Edit6") << "Edit6"
                                       << ""
                                       << "$0014"
                                       << "" << QStringList{};
    }
    // Runs each row above against Par. 162 and the three fields of kGroupC.
    void the_up_busbar_shows_in_its_mirrors() { check_mirror_group(162, kGroupC); }

    void laid_out_as_given() {
        // Every position is compared exactly, so any moved control fails this slot.
        const std::pair<const char*, QPoint> at[] = {{"Edit2", {792, 336}}, {"Edit3", {616, 472}},
                                                     {"Edit5", {616, 432}}, {"Edit1", {888, 464}},
                                                     {"Edit7", {888, 424}}, {"Edit6", {1192, 392}}};
        for (const auto& [name, pos] : at) QCOMPARE(widget(name)->pos(), pos);
        QCOMPARE(widget("Image1")->geometry(), QRect(416, 16, 777, 649));
        QCOMPARE(widget("Image2")->x(), 280);
        QCOMPARE(page->label("Label9")->text(), QString("Transformer Secondary"));
        check_lines(
            {QString::fromUtf8("by breakers etc. An unique Busbar Number must be assigned to any "),
             QString::fromUtf8(
                 "(normally unique) combination of „up“ and „down“ parameters (Par 161). The breaker´s position "),
             QString::fromUtf8(
                 "by these parameters. Remark: It seems to make no difference for tiebreakers, if „up“ and"),
             QString::fromUtf8(" „down“ values are exchanged. As a simple rule: Power should be indicated positive, "
                               "when power is transferred from „up“ to „down“!"),
             QString::fromUtf8("Subnet number is calculated according to the following:"),
             QString::fromUtf8("1. Subnet number is the lowest Device. No. (Par.161) carried by any of the generators "
                               "feeding this subnet."),
             QString::fromUtf8(" A Subnet Number is assigned to every device."),
             QString::fromUtf8("2. Subnet Number is only influenced by closed switching devices.")});
    }
};

QTEST_MAIN(TrassPageTest)
#include "tst_trass_page.moc"
