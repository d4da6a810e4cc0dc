#pragma once
#include "core/form.h"
#include "core/main_form.h"
#include "core/model/app_state.h"
#include "tests/support/stand_ins.h"
#include "tests/support/test_app.h"

#include <QColor>
#include <QObject>
#include <memory>
#include <optional>
#include <type_traits>

class FieldEdit;
class QRadioButton;

// The base of the window tests. Before each case: a fresh program state with recorded
// boxes in a temporary start directory, a screen high enough that nothing scrolls, the
// main window, the window under test and a stand-in for each window it reaches. A test
// gives only what is its own; its cases use the steps below.
class WindowTest : public QObject {
    Q_OBJECT
protected:
    // The window under test, made after the main window; none by default.
    virtual Form* make_window() { return nullptr; }
    // The windows it reaches, by form name: each gets a stand-in unless the test makes it.
    virtual QStringList stand_ins() const { return {}; }
    // The table rows it reads, after it is made.
    virtual void fill_table() {}

    std::unique_ptr<TestApp> t;
    TMainForm* main = nullptr;

    // The table.
    QString cell(int row) const;
    void set(int row, const QString& value, const QString& min = "0", const QString& max = "30000",
             const QString& description = {});
    // A bit word with the limits $0000..$FFFF.
    void set_word(int row, const QString& word);

    // The user's steps. A control is named by its object name on a part of the window (1:
    // the window itself, 2 and 3: its sub-pages).
    QWidget* widget(const QString& name, int part = 1) const;
    // Shows the window under test and runs its activation.
    void open();
    void click(QWidget* control);
    void click(const QString& name, int part = 1) { click(widget(name, part)); }
    // A click that the window delivers to whatever lies at the control's centre.
    void click_through_window(QWidget* control);
    // The same while a field's entry is open: the press takes the focus and so ends the
    // entry. A box its end shows is modal, as the program's boxes are: the release, made
    // while it is open, reaches no control. At the control's centre unless told.
    void click_ending_the_entry(QWidget* control, std::optional<QPoint> at = std::nullopt);
    void choose(QRadioButton* radio);
    void choose(const QString& radio, int part = 1);
    // Replaces the field's text key by key, as the user types it, and ends the entry with
    // Enter.
    void type(FieldEdit* field, const QString& text);
    void type(const QString& field, const QString& text, int part = 1);
    // Replaces it key by key and leaves the entry open; with a delay, at a person's speed.
    void keys(FieldEdit* field, const QString& text, int delay_ms = -1);
    // Between the keys of a person typing.
    static constexpr int kKeyDelay = 120;
    // A decimal field over a row whose upper limit is all nines, one digit shorter than the
    // field: typing past the field stores the digits it holds, with the one limit warning
    // after the entry (the recorded boxes are cleared then).
    void type_past_the_limit(FieldEdit* field, int row, int length);
    // Text the decimal check refuses: the invalid-value box comes first, and the row and the
    // field are as before the entry.
    void type_refused(FieldEdit* field, int row, const QString& text, const QString& kept);
    // Text the save would not write, typed at a person's speed over the field's text (an
    // empty text empties the field): every key reaches the field and nothing is said while
    // the entry lasts; Enter ends it with exactly that box. Then the rows and the field are
    // as before the entry, the tracker, which ticked between the keys, has booked nothing,
    // and a save writes the rows' old values without a word.
    void type_unsaved(FieldEdit* field, const QString& text, const QString& box, const QList<int>& rows);
    // A decimal field of its own parameter on a table page: sub-page part shown and radio
    // chosen (none: as the page opens), the field over row shows 1 with the hint of its
    // limits (0 and length - 1 nines; none without hint); 5 is stored without a word, typing
    // is held to the field's length with the one limit warning, refused text (not taken as
    // hexadecimal) puts the field back with its one box, and no untouched row changes.
    // What else the page needs in the table is set before.
    struct OwnField {
        int part = 1;
        QString radio{};
        QString field{};
        int row = 0;
        int length = 0;
        bool hint = true;
        QString refused = "x";
        QList<int> untouched{};
    };
    void field_stores_into_its_parameter(const OwnField& own);
    // The OwnField of a table row with the columns part, radio, field, row, other (the
    // other set's parameter, untouched; 0: none) and length.
    static OwnField fetched_own_field();
    // A standard/prealarm radio pair of a table page on sub-page part: the second radio shows
    // the fields over the prealarm rows with their hints and uncovers the block, whose labels
    // then show and toggle the second word; the first radio brings the standard rows, the
    // cover and the first word back. Only the bits clicked change, and nothing is said.
    struct RadioPair {
        int part = 1;
        QString first{}, second{};
        QStringList fields{};
        QList<int> standard{}, prealarm{};
        QString cover{};
        int word1 = 0, word2 = 0;
        QString busbar_block{}, deexcitation{};
        QColor grey = QColor(178, 178, 178);  // a clear bit's
    };
    void radio_pair_switches_fields_hints_and_block(const RadioPair& pair);
    // The stand-in of that name, made when it is missing.
    Form* stand_in(const QString& form_name);
    // A picture of the folder "Bilder" in the start directory; pages read theirs when they
    // are made.
    void write_picture(const QString& file, QSize size);

    Form* window_ = nullptr;

private slots:
    void init();
    void cleanup();
};

// The test of one page: page is the window under test, made as the program makes it
// unless the test makes it itself.
template <class Page>
class PageTest : public WindowTest {
protected:
    Page* page = nullptr;
    virtual Page* make_page() {
        if constexpr (std::is_constructible_v<Page, App&>)
            return t->make<Page>();
        else
            qFatal("the test makes its page");
    }

private:
    Form* make_window() final { return page = make_page(); }
};
