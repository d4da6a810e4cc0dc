// Feeds arbitrary bytes to the link's receive side while it reads: they arrive in chunks
// at times the input gives, between the ticks of the transfer timer, and the link's core
// parses them, counts them for its frames and takes blocks. Nothing may crash, every block
// taken is one of the download's, whole, and taken once, in order.
#include "core/model/link_core.h"

#include <QByteArray>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    link_core::LinkCore core;
    core.open_line();
    core.connected(data[0] % 64);
    const int blocks = 1 + data[1] % 32;
    qint64 now = 0;
    int next_block = 0;
    const auto check = [&](const link_core::Out& out) {
        for (const link_core::Taken& t : out.taken) {
            if (t.block != next_block++ || t.words.size() != link_core::kBlockWords) std::abort();
        }
        if (next_block > blocks) std::abort();
    };
    check(core.start_download(blocks, 0x0C00, now));
    // Each chunk: a byte of its length (0: a tick passes), a byte of how long after the one
    // before it came, then its bytes.
    for (size_t at = 2; at + 1 < size && core.reading();) {
        const size_t length = data[at] % 48;
        now += data[at + 1] % 64;
        at += 2;
        if (length == 0) {
            now += link_core::kTickMs;
            check(core.tick(now));
            continue;
        }
        const size_t n = std::min(length, size - at);
        check(core.received(QByteArray(reinterpret_cast<const char*>(data + at), int(n)), now));
        at += n;
    }
    for (int i = 0; i < 200 && core.reading(); ++i) {
        now += link_core::kTickMs;
        check(core.tick(now));
    }
    return 0;
}
