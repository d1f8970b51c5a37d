// The print job under Win32: the print dialog, the printer context with its
// fonts, the document, the abort dialog and the abort procedure; and the
// default printer's page data (devmode).
#include <windows.h>
#include <commdlg.h>
#include <winspool.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/printing/printer_canvas.h"
#include "win/printing/printing.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/log_font.h"
#include "win/base/services.h"
#include "win/base/win_ports.h"
#include "core/shell/messages.h"

namespace kh::win {

namespace {

// State shared by the job, the abort dialog and the abort procedure: the printer context, the
// dialog's window and the cancelled flag. bPrtInit stores the context here and the ActiveJob
// destructor deletes it and clears the handle.
PrintAbort theAbort;

// Page data that outlive a job. layoutFor passes them to bPrtLayout both from devmode and at a
// job's start, and the page set-up dialog reads them through printerGeometry.
PageGeometry theGeometry;

PrintSettings printSettings() { return gApp ? printSettingsOf(gApp->settings) : PrintSettings{}; }

HWND mainWindow() { return gApp ? gApp->hWndMain : nullptr; }

// Screen resolution of the tree window (the screen before it exists).
void screenDpi(int& x, int& y) {
    // A null window makes GetDC return the context of the whole screen; the same handle must go
    // back to ReleaseDC.
    HWND wnd = gApp ? gApp->hWndTree : nullptr;
    HDC dc = GetDC(wnd);
    x = GetDeviceCaps(dc, LOGPIXELSX);
    y = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(wnd, dc);
}

PrinterCaps capsOf(HDC dc) {
    PrinterCaps c;
    c.iHorzRes = GetDeviceCaps(dc, HORZRES);
    c.iVertRes = GetDeviceCaps(dc, VERTRES);
    c.iHorzSize = GetDeviceCaps(dc, HORZSIZE);
    c.iVertSize = GetDeviceCaps(dc, VERTSIZE);
    c.iDpiX = GetDeviceCaps(dc, LOGPIXELSX);
    c.iDpiY = GetDeviceCaps(dc, LOGPIXELSY);
    return c;
}

// bPrtLayout on a printer context; the tree window's page marks follow it.
void layoutFor(HDC dc, const DEVMODEA* dm) {
    // Without a DEVMODE the layout gets a null pointer rather than a blank info, so it can tell
    // that orientation and paper are not known.
    DeviceModeInfo info;
    if (dm) {
        info.iOrientation = dm->dmOrientation;
        info.iPaperSize = dm->dmPaperSize;
    }
    int sx = 0, sy = 0;
    screenDpi(sx, sy);
    bPrtLayout(theGeometry, capsOf(dc), dm ? &info : nullptr, printSettings(), sx, sy);
}

void commonDialogError(DWORD code) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%lu", "Error code: ", static_cast<unsigned long>(code));
    MessageBoxA(mainWindow(), text, msg::kCommonDialogCaption, MB_OK);
}

// Messages for the program while the printer is busy; the abort dialog's
// own go through its dialog handling. A quit request is kept for the main
// loop.
void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit message is posted again for the main loop, and the break is needed with it:
            // going on would fetch the same message again without end.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (theAbort.dialog && IsDialogMessageA(theAbort.dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The printer side of a job. This Wine's printer driver calls the abort
// procedure only inside StartDoc, so the page end and the reports' abort
// test run it themselves.
class WinPrintDevice : public PrintDevice {
public:
    // A cancelled job starts no further page, which makes the report see the cancel as a failed
    // page.
    bool startPage() override {
        if (theAbort.aborted) return false;
        return StartPage(theAbort.dc) > 0;
    }
    bool endPage() override {
        int r = EndPage(theAbort.dc);
        // Runs after EndPage so that a Cancel pressed while the page went out is already counted
        // in the result.
        BPRTABORT(theAbort.dc, 0);
        return r > 0 && !theAbort.aborted;
    }
    bool aborted() const override {
        // The reports ask for every line; the messages are looked at now and
        // then, often enough for the Cancel button.
        DWORD now = GetTickCount();
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it is 32, so the messages are pumped.
        if (now - lastPump_ >= 30) {
            lastPump_ = now;
            BPRTABORT(theAbort.dc, 0);
        }
        return theAbort.aborted;
    }

private:
    mutable DWORD lastPump_ = 0;
};

// Owns what a job gathers from the print dialog to its end. bPrtInit builds it locally, so each
// early return there frees whatever has been collected so far; on success it moves to theJob.
struct ActiveJob {
    PRINTDLGA pd{};
    std::array<HFONT, kPrinterRoles> fonts{};
    std::unique_ptr<PrinterCanvas> canvas;
    WinPrintDevice device;
    std::unique_ptr<PrintJob> job;
    std::string abortText;
    bool docStarted = false;
    int copies = 1;

