// Progress texts of a long operation in the info panes, passed on to the Ui
// at most about 20 times a second: every pane repaint is a round trip to the
// display, and a layout sets a counter for every person of every pass. The
// last text of a pane is never lost: it is shown before the next phase
// text and when the operation ends.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/port/ui.h"

namespace kh {

class ProgressPanes {
public:
    // Milliseconds of a steady clock.
    using Clock = std::function<int64_t()>;
    static constexpr int64_t kIntervalMs = 50;

    explicit ProgressPanes(Ui& ui, Clock clock = steadyMilliseconds());
    ~ProgressPanes() { flush(); }
    ProgressPanes(const ProgressPanes&) = delete;
    ProgressPanes& operator=(const ProgressPanes&) = delete;

    // Pane 1's phase text, shown at once after what panes 2 and 3 still owe;
    // panes 2 and 3 are cleared with it when clearOthers.
    void phase(std::string_view text, bool clearOthers = true);
    // Pane 2 or 3: a text or a number, shown when the interval has passed.
    void set(int pane, std::string_view text);
    void number(int pane, long n);
    // Shows every pending text now.
    void flush();

    static Clock steadyMilliseconds();

private:
    struct Pane {
        std::string shown;
        bool known = false;  // what the pane shows before the first text is not known
        std::string pending;
        long pendingNumber = 0;
        bool numberPending = false;  // pendingNumber, not yet formatted
        bool dirty = false;
    };
    void due();
    void show(int pane);
    Pane& at(int pane) { return panes_[pane == 2 ? 0 : 1]; }

    Ui& ui_;
    Clock clock_;
    Pane panes_[2];
    int64_t lastShown_ = 0;
    bool shownOnce_ = false;
    unsigned calls_ = 0;
};

}  // namespace kh
