// The byte rule of two-byte parameters and the dispatch to the device pages.
#include "core/menu_left_form.h"
#include "core/model/byte_rule.h"
#include "core/model/integer_text.h"
#include "devices/device_identity.h"
#include "tests/support/page_test.h"

#include <QLabel>
#include <QtTest>

// Both enums are registered with Qt's meta-type system so they can serve as QTest data columns.
Q_DECLARE_METATYPE(ParameterByte)
Q_DECLARE_METATYPE(DevicePageEntry)

namespace {
// Row names in the same order as kEntryValues; both are indexed by the same e when the rows are
// built.
const char* const kEntries[] = {"Groups", "BusbarNumber", "DiaryIcon", "DeviceChooser", "ListLink"};
const DevicePageEntry kEntryValues[] = {DevicePageEntry::Groups, DevicePageEntry::BusbarNumber,
                                        DevicePageEntry::DiaryIcon, DevicePageEntry::DeviceChooser,
                                        DevicePageEntry::ListLink};

// What each code opens, and its title from "Groups", the list, the diary's icon and
// "Busbar number" with the device chooser.
struct Expected {
    const char* page;
    const char* groups;
    const char* list;
    const char* icon;
    const char* busbar;
};
// Indexed by type code 0 to 14; the all-null entry 7 means code 7 opens no page and raises no
// warning. Code 0 expects the title design from every entry.
const Expected kExpected[15] = {
    {"TrasSform", "design", "design", "design", "design"},
    {"GraphicForm", "Dieselgenerator", "Dieselgenerator", "Dieselgenerator", "Dieselgenerator"},
    {"GraphicForm", "Shaftgenerator", "Shaftgenerator", "Shaftgenerator", "Shaftgenerator"},
    {"EMGeneratorForm", "Emergency Generator", "Emergency Generator", "Emergency Generator", "Emergency Generator"},
    {"GraphicForm", "Shoreconnection", "Shoreconnection", "Shoreconnection", "Shoreconnection"},
    {"EMGeneratorForm", "Emergency/Harbour Generator", "Emergency/Harbour Generator", "EmergencyandHarbour Generator",
     "EmergencyandHarbour Generator"},
    {"EMGeneratorForm", "Emergency/Harbour Gen.(2T. Line)", "Emergency/Harbour Gen.(2T. Line)",
     "EmergencyandHarbourGen2T.Line", "EmergencyandHarbourGen2T.Line"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Currentform", "Tie Breaker", "Tie Breaker", "Tie Breaker", "Tie Breaker"},
    {"Currentform", "Transfer Breaker", "Transfer Break", "Transfer Breaker", "Transfer Breaker"},
    {"EditGroup", "Transformer", "Transformer", "Transformer", "Transformer"},
    {"EditGroup", "Motor", "Motor", "Motor", "Motor"},
    {"EditGroup", "Filter Circuit", "Filter Circuit", "Filter Circuit", "Filter Circuit"},
    {"EditGroup", "HR Earthing", "HR Earthing", "HR Earthing", "HR Earthing"},
    {"EditGroup", "3-wind Transfor", "3-wind Transfor", "3-wind Transfor", "3-wind Transformer"},
};
}  // namespace

// Checks how single bytes are read from and written into a parameter word, and which page each
// type code opens from each entry.
class DeviceIdentityTest : public WindowTest {
    Q_OBJECT
    QStringList stand_ins() const override {
        return {"TrasSform", "GraphicForm", "EMGeneratorForm", "Currentform", "EditGroup", "paralist"};
    }

    // The value alone, without limits.
    void set(int row, const QString& v) { t->state.grid1.set_cell(kValue, row, v); }
    // Finds a page by its form name.
    Form* page(const QString& name) { return t->windows.find(name); }
    // A page's title is the text of its Label9.
    QString title(const QString& name) { return page(name)->findChild<QLabel*>("Label9")->text(); }

private slots:
    // The word is read whole and then split: decimal 300 is $012C, high 1 and low $2C; the short
    // $B is $000B; -1 reads as high $FF. Rows that cannot be read expect -1, the value_or
    // fallback, instead of a byte.
    void a_byte_is_read_from_the_whole_value_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<ParameterByte>("byte");
        QTest::addColumn<int>("read");
        QTest::newRow("high of $0A0B") << "$0A0B" << ParameterByte::High << 10;
        QTest::newRow("low of $0A0B") << "$0A0B" << ParameterByte::Low << 11;
        QTest::newRow("lower case") << "$0a0b" << ParameterByte::Low << 11;
        QTest::newRow("decimal 300, low") << "300" << ParameterByte::Low << 0x2C;
        QTest::newRow("decimal 300, high") << "300" << ParameterByte::High << 1;
        QTest::newRow("short $B, high") << "$B" << ParameterByte::High << 0;
        QTest::newRow("short $B, low") << "$B" << ParameterByte::Low << 11;
        QTest::newRow("negative, high") << "-1" << ParameterByte::High << 0xFF;
        QTest::newRow("not a number") << "$0A0G" << ParameterByte::Low << -1;
        QTest::newRow("empty") << "" << ParameterByte::High << -1;
    }
    void a_byte_is_read_from_the_whole_value() {
        QFETCH(QString, value);
        QFETCH(ParameterByte, byte);
        QFETCH(int, read);
        set(162, value);
        const auto b = read_parameter_byte(t->state, 162, byte);
        // value_or(-1) turns a missing byte into -1 so a single column covers both outcomes.
        QCOMPARE(b.value_or(-1), read);
        // A conversion error naming row 162 and the text is expected only when no byte was read.
        QCOMPARE(t->dialogs.texts(),
                 read < 0 ? QStringList{integer_text::conversion_error(162, value)} : QStringList{});
    }

