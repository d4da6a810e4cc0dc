#include "tests/support/test_app.h"

#include <QDir>

TestApp::TestApp() { QDir::setCurrent(start.path()); }

TestApp::~TestApp() {
    // An entry still open ends when its field hides: every window hides while all of them
    // are whole, before any goes.
    for (auto& w : owned) w->hide();
    // Windows reference each other through the registry: drop them in reverse order.
    while (!owned.empty()) owned.pop_back();
}
