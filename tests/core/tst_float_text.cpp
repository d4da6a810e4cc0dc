// Computed values as text: the general number format and the numbers it reads.
#include "core/model/float_text.h"

#include <QtTest>

// Data-driven tests of float_text: general writes a double with a chosen decimal separator, and
// parse reads text back with one. Each check function takes its rows from the matching _data
// function.
class FloatTextTest : public QObject {
    Q_OBJECT
private slots:
    void general_format_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("text");
        // A whole number comes out with no separator and no trailing zeros.
        QTest::newRow("whole") << 380.0 << "."
                               << "380";
        QTest::newRow("fraction, point") << 641.7 << "."
                                         << "641.7";
        QTest::newRow("fraction, comma") << 641.7 << ","
                                         << "641,7";
        // One third shows fifteen significant digits, so the general format rounds to fifteen and
        // prints no more.
        QTest::newRow("fifteen digits") << 1.0 / 3 << "."
                                        << "0.333333333333333";
        QTest::newRow("negative") << -0.1 << "."
                                  << "-0.1";
        QTest::newRow("zero") << 0.0 << "."
                              << "0";
        // This row and the next bound the switch to scientific notation: 0.00001 still prints as
        // fixed, while 0.0000015 becomes mantissa and exponent. The chosen separator also goes
        // into the mantissa, as in 1,5E-6.
        QTest::newRow("0.00001 still fixed") << 0.00001 << "."
                                             << "0.00001";
        QTest::newRow("smaller is scientific") << 0.0000015 << ","
                                               << "1,5E-6";
        QTest::newRow("fifteen digits still fixed") << 123456789012345.0 << "."
                                                    << "123456789012345";
        // A nineteen-digit value goes scientific with fifteen significant digits: ...345|6789
        // rounds up to ...346. The exponent is written as E18, with no plus sign and no padding.
        QTest::newRow("more is scientific") << 1234567890123456789.0 << "."
                                            << "1.23456789012346E18";
    }
    void general_format() {
        QFETCH(double, value);
        QFETCH(QString, point);
        QFETCH(QString, text);
        // The separator column holds one-character strings, so its first character is passed on as
        // a QChar.
        QCOMPARE(float_text::general(value, point.at(0)), text);
    }

    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("point");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "400"
                                 << "." << true << 400.0;
        QTest::newRow("signed") << "-5"
                                << "." << true << -5.0;
        QTest::newRow("the system's separator") << "12,5"
                                                << "," << true << 12.5;
        // The separator must match the one given: "12,5" read with "." is refused, not read as 12
        // or as 125.
        QTest::newRow("another separator") << "12,5"
                                           << "." << false << 0.0;
        QTest::newRow("exponent") << "1E3"
                                  << "." << true << 1000.0;
        QTest::newRow("empty") << ""
                               << "." << false << 0.0;
        // A "$" hex text, which integer_text accepts, is not a number here.
        QTest::newRow("hexadecimal") << "$01B8"
                                     << "." << false << 0.0;
        QTest::newRow("letters") << "50A"
                                 << "." << false << 0.0;
        // A leading blank is not trimmed, so the text is refused.
        QTest::newRow("blank") << " 5"
                               << "." << false << 0.0;
        QTest::newRow("n.a.") << "n.a."
                              << "." << false << 0.0;
        // Neither "n.a." nor "inf" is read as a special floating-point value.
        QTest::newRow("inf") << "inf"
                             << "." << false << 0.0;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, point);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const auto v = float_text::parse(text, point.at(0));
        QCOMPARE(v.has_value(), ok);
        // The expected value is compared only for rows that expect success.
        if (ok) QCOMPARE(double(*v), value);
    }
};

// No application object is created; the functions under test need no event loop.
QTEST_APPLESS_MAIN(FloatTextTest)
#include "tst_float_text.moc"
