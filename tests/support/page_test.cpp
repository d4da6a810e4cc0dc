#include "tests/support/page_test.h"

#include "core/main_form.h"
#include "core/model/parameter_file.h"
#include "core/model/tracker.h"
#include "core/page_def.h"
#include "core/screen.h"
#include "core/widgets.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QRadioButton>
#include <QtTest>

void WindowTest::init() {
    // The override is set before any window exists, so every window made below is laid out against
    // it; cleanup puts it back to 0.
    set_screen_override(1200);
    t = std::make_unique<TestApp>();
    main = t->make<TMainForm>();
    // The main form is made first because the window under test may reach it as soon as it is
    // built.
    window_ = make_window();
    // A page builds its controls at its first showing; its tests reach them before that.
    if (window_) window_->build_now();
    for (const QString& name : stand_ins()) stand_in(name);
    fill_table();
}

void WindowTest::cleanup() {
    // The raw pointers are cleared before t is reset, so none of them outlives the TestApp whose
    // windows they point to.
    window_ = nullptr;
    main = nullptr;
    t.reset();
    set_screen_override(0);
}

// Every row helper works on the kValue column of grid1 only; the other columns are written by set.
QString WindowTest::cell(int row) const { return t->state.grid1.cell(kValue, row); }

void WindowTest::set(int row, const QString& value, const QString& min, const QString& max,
                     const QString& description) {
    ParameterTable& g = t->state.grid1;
    g.set_cell(kValue, row, value);
    g.set_cell(kMinimum, row, min);
    g.set_cell(kMaximum, row, max);
    // A defaulted description is a null QString and leaves the cell as it was, while an explicit
    // "" is not null and empties it.
    if (!description.isNull()) g.set_cell(kDescription, row, description);
}

// For example, set_word(5, "$0081") stores $0081 with the limits $0000 and $FFFF, which the page
// then shows and toggles as bits.
void WindowTest::set_word(int row, const QString& word) { set(row, word, "$0000", "$FFFF"); }

// A table page's own lookup is tried first for any part, and findChild is the fallback only for
// part 1. A missing control is fatal at once, so a renamed control stops the test here and not at
// a null dereference later.
QWidget* WindowTest::widget(const QString& name, int part) const {
    QWidget* w = nullptr;
    if (auto* table = qobject_cast<TablePage*>(window_)) w = table->widget(name, part);
    if (!w && window_ && part == 1) w = window_->findChild<QWidget*>(name);
    if (!w) qFatal("no control %s on part %d", qPrintable(name), part);
    return w;
}

void WindowTest::open() {
    QVERIFY(window_);
    // What was shown before has settled, as it has when the user opens a page.
    QCoreApplication::processEvents();
    window_->open();
    // Waiting for exposure means the clicks and keys that follow reach a window that is really on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(window_));
}

void WindowTest::click(QWidget* control) {
    QVERIFY(control);
    QTest::mouseClick(control, Qt::LeftButton);
}

// The click goes to the top-level window's handle at the control's centre, mapped into top
// coordinates, so Qt delivers it to whichever widget lies there, even one covering the control.
void WindowTest::click_through_window(QWidget* control) {
    QWidget* top = control->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control->mapTo(top, control->rect().center()));
}

// The press may end a field's entry and show a box while it is still being handled. The hook then
// makes the release inside an application-modal dialog, so the release reaches no control. If no
// box comes during the press, the release follows it normally.
void WindowTest::click_ending_the_entry(QWidget* control, std::optional<QPoint> on) {
    QVERIFY(control);
    QWidget* top = control->window();
    const QPoint at = control->mapTo(top, on.value_or(control->rect().center()));
    bool pressing = true;
    bool released = false;
    // The previous hook is copied so it still runs inside the new one and can be restored at the
    // end. The new lambda captures locals by reference, so it must not stay installed after
    // return.
    const std::function<void(const QString&)> before = t->dialogs.on_message;
    t->dialogs.on_message = [&](const QString& text) {
        if (before) before(text);
        // std::exchange returns the old flag and sets it, so only the first box during the press
        // makes the release; any later box only passes through to the earlier hook.
        if (!pressing || std::exchange(released, true)) return;
        QDialog box(top);
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, at);
        box.hide();
    };
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, at);
    pressing = false;
    if (!released) QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, at);
    t->dialogs.on_message = before;
    // Posted events from the release and from the end of the entry are handled before the caller
    // checks anything.
    QCoreApplication::processEvents();
}

