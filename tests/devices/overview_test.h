#pragma once
// The base of the overview's tests: the real diary beside the page, and projects of device
// files loaded through the main window.
#include "core/diary_form.h"
#include "core/model/multi_device.h"
#include "devices/overview_page.h"
#include "tests/support/fixtures.h"
#include "tests/support/page_test.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QtTest>

class OverviewTest : public PageTest<TOverviewform> {
protected:
    TDiaryform* diary = nullptr;
    TOverviewform* make_page() override {
        diary = t->make<TDiaryform>();
        return t->make<TOverviewform>();
    }

    // A project folder of one file per device. "NAME R=V ..." gives a device of 200
    // parameters whose 161 is "$" + its number + "01", 162 "$1E14" and 91 "$0002" unless a
    // row R is given the value V; "rows=N" ends the file at parameter N. "R=!V" puts V into
    // the device's table after the load, as typed into the table: a file holding a value
    // that is no integer does not load.
    QVector<std::tuple<int, int, QString>> typed_;
    QString write_project(const QStringList& devices, const QString& name = "plant") {
        typed_.clear();
        const QString folder = t->start.path() + "/" + name;
        for (int i = 0; i < devices.size(); ++i) {
            QStringList words = devices[i].split(' ', Qt::SkipEmptyParts);
            const QString device = words.takeFirst();
            QMap<int, QString> values{
                {161, QString("$%1").arg(i + 1, 2, 16, QChar('0')).toUpper() + "01"}, {162, "$1E14"}, {91, "$0002"}};
            int rows = 200;
            for (const QString& w : words) {
                const QString v = w.section('=', 1);
                if (w.startsWith("rows="))
                    rows = w.mid(5).toInt();
                else if (v.startsWith('!'))
                    typed_.append({i + 1, w.section('=', 0, 0).toInt(), v.mid(1)});
                else
                    values[w.section('=', 0, 0).toInt()] = v;
            }
            QStringList lines = fixtures::parameter_lines(rows);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                if (it.key() <= rows)
                    lines[it.key()] = QString("%1,%2,$FFFF,$0000; Parameter %1").arg(it.key()).arg(it.value());
            fixtures::write_file(folder, device + ".kdx", lines);
        }
        return folder;
    }
    // "Load Project" on the main window.
    void load(const QStringList& devices, const QString& name = "plant") {
        t->dialogs.files = {write_project(devices, name)};
        main->load_project_click();
        for (const auto& [d, row, v] : typed_) {
            if (d == t->state.grid_device)
                t->state.grid1.set_cell(kValue, row, v);
            else
                t->state.device_tables[d].set_slot(row, kValue, v);
        }
        t->dialogs.clear();
    }
    // The diary's chooser, as the user picks a device there.
    void choose(int d) { diary->actual_device->setCurrentIndex(d - 1); }
    QString value(int d, int row) const { return device_value(t->state, d, row); }
    // The table, the chooser and current_device on device d.
    void shows(int d) {
        QCOMPARE(t->state.grid_device, d);
        QCOMPARE(t->state.current_device, d);
        QCOMPARE(diary->selected_device_number(), d);
    }
    QStringList diary_lines_after(int from) const { return t->state.diary.mid(from); }

    // The pointer moving over w with no button held.
    static void hover(QWidget* w, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(w, &move);
    }
    static void press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(w, button, {}, at);
        QTest::mouseRelease(w, button, {}, at);
    }
};
