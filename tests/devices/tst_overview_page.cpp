// The project overview: frames placed on the grid and read from their own devices, built
// after a project load and refreshed afterwards, and the line tool.
#include "core/menu_left_form.h"
#include "core/model/integer_text.h"
#include "core/model/project.h"
#include "tests/devices/overview_test.h"

#include <QPointer>
#include <QPushButton>

using Lines = QVector<QLine>;

class OverviewPageTest : public OverviewTest {
    Q_OBJECT

    static QStringList devices(int n) {
        QStringList out;
        // Two digits: the project lists its files by name.
        for (int i = 1; i <= n; ++i) out << QString("D%1").arg(i, 2, 10, QChar('0'));
        return out;
    }
    QStringList frame_names() const {
        QStringList out;
        for (const Tbb_frame* f : page->frames()) out << f->objectName();
        return out;
    }
    // A press on frame d's connection point.
    void connect_at(int d) { press(page->frame(d)->shape_up, {8, 5}); }
    static QLine line(int x1, int y1, int x2, int y2) { return QLine(x1, y1, x2, y2); }
    // Hidden and shown again: the page is painted whole.
    void show_again() {
        page->hide();
        open();
    }

private slots:
    // Ten devices at the main window's width of 1280: nine in the first row, the tenth
    // below the first; each shows its name and the Top of its place.
    void frames_are_placed_on_the_grid() {
        load(devices(10));
        open();
        QCOMPARE(page->frames().size(), 10);
        for (int d = 1; d <= 10; ++d) {
            Tbb_frame* f = page->frame(d);
            const QPoint place = d <= 9 ? QPoint(130 * (d - 1), 0) : QPoint(0, 220);
            QCOMPARE(f->geometry(), QRect(place, QSize(130, 220)));
            QCOMPARE(f->objectName(), devices(10)[d - 1]);
            QCOMPARE(f->device_name->text(), devices(10)[d - 1]);
            QCOMPARE(f->ldevice_number->text(), QString::number(d));
            QCOMPARE(f->Label5->text(), QString::number(place.y()));
            QVERIFY(f->isVisible());
        }
        QCOMPARE(page->size(), main->size());
        QVERIFY(t->state.overview_built);
        QCOMPARE(t->dialogs.texts(), QStringList{});
    }

