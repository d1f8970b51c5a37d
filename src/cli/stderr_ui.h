// What the core tells the user, on standard error: the three info panes of a
// long operation on one line, rewritten at most ten times a second on a
// terminal and written once at the end elsewhere (none with --quiet), and
// each message box as a line of its own.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

#include "cli/conventions.h"
#include "core/port/ui.h"

namespace kh::cli {

class StderrUi : public NullUi {
public:
    ~StderrUi() override { finish(); }
    void setInfo(int pane, std::string_view text) override {
        if (!progress_ || gQuiet || pane < 1 || pane > 3) return;
        panes_[pane - 1] = std::string(text);
        changed_ = true;
        if (!progressOnTerminal()) return;
        auto now = std::chrono::steady_clock::now();
        if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        show();
    }
    MsgResult messageBox(std::string_view text, std::string_view caption, MsgIcon, MsgButtons) override {
        endLine();
        std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
        ++messages;
        return MsgResult::Ok;
    }
    // Progress lines are shown only while an import runs.
    void showProgress(bool on) {
        if (!on) finish();
        progress_ = on;
    }
    // The last progress line in full, then a line break.
    void finish() {
        if (changed_) show();
        endLine();
        changed_ = false;
    }

    int messages = 0;

private:
    void show() {
        std::fprintf(stderr, "%s%s | individuals %s | families %s%s", progressOnTerminal() ? "\r" : "",
                     panes_[0].c_str(), panes_[1].c_str(), panes_[2].c_str(), progressOnTerminal() ? "   " : "");
        std::fflush(stderr);
        shown_ = true;
    }
    void endLine() {
        if (shown_) std::fputc('\n', stderr);
        shown_ = false;
    }
    std::string panes_[3];
    bool progress_ = false, shown_ = false, changed_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace kh::cli