void WindowTest::choose(QRadioButton* radio) {
    QVERIFY(radio);
    // The click lands 6 pixels in from the left edge at half height, near where a left-to-right
    // style draws the indicator, rather than at the centre of the button and its label.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

void WindowTest::choose(const QString& radio, int part) { choose(qobject_cast<QRadioButton*>(widget(radio, part))); }

void WindowTest::type(FieldEdit* field, const QString& text) {
    keys(field, text);
    // Return ends the entry; keys alone leaves it open.
    QTest::keyClick(field, Qt::Key_Return);
}

void WindowTest::keys(FieldEdit* field, const QString& text, int delay_ms) {
    QVERIFY(field);
    // What the window has still to do (its activation) is done before the text is chosen,
    // however busy the machine: every event already posted is handled first.
    if (delay_ms > 0) QTest::qWait(delay_ms);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Selecting everything makes the typed text replace the field's contents instead of adding to
    // them.
    field->selectAll();
    QTest::keyClicks(field, text, Qt::NoModifier, delay_ms);
}

// With length 5, the row's upper limit is "9999" and "999999" is typed. The field keeps 5 nines,
// which become the cell, and the one warning names the limit 9999.
void WindowTest::type_past_the_limit(FieldEdit* field, int row, int length) {
    const QString max(length - 1, '9');
    type(field, QString(length + 1, '9'));
    QCOMPARE(cell(row), QString(length, '9'));
    QCOMPARE(t->dialogs.texts(Dialogs::Kind::Warning),
             QStringList{QString("Parameter %1  outside from the limits (0...%2).").arg(row).arg(max)});
    // The warning is cleared so the next step sees only its own boxes.
    t->dialogs.clear();
}

void WindowTest::type_refused(FieldEdit* field, int row, const QString& text, const QString& kept) {
    type(field, text);
    QCOMPARE(cell(row), kept);
    QCOMPARE(field->text(), kept);
    // Only the first box is checked; others may follow it.
    QVERIFY(t->dialogs.texts().value(0).startsWith("This value is invalid and will not be accepted!"));
}

// The method records the rows and the field text, then makes the table look freshly loaded.
// kLoaded and grid2 equal the current values, and the diary holds one line. It types the text
// while the tracker runs between keys, and checks that Enter brings only the box and that the rows
// and field return. It then checks that the tracker books no second diary line and that a save
// writes the old values.
void WindowTest::type_unsaved(FieldEdit* field, const QString& text, const QString& box, const QList<int>& rows) {
    QVERIFY(field);
    QMap<int, QString> before;
    for (int r : rows) before[r] = cell(r);
    const QString shown = field->text();
    // The diary as a load leaves it: the table as it stands is what was loaded.
    AppState& s = t->state;
    for (int r = 1; r <= kLastRow; ++r) {
        s.grid1.set_cell(kLoaded, r, cell(r));
        s.grid2.set(r, cell(r));
    }
    s.diary = {"Parameters changed on date: today"};
    s.Edit1 = "0";
    t->dialogs.clear();
    // The queued connection runs the tracker after each key has been handled, not inside its
    // handling. processEvents below delivers the last tick before the disconnect.
    const QMetaObject::Connection tick = QObject::connect(
        field, &FieldEdit::changed, field, [&s] { track_parameter_changes(s); }, Qt::QueuedConnection);
    // An empty text cannot be typed, so the field is selected and cleared with one Backspace after
    // a person's pause.
    if (text.isEmpty()) {
        QTest::qWait(kKeyDelay);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace, Qt::NoModifier, kKeyDelay);
    } else {
        keys(field, text, kKeyDelay);
    }
    QCoreApplication::processEvents();
    QObject::disconnect(tick);
    QCOMPARE(field->text(), text);
    QVERIFY(t->dialogs.texts().isEmpty());
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(t->dialogs.texts(), QStringList{box});
    for (int r : rows) QCOMPARE(cell(r), before[r]);
    QCOMPARE(field->text(), shown);
    track_parameter_changes(s);
    // The diary size stays 1 only if neither the ticks during typing nor this final call booked a
    // change.
    QCOMPARE(s.diary.size(), 1);
    const QString path = QDir(t->start.path()).filePath("saved.kdx");
    QVERIFY(save_parameter_file(s, path));
    const QStringList lines = fixtures::read_lines(path);
    for (int r : rows) {
        // The prefix includes the comma, so row 12 matches "12,..." but not "120,...".
        const QString number = QString::number(r) + ",";
        const auto line =
            std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(number); });
        QVERIFY(line != lines.end());
        // The second comma-separated field of the saved line is the value that was written for
        // that row.
        QCOMPARE(line->section(',', 1, 1), before[r]);
    }
    QCOMPARE(t->dialogs.texts(), QStringList{box});
}

// QFETCH reads the current data row. A 0 in the other column means no untouched row, and hint and
// refused keep their struct defaults.
WindowTest::OwnField WindowTest::fetched_own_field() {
    QFETCH(int, part);
    QFETCH(QString, radio);
    QFETCH(QString, field);
    QFETCH(int, row);
    QFETCH(int, other);
    QFETCH(int, length);
    OwnField own{.part = part, .radio = radio, .field = field, .row = row, .length = length};
    if (other) own.untouched << other;
    return own;
}

