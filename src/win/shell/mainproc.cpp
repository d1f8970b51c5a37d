// The main window: layout, frame lines, exit, menu and command dispatch.
#include <map>
#include <vector>

#include "reslib/resource_ids.h"
#include "win/editing/editing_commands.h"
#include "win/interchange/interchange_commands.h"
#include "win/printing/printing.h"
#include "win/shell/app_state.h"
#include "win/shell/commands.h"
#include "win/shell/controls.h"
#include "win/shell/file_commands.h"
#include "win/shell/services.h"
#include "win/shell/settings_file.h"
#include "win/shell/startup.h"
#include "win/shell/win_ports.h"
#include "win/tree/tree_procs.h"

namespace kh::win {

namespace {

// Built on first use, so a handler can be registered without regard to the order in which static
// objects are constructed.
std::map<int, CommandHandler>& table() {
    static std::map<int, CommandHandler> t;
    return t;
}

// Run in the order of registration; unlike the command table, a second registration adds a handler
// instead of replacing one.
std::vector<CommandHandler>& settingsHandlers() {
    static std::vector<CommandHandler> v;
    return v;
}

// The topic "Getting Started" also has this context number in kinhaven.hlp.
constexpr DWORD kGettingStartedContext = 41000;

// Wine's ntdll exports this function and the one of Windows doesn't.
bool runningOnWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Called before each command lookup, so the flag makes the later calls cheap. Without it the
// handlers added through onSettingsChanged could pile up and run several times.
void registerShellCommands() {
    static bool done = false;
    if (done) return;
    done = true;
    registerFileCommands();
    registerTreeCommands();
    registerEditingCommands();
    registerPrintCommands();
    registerInterchangeCommands();
    registerCommand(IDM_HELPCONTENTS, [](HWND hWnd, WPARAM, LPARAM) {
        WinHelpA(hWnd, kHelpFile, HELP_CONTENTS, 0);
        gApp->bHelpUsed = true;
    });
    auto gettingStarted = [](HWND hWnd, WPARAM, LPARAM) {
        // Wine's help viewer ignores keyword requests; there the topic is
        // opened by the context number the help file gives it as well.
        if (runningOnWine())
            WinHelpA(hWnd, kHelpFile, HELP_CONTEXT, kGettingStartedContext);
        else
            WinHelpA(hWnd, kHelpFile, HELP_KEY, reinterpret_cast<ULONG_PTR>("getting started"));
        gApp->bHelpUsed = true;
    };
    registerCommand(IDM_GETTINGSTARTED, gettingStarted);
    registerCommand(ID_GETTINGSTARTED, gettingStarted);
}

// Places the tree window between the two frame lines and the info panes along the bottom. With a
// client area of 800 by 500 and a caption height of 20, the tree covers y 30 to 475 and the panes
// y 478 to 498. The panes start at x 5, 685 and 745 and are 670, 50 and 50 wide. The distances
// must match those in paintFrame.
void layout(HWND hWnd, int W, int H) {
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
        // Kept in the pane's window words, where paintFrame reads it back.
        SetWindowWord(p.h, kPaneHeight, WORD(T));
    }
}

void paintFrame(HWND hWnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    RECT rc;
    GetClientRect(hWnd, &rc);
    int paneHeight = gApp->hWndInfo1 ? GetWindowWord(gApp->hWndInfo1, kPaneHeight) : 0;
    // Meets the lower edge of the tree window set in layout: with a bottom of 500 and panes 20
    // high it is 475, so the black line lies at 475 and the white one at 476.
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
    // The context's own pen goes back before EndPaint. The stock pens need no deletion.
    SelectObject(dc, old);
    EndPaint(hWnd, &ps);
}

// Shared by the Exit command and WM_CLOSE. The quit message is posted here because MAINPROC has no
// case for WM_DESTROY, so destroying the window alone would leave the message loop running.
void exitRoutine(HWND hWnd) {
    if (bModified &&
        MessageBoxA(hWnd, strings().get(IDS_EXITANYWAY).c_str(), "Kinhaven", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    DestroyWindow(hWnd);
    PostQuitMessage(0);
}

}  // namespace

void onSettingsChanged(CommandHandler handler) { settingsHandlers().push_back(std::move(handler)); }

// A later registration for the same id replaces the earlier handler.
void registerCommand(int id, CommandHandler handler) { table()[id] = std::move(handler); }

bool runCommand(HWND hWnd, int id, WPARAM wParam, LPARAM lParam) {
    registerShellCommands();
    auto it = table().find(id);
    // False for an unknown id or an empty handler, so MAINPROC passes the message on to
    // DefWindowProcA. Using find keeps unknown ids from adding entries to the table.
    if (it == table().end() || !it->second) return false;
    it->second(hWnd, wParam, lParam);
    return true;
}

void enableCommand(int id, bool enabled) {
    // Does nothing while there is no state block or menu.
    if (gApp && gApp->hMenu) EnableMenuItem(gApp->hMenu, UINT(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void enableFamilyCommands() {
    static const int ids[] = {IDM_SAVEAS,      IDM_MERGE,      IDM_EDITFAMILY,   IDM_ADDPERSON,    IDM_DELETEPERSON,
                              IDM_RESTOREPERSON, IDM_LINKPARENTS, IDM_LINKMARRIAGE, IDM_UNLINK,      IDM_INDEXID,
                              IDM_INDEXNAME,   IDM_INDEXBIRTH, IDM_INDEXDEATH,   IDM_PRINTFAMILY,  IDM_PRINTCHART,
                              IDM_PRINTALL,    IDM_PRINTRANGE, IDM_TIMELINE1,    IDM_TIMELINE2,    IDM_PRINTCALENDAR,
                              IDM_FIND,        IDM_PEDIGREE,   IDM_DESCENDANTS,  IDM_REARRANGE,    IDM_FONTNAME,
                              IDM_FONTDATE,    IDM_FONTDETAIL, IDM_FONTREPORT};
    for (int id : ids) enableCommand(id, true);
    if (gApp && gApp->hWndMain) DrawMenuBar(gApp->hWndMain);
}

// Tied to the object's lifetime, so the text is also cleared when a command returns early.
DialogStatus::DialogStatus() { setInfo(1, strings().get(IDS_DIALOGHELP)); }
DialogStatus::~DialogStatus() { setInfo(1, ""); }

LRESULT CALLBACK MAINPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            // A minimised window reports an empty client area, which must not be laid out. This
            // case doesn't save the position either.
            if (wParam == SIZE_MINIMIZED) break;
            layout(hWnd, LOWORD(lParam), HIWORD(lParam));
            saveWinPos(hWnd);
            return 0;
        case WM_MOVE:
            saveWinPos(hWnd);
            return 0;
        case WM_PAINT:
            paintFrame(hWnd);
            return 0;
        case WM_CLOSE:
            exitRoutine(hWnd);
            return 0;
        case WM_WININICHANGE:
            // The page data of the printer is refreshed by the printing code's
            // handler for this message; the chart is repainted here.
            for (auto& h : settingsHandlers()) h(hWnd, wParam, lParam);
            if (gApp->hWndTree) InvalidateRect(gApp->hWndTree, nullptr, TRUE);
            return 0;
        case WM_GETMINMAXINFO: {
            auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
            // Keeps the window from being dragged so small that the widths and heights worked out
            // in layout turn negative.
            mmi->ptMinTrackSize.x = 600;
            mmi->ptMinTrackSize.y = 300;
            return 0;
        }
        case WM_COMPACTING:
            MessageBoxA(hWnd, "Memory is getting low", "Kinhaven", MB_OK);
            return 0;
        case WM_LBUTTONDOWN:
            hidePersonList();
            return 0;
        case WM_NCLBUTTONDOWN:
            hidePersonList();
            // Breaks instead of returning, because DefWindowProcA must still see the click for
            // moving, sizing and the caption buttons.
            break;
        case WM_MOUSEMOVE:
            // The window class is registered without a cursor, so the window has to set it on
            // mouse moves.
            if (gApp->hCurCurrent) SetCursor(gApp->hCurCurrent);
            return 0;
        case WM_PALETTECHANGED:
            // wParam names the window that changed the palette. Skipping its own change avoids
            // repainting in answer to itself.
            if (HWND(wParam) != hWnd) InvalidateRect(hWnd, nullptr, TRUE);
            return 0;
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            // Taken before the table lookup, so Exit needs no registered handler.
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