    ~ActiveJob() {
        // The order matters: the canvas uses the context in its destructor, so it goes before
        // DeleteDC, and the fonts go after the context so that none is deleted while still
        // selected.
        canvas.reset();  // the context's first font again
        if (theAbort.dc) DeleteDC(theAbort.dc);
        theAbort.dc = nullptr;
        for (HFONT& f : fonts) {
            if (f) DeleteObject(f);
            f = nullptr;
        }
        // PrintDlgA allocates these two blocks and leaves it to its caller to free them.
        if (pd.hDevMode) GlobalFree(pd.hDevMode);
        if (pd.hDevNames) GlobalFree(pd.hDevNames);
    }
};

// Set only while a job is open, so it also serves as the guard against starting a second one.
std::unique_ptr<ActiveJob> theJob;

// Makes a printer font from a screen font's description. Width 0 lets GDI pick the width that
// suits the new height. The scaled description is copied to out when the caller wants to derive
// further fonts from it.
HFONT scaledFont(const LogFont& desc, int dpiY, int scrDpiY, LOGFONTA* out) {
    LOGFONTA lf = toLogFontA(desc);
    lf.lfHeight = scaledFontHeight(int(lf.lfHeight), dpiY, scrDpiY);
    lf.lfWidth = 0;
    if (out) *out = lf;
    return CreateFontIndirectA(&lf);
}

// The job start after the print dialog; false when the job cannot open.
bool openJob(ActiveJob& j) {
    HWND main = mainWindow();
    theAbort.aborted = false;
    SYSTEMTIME st;
    GetLocalTime(&st);
    JobTime now{int(st.wYear), int(st.wMonth), int(st.wDay), int(st.wHour), int(st.wMinute)};

    // Win32 wants the abort procedure before the document starts.
    if (SetAbortProc(theAbort.dc, BPRTABORT) <= 0) return false;
    DOCINFOA di{};
    di.cbSize = sizeof di;
    di.lpszDocName = kAppCaption;
    if (StartDocA(theAbort.dc, &di) <= 0) {
        MessageBoxA(main, msg::kCannotOpenPrinter, "bPrtInit", MB_OK);
        return false;
    }
    // Set as soon as the document is open, so that each later failure makes bPrtInit call
    // AbortDoc.
    j.docStarted = true;

    // This is the block as the print dialog left it, with the user's own choice of paper and
    // orientation. A failed lock gives null, which layoutFor accepts.
    const DEVMODEA* dm = j.pd.hDevMode ? static_cast<const DEVMODEA*>(GlobalLock(j.pd.hDevMode)) : nullptr;
    layoutFor(theAbort.dc, dm);
    if (dm) GlobalUnlock(j.pd.hDevMode);

    // The fonts below are scaled with iPrtDpiY, so layoutFor has to run before them.
    const PageGeometry& g = theGeometry;
    const DataFileState& fs = gApp->fileState;
    int scrDpiX = 0, scrDpiY = 0;
    screenDpi(scrDpiX, scrDpiY);
    j.fonts[size_t(FontRole::ReportName)] = scaledFont(fs.lfName, g.iPrtDpiY, scrDpiY, nullptr);
    j.fonts[size_t(FontRole::ReportDate)] = scaledFont(fs.lfDate, g.iPrtDpiY, scrDpiY, nullptr);
    j.fonts[size_t(FontRole::ReportDetail)] = scaledFont(fs.lfDetail, g.iPrtDpiY, scrDpiY, nullptr);
    LOGFONTA report{};
    j.fonts[size_t(FontRole::Report)] = scaledFont(fs.lfReport, g.iPrtDpiY, scrDpiY, &report);
    // The bold and title fonts start from the already scaled report font; starting from
    // fs.lfReport would lose the printer's resolution.
    LOGFONTA head = report;
    head.lfHeight = headFontHeight(int(report.lfHeight), g.iPrtDpiY);
    head.lfWeight = 700;
    j.fonts[size_t(FontRole::ReportBold)] = CreateFontIndirectA(&head);
    LOGFONTA title = report;
    title.lfHeight = titleFontHeight(int(report.lfHeight), g.iPrtDpiY);
    title.lfWeight = 700;
    j.fonts[size_t(FontRole::ReportTitle)] = CreateFontIndirectA(&title);
    for (FontRole r : {FontRole::ReportName, FontRole::ReportDate, FontRole::ReportDetail, FontRole::Report,
                       FontRole::ReportBold, FontRole::ReportTitle})
        if (!j.fonts[size_t(r)]) return false;

    // ActiveJob is held by pointer, so moving it into theJob later does not change the address of
    // the device or of the other members handed out here.
    j.canvas = std::make_unique<PrinterCanvas>(theAbort.dc, j.fonts, treePens());
    j.job = std::make_unique<PrintJob>(*j.canvas, j.device, g, printSettings());
    j.job->szVersion = gApp->szVersion;
    j.job->szFileName = gApp->fileName;
    j.job->begin(now);

    if (j.pd.hDevNames) {
        auto* dn = static_cast<const DEVNAMES*>(GlobalLock(j.pd.hDevNames));
        if (!dn) {
            MessageBoxA(main, msg::kPrinterLockError, "bPrtInit", MB_OK);
            return false;
        }
        const char* base = reinterpret_cast<const char*>(dn);
        // DEVNAMES holds offsets from its own start: with wDeviceOffset 16 the name begins 16
        // characters after base. Both strings are copied before the block is unlocked.
        std::string device = base + dn->wDeviceOffset, port = base + dn->wOutputOffset;
        GlobalUnlock(j.pd.hDevNames);
        j.abortText = abortDialogText(&device, &port);
    } else {
        j.abortText = abortDialogText(nullptr, nullptr);
    }

    // pumpMessages goes on dispatching to the main window during the job; disabling it keeps the
    // user from giving commands there meanwhile.
    EnableWindow(main, FALSE);
    theAbort.aborted = false;
    theAbort.dialog =
        CreateDialogParamA(gApp->hResLib, "AbortDlg", main, BPRTPROC, reinterpret_cast<LPARAM>(j.abortText.c_str()));
    return true;
}

}  // namespace

