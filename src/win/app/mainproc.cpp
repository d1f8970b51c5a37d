// The main window: layout, frame lines, exit, menu and command dispatch.
#include <algorithm>
#include <map>
#include <vector>

#include "reslib/resource_ids.h"
#include "win/editing/editing_commands.h"
#include "win/interchange/interchange_commands.h"
#include "win/printing/printing.h"
#include "win/base/app_state.h"
#include "win/base/boundary.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/app/file_commands.h"
#include "win/base/services.h"
#include "win/base/settings_file.h"
#include "win/app/startup.h"
#include "win/base/win_ports.h"
#include "win/tools/tools.h"
#include "win/tree/tree_procs.h"
#include "core/shell/messages.h"

namespace kh::win {

namespace {

// Built on the first call, so registration does not depend on the order in which static objects
// are initialised.
std::map<int, Command>& table() {
    static std::map<int, Command> t;
    return t;
}

std::vector<void (*)()>& settingsHandlers() {
    static std::vector<void (*)()> v;
    return v;
}

// Wine's ntdll exports wine_get_version and Windows' own does not. The library is already loaded
// in the process, so the handle needs no FreeLibrary.
bool runningOnWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Every subsystem's commands; the table is filled once, at first use.
void registerShellCommands() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a nested call returns above instead of starting them again.
    done = true;
    registerFileCommands();
    registerTreeCommands();
    registerEditingCommands();
    registerPrintCommands();
    registerInterchangeCommands();
    registerToolsCommands();
    auto helpContents = [](HWND hWnd, WPARAM, LPARAM) {
        WinHelpA(hWnd, helpFilePath().c_str(), HELP_CONTENTS, 0);
        // Makes shutdown send HELP_QUIT to the help viewer.
        gApp->bHelpUsed = true;
    };
    auto gettingStarted = [](HWND hWnd, WPARAM, LPARAM) {
        // Wine's help viewer ignores keyword requests; there the topic is
        // opened by the context number the help file gives it as well.
        if (runningOnWine())
            WinHelpA(hWnd, helpFilePath().c_str(), HELP_CONTEXT, IDH_GETTINGSTARTED);
        else
            WinHelpA(hWnd, helpFilePath().c_str(), HELP_KEY, reinterpret_cast<ULONG_PTR>("getting started"));
        gApp->bHelpUsed = true;
    };
    // The second Getting Started id is the toolbar button's control id, so its click arrives as
    // WM_COMMAND like the menu item.
    registerCommands({
        {IDM_HELPCONTENTS, helpContents},
        {IDM_GETTINGSTARTED, gettingStarted},
        {ID_GETTINGSTARTED, gettingStarted},
    });
}

// W and H are the client size. With W = 800, H = 600 and T = 20 the tree covers y 30 to 575, and
// the panes start at y 578 and span x 5 to 675, 685 to 735 and 745 to 795.
void layout(int W, int H) {
    int T = GetSystemMetrics(SM_CYCAPTION);
    if (gApp->hWndTree) MoveWindow(gApp->hWndTree, 0, 30, W + 1, H - T - 35, TRUE);
    int y = H - T - 2;
    struct {
        HWND h;
        int x, w;
    } panes[] = {{gApp->hWndInfo1, 5, W - 130}, {gApp->hWndInfo2, W - 115, 50}, {gApp->hWndInfo3, W - 55, 50}};
    for (auto& p : panes) {
        if (!p.h) continue;
        MoveWindow(p.h, p.x, y, p.w, T, TRUE);
        // Kept in the pane's extra window bytes, where paintFrame reads it to place the lower
        // lines.
        SetWindowWord(p.h, kPaneHeight, WORD(T));
    }
}

void paintFrame(HWND hWnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    RECT rc;
    GetClientRect(hWnd, &rc);
    int paneHeight = gApp->hWndInfo1 ? GetWindowWord(gApp->hWndInfo1, kPaneHeight) : 0;
    // The tree's lower edge as layout sets it: 600 - 20 - 5 = 575 in the example there, so the
    // lines fall in the gap above the panes.
    int y = rc.bottom - paneHeight - 5;
    HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, rc.right, 0);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 0, 29, nullptr);
    LineTo(dc, rc.right, 29);
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, rc.right, y);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, 0, y + 1, nullptr);
    LineTo(dc, rc.right, y + 1);
    SelectObject(dc, old);
    EndPaint(hWnd, &ps);
}

// Cancel, or a save that did not happen, leaves the window open. Otherwise the quit message ends
// the loop in KinhavenMain, which then calls shutdown.
void exitRoutine(HWND hWnd) {
    if (!askSaveChanges(kAppCaption)) return;
    DestroyWindow(hWnd);
    PostQuitMessage(0);
}

}  // namespace

