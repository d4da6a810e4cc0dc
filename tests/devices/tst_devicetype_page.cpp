// The device-type page: the loaded type, and a type chosen by its caption.
#include "core/main_form.h"
#include "core/menu_left_form.h"
#include "core/model/integer_text.h"
#include "core/screen.h"
#include "devices/devicetype_page.h"
#include "tests/support/stand_ins.h"
#include "tests/support/test_app.h"

#include <QLabel>
#include <QtTest>

namespace {
const char* const kDevicePages[] = {"TrasSform", "GraphicForm", "EMGeneratorForm", "Currentform", "EditGroup"};
}  // namespace

class DevicetypePageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;
    TMainForm* main = nullptr;
    TDevicetypeform* page = nullptr;

    QString cell() const { return t->state.grid1.cell(kValue, 161); }
    QString selected() const { return page->label("Label18")->text(); }
    StandInPage* device_page(const QString& name) { return t->windows.get<StandInPage>(name); }
    ClickLabel* caption(const QString& text) {
        for (auto* l : page->canvas()->findChildren<ClickLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (l->text() == text && l != page->label("Label18")) return l;
        qFatal("no caption %s", qPrintable(text));
    }

private slots:
    void init() {
        set_screen_override(1200);
        t = std::make_unique<TestApp>();
        main = t->make<TMainForm>();
        for (const char* name : kDevicePages) make_stand_in(*t, name);
        page = t->make<TDevicetypeform>();
        t->state.grid1.set_cell(kMaximum, 161, "$FFFF");
        t->state.grid1.set_cell(kMinimum, 161, "$0000");
    }
    void cleanup() {
        t.reset();
        set_screen_override(0);
    }

    void opens_from_the_navigation_frame() {
        auto* other = static_cast<PageForm*>(make_stand_in(*t, "VoltageForm"));
        t->state.grid1.set_cell(kValue, 161, "$0A0B");
        other->open();
        QTest::mouseClick(other->Menu_left_form1->entry("Device Type"), Qt::LeftButton);
        QVERIFY(page->isVisible());
        QCOMPARE(page->windowTitle(), QString("Tarvelo"));
        QCOMPARE(t->state.actual_page_name, QString("Devicetypeform"));
        QCOMPARE(selected(), QString("Motor"));
        QVERIFY(!main->isVisible());
        QTest::mouseClick(page->findChild<ClickLabel*>("Label17"), Qt::LeftButton);  // "Home"
        QVERIFY(!page->isVisible());
        QVERIFY(main->isVisible());
    }

    void activation_shows_the_loaded_type_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("main_hidden");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("0") << "$0100" << "Transformer F" << true << QStringList{};
        QTest::newRow("1") << "$0101" << "Dieselgenerator" << true << QStringList{};
        QTest::newRow("5") << "$0105" << "Emergency/Harbour Generator" << true << QStringList{};
        QTest::newRow("9") << "$0A09" << "Transfer Break" << true << QStringList{};
        QTest::newRow("14") << "$0A0E" << "3-wind Transfor" << true << QStringList{};
        QTest::newRow("7 leaves the text") << "$0107" << "DieselGenerator" << true << QStringList{};
        QTest::newRow("31 leaves the text") << "$0A1F" << "DieselGenerator" << true << QStringList{};
        QTest::newRow("decimal 266 is $010A") << "266" << "Transformer" << true << QStringList{};
        QTest::newRow("not hexadecimal") << "$0AXB" << "DieselGenerator" << false
                                         << QStringList{integer_text::conversion_error("$0AXB")};
    }
    void activation_shows_the_loaded_type() {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(bool, main_hidden);
        QFETCH(QStringList, messages);
        t->state.grid1.set_cell(kValue, 161, value);
        main->show();
        page->open();
        QCOMPARE(selected(), shown);
        QCOMPARE(main->isHidden(), main_hidden);
        QCOMPARE(t->dialogs.texts(), messages);
        QCOMPARE(cell(), value);
    }

    void a_type_caption_writes_the_low_byte_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("Motor") << "$0A01" << "Motor" << "$0A0B" << "    Motor" << QStringList{};
        QTest::newRow("Tie Breaker on 31") << "$0A1F" << "Tie Breaker" << "$0A08" << "    Tie Breaker" << QStringList{};
        QTest::newRow("Transformer F") << "$0A0B" << "Transformer F" << "$0A00" << "    Transformer F" << QStringList{};
        QTest::newRow("3-Wind") << "$0500" << "3-Wind Transformer" << "$050E" << "    3-Wind transformer" << QStringList{};
        QTest::newRow("short cell") << "$1" << "Motor" << "$000B" << "    Motor" << QStringList{};
        QTest::newRow("decimal cell") << "266" << "Filter Circuit" << "$010C" << "   Filter Circuit" << QStringList{};
        QTest::newRow("empty cell") << "" << "Motor" << "" << "    Motor" << QStringList{integer_text::conversion_error("")};
    }
    void a_type_caption_writes_the_low_byte() {
        QFETCH(QString, value);
        QFETCH(QString, caption);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        t->state.grid1.set_cell(kValue, 161, value);
        page->open();
        t->dialogs.clear();
        QTest::mouseClick(this->caption(caption), Qt::LeftButton);
        QCOMPARE(cell(), stored);
        QCOMPARE(selected(), shown);
        QCOMPARE(t->dialogs.texts(), messages);
        QVERIFY(page->isVisible());  // choosing does not leave the page
    }

    void a_choice_titles_its_device_page_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("Diesel Generator") << "Diesel Generator" << "GraphicForm" << "    DieselGenerator";
        QTest::newRow("Shore connection") << "Shore connection" << "GraphicForm" << "    Shoreconnection";
        QTest::newRow("Emergency generator") << "Emergency generator" << "EMGeneratorForm" << "      Emergency Generator";
        QTest::newRow("E and H") << "Emergency and harbour Generator" << "EMGeneratorForm" << "Emergency and Harbour Gen.";
        QTest::newRow("Transfer Breaker") << "Transfer Breaker" << "Currentform" << "Transfer Breaker";
        QTest::newRow("HR Earthing") << "HR Earthing" << "EditGroup" << "HR Earthing";
        QTest::newRow("Transformer F titles nothing") << "Transformer F" << "TrasSform" << "design";
    }
    void a_choice_titles_its_device_page() {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QFETCH(QString, title);
        t->state.grid1.set_cell(kValue, 161, "$0101");
        page->open();
        QTest::mouseClick(this->caption(caption), Qt::LeftButton);
        QCOMPARE(device_page(name)->title(), title);
        QVERIFY(!device_page(name)->isVisible());
    }

    void transformer_choices_pick_the_group_picture() {
        t->state.grid1.set_cell(kValue, 161, "$0101");
        page->open();
        StandInPage* group = device_page("EditGroup");
        QCOMPARE(group->pictures(), QString("Image2Image3Image4"));
        QTest::mouseClick(caption("Filter Circuit"), Qt::LeftButton);
        QCOMPARE(group->pictures(), QString("Image4"));
        QTest::mouseClick(caption("Diesel Generator"), Qt::LeftButton);
        QCOMPARE(group->pictures(), QString("Image4"));  // until the next transformer choice
        QTest::mouseClick(caption("Motor"), Qt::LeftButton);
        QCOMPARE(group->pictures(), QString("Image3"));
        QTest::mouseClick(caption("3-Wind Transformer"), Qt::LeftButton);
        QCOMPARE(group->pictures(), QString("Image2"));
    }

    void laid_out_as_the_layout_gives() {
        QCOMPARE(caption("Diesel Generator")->pos(), QPoint(352, 110));
        QCOMPARE(caption("Motor")->pos(), QPoint(400, 660));
        QCOMPARE(page->label("Label18")->geometry(), QRect(304, 832, 961, 64));
        QCOMPARE(page->label("Label18")->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        QCOMPARE(page->findChild<ClickLabel*>("Label17")->pos(), QPoint(1168, 928));
    }
};

QTEST_MAIN(DevicetypePageTest)
#include "tst_devicetype_page.moc"
