#pragma once
#include "core/form.h"

#include <array>
#include <functional>

class FieldEdit;

// The paged list of every parameter: twenty rows of six fields.
class Tparalist : public Form {
    Q_OBJECT
public:
    static constexpr int kRows = 20;
    explicit Tparalist(App& app);

    // The fields of list row k (1..20), column c (0..5 as in the table).
    FieldEdit* field(int k, int column) const { return fields_[k - 1][column]; }
    // The field names of the layout: "spalte1", then "Edit2" .. "Edit120".
    static QString field_name(int k, int column);

    std::array<int, kRows + 1> list_row_index{};  // [1..20]
    int first_row() const { return list_row_index[1]; }

    ClickLabel* BT_Up = nullptr;
    ClickLabel* BT_Down = nullptr;
    ClickLabel* Label3 = nullptr;  // "Home"

    void form_activate() override;
    void form_deactivate() override;
    // Steps 2 to 4 of the activation: buttons and rows, without taking the position or
    // becoming the active page.
    void refill_rows();
    // The rows as the table holds them now, only shown: after a block read from the KEL, or
    // a word written back by the bit-mask editor. Nothing is stored and nothing said, and a
    // row being typed, here or on a page, stays as it is typed: only the end of an entry
    // stores.
    void show_read_rows();

    void BT_DownClick();
    void BT_UpClick();
    void FormMouseWheelDown();
    void FormMouseWheelUp();

    // Entry points that the bit-mask editor and the parameter links fill in.
    std::function<void(int value, const QString& number)> open_bit_mask;
    std::function<void(const QString& number)> open_parameter_page;

    // Whether the comment links respond (a valid source).
    void enable_comment_links(bool on);

protected:
    bool records_itself() const override { return true; }
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void place_rows(int first);
    void set_first_row(int first);
    void show_rows(bool quiet);
    // A quiet refill only shows, and leaves the rows of open entries alone.
    void refill(bool quiet = false);
    void value_changed(int k, const QString& text);
    // What row k's field of that column shows of the table now.
    QString shown_text(int k, int column) const;
    void value_double_clicked(int k);
    void number_clicked(int k);
    void comment_clicked(int k);
    void home();
    QString number_text(int k) const;

    std::array<std::array<FieldEdit*, 6>, kRows> fields_{};
};
