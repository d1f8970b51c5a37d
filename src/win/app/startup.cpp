#include "win/app/startup.h"

#include <optional>
#include <string>

#include "core/shell/toolbar.h"
#include "reslib/resource_ids.h"
#include "win/base/app_state.h"
#include "win/base/boundary.h"
#include "win/base/controls.h"
#include "win/app/file_commands.h"
#include "win/base/tree_fonts.h"
#include "win/base/services.h"
#include "win/base/settings_file.h"
#include "win/base/win_ports.h"
#include "win/tree/tree_procs.h"
#include "core/shell/messages.h"

namespace kh::win {

namespace {
AppState theApp;

struct ClassDef {
    const char* name;
    WNDPROC proc;
    UINT style;
    int extra;
    HBRUSH background;
    bool icon;
    bool global;
};

constexpr UINT kRedraw = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;

const ClassDef* classes() {
    static const ClassDef defs[] = {
        {"KINHAVEN", guardedWindow<MAINPROC>, kRedraw, 0, HBRUSH(GetStockObject(LTGRAY_BRUSH)), true, false},
        {"KINHAVEN03", guardedWindow<BTNPROC>, kRedraw, kBtnExtra, HBRUSH(GetStockObject(LTGRAY_BRUSH)), false, false},
        {"KINHAVEN02", guardedWindow<DRAGPROC>, kRedraw, 0, HBRUSH(GetStockObject(LTGRAY_BRUSH)), false, false},
        {"KINHAVEN01", guardedWindow<DISPPROC>, CS_DBLCLKS | CS_BYTEALIGNWINDOW, 4, HBRUSH(COLOR_WINDOW + 1), false,
         false},
        {"KINHAVEN04", guardedWindow<INFOPROC>, kRedraw, kPaneExtra, HBRUSH(GetStockObject(LTGRAY_BRUSH)), false,
         false},
        {"KINHAVEN05", guardedWindow<SPINPROC>, kRedraw | CS_GLOBALCLASS, kSpinExtra,
         HBRUSH(GetStockObject(LTGRAY_BRUSH)), false, true},
    };
    return defs;
}
constexpr int kClassCount = 6;

void message(const char* text) { MessageBoxA(nullptr, text, kAppCaption, MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

AppState* gApp = nullptr;

void setCursor(HCURSOR cursor) {
    if (!gApp) return;
    gApp->hCurCurrent = cursor;
    SetCursor(cursor);
}

HINSTANCE loadResourceLibrary(const char* name) {
    HINSTANCE lib = LoadLibraryA(name);
    if (!lib) {
        // Win32 reports the reason through GetLastError instead of a result below 32.
        std::string text = "Cannot load KINHAVRL.DLL, error: " + std::to_string(GetLastError());
        message(text.c_str());
    }
    return lib;
}

static bool registerClasses(HINSTANCE hInstance) {
    for (int i = 0; i < kClassCount; ++i) {
        const ClassDef& d = classes()[i];
        WNDCLASSA wc = {};
        wc.style = d.style;
        wc.lpfnWndProc = d.proc;
        wc.cbWndExtra = d.extra;
        wc.hInstance = hInstance;
        wc.hIcon = d.icon ? LoadIconA(hInstance, "TREEICON") : nullptr;
        wc.hbrBackground = d.background;
        wc.lpszClassName = d.name;
        if (!RegisterClassA(&wc)) {
            for (int k = 0; k < i; ++k) UnregisterClassA(classes()[k].name, hInstance);
            return false;
        }
    }
    return true;
}

static void unregisterClasses(HINSTANCE hInstance) {
    for (int i = 0; i < kClassCount; ++i) UnregisterClassA(classes()[i].name, hInstance);
}

static SIZE bitmapSize(HDC dc, const char* name) {
    SIZE s{0, 0};
    (void)dc;
    if (HBITMAP bmp = LoadBitmapA(gApp->hResLib, name)) {
        BITMAP bm;
        GetObject(bmp, sizeof bm, &bm);
        s.cx = bm.bmWidth;
        s.cy = bm.bmHeight;
        DeleteObject(bmp);
    }
    return s;
}

// The main window where the settings keep it ("sw", "wp"), else a size in
// dialog units.
// The work area of the monitor nearest to a rectangle.
static WorkArea workAreaNear(const RECT& r) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (HMONITOR m = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST); m && GetMonitorInfoA(m, &mi))
        return {int(mi.rcWork.left), int(mi.rcWork.top), int(mi.rcWork.right), int(mi.rcWork.bottom)};
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return {int(work.left), int(work.top), int(work.right), int(work.bottom)};
}

// A stored position that lies off the screens is moved onto the nearest
// monitor; without one the window takes three quarters of the work area.
static WindowPos mainWindowPos() {
    const std::optional<std::string> stored =
        readSettingInt(kSetup.name, kSetup.saveWinPos) ? readSetting(kSetup.name, kSetup.winPos.name) : std::nullopt;
    if (!stored) return firstWindowPos(workAreaNear(RECT{0, 0, 1, 1}));
    const WindowPos p = parseWindowPos(*stored);
    return fitOnWorkArea(p, workAreaNear(RECT{p.x, p.y, p.x + p.width, p.y + p.height}));
}

// The toolbar buttons, the person list under LST and the "Getting Started"
// button, sized from the bitmaps and the system font.
static bool createToolbar(HWND main) {
    HDC dc = GetDC(main);
    SIZE btn = bitmapSize(dc, "NEWUP"), lst = bitmapSize(dc, "LSTUP");
    TEXTMETRICA tm{};
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    GetTextMetricsA(dc, &tm);
    SIZE gs{0, 0};
    GetTextExtentPoint32A(dc, kGettingStartedText, int(strlen(kGettingStartedText)), &gs);
    SelectObject(dc, oldFont);
    ReleaseDC(main, dc);

    auto positions = toolbarPositions(int(btn.cx), int(lst.cx));
    for (size_t i = 0; i < kToolbar.size(); ++i) {
        const ToolbarButton& b = kToolbar[i];
        bool isList = b.id == ID_BTN_LST;
        HWND bw = CreateWindowA("KINHAVEN03", b.code, WS_CHILD | WS_VISIBLE, positions[i], kToolbarY,
                                isList ? lst.cx : btn.cx, isList ? lst.cy : btn.cy, main, HMENU(INT_PTR(b.id)),
                                gApp->hInstance, nullptr);
        if (!bw) return false;
        SetWindowWord(bw, kBtnState, WORD(b.initialState));
        SetWindowWord(bw, kBtnLatch, 0);
        if (isList) {
            RECT rc;
            GetClientRect(main, &rc);
            int lx = positions[i];
            int lw = rc.right - GetSystemMetrics(SM_CXVSCROLL) - lx;
            gApp->hWndList =
                CreateWindowA("LISTBOX", "", WS_CHILD | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, lx, lst.cy + 3,
                              lw, 12 * tm.tmHeight, main, HMENU(INT_PTR(ID_PERSONLIST)), gApp->hInstance, nullptr);
            if (!gApp->hWndList) return false;
            gApp->personListProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(gApp->hWndList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DRAGPROC)));
        }
    }
    HWND started =
        CreateWindowA("BUTTON", kGettingStartedLabel, WS_CHILD | BS_PUSHBUTTON, positions[kToolbarButtons], kToolbarY,
                      gs.cx, btn.cy, main, HMENU(INT_PTR(ID_GETTINGSTARTED)), gApp->hInstance, nullptr);
    if (!started) return false;
    if (gApp->settings.bShowGettingStarted) ShowWindow(started, SW_SHOW);
    return true;
}

