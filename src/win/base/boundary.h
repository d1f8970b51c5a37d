// Where failures end. A command runs inside a window or dialog procedure,
// and nothing may unwind through the system's message dispatch: every
// procedure that reaches the core is guarded here, and what it throws is
// reported once, the way every error is reported.
#pragma once
#include <windows.h>

namespace kh::win {

// Call only inside a catch block: reports the exception being handled
// (std::bad_alloc as string 34 through FatalError, anything else by its
// text) and ends a busy state, so the program goes on with the family as it
// stands.
void reportEscaped() noexcept;

template <WNDPROC Proc>
LRESULT CALLBACK guardedWindow(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        return Proc(hWnd, msg, wParam, lParam);
    } catch (...) {
        reportEscaped();
        return 0;
    }
}

// A dialog whose procedure failed ends with 0, as after Cancel.
template <DLGPROC Proc>
INT_PTR CALLBACK guardedDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        return Proc(hDlg, msg, wParam, lParam);
    } catch (...) {
        reportEscaped();
        EndDialog(hDlg, 0);
        return TRUE;
    }
}

// Runs f; what it throws is reported as above. False when it threw.
template <typename F>
bool guarded(F&& f) {
    try {
        f();
        return true;
    } catch (...) {
        reportEscaped();
        return false;
    }
}

}  // namespace kh::win
