// The serial frames, the receive buffer and the read-reply decoder, against the worked
// examples of the protocol.
#include "core/model/app_state.h"
#include "core/model/serial_frames.h"
#include "tests/support/recording_dialogs.h"

#include <QtTest>

using namespace serial_frames;

namespace {
// Every command and read request ends in a carriage return, so the expected frames are built as
// the bare text plus '\r'.
QByteArray cr(const char* s) { return QByteArray(s) + '\r'; }

// Gives a full block with the listed values first and zeros after them, since the array is
// value-initialised.
[[maybe_unused]] std::array<int, kBlockWords> block(std::initializer_list<int> first) {
    std::array<int, kBlockWords> v{};
    int i = 0;
    for (int x : first) v[i++] = x;
    return v;
}
}  // namespace

class SerialFramesTest : public QObject {
    Q_OBJECT
    RecordingDialogs dialogs;
    // Recreated before each test function, so grid cells written by one test never show up in the
    // next.
    std::unique_ptr<AppState> state;

private slots:
    // QtTest calls init before every test function; the state takes the recording dialogs by
    // reference, so those dialogs must outlive it.
    void init() { state = std::make_unique<AppState>(dialogs); }

    void commands_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("connect") << int(SerialCommand::Connect) << cr("CN");
        QTest::newRow("stop") << int(SerialCommand::Stop) << cr("sp");
        QTest::newRow("run") << int(SerialCommand::Run) << cr("ru");
        QTest::newRow("end of upload") << int(SerialCommand::EndOfUpload) << cr("CS");
    }
    // Each command is two letters plus the carriage return; "connect" and "end of upload" are
    // upper case, "stop" and "run" lower case.
    void commands() {
        QFETCH(int, command);
        QFETCH(QByteArray, bytes);
        QCOMPARE(serial_frames::command(SerialCommand(command)), bytes);
    }

    // The checksum after '*' is the byte sum of the text before it, in hex: for 0x0C00,
    // V(86)+L(76)+'0'(48)+'C'(67)+'0'+'0'+','(44)+'2'(50)+'0' = 515 = 0x203.
    void read_requests_data() {
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("0x0C00") << 0x0C00 << cr("VL0C00,20*0203");
        QTest::newRow("0x0670") << 0x0670 << cr("VL0670,20*01FD");
        QTest::newRow("0x0C20") << 0x0C20 << cr("VL0C20,20*0205");
        // Moving from 0x0C00 to 0x0670 swaps 'C','0' (115) for '6','7' (109), so the sum drops by
        // 6 to 0x1FD.
        QTest::newRow("last block of variant 1") << 0x0FE0 << cr("VL0FE0,20*021B");
    }
    void read_requests() {
        QFETCH(int, address);
        QFETCH(QByteArray, frame);
        QCOMPARE(read_request(address), frame);
    }

    // Each word takes four hex digits in 16-bit two's complement, so -2 is FFFE and -32768 is
    // 8000.
    void write_blocks_data() {
        QTest::addColumn<int>("address");
        QTest::addColumn<QVector<int>>("values");
        QTest::addColumn<QByteArray>("digits");
        QTest::addColumn<QByteArray>("checksum");
        // All zero: "P10C00" sums to 340 and 64 '0' digits add 64*48 = 3072, total 3412 = 0xD54.
        QTest::newRow("all 0") << 0x0C00 << QVector<int>{} << QByteArray(64, '0') << QByteArray("0D54");
        // One digit going from '0' to '1' adds 1 to the sum, so the checksum becomes 0D55.
        QTest::newRow("first 1") << 0x0C00 << QVector<int>{1} << "0001" + QByteArray(60, '0') << QByteArray("0D55");
        QTest::newRow("-2 is FFFE") << 0x0C00 << QVector<int>{-2} << "FFFE" + QByteArray(60, '0') << QByteArray("0DAB");
        QTest::newRow("65535 and -32768")
            << 0x0670 << QVector<int>{65535, -32768} << "FFFF8000" + QByteArray(56, '0') << QByteArray("0DAE");
    }
    void write_blocks() {
        QFETCH(int, address);
        QFETCH(QVector<int>, values);
        QFETCH(QByteArray, digits);
        QFETCH(QByteArray, checksum);
        std::array<int, kBlockWords> v{};
        std::copy(values.begin(), values.end(), v.begin());
        const QByteArray frame = write_block(address, v);
        // 76 = 6 header characters + 64 word digits + 4 checksum digits + the 0x04 byte and '\r'.
        QCOMPARE(frame.size(), 76);
        // The header is "P1" followed by the address as four upper-case hex digits, so 0x0670
        // gives "P10670".
        QCOMPARE(frame.left(6), "P1" + QByteArray::number(address, 16).toUpper().rightJustified(4, '0'));
        QCOMPARE(frame.mid(6, 64), digits);
        QCOMPARE(frame.mid(70, 4), checksum);
        QCOMPARE(frame.right(2), QByteArray("\x04\r"));
        // The checksum covers only the first 70 characters, meaning header and digits, and leaves
        // out the terminator.
        int sum = 0;
        for (int i = 0; i < 70; ++i) sum += static_cast<unsigned char>(frame[i]);
        QCOMPARE(frame.mid(70, 4).toInt(nullptr, 16), sum);
    }

    // Upper-case hex, padded with zeros to four digits; a longer value keeps all its digits rather
    // than being cut.
    void checksum_has_at_least_four_digits() {
        QCOMPARE(checksum_text(0x3), QString("0003"));
        QCOMPARE(checksum_text(0x1FD), QString("01FD"));
        QCOMPARE(checksum_text(0x12345), QString("12345"));
    }

    // Each received byte becomes two upper-case hex characters, and rx_hex_length counts
    // characters, not bytes.
    void received_bytes_become_hex_text() {
        LinkState& link = state->link;
        append_received(link, QByteArray("\x14\xF4", 2));
        append_received(link, QByteArray("\x3A", 1));
        QCOMPARE(link.rx_hex_buffer, QString("14F43A"));
        QCOMPARE(link.rx_hex_length, 6);
        QVERIFY(link.rx_text.isEmpty());
        // The connect answer lies across the byte boundaries here; it counts all the same.
        QVERIFY(has_connect_answer(link.rx_hex_buffer));
        clear_received(link);
        QCOMPARE(link.rx_hex_length, 0);
        QVERIFY(link.rx_hex_buffer.isEmpty());
    }

    void the_connect_answer_is_found_anywhere() {
        QVERIFY(
            has_connect_answer("00"
                               "4F43"
                               "0D"));
        // An odd-length fragment that lacks the answer's digits is not a match.
        QVERIFY(!has_connect_answer("4F3"));
    }

    // A '$' in the kMaximum cell makes the row's value show as four-digit hex; otherwise, even
    // with an empty maximum, the word reads as signed 16-bit. Row = start + index + 1.
    void words_are_signed_or_hex_by_the_row() {
        state->grid1.set_cell(kMaximum, 1, "1000");
        state->grid1.set_cell(kMaximum, 2, "$FFFF");
        state->grid1.set_cell(kMaximum, 3, "");
        state->grid1.set_cell(kMaximum, 4, "$00FF");
        state->grid1.set_cell(kMaximum, 5, "32767");
        QCOMPARE(store_read_words(*state, 0, {0xFFFF, 0xFFFF, 0x8000, 0x0012, 0x7FFF}).size(), 5);
        QCOMPARE(state->grid1.cell(kLoaded, 1), QString("-1"));
        QCOMPARE(state->grid1.cell(kLoaded, 2), QString("$FFFF"));
        QCOMPARE(state->grid1.cell(kLoaded, 3), QString("-32768"));
        QCOMPARE(state->grid1.cell(kLoaded, 4), QString("$0012"));
        QCOMPARE(state->grid1.cell(kLoaded, 5), QString("32767"));
        QCOMPARE(state->grid1.cell(kValue, 1), QString());  // column 2 is never touched
    }
    // A decimal parameter whose maximum lies above 32767 reads 0..65535.
    void words_above_32767_are_unsigned_where_the_maximum_allows_data() {
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<quint16>("word");
        QTest::addColumn<QString>("column1");
        // A maximum of 65535 lies above 32767, so 0xC350 reads unsigned as 50000.
        QTest::newRow("maximum 65535") << "65535" << quint16(0xC350) << "50000";
        QTest::newRow("maximum 40000, word 32768") << "40000" << quint16(0x8000) << "32768";
        // 32767 is not above 32767, so 0xFFFF still reads as -1.
        QTest::newRow("maximum 32767") << "32767" << quint16(0xFFFF) << "-1";
        QTest::newRow("maximum 1000") << "1000" << quint16(0x8000) << "-32768";
        QTest::newRow("no maximum") << "" << quint16(0xFFFF) << "-1";
        QTest::newRow("hex maximum") << "$FFFF" << quint16(0xC350) << "$C350";
    }
    void words_above_32767_are_unsigned_where_the_maximum_allows() {
        QFETCH(QString, maximum);
        QFETCH(quint16, word);
        QFETCH(QString, column1);
        state->grid1.set_cell(kMaximum, 17, maximum);
        // With a start of 16 the single word lands in row 17, and that row is the only one
        // returned.
        QCOMPARE(store_read_words(*state, 16, {word}), QVector<int>{17});
        QCOMPARE(state->grid1.cell(kLoaded, 17), column1);
    }
    void words_go_only_into_the_block_rows() {
        for (int r = 1; r <= kLastRow; ++r) state->grid1.set_cell(kLoaded, r, "old");
        QVector<quint16> twenty(20, 7);
        // From 592 only the eight rows 593 to 600 take words; row 592 itself is left alone.
        QCOMPARE(store_read_words(*state, 592, twenty), (QVector<int>{593, 594, 595, 596, 597, 598, 599, 600}));
        QCOMPARE(state->grid1.cell(kLoaded, 592), QString("old"));
        // From 0 only 16 of the 20 words are stored, so row 17 keeps its old text.
        QCOMPARE(store_read_words(*state, 0, twenty).size(), 16);
        QCOMPARE(state->grid1.cell(kLoaded, 17), QString("old"));
    }
};

// Runs without a GUI application, since these tests only build frames and fill grid cells.
QTEST_GUILESS_MAIN(SerialFramesTest)
#include "tst_serial_frames.moc"
