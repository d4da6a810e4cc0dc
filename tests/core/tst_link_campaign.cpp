// The link's core against thousands of lines that mix the faults of the world at random,
// on simulated time: on each, every value taken is the controller's own, an upload
// succeeds only when the controller holds what was sent, every box names exactly what
// differs, and a line that loses or spoils at most one answer in ten ends in success.
#include "tests/support/line/line_sim.h"

#include <QtTest>

#include <cstdio>

namespace {

line_sim::Mixture mixture_of(int seed) {
    line_sim::Dice dice(std::uint64_t(seed) * 7919 + 17);
    line_sim::Mixture m = line_sim::Mixture::draw(dice);
    m.seed = std::uint64_t(seed);
    return m;
}

}  // namespace

class LinkCampaignTest : public QObject {
    Q_OBJECT

private slots:
    // LINK_CAMPAIGN_TRACE=<seed> shows that one mixture step by step: every frame, every
    // piece received, how each answer was counted, and every block taken.
    void one_mixture_step_by_step() {
        bool ok = false;
        const int seed = qEnvironmentVariableIntValue("LINK_CAMPAIGN_TRACE", &ok);
        if (!ok) QSKIP("LINK_CAMPAIGN_TRACE is not set");
        const line_sim::Mixture m = mixture_of(seed);
        std::printf("%s\n", qPrintable(m.describe()));
        const line_sim::Run run = line_sim::run(m, [](const QString& t) { std::printf("%s\n", qPrintable(t)); });
        std::printf("%s\n%s\n", qPrintable(run.summary()), qPrintable(run.violations.join("\n")));
    }
    void every_mixture_keeps_the_promise() {
        const int seeds = qEnvironmentVariableIntValue("LINK_CAMPAIGN_SEEDS") > 0
                              ? qEnvironmentVariableIntValue("LINK_CAMPAIGN_SEEDS")
                              : 3000;
        const int first = qEnvironmentVariableIntValue("LINK_CAMPAIGN_FIRST");
        int broken = 0, usable = 0, succeeded = 0;
        for (int s = first; s < first + seeds; ++s) {
            const line_sim::Mixture m = mixture_of(s);
            const line_sim::Run run = line_sim::run(m);
            usable += m.usable();
            succeeded += run.download == link_core::Ending::Downloaded && run.upload == link_core::Ending::Uploaded;
            if (run.violations.isEmpty()) continue;
            if (++broken <= 30)
                qWarning().noquote() << "\n" << m.describe() << "\n   " << run.summary() << "\n   "
                                     << run.violations.mid(0, 4).join("\n    ");
        }
        qInfo("%d mixtures, %d usable, %d succeeded, %d broke the promise", seeds, usable, succeeded, broken);
        QCOMPARE(broken, 0);
    }
};

QTEST_GUILESS_MAIN(LinkCampaignTest)
#include "tst_link_campaign.moc"
