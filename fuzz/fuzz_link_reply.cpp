// Feeds arbitrary bytes to the link's receive side: they arrive in chunks into the hex
// receive buffer, the download's scan judges them, and both the scan's replies and the
// reply decoder write column 1. Nothing may crash, and no value may land outside the
// sixteen rows of the block being read.
#include "core/model/app_state.h"
#include "core/model/serial_frames.h"

#include <cstdlib>

using namespace serial_frames;

namespace {

AppState& fresh_state() {
    static SilentDialogs dialogs;
    static AppState state(dialogs);
    static bool ready = false;
    if (!ready) {
        for (int r = 1; r <= kLastRow; ++r)
            state.grid1.set_cell(kMaximum, r, r % 10 == 0 ? "$FFFF" : r % 7 == 0 ? "65535" : "1000");
        ready = true;
    }
    return state;
}

void check_rows(const AppState& state, int offset, const QString& mark) {
    for (int r = 0; r <= kLastRow; ++r) {
        const bool in_block = r > offset && r <= offset + kBlockWords;
        if (!in_block && state.grid1.cell(kLoaded, r) != mark) std::abort();
        if (state.grid1.cell(kValue, r) != mark) std::abort();
    }
}

void reset(AppState& state, const QString& mark) {
    for (int r = 0; r <= kLastRow; ++r) {
        state.grid1.set_cell(kLoaded, r, mark);
        state.grid1.set_cell(kValue, r, mark);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    AppState& state = fresh_state();
    const QString mark = "untouched";
    reset(state, mark);
    // The first byte picks the block (the last ones run past the table's 600 rows), the
    // second how the bytes are cut into received chunks.
    const int offset = (data[0] % 40) * kBlockWords;
    const size_t chunk = 1 + data[1] % 64;
    LinkState& link = state.link;
    clear_received(link);
    link.transfer_offset = offset;
    for (size_t at = 2; at < size; at += chunk) {
        append_received(link, QByteArray(reinterpret_cast<const char*>(data + at), int(std::min(chunk, size - at))));
        if (link.rx_hex_length != link.rx_hex_buffer.size()) std::abort();
        const ReceivedReplies rx = scan_read_replies(link.rx_hex_buffer);
        for (const QVector<quint16>& words : rx.replies) {
            if (words.isEmpty() || words.size() > kBlockWords) std::abort();
            for (int row : store_read_words(state, offset, words))
                if (row <= offset || row > offset + kBlockWords || row > kLastRow) std::abort();
        }
        if (rx.replies.isEmpty() && !rx.partial && !rx.surplus && !link.rx_hex_buffer.isEmpty()) std::abort();
    }
    check_rows(state, offset, mark);

    // The decoder as it reads the buffer, reply after reply, until nothing is left to take.
    for (int guard = 0; guard < 1000 && has_read_reply(link.rx_hex_buffer); ++guard) {
        const qsizetype before = link.rx_hex_buffer.size();
        const ReplyResult r = decode_read_reply(state);
        if (link.rx_hex_length != link.rx_hex_buffer.size()) std::abort();
        if (r.rows.size() > r.words || r.words > kBlockWords) std::abort();  // rows past 600 are not written
        for (int row : r.rows)
            if (row <= offset || row > offset + kBlockWords) std::abort();
        if (link.rx_hex_buffer.size() >= before) break;
    }
    check_rows(state, offset, mark);
    return 0;
}
