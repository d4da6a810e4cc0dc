// Every entry opens the real device page of the loaded type with that entry's title, and
// opening it writes nothing: words held as decimal or short texts stay as they are.
#include "core/diary_form.h"
#include "core/menu_left_form.h"
#include "devices/breaker_page.h"
#include "devices/device_identity.h"
#include "devices/editgroup_page.h"
#include "devices/emgenerator_page.h"
#include "devices/graphic_page.h"
#include "devices/trass_page.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>

// Registers DevicePageEntry with Qt's meta-type system so it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(DevicePageEntry)

namespace {
// One device type: its code in the low byte of Par. 161, the form name of the page it opens, and
// the Label9 title expected from each entry; the titles differ by entry only for codes 5, 6, 9 and
// 14.
struct Type {
    int code;
    const char* page;
    const char* groups;  // the title from "Groups"
    const char* list;    // from the list's links
    const char* icon;    // from the diary's icon
    const char* busbar;  // from "Busbar number" and the diary's device chooser
};
// Codes 0 to 14 without 7, for which the identity test expects no page to open.
const Type kTypes[] = {
    {0, "TrasSform", "Transformer Secondary", "Transformer Secondary", "Transformer Secondary",
     "Transformer Secondary"},
    {1, "GraphicForm", "Dieselgenerator", "Dieselgenerator", "Dieselgenerator", "Dieselgenerator"},
    {2, "GraphicForm", "Shaftgenerator", "Shaftgenerator", "Shaftgenerator", "Shaftgenerator"},
    {3, "EMGeneratorForm", "Emergency Generator", "Emergency Generator", "Emergency Generator", "Emergency Generator"},
    {4, "GraphicForm", "Shoreconnection", "Shoreconnection", "Shoreconnection", "Shoreconnection"},
    {5, "EMGeneratorForm", "Emergency/Harbour Generator", "Emergency/Harbour Generator",
     "EmergencyandHarbour Generator", "EmergencyandHarbour Generator"},
    {6, "EMGeneratorForm", "Emergency/Harbour Gen.(2T. Line)", "Emergency/Harbour Gen.(2T. Line)",
     "EmergencyandHarbourGen2T.Line", "EmergencyandHarbourGen2T.Line"},
    {8, "Currentform", "Tie Breaker", "Tie Breaker", "Tie Breaker", "Tie Breaker"},
    {9, "Currentform", "Transfer Breaker", "Transfer Break", "Transfer Breaker", "Transfer Breaker"},
    {10, "EditGroup", "Transformer", "Transformer", "Transformer", "Transformer"},
    {11, "EditGroup", "Motor", "Motor", "Motor", "Motor"},
    {12, "EditGroup", "Filter Circuit", "Filter Circuit", "Filter Circuit", "Filter Circuit"},
    {13, "EditGroup", "HR Earthing", "HR Earthing", "HR Earthing", "HR Earthing"},
    {14, "EditGroup", "3-wind Transfor", "3-wind Transfor", "3-wind Transfor", "3-wind Transformer"},
};
}  // namespace

// Opens device pages through the real dispatch from each of its five entries and checks that
// reading a device only shows its bytes.
class DeviceDispatchTest : public WindowTest {
    Q_OBJECT
    Form* make_window() override {
        // All five device page forms and the diary are made before install_device_dispatch is
        // called; no window of the test's own is returned.
        t->make<TGraphicForm>();
        t->make<TEMGeneratorForm>();
        t->make<TTrasSform>();
        t->make<TEditGroup>();
        t->make<TCurrentform>();
        diary = t->make<TDiaryform>();
        install_device_dispatch(t->app);
        return nullptr;
    }
    // Kept so the chooser test can switch devices through actual_device.
    TDiaryform* diary = nullptr;

