// Draws a mixture of line faults from the input, as the link's campaign draws one from a
// seed, and runs the link's core against it on simulated time: connect, download, upload
// with its read-back, and "Update". A broken promise (a value taken that the controller
// does not hold there, a success while it holds other values, a box that names what it
// holds, a usable line that does not succeed, a transfer that never ends) aborts, and the
// mixture is printed so that it can become a row of the tables.
#include "tests/support/line/line_sim.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    line_sim::Dice dice(data, size);
    line_sim::Mixture m = line_sim::Mixture::draw(dice);
    m.seed = dice.next();
    const line_sim::Run run = line_sim::run(m);
    if (run.violations.isEmpty()) return 0;
    std::fprintf(stderr, "%s\n%s\n%s\n", qPrintable(m.describe()), qPrintable(run.summary()),
                 qPrintable(run.violations.join("\n")));
    std::abort();
}
