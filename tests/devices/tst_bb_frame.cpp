// The overview's device frame: dragged in steps, and its popup, whose every item writes
// exactly its byte of the frame's own device, books it to that device and leaves the
// user's device shown.
#include "core/model/integer_text.h"
#include "core/model/project.h"
#include "core/model/tracker.h"
#include "core/page_controls.h"
#include "tests/devices/overview_test.h"

#include <QMenu>

using Change = Tbb_frame::Change;
// Registers Change with Qt's metatype system so it can be a column type in the data table of
// a_change_writes_its_byte_into_its_device and be read back with QFETCH.
Q_DECLARE_METATYPE(Tbb_frame::Change)

class BbFrameTest : public OverviewTest {
    Q_OBJECT

    // Three devices, device 1 shown; the overview open.
    void open_plant(const QStringList& devices = {"D1", "D2", "D3 161=$0301 162=$1E14 91=$4402"}) {
        // Loads through the main window, so device 1 is shown; D3 gets 161 $0301, 162 $1E14 and 91
        // $4402, the others their defaults ($0101 or $0201, $1E14, $0002).
        load(devices);
        open();
    }
    // A click on a popup item, as the user gives it: the right press on the picture, then
    // the item (a type item in the "Device Type" submenu).
    void choose_item(Tbb_frame* f, const QString& item) {
        // A right press and release on the picture opens PopupMenu_image; a right press there
        // drags nothing, as the_popup_marks_the_devices_type checks.
        QTest::mousePress(f->Image1, Qt::RightButton, {}, {20, 20});
        QTest::mouseRelease(f->Image1, Qt::RightButton, {}, {20, 20});
        QMenu* menu = f->PopupMenu_image;
        QVERIFY(menu->isVisible());
        QAction* action = find(menu, item);
        // An item not in the top menu is looked for in the "Device Type" submenu, opened by a
        // click on its menu action; QTRY_VERIFY polls until the submenu shows.
        if (!action) {
            QTest::mouseClick(menu, Qt::LeftButton, {},
                              menu->actionGeometry(f->device_type_menu->menuAction()).center());
            QTRY_VERIFY(f->device_type_menu->isVisible());
            menu = f->device_type_menu;
            action = find(menu, item);
        }
        // QVERIFY2 names the item when neither menu has it.
        QVERIFY2(action, qPrintable(item));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // A click on an item closes the whole popup.
        QVERIFY(!f->PopupMenu_image->isVisible());
    }
    // Returns the first action whose text equals text exactly, or nullptr.
    static QAction* find(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    // The four labels joined by blanks; for D3 this reads "3 20 30 2": the high byte 03 of 161 is
    // the number, 162 $1E14 gives 0x14 = 20 and 0x1E = 30, and the low byte 02 of 91 $4402 gives
    // 2.
    QString shown(Tbb_frame* f) const {
        return QStringList{f->ldevice_number->text(), f->ldown->text(), f->ldown2->text(), f->ldown3->text()}.join(' ');
    }
    // An invalid QColor means the widget fills no background, so no colour was set on it.
    QColor ground(QWidget* w) const {
        return w->autoFillBackground() ? w->palette().color(QPalette::Window) : QColor();
    }

private slots:
    // A press on the picture (left), the name or a number label (any button) starts a
    // drag; the frame follows only in steps of more than 20 pixels.
    void dragging_moves_in_steps_data() {
        // Rows: the control pressed, the button, pointer offsets from the press, and the frame
        // offset expected after all moves.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("button");
        QTest::addColumn<QList<QPoint>>("moves");  // pointer offsets from the press
        QTest::addColumn<QPoint>("moved");         // the frame's offset afterwards
        const int left = Qt::LeftButton;
        // 10 and 20 pixels do not move the frame; 25 does, by the whole 25.
        QTest::newRow("picture, 10 right") << "Image1" << left << QList<QPoint>{{10, 0}} << QPoint(0, 0);
        QTest::newRow("picture, 20 right") << "Image1" << left << QList<QPoint>{{20, 0}} << QPoint(0, 0);
        QTest::newRow("picture, 25 right") << "Image1" << left << QList<QPoint>{{25, 0}} << QPoint(25, 0);
        // After the jump to 25 the next step counts from there: 35 is only 10 further and stays,
        // 50 is 25 further and follows.
        QTest::newRow("picture, 25 then 10") << "Image1" << left << QList<QPoint>{{25, 0}, {35, 0}} << QPoint(25, 0);
        QTest::newRow("picture, 25 then 50") << "Image1" << left << QList<QPoint>{{25, 0}, {50, 0}} << QPoint(50, 0);
        // 30 down exceeds the step, and the frame then follows both offsets, the 5 across
        // included.
        QTest::newRow("picture, 30 down") << "Image1" << left << QList<QPoint>{{5, 30}} << QPoint(5, 30);
        // The middle button on the picture starts no drag.
        QTest::newRow("picture, middle button")
            << "Image1" << int(Qt::MiddleButton) << QList<QPoint>{{40, 40}} << QPoint(0, 0);
        // The name drags with the right button, and steps work to the left too.
        QTest::newRow("name, right button")
            << "device_name" << int(Qt::RightButton) << QList<QPoint>{{-30, 0}} << QPoint(-30, 0);
        QTest::newRow("number label") << "ldown" << left << QList<QPoint>{{0, 40}} << QPoint(0, 40);
        QTest::newRow("caption label") << "Label3" << left << QList<QPoint>{{0, 40}} << QPoint(0, 40);
        // Label7 is pressed with the left button, yet nothing moves.
        QTest::newRow("debug label") << "Label7" << left << QList<QPoint>{{40, 40}} << QPoint(0, 0);
    }
    void dragging_moves_in_steps() {
        QFETCH(QString, control);
        QFETCH(int, button);
        QFETCH(QList<QPoint>, moves);
        QFETCH(QPoint, moved);
        open_plant();
        Tbb_frame* f = page->frame(2);
        // A known start, so the offsets can be read straight from f->pos().
        f->move(300, 300);
        auto* pressed = f->findChild<QWidget*>(control);
        const auto b = Qt::MouseButton(button);
        const QPoint at(3, 3);
        // The press point in canvas coordinates; since the pressed control travels with the frame,
        // each move is mapped back from this fixed point so offsets stay relative to the press.
        const QPoint screen_at = pressed->mapTo(page->canvas(), at);
        QTest::mousePress(pressed, b, {}, at);
        // While pressed, the frame is grey if a drag started and silver otherwise.
        QCOMPARE(ground(f), f->dragging() ? Tbb_frame::kGrey : Tbb_frame::kSilver);
        // The pointer moves on the screen; the pressed control moves with its frame.
        for (const QPoint& d : moves) QTest::mouseMove(pressed, pressed->mapFrom(page->canvas(), screen_at + d));
        QCOMPARE(f->pos(), QPoint(300, 300) + moved);
        // After a move, the page's Label1 and Label2 show the frame's new x and y.
        if (moved != QPoint(0, 0)) {
            QCOMPARE(page->Label1->text(), QString::number(f->x()));
            QCOMPARE(page->Label2->text(), QString::number(f->y()));
        }
        // The release ends the drag and returns the frame to silver, with no box shown.
        QTest::mouseRelease(pressed, b, {}, pressed->mapFrom(page->canvas(), screen_at + moves.last()));
        QVERIFY(!f->dragging());
        QCOMPARE(ground(f), Tbb_frame::kSilver);
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    // The connection point takes a press anywhere on it, also where "Up:" lies over it: a
    // line starts at the frame and nothing is dragged; beside the point "Up:" drags. The
    // press goes to the window, which gives it to the control under the pointer.
    void a_press_at_the_connection_point_starts_a_line_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QPoint>("at");  // in the control
        QTest::addColumn<bool>("line");
        // shape_up is 17 x 10.
        QTest::newRow("top left") << "shape_up" << QPoint(0, 0) << true;
        QTest::newRow("top right") << "shape_up" << QPoint(16, 0) << true;
        QTest::newRow("bottom left") << "shape_up" << QPoint(0, 9) << true;
        QTest::newRow("bottom right") << "shape_up" << QPoint(16, 9) << true;
        QTest::newRow("middle") << "shape_up" << QPoint(8, 5) << true;
        QTest::newRow("\"Up:\" beside it") << "Label1" << QPoint(12, 12) << false;
    }
    void a_press_at_the_connection_point_starts_a_line() {
        QFETCH(QString, control);
        QFETCH(QPoint, at);
        QFETCH(bool, line);
        open_plant();
        Tbb_frame* f = page->frame(2);
        f->move(300, 300);
        // shape_up lies at (0, 75) in the frame, 17 by 10.
        QCOMPARE(f->shape_up->geometry(), QRect(0, 75, 17, 10));
        auto* pressed = f->findChild<QWidget*>(control);
        // Confirms the data: the four corners and the middle fall in shape_up, the point (12, 12)
        // of Label1 outside it.
        QCOMPARE(f->shape_up->geometry().contains(pressed->mapTo(f, at)), line);
        QWindow* window = page->windowHandle();
        QVERIFY(window);
        const QPoint on_window = pressed->mapTo(page, at);
        QTest::mousePress(window, Qt::LeftButton, {}, on_window);
        QCOMPARE(f->line_started, line);
        QCOMPARE(f->dragging(), !line);
        // The line starts at the frame's left edge and the vertical middle of shape_up: (300 + 0,
        // 300 + 75 + 5) = (300, 380).
        if (line) QCOMPARE(page->line_start, QPoint(300, 380));
        QTest::mouseMove(window, on_window + QPoint(0, 40));
        QTest::mouseRelease(window, Qt::LeftButton, {}, on_window + QPoint(0, 40));
        // Moving 40 down moves the frame only when the press dragged rather than started a line.
        QCOMPARE(f->pos(), line ? QPoint(300, 300) : QPoint(300, 340));
    }

    // The low byte of 161 decides the marked type: 00 Transformer F, 0B Motor, 06 and 0E their
    // items; 07, 1F and an unreadable word mark nothing.
    void the_popup_marks_the_devices_type_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("marked");
        QTest::newRow("Transformer F") << "$0500"
                                       << "Transformer F";
        QTest::newRow("Motor") << "$050B"
                               << "Motor";
        QTest::newRow("E and H 2TL") << "$0506"
                                     << "E and H Gen. with 2TL";
        QTest::newRow("3-Wind") << "$050E"
                                << "3-Wind Transformer";
        QTest::newRow("7 names no type") << "$0507"
                                         << "";
        QTest::newRow("31") << "$051F"
                            << "";
        QTest::newRow("unreadable") << "$05G0"
                                    << "";
    }
    void the_popup_marks_the_devices_type() {
        QFETCH(QString, word);
        QFETCH(QString, marked);
        // Frame 2 belongs to D2, whose 161 is set to the row's word.
        open_plant({"D1", "D2 161=" + word});
        Tbb_frame* f = page->frame(2);
        t->dialogs.clear();
        QTest::mousePress(f->Image1, Qt::RightButton, {}, {20, 20});
        QVERIFY(f->PopupMenu_image->isVisible());
        // The submenu's default action is the marked item; with none the test compares an empty
        // text.
        QAction* bold = f->device_type_menu->defaultAction();
        QCOMPARE(bold ? bold->text() : QString(), marked);
        // Frame 2 is still at (130, 0), where the load placed it.
        QCOMPARE(f->pos(), QPoint(130, 0));  // a right press on the picture drags nothing
        QVERIFY(!f->dragging());
        f->PopupMenu_image->hide();
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    // Each type item writes its code into the low byte of 161 of the frame's device, which
    // the diary names; device 1 stays shown, and the popup marks the new type next time.
    void a_type_item_writes_its_code_into_its_device_data() {
        // The high byte 03 of D3's 161 stays and the item sets the low byte; Motor, for example,
        // gives 0B and so $030B.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Dieselgenerator") << "Dieselgenerator"
                                         << "$0301";
        QTest::newRow("Shore Connection") << "Shore Connection"
                                          << "$0304";
        QTest::newRow("Emergency and Harbour") << "Emergency and Harbour Generator"
                                               << "$0305";
        QTest::newRow("Transformer F") << "Transformer F"
                                       << "$0300";
        QTest::newRow("Transfer Breaker") << "Transfer Breaker"
                                          << "$0309";
        QTest::newRow("Motor") << "Motor"
                               << "$030B";
    }
    void a_type_item_writes_its_code_into_its_device() {
        QFETCH(QString, item);
        QFETCH(QString, stored);
        open_plant();
        // The diary size before the click, so only lines booked by the item are compared.
        const int lines = int(t->state.diary.size());
        choose_item(page->frame(3), item);
        QCOMPARE(value(3, 161), stored);
        QCOMPARE(value(1, 161), QString("$0101"));
        // Dieselgenerator writes 01, which D3 already holds, so no line is booked.
        const QStringList booked =
            stored == "$0301" ? QStringList{} : QStringList{"D3: Par. 161 changed. From $0301 to " + stored};
        QCOMPARE(diary_lines_after(lines), booked);
        shows(1);
        QCOMPARE(t->dialogs.texts(), QStringList{});
        // Opening the popup again marks the item just written.
        QTest::mousePress(page->frame(3)->Image1, Qt::RightButton, {}, {20, 20});
        QCOMPARE(page->frame(3)->device_type_menu->defaultAction()->text(), item);
    }

    // Each "Change" item offers the stored byte, writes exactly that byte of its
    // parameter in the frame's device and shows what was stored.
    void a_change_writes_its_byte_into_its_device_data() {
        QTest::addColumn<Change>("item");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("asked");  // caption, prompt, offered
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");  // number, down, down2, down3
        // Down offers 20 (0x14, the low byte of $1E14); 17 = 0x11 gives $1E11 and the down label
        // 17.
        QTest::newRow("Down 17") << Change::Down << "17"
                                 << QStringList{"Change \"DOWN\"-parameter", "Change the \"DOWN\"-parameter (Par. 162)",
                                                "20"}
                                 << 162 << "$1E11"
                                 << "3 17 30 2";
        // Up offers 3 and writes the high byte of 161: 7 gives $0701.
        QTest::newRow("Up 7") << Change::Up << "7"
                              << QStringList{"Change \"UP\"-parameter", "Change the \"UP\"-parameter (Par. 161)", "3"}
                              << 161 << "$0701"
                              << "7 20 30 2";
        // Down2 writes the high byte of 162: 40 = 0x28 gives $2814.
        QTest::newRow("Down2 40") << Change::Down2 << "40"
                                  << QStringList{"Change \"DOWN2\"-parameter",
                                                 "Change the \"DOWN2\"-parameter (Par. 162)", "30"}
                                  << 162 << "$2814"
                                  << "3 20 40 2";
        // Down3 writes the low byte of 91 and keeps D3's high byte 44.
        QTest::newRow("Down3 9 keeps the high byte")
            << Change::Down3 << "9"
            << QStringList{"Change \"DOWN3\"-parameter", "Change the \"DOWN3\"-parameter (Par. 91)", "2"} << 91
            << "$4409"
            << "3 20 30 9";
        // "012" is read as 12 = 0x0C, giving $1E0C, and the label shows 12.
        QTest::newRow("leading zeros") << Change::Down << "012"
                                       << QStringList{"Change \"DOWN\"-parameter",
                                                      "Change the \"DOWN\"-parameter (Par. 162)", "20"}
                                       << 162 << "$1E0C"
                                       << "3 12 30 2";
        // 255, the largest byte, gives $FF14.
        QTest::newRow("255") << Change::Down2 << "255"
                             << QStringList{"Change \"DOWN2\"-parameter", "Change the \"DOWN2\"-parameter (Par. 162)",
                                            "30"}
                             << 162 << "$FF14"
                             << "3 20 255 2";
        // 0 gives $0001 and a number label of 0.
        QTest::newRow("0") << Change::Up << "0"
                           << QStringList{"Change \"UP\"-parameter", "Change the \"UP\"-parameter (Par. 161)", "3"}
                           << 161 << "$0001"
                           << "0 20 30 2";
    }
    void a_change_writes_its_byte_into_its_device() {
        QFETCH(Change, item);
        QFETCH(QString, answer);
        QFETCH(QStringList, asked);
        QFETCH(int, row);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        open_plant();
        // The word before the change, for the From text of the booked line.
        const QString before = value(3, row);
        const int lines = int(t->state.diary.size());
        // The recording dialogs answer the next input box with answer.
        t->dialogs.inputs = {answer};
        // Indexed by int(item), so the list follows Change's order Up, Down, Down2, Down3.
        const QStringList captions = {"Change 'UP'", "Change 'Down'", "Change 'Down2'", "Change 'Down3'"};
        choose_item(page->frame(3), captions[int(item)]);
        QCOMPARE(t->dialogs.input_requests.size(), 1);
        const auto& r = t->dialogs.input_requests.first();
        // Caption, prompt and offered value of the one input box.
        QCOMPARE((QStringList{r.title, r.prompt, r.value}), asked);
        QCOMPARE(value(3, row), stored);
        QCOMPARE(this->shown(page->frame(3)), shown);
        // One line is booked to D3, from the old word to the stored one.
        QCOMPARE(diary_lines_after(lines),
                 QStringList{QString("D3: Par. %1 changed. From %2 to %3").arg(row).arg(before, stored)});
        shows(1);
        // D1 and D2 keep their loaded words.
        for (int d : {1, 2})
            QCOMPARE((QStringList{value(d, 161), value(d, 162), value(d, 91)}),
                     (QStringList{"$0" + QString::number(d) + "01", "$1E14", "$0002"}));
        QCOMPARE(t->dialogs.texts(), QStringList{});
        // Timer3 is active after the change.
        QVERIFY(t->state.Timer3.isActive());
    }

    // The shown device is a frame's device too: written in place, still shown.
    void a_change_of_the_shown_device() {
        open_plant();
        // D3 becomes the shown device through the diary's chooser.
        choose(3);
        const int lines = int(t->state.diary.size());
        t->dialogs.inputs = {QString("17")};
        choose_item(page->frame(3), "Change 'Down'");
        // The write lands in the grid itself, since D3 is shown.
        QCOMPARE(t->state.grid1.cell(kValue, 162), QString("$1E11"));
        QCOMPARE(diary_lines_after(lines), QStringList{"D3: Par. 162 changed. From $1E14 to $1E11"});
        shows(3);
    }

    // An answer that is no byte writes nothing: Cancel silently, an empty answer with the
    // conversion error, a text or a number outside 0 to 255 with its message.
    void answers_that_are_no_byte_write_nothing_data() {
        // An empty optional answers the box with Cancel.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("Cancel") << std::optional<QString>() << QStringList{};
        // An empty answer shows the conversion error of "", while texts that are no number give
        // kNotAccepted.
        QTest::newRow("empty") << std::optional<QString>("") << QStringList{integer_text::conversion_error("")};
        QTest::newRow("12a") << std::optional<QString>("12a") << QStringList{Tbb_frame::kNotAccepted};
        QTest::newRow("blank before") << std::optional<QString>(" 5") << QStringList{Tbb_frame::kNotAccepted};
        QTest::newRow("a lone -") << std::optional<QString>("-") << QStringList{Tbb_frame::kNotAccepted};
        // Numbers above 255 or below 0, eleven digits included, give ByteField::kRange.
        QTest::newRow("300") << std::optional<QString>("300") << QStringList{ByteField::kRange};
        QTest::newRow("256") << std::optional<QString>("256") << QStringList{ByteField::kRange};
        QTest::newRow("-1") << std::optional<QString>("-1") << QStringList{ByteField::kRange};
        QTest::newRow("eleven digits") << std::optional<QString>("99999999999") << QStringList{ByteField::kRange};
    }
    void answers_that_are_no_byte_write_nothing() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QStringList, boxes);
        open_plant();
        const int lines = int(t->state.diary.size());
        t->dialogs.inputs = {answer};
        choose_item(page->frame(3), "Change 'UP'");
        QCOMPARE(t->dialogs.texts(), boxes);
        // D3's 161 and labels keep their loaded $0301 and "3 20 30 2".
        QCOMPARE(value(3, 161), QString("$0301"));
        QCOMPARE(shown(page->frame(3)), QString("3 20 30 2"));
        QCOMPARE(ground(page->frame(3)->ldevice_number), QColor());  // no check ran
        // Timer3 is stopped and the tracker run by hand, so a change that had been written would
        // be booked now; none is.
        t->state.Timer3.stop();
        track_parameter_changes(t->state);
        QCOMPARE(diary_lines_after(lines), QStringList{});
        shows(1);
    }

    // A value of the frame's device that cannot be read is refused before anything is
    // asked or written, with the device and the parameter named; device 1 stays shown.
    void an_unreadable_value_is_refused_data() {
        // Rows: the third device's description, the item and the single box expected.
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("box");
        // "!" puts $1G14 into D3's table after the load, so the file itself still loads.
        QTest::newRow("not a number") << "D3 162=!$1G14"
                                      << "Change 'Down'"
                                      << "Device: D3\rParameter 162: " + integer_text::conversion_error("$1G14") +
                                             "\rNo device was changed.";
        // rows=89 ends D3's file before 91, which Down3 writes.
        QTest::newRow("not in the file")
            << "D3 rows=89"
            << "Change 'Down3'"
            << "Device: D3\rParameter 91 is not in the device's file.\rNo device was changed.";
        // rows=150 ends the file before 161, which a type item writes.
        QTest::newRow("a type into a file without 161")
            << "D3 rows=150"
            << "Motor"
            << "Device: D3\rParameter 161 is not in the device's file.\rNo device was changed.";
    }
    void an_unreadable_value_is_refused() {
        QFETCH(QString, device);
        QFETCH(QString, item);
        QFETCH(QString, box);
        open_plant({"D1", "D2", device});
        t->dialogs.clear();
        const int lines = int(t->state.diary.size());
        t->dialogs.inputs = {QString("17")};
        choose_item(page->frame(3), item);
        // Refused before the input box opens: no request is recorded.
        QCOMPARE(t->dialogs.input_requests.size(), 0);
        QCOMPARE(t->dialogs.texts(), QStringList{box});
        QCOMPARE(diary_lines_after(lines), QStringList{});
        shows(1);
        QVERIFY(t->state.Timer3.isActive());
    }

    // "Change 'UP'" marks the number red while another device has it; numbers are
    // compared, not their texts.
    void a_number_another_device_has_is_red_data() {
        // D1's 161 $0501 holds number 5 and D2's decimal 300 = 0x012C holds number 1, so 5, 005
        // and 1 are taken; 6 is free and 3 is D3's own.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QColor>("ground");
        QTest::newRow("taken") << "5" << Tbb_frame::kRed;
        QTest::newRow("taken, with zeros") << "005" << Tbb_frame::kRed;
        QTest::newRow("taken, decimal cell") << "1" << Tbb_frame::kRed;
        QTest::newRow("free") << "6" << Tbb_frame::kButtonFace;
        QTest::newRow("its own") << "3" << Tbb_frame::kButtonFace;
    }
    void a_number_another_device_has_is_red() {
        QFETCH(QString, answer);
        QFETCH(QColor, ground);
        // D4's word is typed in as "$0BXX" after the load, and the check shows no box for it.
        open_plant({"D1 161=$0501", "D2 161=300", "D3 161=$0301", "D4 161=!$0BXX"});
        t->dialogs.clear();
        t->dialogs.inputs = {answer};
        choose_item(page->frame(3), "Change 'UP'");
        QCOMPARE(this->ground(page->frame(3)->ldevice_number), ground);
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    void a_renumbered_device_is_no_longer_taken() {
        open_plant({"D1 161=$0501", "D2 161=$0201", "D3 161=$0301"});
        t->dialogs.inputs = {QString("5"), QString("6")};
        choose_item(page->frame(3), "Change 'UP'");
        // 5 clashes with D1 and turns the number red.
        QCOMPARE(ground(page->frame(3)->ldevice_number), Tbb_frame::kRed);
        choose_item(page->frame(3), "Change 'UP'");
        // 6 is free, so the red goes and D3's 161 becomes $0601.
        QCOMPARE(ground(page->frame(3)->ldevice_number), Tbb_frame::kButtonFace);
        QCOMPARE(value(3, 161), QString("$0601"));
    }

    // A frame left from an earlier load never writes into the devices loaded since.
    void a_frame_of_an_earlier_project_writes_nothing_data() {
        QTest::addColumn<bool>("single");
        QTest::newRow("another project") << false;
        QTest::newRow("a single file") << true;
    }
    void a_frame_of_an_earlier_project_writes_nothing() {
        QFETCH(bool, single);
        open_plant();
        // A QPointer to frame 3 of the first project, kept across the next load.
        QPointer<Tbb_frame> old = page->frame(3);
        if (single) {
            // The single case loads one file through load_file instead of a project.
            t->dialogs.files = {write_project({"S1"}, "single") + "/S1.kdx"};
            main->load_file();
        } else {
            load({"N1", "N2", "N3"}, "next");
        }
        t->dialogs.clear();
        // The 162 of device 1 (single file) or device 3 (new project), compared after both clicks.
        const QString before = device_value(t->state, single ? 1 : 3, 162);
        const int lines = int(t->state.diary.size());
        t->dialogs.inputs = {QString("17")};
        choose_item(old, "Change 'Down'");
        // Change 'Down' opens no input box.
        QCOMPARE(t->dialogs.input_requests.size(), 0);
        choose_item(old, "Motor");
        // Both items show kNotLoaded, one box each.
        QCOMPARE(t->dialogs.texts(), (QStringList{Tbb_frame::kNotLoaded, Tbb_frame::kNotLoaded}));
        QCOMPARE(device_value(t->state, single ? 1 : 3, 162), before);
        QCOMPARE(diary_lines_after(lines), QStringList{});
        // grid_device stays 1.
        QCOMPARE(t->state.grid_device, 1);
    }
};

// QTEST_MAIN creates a full QApplication, as these tests open and click widgets.
QTEST_MAIN(BbFrameTest)
#include "tst_bb_frame.moc"
