// Feeds arbitrary bytes to the single-file load, then writes what it read into memory
// and loads that again: the second load must give the same parameters.
#include "core/model/app_state.h"
#include "core/model/parameter_file.h"
#include "core/model/project.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The load starts the tracker's timer, which needs an application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader clears every row it does not set, so the states can be reused.
    static SilentDialogs dialogs{true};
    static AppState first(dialogs);
    static AppState second(dialogs);
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const LoadResult r = load_single_file(first, "fuzz.kdx", bytes);
    if (r.lines < 0 || r.lines > kTableRows) std::abort();
    if (r.refused()) return 0;

    QBuffer file;
    if (!save_parameter_file(first, file, "round.kdx")) return 0;  // refused: a value would not read back
    const LoadResult again = load_single_file(second, "round.kdx", file.data());
    if (again.refused()) std::abort();
    const ParameterTable& a = first.grid1;
    const ParameterTable& b = second.grid1;
    for (int row = 1; row <= kLastRow; ++row) {
        const bool written = row < a.rows() && !a.cell(kMaximum, row).isEmpty() && !a.cell(kMinimum, row).isEmpty();
        if (!written) {
            // Nothing the first table did not hold comes back as a parameter.
            if (!b.cell(kMaximum, row).isEmpty()) std::abort();
            continue;
        }
        for (int c = kValue; c <= kDescription; ++c)
            if (a.cell(c, row) != b.cell(c, row)) std::abort();
    }
    return 0;
}
