// The rated values page: four values stored as typed, their hints and links.
#include "core/main_form.h"
#include "core/menu_left_form.h"
#include "core/screen.h"
#include "management/rated_page.h"
#include "tests/support/page_rig.h"
#include "tests/support/test_app.h"

#include <QtTest>

class RatedPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;
    TMainForm* main = nullptr;
    TRatedForm* page = nullptr;

    QString cell(int row) const { return t->state.grid1.cell(kValue, row); }
    void set(int row, const QString& value, const QString& min, const QString& max) {
        page_rig::set_row(t->state, row, value, min, max);
    }

private slots:
    void init() {
        set_screen_override(1200);
        t = std::make_unique<TestApp>();
        main = t->make<TMainForm>();
        t->make<PageForm>(QString("Loadform"));
        t->make<PageForm>(QString("TrasformerForm"));
        page = t->make<TRatedForm>();
        set(160, "440", "100", "1000");
        set(163, "1640", "1", "30000");
        set(164, "1000", "1", "30000");
        set(165, "600", "450", "650");
    }
    void cleanup() {
        t.reset();
        set_screen_override(0);
    }

    void opens_from_the_navigation_frame_with_the_four_values() {
        auto* other = t->make<PageForm>(QString("VoltageForm"));
        other->open();
        QTest::mouseClick(other->Menu_left_form1->entry("Rated"), Qt::LeftButton);
        QVERIFY(page->isVisible());
        QCOMPARE(page->windowTitle(), QString("Tarvelo v1.0"));
        QCOMPARE(t->state.actual_page_name, QString("RatedForm"));
        const QStringList shown = {page->field("Edit1")->text(), page->field("Edit2")->text(),
                                   page->field("Edit3")->text(), page->field("Edit4")->text()};
        QCOMPARE(shown, (QStringList{"440", "1640", "1000", "600"}));
        QCOMPARE(page->field("Edit1")->toolTip(), QString("Min.100 / Max. 1000"));
        QCOMPARE(page->field("Edit4")->toolTip(), QString("Min.450 / Max. 650"));
        QVERIFY(t->dialogs.texts().isEmpty());
        QTest::mouseClick(page->findChild<ClickLabel*>("Label17"), Qt::LeftButton);  // "Home"
        QVERIFY(!page->isVisible());
        QVERIFY(main->isVisible());
    }

    void typed_values_are_stored_as_typed_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("above the maximum, no warning") << "Edit1" << 160 << "4000" << "4000" << QStringList{};
        QTest::newRow("letters a to f in capitals") << "Edit4" << 165 << "50a" << "50A" << QStringList{};
        QTest::newRow("other letters stored, then reported")
            << "Edit2" << 163 << "1x" << "1x" << QStringList{"Parameter 1x: This value is invalid"};
        QTest::newRow("five characters at most") << "Edit3" << 164 << "123456" << "12345" << QStringList{};
        QTest::newRow("four for the frequency") << "Edit4" << 165 << "60012" << "6001" << QStringList{};
    }
    void typed_values_are_stored_as_typed() {
        QFETCH(QString, field);
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        page->open();
        FieldEdit* f = page->field(field);
        f->selectAll();
        QTest::keyClicks(f, typed);
        QCOMPARE(cell(row), stored);
        QCOMPARE(t->dialogs.texts(), messages);
    }

    void a_long_value_is_shown_whole() {
        set(160, "123456", "100", "1000");
        page->open();
        QCOMPARE(page->field("Edit1")->text(), QString("123456"));
        QCOMPARE(cell(160), QString("123456"));
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    void links_open_their_page_and_hide_this_one_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("target");
        QTest::newRow("Secondary Coils") << "Label1" << "Secondary Coils" << "TrasformerForm";
        QTest::newRow("current transformers") << "Label2" << "current transformers" << "TrasformerForm";
        QTest::newRow("Power Managment") << "Label3" << "Power Managment" << "Loadform";
        QTest::newRow("Reverse power") << "Label4" << "Reverse power" << "Loadform";
        QTest::newRow("Underload") << "Label5" << "Underload" << "Loadform";
    }
    void links_open_their_page_and_hide_this_one() {
        QFETCH(QString, link);
        QFETCH(QString, caption);
        QFETCH(QString, target);
        page->open();
        auto* label = page->find<LinkLabel>(link);
        QCOMPARE(label->text(), caption);
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(t->windows.find(target)->isVisible());
        QVERIFY(!page->isVisible());
        QVERIFY(!main->isVisible());
    }

    void the_background_is_the_grey_gradient() {
        page->open();  // no "Bilder" in the test's start directory: the gradient shows
        const QImage shot = page->canvas()->grab().toImage();
        QCOMPARE(shot.pixelColor(1200, 2), QColor(120, 120, 120));
        QVERIFY(qAbs(shot.pixelColor(1200, shot.height() - 2).red() - 20) <= 2);
    }
};

QTEST_MAIN(RatedPageTest)
#include "tst_rated_page.moc"
