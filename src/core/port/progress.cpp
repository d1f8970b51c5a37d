/*
 * Holds back texts for panes 2 and 3 and passes them to the Ui together. A new value overwrites
 * the pane's pending one, so values in between are dropped. Both panes share one interval and one
 * call counter.
 */
#include "core/port/progress.h"

#include <chrono>

namespace kh {

namespace {
// The clock is read only every so many counter updates: a counter changes
// far more often than it can be shown.
constexpr unsigned kCallsPerClockRead = 64;
}  // namespace

ProgressPanes::Clock ProgressPanes::steadyMilliseconds() {
    return [] {
        using namespace std::chrono;
        return int64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
}

ProgressPanes::ProgressPanes(Ui& ui, Clock clock) : ui_(ui), clock_(std::move(clock)) {}

void ProgressPanes::phase(std::string_view text, bool clearOthers) {
    // Emptying the pending texts first keeps an old one from reappearing after the panes are
    // cleared.
    flush();
    ui_.setInfo(1, text);
    if (clearOthers) {
        for (int pane : {2, 3}) {
            Pane& p = at(pane);
            if (p.known && p.shown.empty()) continue;
            p.shown.clear();
            p.known = true;
            ui_.setInfo(pane, "");
        }
    }
}

void ProgressPanes::set(int pane, std::string_view text) {
    Pane& p = at(pane);
    p.pending.assign(text);
    p.numberPending = false;
    p.dirty = true;
    due();
}

void ProgressPanes::number(int pane, long n) {
    Pane& p = at(pane);
    p.pendingNumber = n;
    p.numberPending = true;
    p.dirty = true;
    // Once something has been shown, only calls 64, 128 and so on, counted over both panes, reach
    // the clock.
    if (++calls_ % kCallsPerClockRead == 0 || !shownOnce_) due();
}

void ProgressPanes::due() {
    const int64_t now = clock_();
    // After a showing at 1000, a text at 1049 stays pending and one at 1050 goes out.
    if (shownOnce_ && now - lastShown_ < kIntervalMs) return;
    show(2);
    show(3);
    lastShown_ = now;
    shownOnce_ = true;
}

void ProgressPanes::show(int pane) {
    Pane& p = at(pane);
    if (!p.dirty) return;
    p.dirty = false;
    if (p.numberPending) {
        p.pending = std::to_string(p.pendingNumber);
        p.numberPending = false;
    }
    if (p.known && p.pending == p.shown) return;
    p.shown = p.pending;
    p.known = true;
    ui_.setInfo(pane, p.shown);
}

void ProgressPanes::flush() {
    show(2);
    show(3);
}

}  // namespace kh
