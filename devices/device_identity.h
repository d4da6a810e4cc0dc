#pragma once
#include "core/windows.h"

struct App;
class AppState;

// Opens the device page of the type in the low byte of parameter 161, with the title
// the calling entry gives it. Code 7 opens nothing; a code above 14 warns and shows the
// parameter list from "Groups", the diary's icon and the list's links, and opens nothing
// from "Busbar number" and the device chooser. Pages not built yet open nothing. False
// when parameter 161 holds no readable type (the conversion error has been shown) or the
// loaded file does not give it (a box says so).
bool show_device_page(AppState& state, const Windows& windows, DevicePageEntry entry);

// The large title (Label9) of a device page, where the page exists.
void set_device_page_title(const Windows& windows, const QString& page, const QString& title);

// Makes show_device_page the registry's dispatch; called once the windows exist.
void install_device_dispatch(App& app);