    // A project folder of devices of these types, device k numbered k, its busbars
    // 10k (down) and 10k + 1 (up).
    void load_project(const QList<int>& types) {
        const QString folder = t->start.path() + "/plant";
        for (int k = 1; k <= types.size(); ++k) {
            QStringList lines = fixtures::parameter_lines(200);
            // Builds a word from two bytes as two upper-case hex digits each: word(3, 1) is $0301.
            auto word = [](int high, int low) {
                return QString("$%1%2").arg(high, 2, 16, QChar('0')).arg(low, 2, 16, QChar('0')).toUpper();
            };
            // Down3 of device k is 10k + 2, for example 32 for device 3, held in the low byte of
            // Par. 91.
            lines[91] = QString("91,%1,$FFFF,$0000; Down3").arg(word(0, 10 * k + 2));
            // Device number k in the high byte, the type code in the low one: device 3 of type 1
            // gives $0301.
            lines[161] = QString("161,%1,$FFFF,$0000; Device").arg(word(k, types[k - 1]));
            // Up 10k + 1 in the high byte, down 10k in the low one: device 2 gives $1514, whose
            // down byte is 20.
            lines[162] = QString("162,%1,$FFFF,$0000; Busbars").arg(word(10 * k + 1, 10 * k));
            fixtures::write_file(folder, QString("D%1.kdx").arg(k), lines);
        }
        // The folder goes into t->dialogs.files before the load is clicked; dialogs are cleared
        // after it so later checks count only texts raised by the test itself.
        t->dialogs.files = {folder};
        main->load_project_click();
        t->dialogs.clear();
    }
    QStringList stand_ins() const override { return {"VoltageForm", "paralist", "TripForm"}; }

