// The voltage control page: eight decimal fields, the deadband shown twice, the pulse
// length repeated in the interval line, the six options of 208 on "2/2", and the wiring
// picture that disables the page while it is open.
#include "management/voltage_ctrl_page.h"
#include "tests/support/page_test.h"

#include <QWindow>
#include <QtTest>

namespace {
const QColor kGrey(178, 178, 178);
enum class Close { Back, WindowSystem };
}  // namespace
Q_DECLARE_METATYPE(Close)

class VoltageCtrlPageTest : public PageTest<TVoltage_CTRL_Form> {
    Q_OBJECT
    TMIR700_voltage_ctrl_form* picture = nullptr;
    Form* diary() { return stand_in("Diaryform"); }
    QStringList stand_ins() const override { return {"RatedForm", "Diaryform", "FrequencyForm"}; }
    void fill_table() override {
        write_picture("MIR700_voltage_ctrl.jpg", {595, 468});  // read when the window is made
        picture = t->make<TMIR700_voltage_ctrl_form>();
        set(201, "100", "0", "9999");
        set(202, "110", "1", "9998");
        set(203, "10", "0", "500");
        set(204, "100", "20", "5000");
        set(205, "1000", "100", "9999");
        set(206, "50", "0", "9997");
        set(207, "1000", "900", "1100");
        set_word(208, "$0045");
        set(209, "990", "900", "1100");
    }
    QString text(const QString& field) const { return page->field(field)->text(); }

private slots:
    void opens_with_its_values_and_hints() {
        open();
        QStringList shown;
        for (const char* f :
             {"Edit3", "Edit1", "Edit2", "Edit10", "Edit4", "Edit12", "Edit5", "Edit6", "Edit7", "Edit8"})
            shown << text(f);
        QCOMPARE(shown, (QStringList{"100", "110", "10", "10", "100", "100", "1000", "50", "1000", "990"}));
        QCOMPARE(text("Edit9"), QString(" -"));
        QCOMPARE(page->field("Edit1")->toolTip(), QString("Min.1 / Max. 9998"));
        QCOMPARE(page->field("Edit10")->toolTip(), QString("Min.0 / Max. 500"));
        QCOMPARE(page->field("Edit8")->toolTip(), QString("Min.900 / Max. 1100"));
        QVERIFY(page->field("Edit12")->isReadOnly());
        QVERIFY(!page->field("Edit9")->isReadOnly());
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // Each field stores its own parameter; the deadband pair and the pulse length's copy
    // follow at once, and a copy stores nothing of its own.
    void typing_stores_and_the_copies_follow_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("shown");  // Edit2, Edit10, Edit4, Edit12
        QTest::newRow("upper deadband") << "Edit10"
                                        << "15" << 203 << QStringList{"15", "15", "100", "100"};
        QTest::newRow("lower deadband") << "Edit2"
                                        << "25" << 203 << QStringList{"25", "25", "100", "100"};
        QTest::newRow("pulse length") << "Edit4"
                                      << "300" << 204 << QStringList{"10", "10", "300", "300"};
        QTest::newRow("amplification voltage") << "Edit1"
                                               << "120" << 202 << QStringList{"10", "10", "100", "100"};
        QTest::newRow("amplification reactive power") << "Edit3"
                                                      << "90" << 201 << QStringList{"10", "10", "100", "100"};
        QTest::newRow("pulse interval") << "Edit5"
                                        << "900" << 205 << QStringList{"10", "10", "100", "100"};
        QTest::newRow("synchronisation") << "Edit6"
                                         << "60" << 206 << QStringList{"10", "10", "100", "100"};
        QTest::newRow("voltage factor") << "Edit7"
                                        << "1010" << 207 << QStringList{"10", "10", "100", "100"};
        QTest::newRow("mains voltage factor") << "Edit8"
                                              << "1020" << 209 << QStringList{"10", "10", "100", "100"};
    }
    void typing_stores_and_the_copies_follow() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, row);
        QFETCH(QStringList, shown);
        open();
        QMap<int, QString> before;
        for (int r = 201; r <= 209; ++r) before[r] = cell(r);
        type(field, typed);
        before[row] = typed;
        for (int r = 201; r <= 209; ++r) QCOMPARE(cell(r), before[r]);
        QCOMPARE((QStringList{text("Edit2"), text("Edit10"), text("Edit4"), text("Edit12")}), shown);
        QVERIFY(t->dialogs.texts().isEmpty());
    }

    // A deadband outside its limits warns once, not once more for its copy.
    void the_deadband_warns_once() {
        open();
        type("Edit10", "600");
        QCOMPARE(cell(203), QString("600"));
        QCOMPARE(text("Edit2"), QString("600"));
        QCOMPARE(t->dialogs.texts().size(), 1);
    }

    // A change of " -" stores the lower bound as it stands again, and " -" stays drawn.
    void the_decoration_stores_the_lower_bound_again() {
        open();
        set(203, "77", "0", "500");
        type("Edit9", " - ");
        QCOMPARE(cell(203), QString("10"));
        QCOMPARE(text("Edit10"), QString("10"));
        QCOMPARE(text("Edit9"), QString(" -"));
    }

    // A deadband beyond its maximum, kept after its warning; then a click on " -" and keys
    // at a person's speed: no box takes a key, the warning comes once when the focus
    // leaves, the deadband is as it was, and " -" is drawn again, also on the next showing.
    void keys_on_the_decoration_warn_once_when_its_entry_ends() {
        open();
        type("Edit2", "600");
        QCOMPARE(t->dialogs.texts().size(), 1);
        t->dialogs.clear();
        FieldEdit* decoration = page->field("Edit9");
        click(decoration);
        QTest::keyClicks(decoration, "cd", Qt::NoModifier, kKeyDelay);
        QCOMPARE(decoration->text().size(), 4);
        QVERIFY(t->dialogs.texts().isEmpty());
        click(page->field("Edit4"));
        QCOMPARE(t->dialogs.texts(), QStringList{"Parameter 203  outside from the limits (0...500)."});
        QCOMPARE(cell(203), QString("600"));
        QCOMPARE((QStringList{text("Edit2"), text("Edit10"), text("Edit9")}), (QStringList{"600", "600", " -"}));
        page->hide();
        open();
        QCOMPARE(text("Edit9"), QString(" -"));
    }

    void options_switch_their_bits_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("after");
        QTest::newRow("0x01 cleared") << "Label32"
                                      << "$0044";
        QTest::newRow("0x02 set") << "Label10"
                                  << "$0047";
        QTest::newRow("0x04 cleared") << "Label12"
                                      << "$0041";
        QTest::newRow("0x08 set") << "Label15"
                                  << "$004D";
        QTest::newRow("0x10 set") << "Label18"
                                  << "$0055";
        QTest::newRow("0x40 cleared") << "Label20"
                                      << "$0005";
    }
    void options_switch_their_bits() {
        QFETCH(QString, label);
        QFETCH(QString, after);
        open();
        page->show_part(2);
        const QStringList lime = {"Label32", "Label12", "Label20"};
        for (const char* l : {"Label32", "Label10", "Label12", "Label15", "Label18", "Label20"})
            QCOMPARE(page->bit(l, 2)->colour(), lime.contains(l) ? page_colour::lime : kGrey);
        click(label, 2);
        QCOMPARE(cell(208), after);
        QCOMPARE(page->bit(label, 2)->colour(), lime.contains(label) ? kGrey : page_colour::lime);
    }

    // Either "MIR700" opens the wiring beside the page, which takes no input meanwhile;
    // however the window closes, the page and the diary come back.
    void the_wiring_picture_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<Close>("how");
        QTest::newRow("above the options, Back") << "MIR700_1" << Close::Back;
        QTest::newRow("active control, Back") << "MIR700_2" << Close::Back;
        QTest::newRow("Alt+F4") << "MIR700_1" << Close::WindowSystem;
    }
    void the_wiring_picture() {
        QFETCH(QString, link);
        QFETCH(Close, how);
        t->state.Paleft = 30;
        t->state.Patop = 20;
        diary()->show();
        open();
        page->show_part(2);
        QCOMPARE(page->find<LinkLabel>(link, 2)->text(), QString("MIR700"));
        click(link, 2);
        QVERIFY(QTest::qWaitForWindowExposed(picture));
        QCOMPARE(picture->pos(), page->pos() + QPoint(500, 300));
        QCOMPARE(picture->windowTitle(), QString("MIR700 Voltage Control"));
        QVERIFY(!picture->Image1->pixmap().isNull());
        QVERIFY(!page->isEnabled());
        QVERIFY(page->isVisible());
        QVERIFY(!diary()->isVisible());
        if (how == Close::Back)
            click(picture->back);
        else
            QVERIFY(picture->windowHandle()->close());
        QCoreApplication::processEvents();
        QVERIFY(!picture->isVisible());
        QVERIFY(page->isEnabled());
        QVERIFY(diary()->isVisible());
        QCOMPARE(page->shown_part(), 2);
    }

    // Leaving the page stores no position: the next page opens where the page before it
    // left the shared position.
    void leaving_stores_no_position() {
        t->state.Paleft = 70;
        t->state.Patop = 50;
        open();
        page->move(300, 200);
        stand_in("FrequencyForm")->open();
        QCOMPARE(QPoint(t->state.Paleft, t->state.Patop), QPoint(70, 50));
        QCOMPARE(stand_in("FrequencyForm")->pos(), QPoint(70, 50));
    }

    void rated_voltage_opens_the_rated_values() {
        open();
        for (const char* link : {"RatedVoltage1", "RatedVoltage2"}) {
            QCOMPARE(page->find<LinkLabel>(link)->text(), QString("Rated Voltage"));
            click(link);
            QVERIFY(stand_in("RatedForm")->isVisible());
            QVERIFY(!page->isVisible());
            stand_in("RatedForm")->hide();
            open();
        }
    }

    // A set of 201 rows lacks the page's parameters: the fields show "n.a." and take no
    // typing, the options show clear and a click does nothing, without a box.
    void a_small_set_leaves_the_page_empty() {
        for (int r = 202; r <= 209; ++r) set(r, "", "", "");
        t->state.row_count = 201;
        open();
        for (const char* name : {"Edit1", "Edit12", "Edit10"}) QCOMPARE(text(name), QString("n.a."));
        QVERIFY(page->field("Edit1")->isReadOnly());
        QCOMPARE(page->bit("Label32", 2)->colour(), page->bit("Label32", 2)->grey);
        click("Label32", 2);
        QCOMPARE(cell(208), QString(""));
        QCOMPARE(page->bit("Label32", 2)->colour(), page->bit("Label32", 2)->grey);
        QVERIFY2(t->dialogs.texts().isEmpty(), qPrintable(t->dialogs.texts().join(" | ")));
    }
};

QTEST_MAIN(VoltageCtrlPageTest)
#include "tst_voltage_ctrl_page.moc"
