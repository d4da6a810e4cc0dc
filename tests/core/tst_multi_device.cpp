// Writing into several devices of a project: every device checked before any is written,
// each change booked to its own device, and the user's device shown again afterwards.
#include "core/diary_form.h"
#include "core/model/byte_rule.h"
#include "core/model/multi_device.h"
#include "core/model/project.h"
#include "core/model/tracker.h"
#include "tests/support/fixtures.h"
#include "tests/support/stand_ins.h"
#include "tests/support/test_app.h"

#include <QComboBox>
#include <QtTest>

using Writes = std::vector<DeviceWrite>;
Q_DECLARE_METATYPE(Writes)

namespace {
DeviceWrite bits(int device, std::vector<DeviceEdit> edits) { return {device, std::move(edits)}; }
DeviceWrite byte(int device, int row, ParameterByte which, int value) {
    return {device, {{row, [=](const QString& c) { return with_byte(c, which, value); }}}};
}
}  // namespace

class MultiDeviceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestApp> t;
    AppState& state() { return t->state; }

    // A device file of rows 1..rows (221 unless "rows=N" is given): parameter 5 holds
    // 10 × its number, 161 "$" + its number + "01", 162 "$1E14", the words 147, 211 and
    // 217 to 220 "$0000"; "R=V" gives row R the value V.
    QString device_file(const QString& folder, int number, const QString& layout) {
        QStringList words = layout.split(' ', Qt::SkipEmptyParts);
        const QString name = words.takeFirst();
        QMap<int, QString> values{{5, QString::number(number * 10)},
                                  {161, QString("$%1").arg(number, 2, 16, QChar('0')).toUpper() + "01"},
                                  {162, "$1E14"},
                                  {147, "$0000"},
                                  {211, "$0000"},
                                  {217, "$0000"},
                                  {218, "$0000"},
                                  {219, "$0000"},
                                  {220, "$0000"}};
        int rows = 221;
        for (const QString& w : words) {
            const QString key = w.section('=', 0, 0);
            const QString value = w.section('=', 1);
            if (key == "rows")
                rows = value.toInt();
            else
                values[key.toInt()] = value;
        }
        QStringList lines = fixtures::parameter_lines(rows);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key() > rows) continue;
            const bool word = it.value().startsWith('$');
            lines[it.key()] = QString("%1,%2,%3,%4; Parameter %1")
                                  .arg(it.key())
                                  .arg(it.value(), word ? "$FFFF" : "1000", word ? "$0000" : "0");
        }
        return fixtures::write_file(folder, name + ".kdx", lines);
    }

    void load(const QStringList& devices, int shown = 1) {
        const QString folder = t->start.path() + "/plant";
        for (int i = 0; i < devices.size(); ++i) device_file(folder, i + 1, devices[i]);
        QVERIFY(load_project(state(), folder));
        choose(shown);
        t->dialogs.clear();
    }
    void load_single(const QString& layout) {
        const QString path = device_file(t->start.path(), 1, layout);
        QVERIFY(!load_single_file(state(), path).refused());
        t->dialogs.clear();
    }
    // The diary's chooser, as its change handler does it.
    void choose(int d) {
        state().chosen_device = d;
        state().current_device = d;
        switch_device(state(), d);
    }
    QStringList lines_after(int from) const { return t->state.diary.mid(from); }

    // The table, current_device and chosen_device on device d, the tracker running.
    void ends_on(int d) {
        QCOMPARE(state().grid_device, d);
        QCOMPARE(state().current_device, d);
        QCOMPARE(state().chosen_device, d);
        QCOMPARE(state().grid1.cell(kValue, 5), QString::number(d * 10));
        QVERIFY(state().Timer3.isActive());
    }
    // What device d holds when it is shown, row by row ("d:row=value").
    QStringList held(const QStringList& wanted) {
        QStringList out;
        const int back = state().grid_device;
        for (const QString& w : wanted) {
            const int d = w.section(':', 0, 0).toInt();
            const int row = w.section(':', 1).section('=', 0, 0).toInt();
            switch_device(state(), d);
            out << QString("%1:%2=%3").arg(d).arg(row).arg(state().grid1.cell(kValue, row));
        }
        switch_device(state(), back);
        return out;
    }