    // Form names of the visible windows, in the order t->windows.all() gives them.
    QStringList shown_windows() const {
        QStringList shown;
        for (Form* w : t->windows.all())
            if (w->isVisible()) shown << w->form_name();
        return shown;
    }
    // Snapshot of the four rows the device pages read, compared before and after to show that
    // displaying a page rewrote none of them.
    QMap<int, QString> words() const {
        QMap<int, QString> w;
        for (int row : {91, 161, 162, 189}) w[row] = cell(row);
        return w;
    }
    // Groups goes through the main window's button and Busbar number through the VoltageForm's
    // left menu, as a user reaches them; the diary icon, device chooser and list link go straight
    // to show_device_page.
    void enter(DevicePageEntry entry) {
        switch (entry) {
        case DevicePageEntry::Groups:
            main->show();
            main->groups_click();
            break;
        case DevicePageEntry::BusbarNumber: {
            Form* voltage = stand_in("VoltageForm");
            voltage->open();
            QTest::mouseClick(voltage->findChild<TMenu_left_form*>()->entry("Busbar number"), Qt::LeftButton);
            break;
        }
        default:
            t->windows.show_device_page(entry);
        }
    }

private slots:
    // Every type crossed with every entry; the word puts 12 in the high byte and the code in the
    // low one, so code 10 gives $0C0A. DeviceChooser and BusbarNumber both expect the busbar
    // title.
    void each_entry_opens_the_page_of_the_type_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<DevicePageEntry>("entry");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        const std::pair<const char*, DevicePageEntry> entries[] = {{"Groups", DevicePageEntry::Groups},
                                                                   {"Busbar number", DevicePageEntry::BusbarNumber},
                                                                   {"diary icon", DevicePageEntry::DiaryIcon},
                                                                   {"device chooser", DevicePageEntry::DeviceChooser},
                                                                   {"list link", DevicePageEntry::ListLink}};
        for (const Type& type : kTypes)
            for (const auto& [name, entry] : entries) {
                const char* title = entry == DevicePageEntry::Groups      ? type.groups
                                    : entry == DevicePageEntry::ListLink  ? type.list
                                    : entry == DevicePageEntry::DiaryIcon ? type.icon
                                                                          : type.busbar;
                QTest::addRow("%d from %s", type.code, name)
                    << QString("$0C%1").arg(type.code, 2, 16, QChar('0')).toUpper() << entry << type.page << title;
            }
        // The type read from the low byte of a decimal word: 266 is $010A.
        QTest::newRow("decimal 266 from Groups") << "266" << DevicePageEntry::Groups << "EditGroup"
                                                 << "Transformer";
    }
    void each_entry_opens_the_page_of_the_type() {
        QFETCH(QString, word);
        QFETCH(DevicePageEntry, entry);
        QFETCH(QString, page);
        QFETCH(QString, title);
        set(161, word, "0", "$FFFF");
        set(162, "300");  // a decimal word: bytes 1 and 44
        set(91, "$B");    // a short one
        set_word(189, "$0040");
        // Taken after every word is set and before the entry, so any rewrite by the page shows up
        // as a difference.
        const QMap<int, QString> before = words();
        enter(entry);
        // The main window behind the page is each entry's own business; "Groups" hides it.
        QStringList shown = shown_windows();
        // removeAll drops MainForm whether it is visible or not, leaving exactly the page that
        // must be shown.
        shown.removeAll("MainForm");
        QCOMPARE(shown, QStringList{page});
        if (entry == DevicePageEntry::Groups) QVERIFY(!main->isVisible());
        // The title is read from the opened page's Label9.
        QCOMPARE(t->windows.find(page)->findChild<QLabel*>("Label9")->text(), title);
        // Showing the bytes rewrote none of the words.
        QCOMPARE(words(), before);
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    // On a device page the diary's chooser closes it and opens the page of the new
    // device's type, filled from that device; a transformer keeps the place of the device
    // number that the motor before it gave.
    void the_chooser_reopens_by_the_new_type() {
        // Device 1 is a motor, 2 a transformer and 3 a dieselgenerator, so Groups first opens
        // EditGroup for device 1.
        load_project({11, 10, 1});
        enter(DevicePageEntry::Groups);
        auto* group = t->windows.get<TEditGroup>("EditGroup");
        QVERIFY(group->isVisible());
        QCOMPARE(group->field("Edit2")->pos(), QPoint(744, 510));
        QCOMPARE(group->label("Label9")->text(), QString("Motor"));

        // Device 2 is another EditGroup type, so the same page stays open and is refilled: Edit2
        // shows device number 2 and Edit5 the down byte 20 of Par. 162.
        diary->actual_device->setCurrentIndex(1);
        QVERIFY(group->isVisible());
        QCOMPARE(group->label("Label9")->text(), QString("Transformer"));
        QCOMPARE(group->field("Edit2")->text(), QString("2"));
        QCOMPARE(group->field("Edit5")->text(), QString("20"));
        QCOMPARE(group->field("Edit2")->pos(), QPoint(744, 510));

        // Device 3 is of type 1, so EditGroup closes and GraphicForm opens with device number 3
        // and Down3 32, the low byte of Par. 91.
        diary->actual_device->setCurrentIndex(2);
        auto* generator = t->windows.get<TGraphicForm>("GraphicForm");
        QVERIFY(!group->isVisible());
        QVERIFY(generator->isVisible());
        QCOMPARE(generator->label("Label9")->text(), QString("Dieselgenerator"));
        QCOMPARE(generator->field("Edit4")->text(), QString("3"));
        QCOMPARE(generator->field("Edit7")->text(), QString("32"));
        // Par. 161 of device 3 still holds the word load_project wrote, so reading it rewrote
        // nothing.
        QCOMPARE(cell(161), QString("$0301"));
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    // A byte shown from a decimal word is written back only by an edit, then as a word.
    void an_edit_after_opening_writes_a_word_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("stored");
        // With Par. 162 at decimal 300, which is $012C, typing 5 into a low-byte field gives $0105
        // and into a high-byte field $052C; Par. 91 at $B becomes $0005. The type column is the
        // Par. 161 word that picks the page.
        QTest::newRow("generator Down") << "$0C01"
                                        << "Edit3" << 162 << "$0105";
        QTest::newRow("emergency Down") << "$0C03"
                                        << "Edit2" << 162 << "$0105";
        QTest::newRow("breaker Up") << "$0C08"
                                    << "Edit1" << 162 << "$052C";
        QTest::newRow("transformer secondary Down3") << "$0C00"
                                                     << "Edit7" << 91 << "$0005";
        QTest::newRow("group Down3") << "$0C0B"
                                     << "Edit7" << 91 << "$0005";
    }
    void an_edit_after_opening_writes_a_word() {
        QFETCH(QString, type);
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, stored);
        set_word(161, type);
        set(162, "300");
        set(91, "$B");
        set_word(189, "$0040");
        enter(DevicePageEntry::Groups);
        QStringList pages = shown_windows();
        pages.removeAll("MainForm");
        // The single page left besides MainForm; value(0) yields an empty name if none is shown,
        // and the cast result is then checked.
        auto* shown = qobject_cast<TablePage*>(t->windows.find(pages.value(0)));
        QVERIFY(shown);
        FieldEdit* f = shown->field(field);
        // Selecting everything first makes the typed 5 replace the shown byte instead of adding to
        // it.
        f->selectAll();
        QTest::keyClicks(f, "5");
        // The cell is read right after the keystroke, so the word must be stored by the edit
        // itself.
        QCOMPARE(cell(row), stored);
    }
};

QTEST_MAIN(DeviceDispatchTest)
#include "tst_device_dispatch.moc"