const PrintAbort& printAbort() { return theAbort; }

PageGeometry& printerGeometry() { return theGeometry; }
PrintJob* printJob() { return theJob ? theJob->job.get() : nullptr; }
int printCopies() { return theJob ? theJob->copies : 0; }

// Calls PrintDlgA twice: first silently for the default printer's blocks, so that the page
// set-up's orientation can be put in, then visibly with those blocks as its starting values.
// Returns 1 with the job open, and 0 on cancel, on failure or while another job runs.
int16_t bPrtInit() {
    if (theJob) return 0;  // one job at a time
    auto j = std::make_unique<ActiveJob>();
    PRINTDLGA& pd = j->pd;
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = mainWindow();
    pd.Flags = PD_RETURNDEFAULT;
    if (!PrintDlgA(&pd)) {
        if (DWORD code = CommDlgExtendedError()) commonDialogError(code);
        return 0;
    }
    if (pd.hDevMode) {
        if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode))) {
            dm->dmOrientation = short(printSettings().bPortrait ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
            // A DEVMODE member counts only when its bit is set in dmFields.
            dm->dmFields |= DM_ORIENTATION;
            GlobalUnlock(pd.hDevMode);
        }
    }
    // Replaces PD_RETURNDEFAULT, which would suppress the dialog again.
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
    pd.nCopies = 1;
    {
        DialogStatus status;
        HelpTopicScope help(pd.hwndOwner, IDH_PRINT);
        if (!PrintDlgA(&pd)) {
            // The extended error is 0 when the user just cancelled, so no message appears then.
            if (DWORD code = CommDlgExtendedError()) commonDialogError(code);
            return 0;
        }
    }
    theAbort.dc = pd.hDC;
    j->copies = pd.nCopies > 0 ? pd.nCopies : 1;
    if (!theAbort.dc) return 0;
    if (!openJob(*j)) {
        // This Wine's printer driver leaves an abandoned document open in its
        // context; deleting the context (below) drops it.
        if (j->docStarted) AbortDoc(theAbort.dc);
        if (theAbort.dialog) DestroyWindow(theAbort.dialog);
        theAbort.dialog = nullptr;
        EnableWindow(mainWindow(), TRUE);
        return 0;
    }
    theJob = std::move(j);
    return 1;
}