private slots:
    void init() {
        t = std::make_unique<TestApp>();
        restart_diary(state());
    }
    void cleanup() { t.reset(); }

    void device_value_reads_every_device_without_switching_data() {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::newRow("the shown device, as typed") << 1 << 5 << "77";
        QTest::newRow("another device") << 2 << 5 << "20";
        QTest::newRow("another device's word") << 3 << 211 << "$0020";
        QTest::newRow("a row its file does not have") << 2 << 211 << "";
        QTest::newRow("a device not in the project") << 4 << 5 << "";
        QTest::newRow("no device") << 0 << 5 << "";
    }
    void device_value_reads_every_device_without_switching() {
        QFETCH(int, device);
        QFETCH(int, row);
        QFETCH(QString, value);
        load({"D1", "D2 rows=201", "D3 211=$0020"});
        state().store_parameter_value("77", 5, false);
        QCOMPARE(device_value(state(), device, row), value);
        QCOMPARE(state().grid_device, 1);
        // Nothing was switched, so the typed value is still to be booked, to device 1.
        QCOMPARE(state().grid2.at(5), QString("10"));
        track_parameter_changes(state());
        QCOMPARE(lines_after(1), QStringList{"D1: Par. 5 changed. From 10 to 77"});
    }

    void writes_every_device_or_none_data() {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("typed");  // "row=value" typed on the shown device just before
        QTest::addColumn<Writes>("writes");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("diary");
        QTest::addColumn<QList<int>>("changed");
        QTest::addColumn<QString>("refusal");
        const QStringList three{"D1", "D2", "D3"};

        QTest::newRow("a frame's Down into device 3")
            << three << 1 << "" << Writes{byte(3, 162, ParameterByte::Low, 17)}
            << QStringList{"3:162=$1E11", "1:162=$1E14"} << QStringList{"D3: Par. 162 changed. From $1E14 to $1E11"}
            << QList<int>{3} << "";
        QTest::newRow("a frame's Up into device 2 while device 3 is shown")
            << three << 3 << "" << Writes{byte(2, 161, ParameterByte::High, 9)}
            << QStringList{"2:161=$0901", "3:161=$0301"} << QStringList{"D2: Par. 161 changed. From $0201 to $0901"}
            << QList<int>{2} << "";
        // Only device 2 has the release bit; the user ticks device 1 and unticks device 2.
        QTest::newRow("release bits, device 3 stored unchanged")
            << QStringList{"D1 211=$0101", "D2 211=$0120", "D3 211=$0004"} << 1 << ""
            << Writes{bits(1, {word_bits(211, 0x20, true)}), bits(2, {word_bits(211, 0x20, false)}),
                      bits(3, {word_bits(211, 0x20, false)})}
            << QStringList{"1:211=$0121", "2:211=$0100", "3:211=$0004"}
            << QStringList{"D1: Par. 211 changed. From $0101 to $0121", "D2: Par. 211 changed. From $0120 to $0100"}
            << QList<int>{1, 2} << "";
        // Numbers 1, 2 and 20: each device expects the other two; two bits of one word in
        // device 3 are one store after the other.
        QTest::newRow("expected devices on CAN")
            << QStringList{"D1 161=$0101", "D2 161=$0201", "D3 161=$1401"} << 2 << ""
            << Writes{bits(1, {word_bits(220, 0x0002, true), word_bits(219, 0x0008, true)}),
                      bits(2, {word_bits(220, 0x0001, true), word_bits(219, 0x0008, true)}),
                      bits(3, {word_bits(220, 0x0001, true), word_bits(220, 0x0002, true)})}
            << QStringList{"1:220=$0002", "1:219=$0008", "2:220=$0001", "2:219=$0008", "3:220=$0003", "3:219=$0000"}
            << QStringList{"D1: Par. 219 changed. From $0000 to $0008", "D1: Par. 220 changed. From $0000 to $0002",
                           "D2: Par. 219 changed. From $0000 to $0008", "D2: Par. 220 changed. From $0000 to $0001",
                           "D3: Par. 220 changed. From $0000 to $0003"}
            << QList<int>{1, 2, 3} << "";
        QTest::newRow("the shown device among those written")
            << three << 2 << ""
            << Writes{bits(1, {word_bits(147, 0x1000, true)}), bits(2, {word_bits(147, 0x1000, true)})}
            << QStringList{"1:147=$1000", "2:147=$1000", "3:147=$0000"}
            << QStringList{"D1: Par. 147 changed. From $0000 to $1000", "D2: Par. 147 changed. From $0000 to $1000"}
            << QList<int>{1, 2} << "";
        // Typed less than a tick before: booked to the device it was typed on, first.
        QTest::newRow("a value typed just before")
            << three << 1 << "6=77" << Writes{bits(3, {word_bits(211, 0x20, true)})}
            << QStringList{"1:6=77", "3:211=$0020"}
            << QStringList{"D1: Par. 6 changed. From 6 to 77", "D3: Par. 211 changed. From $0000 to $0020"}
            << QList<int>{3} << "";

        // Refused: nothing is written anywhere, not even in the devices before the bad one.
        QTest::newRow("a device whose file ends before the word")
            << QStringList{"D1", "D2 rows=201", "D3"} << 1 << ""
            << Writes{bits(1, {word_bits(211, 0x20, true)}), bits(2, {word_bits(211, 0x20, true)}),
                      bits(3, {word_bits(211, 0x20, true)})}
            << QStringList{"1:211=$0000", "2:211=", "3:211=$0000"} << QStringList{} << QList<int>{}
            << "Device: D2\rParameter 211 is not in the device's file.\rNo device was changed.";
        // The row just past a file's end reads "0" after the load, but the file has no such
        // parameter: a value written there would be lost on save.
        QTest::newRow("a device whose file ends just before the word")
            << QStringList{"D1", "D2 rows=210", "D3"} << 1 << ""
            << Writes{bits(1, {word_bits(211, 0x20, true)}), bits(2, {word_bits(211, 0x20, true)})}
            << QStringList{"1:211=$0000", "2:211=0"} << QStringList{} << QList<int>{}
            << "Device: D2\rParameter 211 is not in the device's file.\rNo device was changed.";
        // Device 3 has no device number and no expected-device words: the others' words are
        // not written either.
        QTest::newRow("a device without the rows it must have")
            << QStringList{"D1", "D2", "D3 rows=150"} << 1 << ""
            << Writes{{1, {word_bits(220, 0x0002, true)}, {161, 217, 218, 219, 220}},
                      {2, {word_bits(220, 0x0001, true)}, {161, 217, 218, 219, 220}},
                      {3, {}, {161, 217, 218, 219, 220}}}
            << QStringList{"1:220=$0000", "2:220=$0000"} << QStringList{} << QList<int>{}
            << "Device: D3\rParameter 161 is not in the device's file.\rNo device was changed.";
        // A text a page once stored although it is no number ("This value is invalid").
        QTest::newRow("a value that is no number")
            << three << 3 << "162=$1G14"
            << Writes{byte(1, 162, ParameterByte::Low, 5), byte(3, 162, ParameterByte::Low, 5)}
            << QStringList{"1:162=$1E14", "3:162=$1G14"} << QStringList{} << QList<int>{}
            << "Device: D3\rParameter 162: '$1G14' is not a valid integer value\rNo device was changed.";
        QTest::newRow("a device not in the project")
            << three << 1 << "" << Writes{bits(2, {word_bits(211, 0x20, true)}), bits(4, {word_bits(211, 0x20, true)})}
            << QStringList{"2:211=$0000"} << QStringList{} << QList<int>{}
            << "Device: 4\rThis device is not part of the project.\rNo device was changed.";
    }
    void writes_every_device_or_none() {
        QFETCH(QStringList, devices);
        QFETCH(int, shown);
        QFETCH(QString, typed);
        QFETCH(Writes, writes);
        QFETCH(QStringList, values);
        QFETCH(QStringList, diary);
        QFETCH(QList<int>, changed);
        QFETCH(QString, refusal);
        load(devices, shown);
        if (!typed.isEmpty())
            state().store_parameter_value(typed.section('=', 1), typed.section('=', 0, 0).toInt(), false);
        t->dialogs.clear();
        const qsizetype lines = state().diary.size();

        const WriteResult result = write_devices(state(), writes);

        QCOMPARE(result.written, refusal.isEmpty());
        QCOMPARE(result.refusal, refusal);
        QCOMPARE(t->dialogs.texts(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
        if (!refusal.isEmpty()) QCOMPARE(t->dialogs.shown.first().kind, Dialogs::Kind::Error);
        QCOMPARE(lines_after(lines), diary);
        QCOMPARE(result.changed_devices, changed);
        ends_on(shown);
        QCOMPARE(held(values), values);
    }

    // A refused run leaves a value typed just before as it was: the next tick books it to
    // the device it was typed on.
    void a_refused_run_leaves_a_typed_value_to_the_tracker() {
        load({"D1", "D2 rows=201"}, 1);
        state().store_parameter_value("77", 6, false);
        const qsizetype lines = state().diary.size();
        QVERIFY(!write_devices(state(), {bits(2, {word_bits(211, 0x20, true)})}).written);
        QCOMPARE(lines_after(lines), QStringList{});
        track_parameter_changes(state());
        QCOMPARE(lines_after(lines), QStringList{"D1: Par. 6 changed. From 6 to 77"});
        QCOMPARE(held({"1:6=77", "2:211="}), (QStringList{"1:6=77", "2:211="}));
    }

    // Outside a project the loaded file is device 1: written in place, no other device.
    void a_single_file_is_written_in_place() {
        load_single("G7 211=$0101");
        state().Timer3.stop();
        WriteResult r = write_devices(state(), {bits(1, {word_bits(211, 0x20, true)})});
        QVERIFY(r.written);
        QCOMPARE(state().grid1.cell(kValue, 211), QString("$0121"));
        QCOMPARE(lines_after(1), QStringList{"G7: Par. 211 changed. From $0101 to $0121"});
        QCOMPARE(state().grid_device, 1);
        QCOMPARE(state().current_device, 1);
        QVERIFY(state().Timer3.isActive());
        r = write_devices(state(), {bits(2, {word_bits(211, 0x20, true)})});
        QVERIFY(!r.written);
        QCOMPARE(t->dialogs.texts(),
                 QStringList{"Device: 2\rThis device is not part of the project.\rNo device was changed."});
    }

    // A device made with "New Device" since the project was loaded is written and booked
    // under its own name.
    void a_device_added_since_loading_is_written() {
        load({"D1", "D2"});
        QVERIFY(add_device(state(), "New_1"));
        choose(1);
        const qsizetype lines = state().diary.size();
        QVERIFY(write_devices(state(), {bits(3, {word_bits(211, 0x20, true)})}).written);
        QCOMPARE(lines_after(lines), QStringList{"New_1: Par. 211 changed. From $0000 to $0020"});
        ends_on(1);
    }

    // A box the store itself raises during the run: the tracker does not tick meanwhile,
    // so no line goes to the device being written by accident.
    void the_tracker_waits_while_a_box_of_the_run_is_open() {
        load({"D1", "D2", "D3"});
        t->dialogs.hold_open_ms = 1300;
        bool tracking_while_open = true;
        t->dialogs.on_message = [&](const QString&) { tracking_while_open = state().Timer3.isActive(); };
        const qsizetype lines = state().diary.size();
        const WriteResult r = write_devices(state(), {{2, {{211, [](const QString&) { return QString("$12G4"); }}}},
                                                      bits(3, {word_bits(211, 0x20, true)})});
        QVERIFY(r.written);
        QCOMPARE(t->dialogs.texts(), QStringList{"Parameter $12G4: This value is invalid"});
        QVERIFY(!tracking_while_open);
        QCOMPARE(lines_after(lines), (QStringList{"D2: Par. 211 changed. From $0000 to $12G4",
                                                  "D3: Par. 211 changed. From $0000 to $0020"}));
        ends_on(1);
    }

    // After the write the caller's box (a limit warning of the refilled page) stays open
    // while the tracker ticks: it books nothing, and a value typed afterwards goes to the
    // user's device, not to the last one written.
    void after_the_write_edits_go_to_the_users_device() {
        t->make<TDiaryform>();  // its tracker runs on each tick of Timer3
        load({"D1", "D2", "D3"}, 2);
        QVERIFY(write_devices(state(), {bits(1, {word_bits(211, 0x20, true)}), bits(3, {word_bits(211, 0x20, true)})})
                    .written);
        const qsizetype lines = state().diary.size();
        t->dialogs.hold_open_ms = 1300;
        state().dialogs.warning("a box of the page refilled after the write");
        QCOMPARE(lines_after(lines), QStringList{});
        t->dialogs.hold_open_ms = 0;
        state().store_parameter_value("33", 5, false);
        QTRY_COMPARE_WITH_TIMEOUT(lines_after(lines), QStringList{"D2: Par. 5 changed. From 20 to 33"}, 2000);
    }

    // The diary's chooser keeps its device and the page shown is not refilled for each
    // device on the way.
    void the_chooser_and_the_page_are_left_alone() {
        auto* diary = t->make<TDiaryform>();
        auto* page = static_cast<StandInPage*>(make_stand_in(*t, "TrasformerForm"));
        load({"D1", "D2", "D3"});
        diary->show_project_layout();
        page->open();
        QCOMPARE(t->state.actual_page_form.data(), page);
        const int fills = page->activations;
        QSignalSpy chooser(diary->actual_device, &QComboBox::currentIndexChanged);
        QVERIFY(write_devices(state(), {byte(2, 161, ParameterByte::Low, 10), byte(3, 161, ParameterByte::Low, 10)})
                    .written);
        QCOMPARE(chooser.count(), 0);
        QCOMPARE(diary->selected_device_number(), 1);
        QCOMPARE(page->activations, fills);
        ends_on(1);
        // Device 1's own value was never touched by another device's fill.
        QCOMPARE(held({"1:161=$0101", "2:161=$020A", "3:161=$030A"}),
                 (QStringList{"1:161=$0101", "2:161=$020A", "3:161=$030A"}));
    }
};

QTEST_MAIN(MultiDeviceTest)
#include "tst_multi_device.moc"
