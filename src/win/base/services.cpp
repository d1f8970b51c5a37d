/*
 * Sets the main window's title, places dialogs, answers F1 in dialogs with the help file, prepares
 * an empty collection and shows or minimises the Program Manager. The functions share their state
 * through gApp: the hook reads the active dialog and its help context there, and installHelpHook
 * and removeHelpHook keep the hook handle there. installHelpHook must run on the thread whose
 * dialogs are to answer F1. The help path is worked out afresh for each call.
 */
#include "win/base/services.h"

#include <commdlg.h>
#include <psapi.h>

#include "core/shell/dialog_placement.h"
#include "core/shell/error_text.h"
#include "win/base/app_state.h"
#include "win/base/win_ports.h"
#include "core/shell/messages.h"

namespace kh::win {

void setTitle(const std::string& path) {
    std::string title = path.empty() ? "Kinhaven - [untitled]" : "Kinhaven - " + path;
    SetWindowTextA(gApp->hWndMain, title.c_str());
}

// gApp->collection must be set, as the new collection takes its files, error port and display
// settings from it. When initkdf fails, the half-made collection is destroyed on return.
std::unique_ptr<Collection> stagingCollection() {
    const Collection& open = *gApp->collection;
    auto fresh = std::make_unique<Collection>(open.files, open.errors);
    fresh->treeCanvas = open.treeCanvas;
    fresh->iMiddleMode = open.iMiddleMode;
    fresh->bShowId = open.bShowId;
    if (!initkdf(*fresh, true)) return nullptr;
    return fresh;
}

void centerdlg(HWND hDlg) { centerdlgOver(hDlg, GetParent(hDlg)); }

void centerdlgOver(HWND hDlg, HWND parent) {
    if (!parent) parent = GetDesktopWindow();
    RECT pc, dr;
    GetClientRect(parent, &pc);
    // A RECT is passed as two points, so both corners go from client to screen coordinates.
    // GetWindowRect already gives screen coordinates, and the two rectangles must agree before
    // centerdlg compares them.
    MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&pc), 2);
    GetWindowRect(hDlg, &dr);
    Point p = centerdlg(Rect{int(pc.left), int(pc.top), int(pc.right), int(pc.bottom)},
                        Rect{int(dr.left), int(dr.top), int(dr.right), int(dr.bottom)}, GetSystemMetrics(SM_CXSCREEN),
                        GetSystemMetrics(SM_CYSCREEN));
    SetWindowPos(hDlg, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string helpFilePath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return "KINHAVEN.HLP";
        // A result equal to the buffer size means the path was cut off; only a smaller one is the
        // full length.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);  // truncated: try a longer buffer
    }
    size_t slash = path.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "KINHAVEN.HLP";
}

void commdlgerr() {
    std::string text = commdlgerrText(strings(), CommDlgExtendedError());
    if (!text.empty()) MessageBoxA(gApp ? gApp->hWndMain : nullptr, text.c_str(), kAppCaption, MB_OK);
}

LRESULT CALLBACK MSGHOOKPROC(int code, WPARAM wParam, LPARAM lParam) {
    HHOOK next = gApp ? gApp->hHook : nullptr;
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code < 0 || !msg || code != MSGF_DIALOGBOX) return CallNextHookEx(next, code, wParam, lParam);
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_F1) return CallNextHookEx(next, code, wParam, lParam);
    // F1 arrives at the control with the focus, so the loop climbs through the child windows to
    // the dialog that holds it.
    HWND top = msg->hwnd;
    while (top && (GetWindowLongPtrA(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
    if (!top) return CallNextHookEx(next, code, wParam, lParam);
    if (gApp->hDlgActive && gApp->dwHelpContext) {
        WinHelpA(gApp->hDlgActive, helpFilePath().c_str(), HELP_CONTEXT, gApp->dwHelpContext);
        gApp->bHelpUsed = true;
    } else {
        MessageBoxA(gApp->hDlgActive ? gApp->hDlgActive : top, msg::kHelpTopicMissing, kAppCaption, MB_OK);
    }
    // A nonzero result tells Windows that the key was handled, so the dialog does not process it
    // as well.
    return 1;
}

void installHelpHook() { gApp->hHook = SetWindowsHookExA(WH_MSGFILTER, MSGHOOKPROC, nullptr, GetCurrentThreadId()); }

void removeHelpHook() {
    if (gApp->hHook) UnhookWindowsHookEx(gApp->hHook);
    gApp->hHook = nullptr;
}

BOOL CALLBACK ENUMWINPROC(HWND hWnd, LPARAM lParam) {
    // The module that registered the window's class is its process's image
    // under Win32.
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return TRUE;
    char name[MAX_PATH] = {};
    DWORD size = sizeof name;
    BOOL ok = QueryFullProcessImageNameA(process, 0, name, &size);
    CloseHandle(process);
    // TRUE keeps the enumeration going past windows that do not match or whose process cannot be
    // queried; the first match ends it with FALSE.
    if (!ok || lstrcmpiA(name, "c:\\windows\\progman.exe") != 0) return TRUE;
    ShowWindow(hWnd, lParam == 1 ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    return FALSE;
}

}  // namespace kh::win