void onSettingsChanged(void (*handler)()) {
    auto& v = settingsHandlers();
    // A handler registered twice still runs once per settings change.
    if (std::find(v.begin(), v.end(), handler) == v.end()) v.push_back(handler);
}

void registerCommand(int id, CommandHandler handler, Needs needs) {
    // A later registration with the same id replaces the earlier one.
    table()[id] = Command{id, std::move(handler), needs};
}

void registerCommands(std::initializer_list<Command> commands) {
    for (const Command& c : commands) table()[c.id] = c;
}

// True means that a handler was found, not that it succeeded; on false MAINPROC passes the message
// to DefWindowProcA.
bool runCommand(HWND hWnd, int id, WPARAM wParam, LPARAM lParam) {
    registerShellCommands();
    auto it = table().find(id);
    if (it == table().end() || !it->second.handler) return false;
    // The command boundary: whatever a command throws ends here.
    guarded([&] { it->second.handler(hWnd, wParam, lParam); });
    return true;
}

void enableCommand(int id, bool enabled) {
    // Does nothing until startup has loaded the menu. MF_BYCOMMAND finds the item in submenus too.
    if (gApp && gApp->hMenu) EnableMenuItem(gApp->hMenu, UINT(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void enableFamilyCommands() {
    registerShellCommands();
    for (const auto& [id, c] : table())
        if (c.needs == Needs::Family) enableCommand(id, true);
    if (gApp && gApp->hWndMain) DrawMenuBar(gApp->hWndMain);
}

// The help text stays for the lifetime of the object, so leaving a dialog by any return or
// exception clears it. The earlier text is not restored.
DialogStatus::DialogStatus() { setInfo(1, strings().get(IDS_DIALOGHELP)); }
DialogStatus::~DialogStatus() { setInfo(1, ""); }

// Cases that return are finished here; those that break still get the default handling.
LRESULT CALLBACK MAINPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            // A minimised window has no client area, and layout would compute negative sizes from
            // it.
            if (wParam == SIZE_MINIMIZED) break;
            layout(LOWORD(lParam), HIWORD(lParam));
            saveWinPos(hWnd);
            return 0;
        case WM_MOVE: saveWinPos(hWnd); return 0;
        case WM_PAINT: paintFrame(hWnd); return 0;
        // DefWindowProcA would destroy the window whatever the user answered.
        case WM_CLOSE: exitRoutine(hWnd); return 0;
        case WM_WININICHANGE:
            // The page data of the printer is refreshed by the printing code's
            // handler for this message; the chart is repainted here.
            for (auto h : settingsHandlers()) h();
            if (gApp->hWndTree) InvalidateRect(gApp->hWndTree, nullptr, TRUE);
            return 0;
        case WM_GETMINMAXINFO: {
            auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
            // Outer size in pixels; it keeps the first pane's width, W - 130, positive.
            mmi->ptMinTrackSize.x = 600;
            mmi->ptMinTrackSize.y = 300;
            return 0;
        }
        case WM_COMPACTING: MessageBoxA(hWnd, msg::kMemoryLow, kAppCaption, MB_OK); return 0;
        // The sender waits for this answer, so the file is opened later, through the posted
        // message.
        case WM_COPYDATA: return takeHandedOverFile(reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? TRUE : FALSE;
        case WM_OPENHANDEDOVER: openHandedOverFile(); return 0;
        case WM_ENABLE:
            // A file handed over while a dialog was open waits for its end.
            if (wParam) PostMessageA(hWnd, WM_OPENHANDEDOVER, 0, 0);
            return 0;
        case WM_LBUTTONDOWN: hidePersonList(); return 0;
        // Breaks so that the default handling can still move, size or close the window.
        case WM_NCLBUTTONDOWN: hidePersonList(); break;
        case WM_MOUSEMOVE:
            // The window class is registered without a cursor, so the current one is set again on
            // each move.
            if (gApp->hCurCurrent) SetCursor(gApp->hCurCurrent);
            return 0;
        case WM_PALETTECHANGED:
            // Skips the change this window caused itself, which would otherwise make it repaint
            // for its own palette.
            if (HWND(wParam) != hWnd) InvalidateRect(hWnd, nullptr, TRUE);
            return 0;
        case WM_COMMAND: {
            // The high word holds a control's notification code; handlers get the whole wParam and
            // can tell notifications apart.
            int id = LOWORD(wParam);
            if (id == IDM_EXIT) {
                exitRoutine(hWnd);
                return 0;
            }
            if (runCommand(hWnd, id, wParam, lParam)) return 0;
            break;
        }
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace kh::win