    // Every frame reads its own device, not the one the table shows, and reading
    // switches nothing.
    void a_frame_shows_its_devices_bytes_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("shown");  // number, down, down2, down3
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("as laid out") << "B 161=$0C0A 162=$1E14 91=$5503" << QStringList{"12", "20", "30", "3"}
                                     << QStringList{};
        QTest::newRow("decimal cells") << "B 161=300 162=258 91=7" << QStringList{"1", "2", "1", "7"} << QStringList{};
        QTest::newRow("short cell") << "B 161=$5 162=$A0B" << QStringList{"0", "11", "10", "2"} << QStringList{};
        QTest::newRow("unreadable cell") << "B 162=!$1G14" << QStringList{"2", "", "", "2"}
                                         << QStringList{integer_text::conversion_error(162, "$1G14")};
        QTest::newRow("a file without them") << "B rows=89" << QStringList{"", "", "", ""} << QStringList{};
    }
    void a_frame_shows_its_devices_bytes() {
        QFETCH(QString, device);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, boxes);
        load({"A 161=$0101 162=$0909 91=$0009", device, "C"});
        const int lines = int(t->state.diary.size());
        open();
        Tbb_frame* f = page->frame(2);
        QCOMPARE((QStringList{f->ldevice_number->text(), f->ldown->text(), f->ldown2->text(), f->ldown3->text()}),
                 shown);
        QCOMPARE(t->dialogs.texts(), boxes);
        shows(1);
        QCOMPARE(page->frame(1)->ldown->text(), QString("9"));
        QCOMPARE(t->state.diary.size(), lines);
    }

    // The navigation entry builds the overview once after a project load; afterwards the
    // frames are refreshed where they stand. Nothing is refilled or switched on the way.
    void the_entry_builds_once_then_refreshes() {
        load(devices(3));
        auto* from = static_cast<StandInPage*>(stand_in("VoltageForm"));
        from->open();
        const int fills = from->activations;
        hover(from->Menu_left_form1, {5, 5});  // "Overview" answers once the pointer is over the frame
        QTest::mouseClick(from->Menu_left_form1->entry("Overview"), Qt::LeftButton);
        QVERIFY(page->isVisible());
        QCOMPARE(frame_names(), devices(3));
        QPointer<Tbb_frame> second = page->frame(2);
        second->move(500, 400);
        t->state.device_tables[2].set_slot(162, kValue, "$1E11");  // changed elsewhere
        QTest::mouseClick(page->Label3, Qt::LeftButton);           // Home
        from->open();
        hover(from->Menu_left_form1, {5, 5});
        QTest::mouseClick(from->Menu_left_form1->entry("Overview"), Qt::LeftButton);
        QCOMPARE(page->frame(2), second.data());
        QCOMPARE(second->pos(), QPoint(500, 400));
        QCOMPARE(second->ldown->text(), QString("17"));
        QCOMPARE(from->activations, fills + 1);  // opened by the test only
        QCOMPARE(t->state.actual_page_name, QString("Overviewform"));
        QVERIFY(t->state.actual_page_form.data() != page);  // the overview does not record itself there
        shows(1);
    }

    // A later build replaces everything of the earlier diagram, whatever the new project
    // holds; a refresh gives a device added with "New Device" its frame.
    void a_rebuild_replaces_every_frame_point_and_line_data() {
        QTest::addColumn<QStringList>("next");
        QTest::newRow("fewer devices") << QStringList{"X1", "X2"};
        QTest::newRow("the same names") << devices(4);
    }
    void a_rebuild_replaces_every_frame_point_and_line() {
        QFETCH(QStringList, next);
        load(devices(4));
        open();
        QList<QPointer<QWidget>> old;
        for (Tbb_frame* f : page->frames()) old << f;
        connect_at(1);
        press(page->canvas(), {700, 500});
        connect_at(2);
        connect_at(3);
        page->frame(4)->move(600, 600);
        old << page->points().first();
        QVERIFY(!page->drawn_lines().isEmpty());
        page->Home();

        load(next, "other");
        open();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const auto& w : old) QVERIFY(!w);
        QCOMPARE(frame_names(), next);
        QVERIFY(page->points().isEmpty());
        QCOMPARE(page->drawn_lines(), Lines{});
        QCOMPARE(page->frame(next.size())->pos(), QPoint(130 * (int(next.size()) - 1), 0));
        QCOMPARE(page->canvas()->findChildren<Tbb_frame*>().size(), next.size());
    }

    void a_device_added_later_gets_its_frame() {
        load({"A 161=$0401 162=$0203", "B"});
        open();
        page->frame(1)->move(700, 300);
        diary->new_device_click();
        diary->new_device_name->setText("New_1");
        diary->accept_click();  // copies the shown device, A
        choose(1);
        open();
        QCOMPARE(frame_names(), (QStringList{"A", "B", "New_1"}));
        QCOMPARE(page->frame(3)->pos(), QPoint(260, 0));
        QCOMPARE(page->frame(3)->ldevice_number->text(), QString("4"));
        QCOMPARE(page->frame(3)->ldown->text(), QString("3"));
        QCOMPARE(page->frame(1)->pos(), QPoint(700, 300));
    }

    // Frames are the page's by their place in its list, not by their names: devices named
    // like the page's own controls leave those controls alone, build after build.
    void devices_named_like_the_pages_controls() {
        const QList<QPointer<QWidget>> controls = {page->Label1, page->Label3, page->Image1, page->point, page->Shape1};
        const QStringList names = {"Image1", "Label1", "Label3", "point", "Shape1"};  // as the project lists them
        for (int build = 0; build < 2; ++build) {
            load(names, QString("names%1").arg(build));
            open();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(frame_names(), names);
            for (const auto& c : controls) {
                QVERIFY(c);
                QCOMPARE(c->parentWidget(), page->canvas());
            }
            QVERIFY(!page->Image1->isVisible());
            QVERIFY(page->point->isVisible());
            QCOMPARE(page->point->text(), QString("point"));
            page->Home();
        }
    }

    void activation_and_home() {
        load(devices(2));
        t->state.Paleft = 40;
        t->state.Patop = 30;
        t->state.actual_page_form = main;
        open();
        QCOMPARE(page->pos(), QPoint(40, 30));
        QCOMPARE(t->state.actual_page_name, QString("Overviewform"));
        QCOMPARE(t->state.actual_page_form.data(), main);  // the overview does not record itself there
        QVERIFY(page->line_ready);
        t->state.Timer3.stop();
        QTest::mouseClick(page->Label3, Qt::LeftButton);
        QVERIFY(t->state.Timer3.isActive());
        QVERIFY(main->isVisible());
        QVERIFY(!page->isVisible());
        open();
        main->hide();
        page->close();
        QVERIFY(main->isVisible());
    }

    // The band follows the pointer over the bare page once it has moved more than 20
    // pixels from its end; x snaps to the end, y does not.
    void the_rubber_band_snaps_data() {
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<QPoint>("band_end");
        // The line starts at (500, 580), the point of frame 2 moved to (500, 500).
        QTest::newRow("15 sideways") << QList<QPoint>{{485, 580}} << QPoint(500, 580);
        QTest::newRow("21 sideways") << QList<QPoint>{{479, 580}} << QPoint(479, 580);
        QTest::newRow("21 then 15 more") << QList<QPoint>{{479, 580}, {464, 580}} << QPoint(479, 580);
        QTest::newRow("down, within 20 of x") << QList<QPoint>{{485, 610}} << QPoint(500, 610);
        QTest::newRow("far, twice") << QList<QPoint>{{300, 300}, {100, 700}} << QPoint(100, 700);
        QTest::newRow("over a frame") << QList<QPoint>{{60, 100}} << QPoint(500, 580);
    }
    void the_rubber_band_snaps() {
        QFETCH(QList<QPoint>, moves);
        QFETCH(QPoint, band_end);
        load(devices(2));
        open();
        page->frame(2)->move(500, 500);
        connect_at(2);
        for (const QPoint& at : moves) hover(page->canvas(), at);
        QCOMPARE(page->band_end, band_end);
        const Lines band = band_end == QPoint(500, 580) ? Lines{} : Lines{QLine({500, 580}, band_end)};
        QCOMPARE(page->drawn_lines(), band);
    }

    // The first click on a connection point starts a line, the next one ends it; both
    // frames keep the line and draw it again whenever the page is painted whole, also a
    // frame of the first column, whose point lies at x = 0.
    void a_line_between_two_frames() {
        load(devices(10));
        open();
        connect_at(1);  // (0, 80)
        QCOMPARE(page->Label1->text(), QString("0"));
        QCOMPARE(page->Label2->text(), QString("80"));
        QVERIFY(page->frame(1)->line_started);
        hover(page->canvas(), {300, 400});
        connect_at(10);  // (0, 300)
        QVERIFY(!page->line_in_progress);
        QCOMPARE(page->Label4->text(), QString("0"));
        QCOMPARE(page->Label5->text(), QString("300"));
        QCOMPARE(page->drawn_lines(),
                 (Lines{line(0, 80, 300, 400), line(300, 400, 0, 300), line(0, 80, 0, 300), line(0, 300, 0, 80)}));
        Tbb_frame* first = page->frame(1);
        Tbb_frame* tenth = page->frame(10);
        QCOMPARE(first->peer_point, QPoint(0, 300));
        QCOMPARE(tenth->own_point, QPoint(0, 300));
        QCOMPARE(tenth->peer_point, QPoint(0, 80));
        QVERIFY(!first->line_started);
        QCOMPARE(
            (QStringList{first->Label7->text(), first->Label8->text(), first->Label9->text(), first->Label10->text()}),
            (QStringList{"0", "80", "0", "300"}));
        QTest::mouseClick(tenth->Button1, Qt::LeftButton);
        QCOMPARE(t->dialogs.texts(), (QStringList{"0/80", "0/300"}));
        show_again();
        QCOMPARE(page->drawn_lines(), (Lines{line(0, 80, 0, 300), line(0, 300, 0, 80)}));
        // Frames that move keep their lines where they were drawn.
        first->move(600, 600);
        QCOMPARE(page->drawn_lines(), (Lines{line(0, 80, 0, 300), line(0, 300, 0, 80)}));
    }

    void a_line_drawn_is_red_on_the_page() {
        load(devices(2));
        open();
        connect_at(1);
        press(page->canvas(), {0, 400});
        const QImage shot = page->canvas()->grab().toImage();
        QCOMPARE(shot.pixelColor(1, 300), QColor(255, 0, 0));
        QCOMPARE(shot.pixelColor(40, 250), Tbb_frame::kButtonFace);
    }

    // A click on the bare page ends the line at a new red point, snapped to the band's end.
    void a_line_to_a_free_point() {
        load(devices(2));
        open();
        connect_at(2);
        hover(page->canvas(), {410, 290});
        press(page->canvas(), {400, 300});
        QCOMPARE(page->points().size(), 1);
        TGraphic_point* p0 = page->points().first();
        QCOMPARE(p0->objectName(), QString("p0"));
        QCOMPARE(p0->geometry(), QRect(400, 280, 20, 20));
        QCOMPARE(p0->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(p0->start_position, QPoint(130, 80));
        QCOMPARE(page->drawn_lines(), (Lines{line(130, 80, 410, 290), line(410, 290, 410, 290)}));
        QVERIFY(!page->frame(2)->has_peer);  // a free end sets no peer
        QTest::mouseClick(p0, Qt::LeftButton, {}, {10, 10});
        QCOMPARE(t->dialogs.texts(), QStringList{"410/290"});
        QVERIFY(!page->line_in_progress);  // the point's click reaches no page beneath
        hover(p0, {5, 5});
        QCOMPARE(p0->geometry(), QRect(400, 280, 50, 50));
        // The next point counts on; a page painted whole draws no free line again.
        connect_at(1);
        press(page->canvas(), {900, 700});
        QCOMPARE(page->points().last()->objectName(), QString("p1"));
        show_again();
        QCOMPARE(page->drawn_lines(), Lines{});
        QCOMPARE(page->points().size(), 2);
    }

    // The page's controls take their own clicks: a press on them ends no line.
    void a_press_on_a_control_ends_no_line() {
        load(devices(2));
        open();
        connect_at(1);
        QTest::mouseClick(page->point, Qt::LeftButton);
        QTest::mouseClick(page->Label1, Qt::LeftButton);
        QVERIFY(page->line_in_progress);
        QVERIFY(page->points().isEmpty());
    }

    // A frame keeps one peer: a later line from it replaces its earlier one.
    void a_second_line_replaces_the_peer() {
        load(devices(3));
        open();
        connect_at(1);
        connect_at(2);
        connect_at(1);
        connect_at(3);
        show_again();
        const Lines drawn = page->drawn_lines();
        QCOMPARE(page->frame(1)->peer_point, QPoint(260, 80));
        QVERIFY(drawn.contains(line(0, 80, 260, 80)));
        QVERIFY(!drawn.contains(line(0, 80, 130, 80)));
        QCOMPARE(drawn.size(), 3);  // 1 - 3 from both ends, and frame 2's own line to 1
    }
};

QTEST_MAIN(OverviewPageTest)
#include "tst_overview_page.moc"
