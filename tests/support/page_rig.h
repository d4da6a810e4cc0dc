#pragma once
#include <QString>

class AppState;
class FieldEdit;
class QRadioButton;

// What the page tests do to the table and the widgets.
namespace page_rig {

// A parameter row: its value and limits, and its description where one is given.
void set_row(AppState& state, int row, const QString& value, const QString& min, const QString& max,
             const QString& description = {});
// A bit word with the limits $0000..$FFFF.
void set_word(AppState& state, int row, const QString& word);
// A click on the radio, as the user gives it.
void click_radio(QRadioButton* radio);
// Replaces the field's text key by key, as the user types it.
void type_into(FieldEdit* field, const QString& text);

}  // namespace page_rig
