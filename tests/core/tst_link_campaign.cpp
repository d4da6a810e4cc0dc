// The link's core against thousands of lines that mix the faults of the world at random,
// on simulated time: on each, every value taken is the controller's own, an upload
// succeeds only when the controller holds what was sent, every box names exactly what
// differs, and a line that loses or spoils at most one answer in ten ends in success.
#include "tests/support/line/line_sim.h"

#include <QtTest>

class LinkCampaignTest : public QObject {
    Q_OBJECT

private slots:
    void every_mixture_keeps_the_promise() {
        const int seeds = qEnvironmentVariableIntValue("LINK_CAMPAIGN_SEEDS") > 0
                              ? qEnvironmentVariableIntValue("LINK_CAMPAIGN_SEEDS")
                              : 3000;
        const int first = qEnvironmentVariableIntValue("LINK_CAMPAIGN_FIRST");
        int broken = 0, usable = 0, succeeded = 0;
        for (int s = first; s < first + seeds; ++s) {
            line_sim::Dice dice(std::uint64_t(s) * 7919 + 17);
            line_sim::Mixture m = line_sim::Mixture::draw(dice);
            m.seed = std::uint64_t(s);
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
