// Tarvelo: prepares, checks and transfers the parameter set of the KEL 700.
#include "app/create_windows.h"
#include "core/fonts.h"
#include "core/form.h"
#include "core/model/app_state.h"
#include "core/qt_dialogs.h"
#include "core/windows.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tarvelo v1.0");
    // The program keeps running when its last window closes; it ends only when something quits the
    // application.
    QApplication::setQuitOnLastWindowClosed(false);
    register_layout_fonts();

    QtDialogs dialogs;
    AppState state(dialogs);
    Windows windows;
    App app{state, windows};
    // Every window is created and connected before any is shown and before the event loop starts.
    create_windows(app);
    show_start_windows(app);
    return application.exec();
}