    // Only the chosen byte changes, and the result is four upper-case hex digits. Typed 300 is
    // $12C, of which the low 8 bits $2C go in; a cleared field stores 0 and -5 stores $FF. $10A0B
    // is cut to its word $0A0B before the high byte becomes 1. A typed text that cannot be read
    // names no row, while an unreadable or empty cell names row 161; in both cases the cell stays.
    void a_typed_byte_replaces_one_byte_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<ParameterByte>("byte");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("300 into the high byte") << "$0A0B" << ParameterByte::High << "300"
                                                << "$2C0B" << QStringList{};
        QTest::newRow("cleared counts as 0") << "$0A0B" << ParameterByte::High << ""
                                             << "$000B" << QStringList{};
        QTest::newRow("-5 gives FF") << "$0A0B" << ParameterByte::High << "-5"
                                     << "$FF0B" << QStringList{};
        QTest::newRow("5 into the low byte") << "$0A0B" << ParameterByte::Low << "5"
                                             << "$0A05" << QStringList{};
        QTest::newRow("255 into the low byte") << "$0A0B" << ParameterByte::Low << "255"
                                               << "$0AFF" << QStringList{};
        QTest::newRow("hexadecimal typed") << "$0A0B" << ParameterByte::Low << "$1F"
                                           << "$0A1F" << QStringList{};
        QTest::newRow("decimal cell keeps its other byte") << "300" << ParameterByte::Low << "5"
                                                           << "$0105" << QStringList{};
        QTest::newRow("short cell keeps its other byte") << "$B" << ParameterByte::High << "10"
                                                         << "$0A0B" << QStringList{};
        QTest::newRow("five digits: the word") << "$10A0B" << ParameterByte::High << "1"
                                               << "$010B" << QStringList{};
        QTest::newRow("typed letters") << "$0A0B" << ParameterByte::High << "1x"
                                       << "$0A0B" << QStringList{integer_text::conversion_error("1x")};
        QTest::newRow("cell not a number") << "$0A0G" << ParameterByte::Low << "5"
                                           << "$0A0G" << QStringList{integer_text::conversion_error(161, "$0A0G")};
        QTest::newRow("empty cell") << "" << ParameterByte::Low << "5"
                                    << "" << QStringList{integer_text::conversion_error(161, "")};
    }
    void a_typed_byte_replaces_one_byte() {
        QFETCH(QString, value);
        QFETCH(ParameterByte, byte);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        set(161, value);
        // The maximum is set to $FFFF, at or above every word these rows store.
        t->state.grid1.set_cell(kMaximum, 161, "$FFFF");
        const bool ok = store_parameter_byte(t->state, 161, byte, typed);
        QCOMPARE(cell(161), stored);
        QCOMPARE(t->dialogs.texts(), messages);
        // The returned flag must be true exactly when no dialog text was raised.
        QCOMPARE(ok, messages.isEmpty());
    }

    // hex_to_int takes the digits without the dollar sign, yet its error text shows $G1, with the
    // dollar put in front.
    void hex_to_int_reads_digits_after_a_dollar() {
        QCOMPARE(hex_to_int(t->state, "0B").value_or(-1), 11);
        QCOMPARE(hex_to_int(t->state, "ff").value_or(-1), 255);
        QVERIFY(!hex_to_int(t->state, "G1"));
        QCOMPARE(t->dialogs.texts(), QStringList{integer_text::conversion_error("$G1")});
    }

    // Both a full word and an empty one, each with a different number, report no conflict.
    void no_device_number_conflicts() {
        QVERIFY(!check_device_number("$0A0B", 1));
        QVERIFY(!check_device_number("", 23));
    }

    // Codes 0 to 15 from all five entries. Code 15, beyond the table, warns from Groups, the diary
    // icon and the list link and then shows paralist, but opens nothing silently from Busbar
    // number and the device chooser. Code 7 opens nothing from any entry. Titles stay empty where
    // no page opens, so none is checked.
    void every_code_from_every_entry_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<DevicePageEntry>("entry");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("warns");
        for (int code = 0; code <= 15; ++code) {
            for (int e = 0; e < 5; ++e) {
                const DevicePageEntry entry = kEntryValues[e];
                QString page, title;
                bool warns = false;
                // The code <= 14 test comes first, so kExpected, 15 entries long, is never indexed
                // with 15.
                if (code <= 14 && kExpected[code].page) {
                    const Expected& x = kExpected[code];
                    page = x.page;
                    title = entry == DevicePageEntry::Groups      ? x.groups
                            : entry == DevicePageEntry::ListLink  ? x.list
                            : entry == DevicePageEntry::DiaryIcon ? x.icon
                                                                  : x.busbar;
                } else if (code == 15) {
                    warns = entry == DevicePageEntry::Groups || entry == DevicePageEntry::DiaryIcon ||
                            entry == DevicePageEntry::ListLink;
                    if (warns) page = "paralist";
                }
                QTest::addRow("%d from %s", code, kEntries[e]) << code << entry << page << title << warns;
            }
        }
    }
    void every_code_from_every_entry() {
        QFETCH(int, code);
        QFETCH(DevicePageEntry, entry);
        QFETCH(QString, page);
        QFETCH(QString, title);
        QFETCH(bool, warns);
        set(161, "$03" + QString::number(code, 16).toUpper().rightJustified(2, '0'));
        // Installed inside each row, before show_device_page is called.
        install_device_dispatch(t->app);
        t->windows.show_device_page(entry);
        QStringList shown;
        for (Form* w : t->windows.all())
            if (w->isVisible()) shown << w->form_name();
        QCOMPARE(shown, page.isEmpty() ? QStringList{} : QStringList{page});
        // The page must be activated exactly once, not merely be visible.
        if (!page.isEmpty()) QCOMPARE(activations_of(this->page(page)), 1);
        if (!title.isEmpty()) QCOMPARE(this->title(page), title);
        // Only warning dialogs are compared here.
        QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning),
                 warns ? QStringList{"The device type is not valid"} : QStringList{});
        QCOMPARE(cell(161).left(3), QString("$03"));  // only read
    }

    // Only Currentform is watched: the decimal and short forms of code 9 open it, while an
    // unreadable or empty word opens nothing and reports a conversion error for row 161.
    void the_code_is_the_low_byte_of_the_whole_value_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("decimal 265 is $0109") << "265"
                                              << "Currentform" << QStringList{};
        QTest::newRow("short $9") << "$9"
                                  << "Currentform" << QStringList{};
        QTest::newRow("not hexadecimal") << "$03XY"
                                         << "" << QStringList{integer_text::conversion_error(161, "$03XY")};
        QTest::newRow("empty") << ""
                               << "" << QStringList{integer_text::conversion_error(161, "")};
    }
    void the_code_is_the_low_byte_of_the_whole_value() {
        QFETCH(QString, value);
        QFETCH(QString, page);
        QFETCH(QStringList, messages);
        set(161, value);
        // Called with the state and window list directly, without install_device_dispatch.
        show_device_page(t->state, t->windows, DevicePageEntry::Groups);
        QCOMPARE(this->page("Currentform")->isVisible(), !page.isEmpty());
        QCOMPARE(t->dialogs.texts(), messages);
    }

    void groups_hides_the_main_window_unless_the_type_cannot_be_read_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("main_shown");
        // Groups hides the main window even for code 7, where no page opens; only an unreadable
        // type keeps it shown.
        QTest::newRow("code 7: nothing opens, the main window hides") << "$0207" << false;
        QTest::newRow("transfer breaker") << "$0309" << false;
        QTest::newRow("unreadable") << "$03XY" << true;
    }
    void groups_hides_the_main_window_unless_the_type_cannot_be_read() {
        QFETCH(QString, value);
        QFETCH(bool, main_shown);
        install_device_dispatch(t->app);
        set(161, value);
        main->show();
        main->groups_click();
        QCOMPARE(main->isVisible(), main_shown);
    }

    // Clicking Busbar number on the voltage page hides that page and opens the page of type 9 with
    // its busbar title.
    void busbar_number_opens_the_page_of_the_type() {
        Form* voltage = stand_in("VoltageForm");
        install_device_dispatch(t->app);
        set(161, "$0309");
        voltage->open();
        QTest::mouseClick(voltage->findChild<TMenu_left_form*>()->entry("Busbar number"), Qt::LeftButton);
        QVERIFY(!voltage->isVisible());
        QVERIFY(page("Currentform")->isVisible());
        QCOMPARE(title("Currentform"), QString("Transfer Breaker"));
    }
};

QTEST_MAIN(DeviceIdentityTest)
#include "tst_device_identity.moc"
