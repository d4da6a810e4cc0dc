// Feeds arbitrary bytes to the parameter-file reader, then writes what it read and reads
// that again: the second read must give the same table.
#include "core/model/app_state.h"
#include "core/model/parameter_file.h"

#include <QTemporaryDir>

#include <cstdlib>

namespace {

void apply(AppState& s, const LoadResult& r) {
    s.grid1.set_rows(std::max(r.lines, 1));
    s.row_count = s.grid1.rows();
    s.copy_device_to_grid(1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader clears every row it does not set, so the states can be reused.
    static QTemporaryDir dir;
    static SilentDialogs dialogs{true};
    static AppState first(dialogs);
    static AppState second(dialogs);
    const LoadResult r = read_parameter_text(first, 1, QByteArray(reinterpret_cast<const char*>(data), int(size)));
    if (r.lines < 0 || r.lines > kTableRows) std::abort();
    if (r.refused()) return 0;
    apply(first, r);

    const QString path = dir.filePath("round.kdx");
    if (!save_parameter_file(first, path)) return 0;  // refused: a value would not read back
    second.parameter_file_path = path;
    const LoadResult again = load_parameter_file(second, 1);
    if (again.refused()) std::abort();
    apply(second, again);
    for (int row = 1; row < first.grid1.rows(); ++row) {
        if (first.grid1.cell(kMaximum, row).isEmpty()) continue;
        for (int c = kValue; c <= kMinimum; ++c)
            if (first.grid1.cell(c, row) != second.grid1.cell(c, row)) std::abort();
    }
    return 0;
}
