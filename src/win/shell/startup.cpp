/*
 * Starts the program, runs its message loop and takes it down again. startup points gApp at the
 * static state block, then loads the resource library, registers the window class, creates the
 * main window with its collection and attaches the menu. That order matters, since the later steps
 * and their error texts use the library. A step that fails undoes the earlier ones and makes
 * KinhavenMain return at once; otherwise the loop runs until the quit message and shutdown
 * follows.
 */
#include "win/shell/startup.h"

#include <string>

#include "reslib/resource_ids.h"
#include "win/shell/app_state.h"
#include "win/shell/win_ports.h"

namespace kh::win {

namespace {
AppState theApp;
const char kMainClass[] = "KINHAVEN";
}  // namespace

AppState* gApp = nullptr;
bool bModified = false, bConverted = false, bSnapToGrid = false;
std::string szFileName;

HINSTANCE loadResourceLibrary(const char* name) {
    HINSTANCE lib = LoadLibraryA(name);
    if (!lib) {
        // Win32 reports the reason through GetLastError instead of a result below 32.
        std::string text = "Cannot load KINHAVRL.DLL, error: " + std::to_string(GetLastError());
        MessageBoxA(nullptr, text.c_str(), "Kinhaven", MB_OK | MB_ICONEXCLAMATION);
    }
    return lib;
}

static bool registerClasses(HINSTANCE hInstance) {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = MAINPROC;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconA(hInstance, "TREEICON");
    // With a class cursor Windows would put it back on mouse moves, against the one MAINPROC sets.
    wc.hCursor = nullptr;
    wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kMainClass;
    return RegisterClassA(&wc) != 0;
}

static void unregisterClasses(HINSTANCE hInstance) { UnregisterClassA(kMainClass, hInstance); }

static bool buildWindows() {
    // Initial size from the dialog base units (the setting "sw" comes with
    // the settings file).
    LONG units = GetDialogBaseUnits();
    // The low word is the average character width and the high word the height of the system font.
    // With 8 by 16 the window is asked for at 64, 80 with a size of 492 by 282.
    int u = LOWORD(units), v = HIWORD(units);
    gApp->hWndMain = CreateWindowA(kMainClass, "Kinhaven", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 8 * u,
                                   5 * v, 246 * u / 4, 141 * v / 8, nullptr, nullptr, gApp->hInstance, nullptr);
    if (!gApp->hWndMain) return false;
    gApp->collection = std::make_unique<Collection>(fileSystem(), errors());
    // hWndMain stays set on this failure, and startup uses it to destroy the window.
    if (!initkdf(*gApp->collection, true)) return false;
    bModified = bConverted = bSnapToGrid = false;
    gApp->bBusy = false;
    return true;
}

// False means the program ends now with exitCode, which is 32 when the window or its collection
// could not be made and 0 otherwise.
bool startup(HINSTANCE hInstance, const char* cmdLine, int nCmdShow, int& exitCode) {
    (void)cmdLine;
    exitCode = 0;
    gApp = &theApp;
    // A second start brings the running program forward and ends. Nothing has been loaded yet, so
    // nothing has to be undone.
    if (HWND other = FindWindowA(kMainClass, nullptr)) {
        SetForegroundWindow(other);
        ShowWindow(other, SW_RESTORE);
        HWND popup = GetLastActivePopup(other);
        // An open dialog of the other instance is its last active popup; without one the call
        // returns the main window itself.
        if (popup && popup != other) BringWindowToTop(popup);
        return false;
    }
    gApp->hInstance = hInstance;
    gApp->hResLib = loadResourceLibrary("KINHAVRL.DLL");
    if (!gApp->hResLib) return false;
    if (!registerClasses(hInstance)) {
        MessageBoxA(nullptr, strings().get(33).c_str(), "Kinhaven", MB_OK | MB_ICONEXCLAMATION);
        // Just the library exists at this point, so it is freed directly instead of through
        // shutdown.
        FreeLibrary(gApp->hResLib);
        gApp->hResLib = nullptr;
        return false;
    }
    if (!buildWindows()) {
        // The text comes from the resource library, so it has to be shown before shutdown frees
        // that.
        MessageBoxA(nullptr, strings().get(32).c_str(), "Kinhaven", MB_OK | MB_ICONEXCLAMATION);
        if (gApp->hWndMain) DestroyWindow(gApp->hWndMain);
        shutdown();
        exitCode = 32;
        return false;
    }
    gApp->hMenu = LoadMenuA(gApp->hResLib, "KINHAVEN");
    if (!gApp->hMenu) {
        MessageBoxA(nullptr, "Cannot load menu", "Kinhaven", MB_OK | MB_ICONEXCLAMATION);
        DestroyWindow(gApp->hWndMain);
        shutdown();
        return false;
    }
    SetMenu(gApp->hWndMain, gApp->hMenu);
    ShowWindow(gApp->hWndMain, nCmdShow);
    UpdateWindow(gApp->hWndMain);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    gApp->dwHelpContext = 0;
    return true;
}

// The main window must be gone before this runs, because Windows refuses to unregister a class
// that still has windows. The handles are cleared, so code that tests them finds null afterwards.
void shutdown() {
    if (!gApp) return;
    if (gApp->hResLib) {
        FreeLibrary(gApp->hResLib);
        gApp->hResLib = nullptr;
    }
    gApp->collection.reset();  // closes and deletes the work file
    unregisterClasses(gApp->hInstance);
    gApp->hWndMain = nullptr;
    gApp->hMenu = nullptr;
}

int KinhavenMain(HINSTANCE hInstance, const char* cmdLine, int nCmdShow) {
    int exitCode = 0;
    if (!startup(hInstance, cmdLine, nCmdShow, exitCode)) return exitCode;
    MSG msg;
    // GetMessageA gives 0 for the quit message and -1 for an error; both end the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    shutdown();
    return int(msg.wParam);
}

}  // namespace kh::win
