/*
 * Starts and stops the whole program against a controller simulator, and makes drop-down choices
 * the way a user's choice arrives.
 */
#include "tests/support/program_link.h"

#include "core/connection_form.h"
#include "core/model/access_code.h"
#include "core/model/kel_link.h"
#include "tests/support/controller_simulator.h"
#include "tests/support/test_app.h"

#include <QComboBox>
#include <QSettings>

void link_program_to(TestApp& t, const ControllerSimulator& sim, int variant) {
    t.state.start_dir = t.start.path();
    // The port setting is written before the connection window's lists are chosen, so whatever
    // those choices read already finds the simulator's line.
    QSettings(access_code::settings_path(t.state.start_dir), QSettings::IniFormat)
        .setValue("ports/COM1", sim.port_path());
    auto* connection = t.windows.get<TForm1>("Form1");
    choose_item(connection->VEM_devicetype, variant);
    choose_item(connection->ComboBox1, 0);
}

void end_program(TestApp& t) {
    // The link is closed while its window still exists, before every window is deleted.
    if (auto* connection = t.windows.get<TForm1>("Form1")) connection->link().disconnect_link();
    qDeleteAll(t.windows.all());
}

void choose_item(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit the user-only activated signals, so they are emitted by hand
    // after it.
    emit box->activated(index);
    emit box->textActivated(box->itemText(index));
}
