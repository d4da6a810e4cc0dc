// The emergency-generator device page: its byte fields, the "Down" busbar's mirror group,
// the focus sink and the memo, whose zone under the pointer is where the memo stands.
#include "core/memo_guard.h"
#include "devices/emgenerator_page.h"
#include "tests/devices/device_page_test.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// Three fields that mirror the low byte of 162. Typing into any one of them updates the word and
// all three.
const QStringList kGroupB = {"Edit2", "Edit3", "Edit6"};

// Sends one notch down (delta -120) at (10, 10) of the widget. It is marked spontaneous so the
// page treats it like a wheel event from the window system, and sendEvent delivers it before
// returning.
void wheel_down(QWidget* w) {
    QWheelEvent wheel(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(w, &wheel);
}
}  // namespace

class EMGeneratorPageTest : public DevicePageTest<TEMGeneratorForm> {
    Q_OBJECT
    QStringList stand_ins() const override { return {"VoltageForm"}; }

    MemoGuard* guard() const { return page->memo_guard; }
    QPlainTextEdit* memo() const { return page->find<QPlainTextEdit>("Memo1"); }
    QPoint pointer_at;

private slots:
    // Edit1 shows device number 12 from 161, and Edit5 the high byte of 162 (0x1E = 30). Every
    // mirror shows its low byte (0x14 = 20).
    void opening_shows_the_bytes() {
        open();
        QCOMPARE(shown("Edit1"), QString("12"));
        QCOMPARE(shown("Edit5"), QString("30"));
        QCOMPARE(shown(kGroupB), QStringList(QList<QString>(3, "20")));
        QCOMPARE(shown("Edit7"), QString("30"));
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    // Edit1 "7" gives $0701, keeping type 1 in the low byte. Edit5 writes the high byte of 162:
    // "16" gives $1014.
    void each_field_writes_its_byte_data() {
        byte_field_columns();
        QTest::newRow("Edit1 device number") << "Edit1" << 161 << "7"
                                             << "$0701";
        QTest::newRow("Edit2 down") << "Edit2" << 162 << "21"
                                    << "$1E15";
        QTest::newRow("Edit3 up") << "Edit3" << 162 << "21"
                                  << "$1E15";
        QTest::newRow("Edit6 up") << "Edit6" << 162 << "250"
                                  << "$1EFA";
        QTest::newRow("Edit5 down2") << "Edit5" << 162 << "16"
                                     << "$1014";
        QTest::newRow("Edit7 down3") << "Edit7" << 91 << "13"
                                     << "$0A0D";
    }
    void each_field_writes_its_byte() { check_byte_field(); }

    // 21 typed into any member stores $1E15 and shows in all three. 256 does not fit a byte, so it
    // raises ByteField::kRange, $1E14 stays, and every member shows 20 again.
    void the_down_busbar_shows_in_its_mirrors_data() {
        mirror_columns();
        for (const QString& f : kGroupB)
            QTest::addRow("21 into %s", qPrintable(f)) << f << "21"
                                                       << "$1E15"
                                                       << "21" << QStringList{};
        // Refused at the end of the entry: the word as before, every member shows its byte.
        QTest::newRow("256 into Edit3") << "Edit3"
                                        << "256"
                                        << "$1E14"
                                        << "20" << QStringList{ByteField::kRange};
    }
    void the_down_busbar_shows_in_its_mirrors() { check_mirror_group(162, kGroupB); }

    // Typing into the sink stores the "Down" byte its field shows, over a cell changed
    // behind the page, and nothing of its own.
    void the_sink_stores_the_down_byte_again() {
        // The cell is changed behind the page to $1E63. Typing "99" into the sink Edit4 stores
        // $1E14, the byte the mirrors show, not 99 or 0x63.
        open();
        t->state.grid1.set_cell(kValue, 162, "$1E63");
        type("Edit4", "99");
        QCOMPARE(cell(162), QString("$1E14"));
        QCOMPARE(shown(kGroupB), QStringList(QList<QString>(3, "20")));
    }

    void the_memo_zone_is_where_the_memo_stands_data() {
        // moved_to of (-1, -1) means the page is not moved. Scrolled rows move the scroll bar by
        // that amount.
        QTest::addColumn<int>("scrolled");
        QTest::addColumn<QPoint>("moved_to");
        QTest::newRow("as opened") << 0 << QPoint(-1, -1);
        QTest::newRow("page moved") << 0 << QPoint(400, 300);
        QTest::newRow("page scrolled") << 300 << QPoint(-1, -1);
    }
    void the_memo_zone_is_where_the_memo_stands() {
        QFETCH(int, scrolled);
        QFETCH(QPoint, moved_to);
        guard()->pointer = [this] { return pointer_at; };
        // Widening the scroll range to 1500 gives the bar room to move 300.
        if (scrolled) page->set_scroll_range(1500);
        t->state.Paleft = 100;
        t->state.Patop = 40;
        open();
        // The memo's screen origin at opening. Moving or scrolling must change it, or the off-memo
        // check below would test nothing.
        const QPoint opened_at = memo()->mapToGlobal(QPoint(0, 0));
        if (scrolled) page->findChild<QScrollArea*>()->verticalScrollBar()->setValue(scrolled);
        if (moved_to.x() >= 0) page->move(moved_to);
        const QPoint memo_at = memo()->mapToGlobal(QPoint(0, 0));
        if (scrolled || moved_to.x() >= 0) QVERIFY(memo_at != opened_at);

        // Over the memo as it stands: the wheel leaves the menu alone.
        pointer_at = memo_at + QPoint(100, 50);
        // tick samples the pointer once instead of waiting for the 100 ms timer. Over the memo,
        // the wheel leaves menu_scroll_position at 0.
        guard()->tick();
        QVERIFY(guard()->over_memo());
        wheel_down(page->canvas());
        QCOMPARE(t->state.menu_scroll_position, 0);

        // Where the memo stood before it was moved or scrolled counts as off the memo.
        pointer_at = scrolled || moved_to.x() >= 0 ? opened_at + QPoint(100, 50) : memo_at + QPoint(100, -60);
        QVERIFY(!QRect(memo_at, memo()->size()).contains(pointer_at));
        guard()->tick();
        QVERIFY(!guard()->over_memo());
        // Off the memo, focus rests in the sink and the wheel scrolls the menu by one. The words
        // are unchanged, so neither focus nor wheel wrote a field.
        QCOMPARE(page->focusWidget(), widget("Edit4"));
        wheel_down(page->canvas());
        QCOMPARE(t->state.menu_scroll_position, 1);
        QCOMPARE(words(), (QMap<int, QString>{{91, "$0A1E"}, {161, "$0C01"}, {162, "$1E14"}, {189, "$0000"}}));
    }

    // The guard's 100 ms timer runs only while this page is active. Opening main stops it,
    // reopening the page restarts it, and Home stops it again.
    void the_memo_timer_runs_while_the_page_is_active() {
        open();
        QVERIFY(guard()->running());
        QCOMPARE(guard()->Timer1.interval(), 100);
        main->open();
        QVERIFY(!guard()->running());
        page->open();
        QVERIFY(guard()->running());
        click("Label10");  // Home
        QVERIFY(!guard()->running());
        QVERIFY(main->isVisible());
    }

    void laid_out_as_given() {
        const std::pair<const char*, QPoint> at[] = {{"Edit1", {608, 624}},  {"Edit2", {608, 592}},
                                                     {"Edit3", {504, 392}},  {"Edit5", {504, 352}},
                                                     {"Edit6", {1072, 400}}, {"Edit7", {1072, 360}}};
        for (const auto& [name, pos] : at) QCOMPARE(widget(name)->pos(), pos);
        // The sink is a 2 by 24 px field, so it can hold focus while being almost invisible.
        QCOMPARE(widget("Edit4")->geometry(), QRect(1208, 0, 2, 24));
        QCOMPARE(memo()->geometry(), QRect(312, 760, 529, 153));
        QCOMPARE(memo()->toPlainText().split('\n').size(), 21);
        QCOMPARE(widget("Image1")->geometry(), QRect(320, 152, 729, 585));
        QCOMPARE(widget("Image2")->geometry(), QRect(848, 488, 417, 425));
        QCOMPARE(page->label("Label9")->text(), QString("EM Generator"));
        check_lines({QString::fromUtf8("Any network part enclosed by breakers gets a number between 0 and 127. The "
                                       "BusBar Number should be between 13 and 127($7F)."),
                     QString::fromUtf8("in the network is fully described "),
                     QString::fromUtf8(
                         "by these parameters. Remark: It seems to make no difference for tiebreakers, if „up“ and "),
                     QString::fromUtf8("„down“ values are exchanged. As a simple rule: Power should be indicated "
                                       "positive, when power is transferred from „up“ to „down“!"),
                     QString::fromUtf8("Special features belonging"), QString::fromUtf8("to Emergency Generator")});
    }
};

QTEST_MAIN(EMGeneratorPageTest)
#include "tst_emgenerator_page.moc"