// The tree window, told the main window's client size, and the three info panes.
static bool createTreeAndPanes(HWND main) {
    // The toolbar person list lies over the chart when it is open: the chart
    // must not paint over it.
    gApp->hWndTree = CreateWindowA("KINHAVEN01", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL,
                                   0, 0, 0, 0, main, HMENU(INT_PTR(ID_TREE)), gApp->hInstance, nullptr);
    if (!gApp->hWndTree) return false;
    RECT mr;
    GetClientRect(main, &mr);
    SetWindowWord(gApp->hWndTree, 0, WORD(mr.right));
    SetWindowWord(gApp->hWndTree, 2, WORD(mr.bottom));

    HWND* panes[] = {&gApp->hWndInfo1, &gApp->hWndInfo2, &gApp->hWndInfo3};
    for (int i = 0; i < 3; ++i) {
        *panes[i] = CreateWindowA("KINHAVEN04", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, main,
                                  HMENU(INT_PTR(ID_INFO1 + i)), gApp->hInstance, nullptr);
        if (!*panes[i]) return false;
    }
    return true;
}

static void loadCursors() {
    gApp->hCurArrow = LoadCursor(nullptr, IDC_ARROW);
    gApp->hCurWait = LoadCursor(nullptr, IDC_WAIT);
    gApp->hCurDrop = LoadCursorA(gApp->hResLib, "DROP");
    gApp->hCurNoDrop = LoadCursorA(gApp->hResLib, "NODROP");
}

