#pragma once
#include "core/form.h"

#include <array>
#include <optional>
#include <utility>

class FieldEdit;
class QCheckBox;
class TSearchADV;

// A 16-bit word as sixteen boxes and its "$" text. The list and the search each have one;
// both work on the one bit_mask_value of the program and differ only in their layout and
// in where their word goes back to.
class BitMaskEditor : public Form {
    Q_OBJECT
public:
    struct Layout {
        QSize client;
        std::array<int, 4> row_greys;
        QString hex_caption;
        bool hex_typed;
        int hex_ground;
        const char* write_name;
        QString write_text;
        const char* back_name;
        bool blank_after_low_bits;  // "Bit 0 ", "Bit 1 ", ... in the search's editor
    };

    // CheckBox1..CheckBox16, as in the layout: bits 8..15, then bits 0..7.
    QCheckBox* box(int number) const { return boxes_[number - 1]; }
    static int bit_of_box(int number);

    FieldEdit* Edit1 = nullptr;  // the word as "$" and four hexadecimal digits
    FieldEdit* Edit2 = nullptr;  // hidden: what the word goes back to
    ClickLabel* write_back = nullptr;
    ClickLabel* back = nullptr;  // "Back"

    // Shows v in the boxes and the hex field and makes it the working value.
    void load_bit_mask(int v);
    // The parameter its word goes back to; 0 for none.
    virtual int word_row() const = 0;
    // The link wrote these rows: a word shown for one of them is gone, so the editor shows
    // the word the row holds now, or closes when it holds none.
    void rows_written(const QList<int>& rows);

protected:
    BitMaskEditor(App& app, const QString& form_name, WindowTraits traits, const Layout& layout);
    virtual void write_back_click() = 0;
    // The word written back shows wherever its row is shown: the list and the search.
    void show_written_word(int n);

private:
    void box_clicked(int number, bool ticked);
    void show_value();

    std::array<QCheckBox*, 16> boxes_{};
};

// The list's editor: "Upload on the grid" stores the word into the parameter it was
// opened for, through the hex path, and hides the editor.
class TForm2 : public BitMaskEditor {
    Q_OBJECT
public:
    explicit TForm2(App& app);
    // A double-click on a "$" value of the list: parameter number as the list shows it.
    void open_for(int value, const QString& number);
    void Label4Click() { write_back_click(); }
    int word_row() const override;

protected:
    void write_back_click() override;
};

// The search's editor: "Input in the grid" writes the word into the "Par. New" field of
// its row F1..F4 when the row's upper limit allows it; that field stores it.
class TBitmasksearchform : public BitMaskEditor {
    Q_OBJECT
public:
    explicit TBitmasksearchform(App& app);
    // A double-click on a reaction word: slot 1..4, and the word when the row holds one.
    void open_for(int slot, std::optional<int> value);
    void Label2Click() { write_back_click(); }
    int word_row() const override;

protected:
    void write_back_click() override;

private:
    // The search and its row F1..F4 of the slot the editor was opened for; none without
    // the search or a slot 1..4.
    std::optional<std::pair<TSearchADV*, int>> slot_row() const;
};

// Lets the list and the search open their editors, and hides both editors whenever the
// table takes another file or device, so a word is never written into another one; a word
// the link writes over is shown again (BitMaskEditor::rows_written).
void install_bit_mask_editors(App& app);
