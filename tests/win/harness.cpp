/*
 * Runs the program inside the test process and drives its windows by polling. ProgramTest pairs
 * start() with stop(), which TearDown also calls. Window searches filter the top-level windows of
 * this process, and the text readers work on what they find. answerMessageBox combines these on a
 * helper thread, because an open box blocks the thread that shows it.
 */
#include "win/harness.h"

#include <chrono>

#include "win/base/app_state.h"
#include "win/base/settings_file.h"
#include "win/app/startup.h"

namespace kh::test {

void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A WM_QUIT left in the queue would end a later message loop on this thread.
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

ProgramTest::ProgramTest() { GetCurrentDirectoryA(sizeof home, home); }

void ProgramTest::freshSettings(const std::string& path) {
    ini = path;
    DeleteFileA(ini.c_str());
    win::setIniPath(ini);
}

void ProgramTest::start(const char* cmdLine) {
    SetCurrentDirectoryA(home);
    int code = -1;
    // A failed ASSERT returns from start() only, so the calling test goes on with main unset.
    ASSERT_TRUE(win::startup(GetModuleHandleA(nullptr), cmdLine, SW_SHOWNORMAL, code));
    main = win::gApp->hWndMain;
}

void ProgramTest::stop() {
    if (main && IsWindow(main)) {
        win::gApp->modified = false;
        DestroyWindow(main);
    }
    pump();
    if (win::gApp && win::gApp->hMenu) win::shutdown();
    // Lets stop() run again from TearDown without touching the old window handle.
    main = nullptr;
}

void ProgramTest::TearDown() {
    stop();
    SetCurrentDirectoryA(home);
    win::setIniPath("");
    if (!ini.empty()) DeleteFileA(ini.c_str());
}

bool waitFor(const std::function<bool()>& pred, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Tested before the clock, so pred runs at least once even with a limit of 0, and once
        // more after the last sleep.
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(20);
    }
}

namespace {
struct FindArgs {
    const char* className;
    const char* title;
    HWND found;
};
BOOL CALLBACK findProc(HWND hWnd, LPARAM lp) {
    auto* a = reinterpret_cast<FindArgs*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    // Other processes are ruled out before windowText, which sends a message and would wait on a
    // window that does not answer.
    if (pid != GetCurrentProcessId() || !IsWindowVisible(hWnd)) return TRUE;
    char cls[256] = {};
    GetClassNameA(hWnd, cls, sizeof cls);
    if (a->className && lstrcmpiA(cls, a->className) != 0) return TRUE;
    if (a->title && windowText(hWnd) != a->title) return TRUE;
    a->found = hWnd;
    return FALSE;
}
}  // namespace

HWND findTopLevel(const char* className, const char* title) {
    FindArgs a{className, title, nullptr};
    EnumWindows(findProc, reinterpret_cast<LPARAM>(&a));
    return a.found;
}

// Unlike waitFor, this dispatches no posted messages, so it suits a helper thread waiting for
// another thread's window.
HWND waitForTopLevel(const char* className, const char* title, int timeoutMs) {
    HWND h = nullptr;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!(h = findTopLevel(className, title)) && std::chrono::steady_clock::now() < end) Sleep(20);
    return h;
}

std::string windowText(HWND hWnd) {
    char buf[4096] = {};
    // WM_GETTEXT works across threads, unlike GetWindowText for controls.
    SendMessageA(hWnd, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
    return buf;
}

namespace {
BOOL CALLBACK collectStatic(HWND hWnd, LPARAM lp) {
    char cls[64] = {};
    GetClassNameA(hWnd, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") == 0) {
        std::string t = windowText(hWnd);
        if (!t.empty()) {
            auto* out = reinterpret_cast<std::string*>(lp);
            if (!out->empty()) *out += "\n";
            *out += t;
        }
    }
    return TRUE;
}
}  // namespace

std::string staticTexts(HWND hDlg) {
    std::string out;
    EnumChildWindows(hDlg, collectStatic, reinterpret_cast<LPARAM>(&out));
    return out;
}

void pressButton(HWND hDlg, int id) {
    // Posted, not sent, so the caller does not wait while the dialog handles the click.
    PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, id)));
}

Helper answerMessageBox(SeenBox& seen, int buttonId, int timeoutMs) {
    // seen is captured by reference, so it must outlive the helper and be read only after the
    // join. On a timeout it stays untouched.
    return Helper([&seen, buttonId, timeoutMs] {
        HWND box = waitForTopLevel("#32770", nullptr, timeoutMs);
        if (!box) return;
        seen.seen = true;
        seen.caption = windowText(box);
        seen.text = staticTexts(box);
        pressButton(box, buttonId);
    });
}

}  // namespace kh::test