// No family yet: an empty chart at the origin and the program-wide flags down.
static void startEmpty() {
    gApp->chart.view = TreeView{};
    syncChartSettings();
    SetScrollPos(gApp->hWndTree, SB_HORZ, 0, FALSE);
    SetScrollPos(gApp->hWndTree, SB_VERT, 0, FALSE);
    SetScrollRange(gApp->hWndTree, SB_HORZ, 0, 0, TRUE);
    SetScrollRange(gApp->hWndTree, SB_VERT, 0, 0, TRUE);

    gApp->modified = gApp->converted = gApp->snapToGrid = false;
    gApp->bBusy = false;
    gApp->bImporting = false;
    gApp->fileName.clear();
}

static bool buildWindows(const char* /*cmdLine*/) {
    loadSettings();
    HDC screen = GetDC(nullptr);
    setDefaultFonts(gApp->fileState, screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96);
    if (screen) ReleaseDC(nullptr, screen);
    // The collection exists before the tree window, which measures names for it;
    // its work file is made after the windows.
    gApp->collection = std::make_unique<Collection>(fileSystem(), errors());

    WindowPos p = mainWindowPos();
    HWND main = CreateWindowA("KINHAVEN", kAppCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, p.x, p.y, p.width,
                              p.height, nullptr, nullptr, gApp->hInstance, nullptr);
    gApp->hWndMain = main;
    if (!main || !createToolbar(main) || !createTreeAndPanes(main)) return false;

    gApp->collection->iMiddleMode = gApp->settings.iMiddleMode;
    gApp->collection->bShowId = gApp->settings.bShowId;
    // Work files of copies that were stopped; the one a running copy holds stays.
    removeOrphanTempFiles("qbw");
    if (!initkdf(*gApp->collection, true)) return false;

    loadCursors();
    setCursor(gApp->hCurWait);
    if (readSettingInt(kSetup.name, kSetup.minimiseProgMan)) EnumWindows(ENUMWINPROC, 1);
    startEmpty();
    return true;
}

// The enabled end of the chain of visible popups owned by owner (a dialog,
// or the message box a dialog shows), or null.
static HWND enabledPopupOf(HWND owner) {
    struct Search {
        HWND owner, found;
    } s{owner, nullptr};
    for (int depth = 0; depth < 8 && s.owner; ++depth) {
        s.found = nullptr;
        EnumThreadWindows(
            GetWindowThreadProcessId(s.owner, nullptr),
            [](HWND h, LPARAM lp) -> BOOL {
                auto* s = reinterpret_cast<Search*>(lp);
                if (GetWindow(h, GW_OWNER) != s->owner || !IsWindowVisible(h)) return TRUE;
                s->found = h;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&s));
        if (!s.found || IsWindowEnabled(s.found)) return s.found;
        s.owner = s.found;
    }
    return nullptr;
}

