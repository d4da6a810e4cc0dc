/*
 * Fills rows of the first grid and drives radio buttons and fields through simulated mouse and key
 * events, as a user would.
 */
#include "tests/support/page_rig.h"

#include "core/model/app_state.h"
#include "core/widgets.h"

#include <QRadioButton>
#include <QtTest>

namespace page_rig {

void set_row(AppState& state, int row, const QString& value, const QString& min, const QString& max,
             const QString& description) {
    state.grid1.set_cell(kValue, row, value);
    state.grid1.set_cell(kMinimum, row, min);
    state.grid1.set_cell(kMaximum, row, max);
    // A null description leaves that cell as it is; an empty one still overwrites it.
    if (!description.isNull()) state.grid1.set_cell(kDescription, row, description);
}

void set_word(AppState& state, int row, const QString& word) { set_row(state, row, word, "$0000", "$FFFF"); }

void click_radio(QRadioButton* radio) {
    QVERIFY(radio);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

void type_into(FieldEdit* field, const QString& text) {
    QVERIFY(field);
    // Selecting everything first makes the typed text replace the old contents instead of adding
    // to them.
    field->selectAll();
    QTest::keyClicks(field, text);
}

}  // namespace page_rig
