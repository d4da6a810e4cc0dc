// Integer texts and the Windows-1252 codec.
#include "core/model/codec.h"
#include "core/model/integer_text.h"

#include <QStringDecoder>
#include <QtTest>

// Tests the integer_text parser and formatters, and the Windows-1252 codec in both directions.
class IntegerTextTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "123" << true << 123;
        QTest::newRow("negative") << "-45" << true << -45;
        QTest::newRow("plus sign") << "+7" << true << 7;
        // Hex is written with a "$" prefix in either letter case, or with "0x".
        QTest::newRow("hex word") << "$FFFF" << true << 65535;
        QTest::newRow("hex lower") << "$00ff" << true << 255;
        QTest::newRow("0x") << "0x10" << true << 16;
        // Eight hex digits are taken as a 32-bit pattern, so FFFFFFFF wraps to -1; nine digits are
        // refused further down.
        QTest::newRow("eight hex digits wrap") << "$FFFFFFFF" << true << -1;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("dollar alone") << "$" << false << 0;
        QTest::newRow("minus alone") << "-" << false << 0;
        // A sign is accepted only at the front, and only when at least one digit follows it.
        QTest::newRow("1-2") << "1-2" << false << 0;
        QTest::newRow("blank") << " 5" << false << 0;
        QTest::newRow("fraction") << "1.5" << false << 0;
        // 2147483648 is one past the largest int and is refused, while -2147483648 is accepted:
        // the accepted decimal range is exactly that of a 32-bit int.
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("smallest") << "-2147483648" << true << INT32_MIN;
        QTest::newRow("nine hex digits") << "$123456789" << false << 0;
        QTest::newRow("hex letter in decimal") << "12A" << false << 0;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        const auto v = integer_text::parse(text);
        QCOMPARE(v.has_value(), ok);
        if (ok) QCOMPARE(*v, value);
    }

    void hex4_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("small") << 0x12 << "0012";
        QTest::newRow("word") << 0xFFFF << "FFFF";
        // Four digits are a minimum, not a maximum. -1 is FFFFFFFF as 32 bits and keeps its last
        // four digits, -2 gives FFFE, and 0x12345 keeps all five digits.
        QTest::newRow("negative keeps last four of eight") << -1 << "FFFF";
        QTest::newRow("-2") << -2 << "FFFE";
        QTest::newRow("five digits stay") << 0x12345 << "12345";
    }
    void hex4() {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(integer_text::hex4(value), text);
    }

    void word_text_is_always_five_characters() {
        QCOMPARE(integer_text::word_text(0x1236), QString("$1236"));
        QCOMPARE(integer_text::word_text(-1), QString("$FFFF"));
        // Unlike hex4, word_text cuts to four digits: 0x12345 gives "$2345".
        QCOMPARE(integer_text::word_text(0x12345), QString("$2345"));
    }

    void codec_round_trips_every_byte() {
        QByteArray all;
        // All 256 byte values; decoding and then encoding must give back the identical bytes.
        for (int b = 0; b < 256; ++b) all.append(char(b));
        const QString text = codec::from_1252(all);
        QCOMPARE(codec::to_1252(text), all);
        QCOMPARE(text.at(0x80), QChar(0x20AC));
        QCOMPARE(text.at(0xB4), QChar(0x00B4));  // the acute accent of "You´re"
    }

    void codec_agrees_with_the_platform() {
        QStringDecoder platform("windows-1252");
        // Skips rather than fails when this Qt build has no decoder for the codec.
        if (!platform.isValid()) QSKIP("this Qt has no Windows-1252 codec");
        QByteArray printable;
        for (int b = 0x20; b < 256; ++b)
            if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) printable.append(char(b));
        QCOMPARE(codec::from_1252(printable), QString(platform(printable)));
    }

    void codec_marks_characters_it_cannot_write() {
        // encodable_1252 is true only when every character has a byte in the codec.
        QVERIFY(codec::encodable_1252(QString::fromUtf8("„Grad“ °C")));
        QVERIFY(!codec::encodable_1252(QString::fromUtf8("Ω")));
        // A character the codec cannot write is encoded as "?".
        QCOMPARE(codec::to_1252(QString::fromUtf8("Ω")), QByteArray("?"));
    }
};

// A QCoreApplication is created, with no widgets.
QTEST_GUILESS_MAIN(IntegerTextTest)
#include "tst_integer_text.moc"
