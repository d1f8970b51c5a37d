// The info panes of a long operation: counters shown at most every 50 ms,
// phase texts at once, and the last text of each pane never lost.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/port/progress.h"

using namespace kh;

namespace {

struct PaneLog : NullUi {
    void setInfo(int pane, std::string_view text) override {
        panes[pane] = std::string(text);
        log.push_back(std::to_string(pane) + ":" + std::string(text));
    }
    std::map<int, std::string> panes;
    std::vector<std::string> log;
};

struct Progress : ::testing::Test {
    PaneLog ui;
    int64_t now = 1000;
    ProgressPanes::Clock clock = [this] { return now; };
};

TEST_F(Progress, CountersAreShownAtMostEveryIntervalAndTheLastOneAlways) {
    {
        ProgressPanes p(ui, clock);
        p.phase("Counting");
        // One update per 0.1 ms for one second: 10 000 updates.
        for (int i = 1; i <= 10000; ++i) {
            p.number(3, i);
            if (i % 10 == 0) ++now;
        }
        EXPECT_LE(ui.log.size(), 1u + 2u + 1000 / ProgressPanes::kIntervalMs + 1) << "pane 1, two clears, counters";
        EXPECT_GE(ui.log.size(), 1u + 2u + 1000 / ProgressPanes::kIntervalMs - 1) << "the counter still moves";
        EXPECT_EQ(ui.log[0], "1:Counting");
        EXPECT_EQ(ui.log[3], "3:1") << "the first value is shown at once";
    }
    EXPECT_EQ(ui.panes[3], "10000") << "the last value is shown when the operation ends";
}

TEST_F(Progress, APhaseShowsWhatIsPendingFirstThenClearsTheCounters) {
    ProgressPanes p(ui, clock);
    p.phase("First");
    p.number(2, 1);
    for (int i = 1; i <= 500; ++i) p.number(3, i);  // the clock stands still
    p.number(2, 2);
    p.phase("Second");
    const std::vector<std::string> expected{"1:First", "2:", "3:", "2:1", "2:2", "3:500", "1:Second", "2:", "3:"};
    EXPECT_EQ(ui.log, expected);
    // Texts the pane already shows are not sent again.
    p.set(2, "");
    p.phase("Third", false);
    EXPECT_EQ(ui.log.back(), "1:Third");
    EXPECT_EQ(ui.log.size(), expected.size() + 1);
}

}  // namespace
