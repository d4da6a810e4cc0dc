#include "tests/support/test_app.h"

#include <QDir>

TestApp::TestApp() {
    QDir::setCurrent(start.path());
}

TestApp::~TestApp() {
    // Windows reference each other through the registry: drop them in reverse order.
    while (!owned.empty()) owned.pop_back();
}