void WindowTest::field_stores_into_its_parameter(const OwnField& own) {
    auto* page = qobject_cast<TablePage*>(window_);
    QVERIFY(page);
    // With length 4, max is "999", and the expected hint reads "Min.0 / Max. 999".
    const QString max(own.length - 1, '9');
    set(own.row, "1", "0", max);
    open();
    page->show_part(own.part);
    if (!own.radio.isEmpty()) choose(own.radio, own.part);
    FieldEdit* f = page->field(own.field, own.part);
    QVERIFY(f && f->isVisible());
    QCOMPARE(f->text(), QString("1"));
    QCOMPARE(f->toolTip(), own.hint ? "Min.0 / Max. " + max : QString());
    QMap<int, QString> untouched;
    for (int r : own.untouched) untouched[r] = cell(r);
    t->dialogs.clear();
    type(f, "5");
    QCOMPARE(cell(own.row), QString("5"));
    QVERIFY(t->dialogs.texts().isEmpty());
    type_past_the_limit(f, own.row, own.length);
    // The kept text is length nines because type_past_the_limit left exactly that in both the cell
    // and the field.
    type_refused(f, own.row, own.refused, QString(own.length, '9'));
    // The refusal alone: putting back a value outside its limits is no new entry.
    QCOMPARE(t->dialogs.texts().size(), 1);
    for (auto it = untouched.begin(); it != untouched.end(); ++it) QCOMPARE(cell(it.key()), it.value());
}

void WindowTest::radio_pair_switches_fields_hints_and_block(const RadioPair& pair) {
    auto* page = qobject_cast<TablePage*>(window_);
    QVERIFY(page);
    // Each row r gets the value r*10 and the limits 0..r*100, so a field's text and hint identify
    // its row. For example, row 7 shows 70 with "Max. 700".
    for (int r : pair.standard + pair.prealarm) set(r, QString::number(r * 10), "0", QString::number(r * 100));
    set_word(pair.word1, "$0000");
    // Only the second word starts with bits set ($0081), so the busbar label shows lime under the
    // second radio and the grey of a clear bit under the first.
    set_word(pair.word2, "$0081");
    // fields[i] is paired with rows[i], so both row lists must be at least as long as fields.
    auto shows = [&](const QList<int>& rows) {
        for (int i = 0; i < pair.fields.size(); ++i) {
            QCOMPARE(page->field(pair.fields[i], pair.part)->text(), QString::number(rows[i] * 10));
            QCOMPARE(page->field(pair.fields[i], pair.part)->toolTip(), QString("Min.0 / Max. %1").arg(rows[i] * 100));
        }
    };
    open();
    page->show_part(pair.part);
    shows(pair.standard);
    QVERIFY(!page->block(pair.cover, pair.part)->cover()->isHidden());
    choose(pair.second, pair.part);
    shows(pair.prealarm);
    QVERIFY(page->block(pair.cover, pair.part)->cover()->isHidden());
    QCOMPARE(page->bit(pair.busbar_block, pair.part)->colour(), expected::kLime);
    QTest::mouseClick(page->bit(pair.deexcitation, pair.part), Qt::LeftButton);
    // The deexcitation label toggles the bit of value 4: $0081 becomes $0085, and below $0000
    // becomes $0004.
    QCOMPARE(cell(pair.word2), QString("$0085"));
    QCOMPARE(cell(pair.word1), QString("$0000"));
    choose(pair.first, pair.part);
    shows(pair.standard);
    QVERIFY(!page->block(pair.cover, pair.part)->cover()->isHidden());
    QCOMPARE(page->bit(pair.busbar_block, pair.part)->colour(), pair.grey);
    QTest::mouseClick(page->bit(pair.deexcitation, pair.part), Qt::LeftButton);
    QCOMPARE(cell(pair.word1), QString("$0004"));
    QCOMPARE(cell(pair.word2), QString("$0085"));
    // Switching radios changes only which rows the fields show; no row value is written.
    for (int r : pair.standard + pair.prealarm) QCOMPARE(cell(r), QString::number(r * 10));
    QVERIFY(t->dialogs.texts().isEmpty());
}

void WindowTest::type(const QString& field, const QString& text, int part) {
    type(qobject_cast<FieldEdit*>(widget(field, part)), text);
}

void WindowTest::write_picture(const QString& file, QSize size) {
    // mkpath does nothing if the folder exists. The picture must be written before the page is
    // made, since pages read their pictures when they are built.
    QDir(t->start.path()).mkpath("Bilder");
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(t->start.path() + "/Bilder/" + file));
}

Form* WindowTest::stand_in(const QString& form_name) {
    // A window already known by that name is returned, so repeated calls and windows the test made
    // are never replaced.
    if (Form* w = t->windows.find(form_name)) return w;
    return make_stand_in(*t, form_name);
}