// Ends the open job; without one it does nothing. The document is printed only if the report
// succeeded and nobody pressed Cancel, and otherwise it is dropped.
void bPrtEnd(int16_t bOk) {
    if (!theJob) return;
    // A job cancelled in the abort dialog is dropped even when its report
    // ran to the end, as a driver cancels the job for the abort procedure.
    if (bOk && !theAbort.aborted)
        EndDoc(theAbort.dc);
    else
        AbortDoc(theAbort.dc);  // the context is deleted below and never used again
    // After a Cancel, BPRTPROC has already enabled the main window and destroyed the dialog, so
    // there is nothing left to do. Otherwise the window is enabled before the dialog goes, so that
    // Windows can activate it instead of another program's window.
    if (!theAbort.aborted || theAbort.dialog) {
        EnableWindow(mainWindow(), TRUE);
        if (theAbort.dialog) DestroyWindow(theAbort.dialog);
        theAbort.dialog = nullptr;
    }
    theJob.reset();
}

INT_PTR CALLBACK BPRTPROC(HWND hDlg, UINT msg, WPARAM, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            theAbort.aborted = false;
            enterDialog(hDlg, IDH_PRINTING, 0);
            SetDlgItemTextA(hDlg, IDC_PRT_ABORTTEXT, reinterpret_cast<const char*>(lParam));
            SetFocus(GetDlgItem(hDlg, IDCANCEL));
            centerdlg(hDlg);
            return FALSE;  // the focus is set
        case WM_COMMAND:
            // The command id is not looked at, so whatever command arrives cancels the job. The
            // dialog is modeless and therefore closed with DestroyWindow, not EndDialog.
            theAbort.aborted = true;
            EnableWindow(GetWindow(hDlg, GW_OWNER), TRUE);
            DestroyWindow(hDlg);
            theAbort.dialog = nullptr;
            return TRUE;
        case WM_MOUSEMOVE: SetCursor(LoadCursor(nullptr, IDC_ARROW)); return TRUE;
        case WM_DESTROY: leaveDialog(); return FALSE;
        default: return FALSE;
    }
}

// Returning FALSE tells GDI to cancel the document. WinPrintDevice calls it for its message
// pumping and reads the flag itself.
BOOL CALLBACK BPRTABORT(HDC, int) {
    pumpMessages();
    return !theAbort.aborted;
}

