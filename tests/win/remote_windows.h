// Reading windows of another process (setup, the help viewer) without
// hanging the test when that process is busy or stuck: every cross-process
// message has a time limit (long enough for a window manager's delays).
#pragma once
#include <windows.h>

#include <string>

namespace kh::test {

// The message's result, or onTimeout when the window did not answer in time.
inline LRESULT remoteSend(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT onTimeout = -1) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(hWnd, msg, wParam, lParam, SMTO_ABORTIFHUNG, 15000, &result)) return onTimeout;
    return LRESULT(result);
}

inline std::string remoteText(HWND hWnd) {
    char buf[4096] = {};
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(hWnd, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 15000,
                             &result))
        return "";
    return buf;
}

// Every static control's text, joined by newlines.
inline std::string remoteStatics(HWND hDlg) {
    std::string out;
    EnumChildWindows(
        hDlg,
        [](HWND h, LPARAM lp) -> BOOL {
            char cls[64] = {};
            GetClassNameA(h, cls, sizeof cls);
            if (lstrcmpiA(cls, "Static") == 0) {
                std::string t = remoteText(h);
                auto* o = reinterpret_cast<std::string*>(lp);
                if (!t.empty()) {
                    if (!o->empty()) *o += "\n";
                    *o += t;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

}  // namespace kh::test
