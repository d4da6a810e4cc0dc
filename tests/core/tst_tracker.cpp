// The change tracker: which diary lines a change books, and to which device.
#include "core/model/app_state.h"
#include "core/model/project.h"
#include "core/model/tracker.h"
#include "tests/support/recording_dialogs.h"

#include <QtTest>

// Each test builds its data in a fresh AppState, edits through store_parameter_value and then
// calls tick(), so a test decides exactly when the tracker looks at the grid and books lines.
class TrackerTest : public QObject {
    Q_OBJECT
    RecordingDialogs dialogs;
    // Recreated in init() before every test, so no diary lines or device tables carry over from
    // one test to the next.
    std::unique_ptr<AppState> state;

    // A project of count devices named D1.., each with parameters 1..10 of value 100.
    void make_project(int count) {
        state->project_mode = true;
        state->row_count = 11;
        for (int i = 1; i <= count; ++i) {
            // Slots 2, 3 and 4 of rows 1 to 10 hold "100", "1000" and "0"; column kLoaded of the
            // grid is never set here, and project lines are expected with an empty From text.
            state->project_devices[i] = {QString("D%1").arg(i), QString("/p/D%1.kdx").arg(i), 11, false};
            for (int r = 1; r <= 10; ++r) {
                state->device_tables[i].set_slot(r, 2, "100");
                state->device_tables[i].set_slot(r, 3, "1000");
                state->device_tables[i].set_slot(r, 4, "0");
            }
        }
        for (int r = 1; r <= 10; ++r) state->grid1.set_cell(kNumber, r, QString::number(r));
        // As a project load leaves it: device 1 shown.
        state->copy_device_to_grid(1);
        state->grid_device = 1;
        // The diary starts again with its date line at index 0, which lines() leaves out.
        restart_diary(*state);
    }
    void make_single() {
        state->project_mode = false;
        state->row_count = 11;
        state->project_devices[1] = {"G1", "/p/G1.kdx", 11, false};
        for (int r = 1; r <= 10; ++r) {
            state->grid1.set_cell(kNumber, r, QString::number(r));
            state->grid1.set_cell(kLoaded, r, "100");
            state->device_tables[1].set_slot(r, 2, "100");
        }
        state->copy_device_to_grid(1);
        restart_diary(*state);
    }
    // hex false sends the text through the decimal path; these rows have no kMaximum or kMinimum,
    // and an empty bound is skipped, so no limit warning can appear.
    void set(int row, const QString& v) { state->store_parameter_value(v, row, false); }
    void tick() { track_parameter_changes(*state); }
    // As the diary's chooser does.
    void choose(int device) {
        state->chosen_device = device;
        state->current_device = device;
        switch_device(*state, device);
    }
    QStringList lines() { return state->diary.mid(1); }

private slots:
    void init() {
        dialogs = RecordingDialogs();
        state = std::make_unique<AppState>(dialogs);
    }

    // Three edits of parameter 5 leave a single line that carries the latest value, even when that
    // value equals the loaded 100.
    void single_load_books_one_line_per_parameter() {
        make_single();
        set(5, "5");
        tick();
        set(5, "7");
        tick();
        set(5, "100");
        tick();
        QCOMPARE(lines(), QStringList{"G1: Par. 5 changed. From 100 to 100"});
    }

    // Parameter 7 is set before 3, yet one tick books them by ascending number.
    void two_parameters_in_one_tick_in_ascending_order() {
        make_single();
        set(7, "1");
        set(3, "2");
        tick();
        QCOMPARE(lines(), (QStringList{"G1: Par. 3 changed. From 100 to 2", "G1: Par. 7 changed. From 100 to 1"}));
    }

    void first_change_after_a_load_never_replaces_the_date_line() {
        make_single();
        state->Edit1 = "5";  // from before the load
        // The restart comes after Edit1 is set, so the first change must append after the date
        // line (size 2) rather than overwrite index 0.
        restart_diary(*state);
        set(5, "6");
        tick();
        QCOMPARE(state->diary.size(), 2);
        QVERIFY(state->diary.at(0).startsWith("Parameters changed on date: "));
    }

    void project_change_back_removes_the_line() {
        make_project(2);
        set(4, "50");
        tick();
        set(4, "60");
        tick();
        // The second change of parameter 4 replaces the first line instead of adding one.
        QCOMPARE(lines(), QStringList{"D1: Par. 4 changed. From  to 60"});
        set(4, "100");
        tick();
        // Back at its loaded value 100, the parameter loses its line, and Edit1 reads "0"
        // afterwards.
        QVERIFY(lines().isEmpty());
        QCOMPARE(state->Edit1, QString("0"));
        // The next change of that parameter is a new line, not a replacement of another one.
        set(8, "1");
        tick();
        set(4, "70");
        tick();
        // Parameters 8 and 4 each add a line, so 4 does not overwrite the line of 8.
        QCOMPARE(lines().size(), 2);
    }

    void same_parameter_on_another_device_adds_a_line() {
        make_project(2);
        set(4, "50");
        tick();
        choose(2);
        set(4, "55");
        tick();
        // Parameter 4 on D2 gets its own second line; D1's line stays.
        QCOMPARE(lines().size(), 2);
        QVERIFY(lines().at(1).startsWith("D2: Par. 4"));
    }

    void multi_device_write_books_each_device_and_returns() {
        make_project(3);
        choose(2);
        // An operation that writes parameter 9 into every device, then returns.
        for (int i = 1; i <= 3; ++i) {
            state->current_device = i;
            switch_device(*state, i);
            set(9, "1");
            tick();
        }
        state->current_device = state->chosen_device;
        switch_device(*state, state->chosen_device);
        // One line per device in the order they were written, all booked while switch_device moved
        // the grid from device to device.
        QCOMPARE(lines(), (QStringList{"D1: Par. 9 changed. From  to 1", "D2: Par. 9 changed. From  to 1",
                                       "D3: Par. 9 changed. From  to 1"}));
        // The user edits parameter 9 of the chosen device 2: the line of device 3 stays.
        set(9, "2");
        tick();
        // The new change to D2's parameter 9 adds a fourth line; D2's earlier line at index 1 is
        // not replaced, and D3's line is kept.
        QCOMPARE(lines().size(), 4);
        QCOMPARE(lines().at(2), QString("D3: Par. 9 changed. From  to 1"));
        QVERIFY(lines().at(3).startsWith("D2: Par. 9"));
        QCOMPARE(state->grid_device, 2);
    }
};

// QTEST_GUILESS_MAIN runs these tests without a widget application.
QTEST_GUILESS_MAIN(TrackerTest)
#include "tst_tracker.moc"