bool startup(HINSTANCE hInstance, const char* cmdLine, int nCmdShow, int& exitCode) {
    exitCode = 0;
    if (HWND other = FindWindowA("KINHAVEN", nullptr)) {
        // The first copy comes to the front, with a dialog it has open.
        SetForegroundWindow(other);
        ShowWindow(other, SW_RESTORE);
        HWND popup = GetLastActivePopup(other);
        // Wine answers with the main window itself, which a modal dialog has
        // disabled; its enabled popup is the one to show.
        if (popup == other && !IsWindowEnabled(other)) popup = enabledPopupOf(other);
        if (popup && popup != other) {
            SetForegroundWindow(popup);
            BringWindowToTop(popup);
        }
        // A file named here is opened by the running copy, after its
        // question about unsaved changes.
        if (std::string path = commandLinePath(cmdLine); !path.empty()) handOverFile(other, path);
        return false;
    }
    theApp = AppState();
    gApp = &theApp;
    gApp->hInstance = hInstance;
    gApp->hResLib = loadResourceLibrary("KINHAVRL.DLL");
    if (!gApp->hResLib) return false;
    OSVERSIONINFOA vi{};
    vi.dwOSVersionInfoSize = sizeof vi;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&vi);
#pragma GCC diagnostic pop
    if (vi.dwMajorVersion == 3 && vi.dwMinorVersion < 10) {
        message(strings().get(IDS_NEEDWIN31).c_str());
        FreeLibrary(gApp->hResLib);
        gApp->hResLib = nullptr;
        return false;
    }
    if (!registerClasses(hInstance)) {
        message(strings().get(IDS_NOCLASSES).c_str());
        FreeLibrary(gApp->hResLib);
        gApp->hResLib = nullptr;
        return false;
    }
    if (!buildWindows(cmdLine)) {
        message(strings().get(IDS_NOWINDOWS).c_str());
        if (gApp->hWndMain) DestroyWindow(gApp->hWndMain);
        shutdown();
        exitCode = 32;
        return false;
    }
    gApp->hMenu = LoadMenuA(gApp->hResLib, "KINHAVEN");
    if (!gApp->hMenu) {
        message("Cannot load menu");
        DestroyWindow(gApp->hWndMain);
        shutdown();
        return false;
    }
    SetMenu(gApp->hWndMain, gApp->hMenu);
    updrecent(false, "");
    ShowWindow(gApp->hWndMain, nCmdShow);
    UpdateWindow(gApp->hWndMain);
    setCursor(gApp->hCurArrow);
    // 3-D controls are registered under Windows 3.x only; Win32 draws them itself.
    gApp->dwHelpContext = 0;
    installHelpHook();
    if (cmdLine && *cmdLine) postOpenCommand(cmdLine);
    return true;
}

void shutdown() {
    if (!gApp) return;
    if (gApp->bHelpUsed) WinHelpA(gApp->hWndMain, helpFilePath().c_str(), HELP_QUIT, 0);
    gApp->bHelpUsed = false;
    removeHelpHook();
    if (readSettingInt(kSetup.name, kSetup.minimiseProgMan)) EnumWindows(ENUMWINPROC, 2);
    if (gApp->hResLib) {
        FreeLibrary(gApp->hResLib);
        gApp->hResLib = nullptr;
    }
    gApp->collection.reset();  // frees the index and table, closes and deletes the work file
    for (HFONT* f : {&gApp->hFontName, &gApp->hFontDate, &gApp->hFontDetail}) {
        if (*f) DeleteObject(*f);
        *f = nullptr;
    }
    unregisterClasses(gApp->hInstance);
    gApp->hWndMain = gApp->hWndTree = gApp->hWndList = nullptr;
    gApp->hWndInfo1 = gApp->hWndInfo2 = gApp->hWndInfo3 = nullptr;
    gApp->hMenu = nullptr;
}

int KinhavenMain(HINSTANCE hInstance, const char* cmdLine, int nCmdShow) {
    int exitCode = 0;
    if (!startup(hInstance, cmdLine, nCmdShow, exitCode)) return exitCode;
    // The menu's shortcut keys (Ctrl+R); a grayed item's key does nothing.
    HACCEL accel = LoadAcceleratorsA(gApp->hResLib, "KINHAVEN");
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (accel && gApp->hWndMain && TranslateAcceleratorA(gApp->hWndMain, accel, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    shutdown();
    return int(msg.wParam);
}

}  // namespace kh::win
