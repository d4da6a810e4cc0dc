/*
 * Opens the device page for the low byte of parameter 161 and becomes the registry's
 * show_device_page through install_device_dispatch. The calling entry decides which of the type's
 * titles goes into the page's Label9.
 */
#include "devices/device_identity.h"

#include "core/form.h"
#include "core/model/app_state.h"
#include "core/model/byte_rule.h"
#include "devices/device_types.h"

#include <QLabel>

namespace {
const char* title_for(const DeviceType& type, DevicePageEntry entry) {
    switch (entry) {
    case DevicePageEntry::Groups:
        return type.title_groups;
    case DevicePageEntry::ListLink:
        return type.title_list;
    case DevicePageEntry::DiaryIcon:
        return type.title_icon;
    case DevicePageEntry::BusbarNumber:
    case DevicePageEntry::DeviceChooser:
        return type.title_busbar;
    }
    // Reached only by a value outside the enum, and gives an empty title.
    return "";
}

// Said by every entry when the loaded file does not give the type: a "0" standing in for
// it would open the page of code 0.
const QString kTypeNotGiven = "Parameter 161 (device type) is not in the loaded file. No device page was opened.";

bool warns_of_unknown_types(DevicePageEntry entry) {
    return entry == DevicePageEntry::Groups || entry == DevicePageEntry::DiaryIcon ||
           entry == DevicePageEntry::ListLink;
}
}  // namespace

// Does nothing when the page or its Label9 is missing.
void set_device_page_title(const Windows& windows, const QString& page, const QString& title) {
    if (Form* w = windows.find(page))
        if (auto* label = w->control<QLabel>("Label9")) label->setText(title);
}

bool show_device_page(AppState& state, const Windows& windows, DevicePageEntry entry) {
    // Checked before reading, so an absent row warns instead of being read as code 0.
    if (!state.row_given(161)) {
        state.dialogs.warning(kTypeNotGiven);
        return false;
    }
    const auto code = read_parameter_byte(state, 161, ParameterByte::Low);
    if (!code) return false;
    // Code 7 counts as success but opens nothing.
    if (*code == 7) return true;
    const DeviceType* type = device_type(*code);
    if (!type) {
        if (warns_of_unknown_types(entry)) {
            state.dialogs.warning("The device type is not valid");
            windows.open("paralist");
        }
        // An unknown code still returns true, since the type itself was read.
        return true;
    }
    // Code 0's page keeps its own title.
    if (type->code != 0) set_device_page_title(windows, type->page, title_for(*type, entry));
    // Opens nothing when no window is registered under the type's page name.
    windows.open(type->page);
    return true;
}

void install_device_dispatch(App& app) {
    AppState& state = app.state;
    const Windows& windows = app.windows;
    // Captures references to the app's state and windows, so the callback is valid only while the
    // app lives.
    app.windows.show_device_page = [&state, &windows](DevicePageEntry e) {
        return show_device_page(state, windows, e);
    };
}
