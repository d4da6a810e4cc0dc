#pragma once

// The device types of the low byte of parameter 161 and the device page of each.
struct DeviceType {
    int code;
    const char* caption;  // on the device-type page
    const char* page;     // form name of its device page
    // The page's title from "Groups", from the list's links, from the diary's icon, and
    // from "Busbar number" and the diary's device chooser; empty for code 0, whose page
    // keeps its own.
    const char* title_groups;
    const char* title_list;
    const char* title_icon;
    const char* title_busbar;
};

// nullptr for 7 and codes above 14, which name no type.
const DeviceType* device_type(int code);