// Works out the page data of the default printer without a dialog: its name from the Windows
// profile, its DEVMODE from the spooler with the program's orientation merged in, then a
// short-lived context for layoutFor. Each early return leaves theGeometry as it was.
void devmode() {
    char entry[81] = {};
    GetProfileStringA("windows", "device", ",,,", entry, sizeof entry);
    std::string s = entry;
    size_t comma = s.find(',');
    if (comma == std::string::npos) return;
    std::string device = s.substr(0, comma);
    std::vector<std::string> rest;
    std::string token;
    // Runs one step past the end and treats that step as a comma, which stores the last token.
    // "Laser,winspool,LPT1:" gives the device "Laser" and the rest "winspool" and "LPT1:".
    for (size_t i = comma + 1; i <= s.size(); ++i) {
        char ch = i < s.size() ? s[i] : ',';
        if (ch == ',' || ch == ' ') {
            if (!token.empty()) rest.push_back(token);
            token.clear();
        } else {
            token += ch;
        }
    }
    if (device.empty() || rest.size() < 2) return;
    const std::string& driver = rest[0];
    const std::string& port = rest[1];

    // The spooler's entries are looked up as the driver's were: a missing
    // one means no usable printer, and the page data stay as they are.
    HMODULE spooler = LoadLibraryA("winspool.drv");
    if (!spooler) return;
    using OpenFn = BOOL(WINAPI*)(LPSTR, LPHANDLE, LPPRINTER_DEFAULTSA);
    using CloseFn = BOOL(WINAPI*)(HANDLE);
    using PropsFn = LONG(WINAPI*)(HWND, HANDLE, LPSTR, PDEVMODEA, PDEVMODEA, DWORD);
    auto openPrinter = reinterpret_cast<OpenFn>(reinterpret_cast<void*>(GetProcAddress(spooler, "OpenPrinterA")));
    auto closePrinter = reinterpret_cast<CloseFn>(reinterpret_cast<void*>(GetProcAddress(spooler, "ClosePrinter")));
    auto properties =
        reinterpret_cast<PropsFn>(reinterpret_cast<void*>(GetProcAddress(spooler, "DocumentPropertiesA")));
    HANDLE printer = nullptr;
    if (!openPrinter || !closePrinter || !properties || !openPrinter(device.data(), &printer, nullptr)) {
        FreeLibrary(spooler);
        return;
    }
    std::vector<char> block;
    // With mode 0 the call returns the bytes needed, which can exceed sizeof(DEVMODEA) because
    // drivers append private data; hence the byte block.
    LONG size = properties(nullptr, printer, device.data(), nullptr, nullptr, 0);
    bool ok = size >= LONG(sizeof(DEVMODEA));
    if (ok) {
        try {
            block.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            // The handle and the library are released before the error is reported, since this
            // path skips the common clean-up below.
            closePrinter(printer);
            FreeLibrary(spooler);
            errors().FatalError(IDS_NOMEMORY, "devmode", 89, false);
            return;
        }
    }
    auto* dm = reinterpret_cast<DEVMODEA*>(block.data());
    ok = ok && properties(nullptr, printer, device.data(), dm, nullptr, DM_OUT_BUFFER) == IDOK;
    if (ok) {
        dm->dmOrientation = short(printSettings().bPortrait ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
        dm->dmFields |= DM_ORIENTATION;
        // Passing the block as input and output lets the driver merge the new orientation and
        // adjust the members that depend on it.
        ok = properties(nullptr, printer, device.data(), dm, dm, DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK;
    }
    closePrinter(printer);
    FreeLibrary(spooler);
    if (!ok) return;
    HDC dc = CreateDCA(driver.c_str(), device.c_str(), port.c_str(), dm);
    if (!dc) dc = CreateDCA(nullptr, device.c_str(), nullptr, dm);
    if (!dc) return;
    layoutFor(dc, dm);
    DeleteDC(dc);
}

// The caller owns the returned information context and has to delete it. Null means that no
// default printer could be had, and no message is shown for it.
HDC defaultPrinterIC() {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = mainWindow();
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNIC;
    if (!PrintDlgA(&pd)) return nullptr;
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    return pd.hDC;
}

// The context requested here is not used for drawing. The call shows whether a default printer can
// be opened and reports an error if not; devmode then sets the page data by its own route.
void printerAtStartup() {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = mainWindow();
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    if (!PrintDlgA(&pd)) {
        if (DWORD code = CommDlgExtendedError()) commonDialogError(code);
        return;
    }
    devmode();
    if (pd.hDC) DeleteDC(pd.hDC);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
}

}  // namespace kh::win
