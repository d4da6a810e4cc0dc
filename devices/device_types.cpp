/*
 * Maps each device-type code held in the low byte of parameter 161 to its caption, the form name
 * of its device page and the four titles that page takes. The fixed table holds fourteen entries:
 * codes 0 to 14 without 7. device_type looks a code up by a linear scan over that table, and the
 * device-type page and the device pages read their captions, form names and titles through it.
 */
#include "devices/device_types.h"

namespace {
// clang-format off
const DeviceType kTypes[] = {
    {0,  "Transformer F",                   "TrasSform",       "", "", "", ""},
    {1,  "Diesel Generator",                "GraphicForm",     "Dieselgenerator", "Dieselgenerator", "Dieselgenerator", "Dieselgenerator"},
    {2,  "Shaftgenerator",                  "GraphicForm",     "Shaftgenerator", "Shaftgenerator", "Shaftgenerator", "Shaftgenerator"},
    {3,  "Emergency generator",             "EMGeneratorForm", "Emergency Generator", "Emergency Generator", "Emergency Generator", "Emergency Generator"},
    {4,  "Shore connection",                "GraphicForm",     "Shoreconnection", "Shoreconnection", "Shoreconnection", "Shoreconnection"},
    {5,  "Emergency and harbour Generator", "EMGeneratorForm", "Emergency/Harbour Generator", "Emergency/Harbour Generator", "EmergencyandHarbour Generator", "EmergencyandHarbour Generator"},
    {6,  "E and H Gen. with 2 TL",          "EMGeneratorForm", "Emergency/Harbour Gen.(2T. Line)", "Emergency/Harbour Gen.(2T. Line)", "EmergencyandHarbourGen2T.Line", "EmergencyandHarbourGen2T.Line"},
    {8,  "Tie Breaker",                     "Currentform",     "Tie Breaker", "Tie Breaker", "Tie Breaker", "Tie Breaker"},
    {9,  "Transfer Breaker",                "Currentform",     "Transfer Breaker", "Transfer Break", "Transfer Breaker", "Transfer Breaker"},
    {10, "Transformer",                     "EditGroup",       "Transformer", "Transformer", "Transformer", "Transformer"},
    {11, "Motor",                           "EditGroup",       "Motor", "Motor", "Motor", "Motor"},
    {12, "Filter Circuit",                  "EditGroup",       "Filter Circuit", "Filter Circuit", "Filter Circuit", "Filter Circuit"},
    {13, "HR Earthing",                     "EditGroup",       "HR Earthing", "HR Earthing", "HR Earthing", "HR Earthing"},
    {14, "3-Wind Transformer",              "EditGroup",       "3-wind Transfor", "3-wind Transfor", "3-wind Transfor", "3-wind Transformer"},
};
// clang-format on
}  // namespace

// Returns the first entry whose code matches. The pointer refers to the static table, so it stays
// valid for the program's life. A code with no entry, such as 7, 15 or -1, gives nullptr, and
// callers must check for it.
const DeviceType* device_type(int code) {
    for (const DeviceType& t : kTypes)
        if (t.code == code) return &t;
    return nullptr;
}
