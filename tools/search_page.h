#pragma once
#include "core/form.h"

#include <array>
#include <functional>
#include <optional>

class FieldEdit;

// The search by ANSI device function number: a code typed into the entry field shows,
// in fifteen rows, the thresholds, delays and reaction words of that function, each
// editable as in the list; "Code info" opens the page on which the code's parameters
// are laid out.
class TSearchADV : public Form {
    Q_OBJECT
public:
    // Rows S1..S6, T1..T5, F1..F4, top to bottom.
    static constexpr int kRows = 15;
    explicit TSearchADV(App& app);

    // Row r (0 = S1 .. 14 = F4), column c as the parameter table's (0 "Par. No." .. 5
    // "Comment").
    FieldEdit* field(int r, int column) const { return fields_[r][column]; }
    // "S1" .. "F4".
    static QString row_name(int r);

    // The parameter each row shows; 0 for a row without one. Only a search that finds
    // its code changes them.
    std::array<int, kRows> search_row_parameters{};
    QString last_found_code;

    FieldEdit* Edit67 = nullptr;    // the code typed
    ClickLabel* Label5 = nullptr;   // "Please insert the ANSI Code:"
    ClickLabel* Label1 = nullptr;   // "Search.."
    ClickLabel* Label13 = nullptr;  // "Code info"
    ClickLabel* Label12 = nullptr;  // "Home"

    void form_activate() override;
    void form_deactivate() override;

    // Enter in the entry field.
    void search();
    // The rows filled again from the table, without searching.
    void refill_rows();
    void refill_values() override { refill_rows(); }
    // Opens the page of the code in the entry field with the sub-page that holds it.
    void Label13Click();

    // Filled by the search's bit-mask editor: opens it for the reaction word of slot 1..4
    // (F1..F4) with the word shown in the row when it is "$" and hexadecimal, nothing
    // otherwise (for a text that does not convert the conversion error has been shown).
    std::function<void(int slot, std::optional<int> value)> open_bit_mask;

protected:
    bool records_itself() const override { return true; }
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool shows(int parameter) const;
    void value_changed(int r, const QString& text);
    // What row r's field of that column shows of the table now.
    QString shown_text(int r, int column) const;
    void value_double_clicked(int r);
    void home();

    std::array<std::array<FieldEdit*, 6>, kRows> fields_{};
};
