/*
 * Carries out the commands that replace, save or extend the open family, and opens the file named
 * on the command line. registerFileCommands ties them to their menu ids. The Open dialog, the
 * recent files and the command line all end in openDataFile, which loads into the shared
 * collection, while GEDCOM and CSV paths are put into gApp and passed on to the import and export
 * commands. After a change of file, the handlers keep szFileName, the window title, bModified and
 * bConverted in step, because Save and the unsaved-changes question depend on them.
 */
#include "win/shell/file_commands.h"

#include <commdlg.h>

#include <ctime>
#include <memory>
#include <new>

#include "core/data/data_file.h"
#include "core/shell/settings.h"
#include "core/shell/toolbar.h"
#include "core/tree/chart.h"
#include "reslib/resource_ids.h"
#include "win/editing/family_dialog.h"
#include "win/shell/app_state.h"
#include "win/shell/commands.h"
#include "win/shell/controls.h"
#include "win/shell/services.h"
#include "win/shell/settings_file.h"
#include "win/shell/tree_fonts.h"
#include "win/shell/win_ports.h"

namespace kh::win {

namespace {

// The posted IDM_OPENFILE message carries just a pointer to this text, so the text has to outlive
// postOpenCommand.
std::string gCommandLinePath;

// Gives the extension in capitals with its dot, or an empty string. A dot before the last slash
// belongs to a folder name: "C:\a.b\tree" has no extension, while "C:\a.b\tree.kdf" gives ".KDF".
std::string extensionOf(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    // toupper is undefined for negative values, which accented letters have where char is signed.
    for (char& ch : ext) ch = char(toupper(static_cast<unsigned char>(ch)));
    return ext;
}

// True lets the caller go on: either nothing is unsaved or the user pressed OK to lose it.
bool askUnsaved(const char* caption) {
    if (!bModified) return true;
    return MessageBoxA(gApp->hWndMain, strings().get(IDS_UNSAVEDLOST).c_str(), caption, MB_OKCANCEL | MB_ICONSTOP) == IDOK;
}

void repaintTree() {
    if (!gApp->hWndTree) return;
    InvalidateRect(gApp->hWndTree, nullptr, TRUE);
    UpdateWindow(gApp->hWndTree);
}

void scrollToOrigin() {
    gApp->chart.view.iHScrollPos = gApp->chart.view.iVScrollPos = 0;
}

void updateClientSize() {
    // Stays all zero without a tree window, so the view then gets a client size of 0 by 0.
    RECT rc{};
    if (gApp->hWndTree) GetClientRect(gApp->hWndTree, &rc);
    gApp->chart.view.iClientWidth = int(rc.right);
    gApp->chart.view.iClientHeight = int(rc.bottom);
}

std::string listLine(const Collection& c, int id) {
    return addtolstText(c, id, gApp->settings.bSurnameFirst, gApp->settings.iMiddleMode, dateSettings(), strings());
}

void buttons(std::initializer_list<int> ids, int state) {
    for (int id : ids) setButtonState(id, state);
}

// The file dialogs keep the path in this buffer.
struct FileDialog {
    char path[MAX_PATH] = {};
    OPENFILENAMEA ofn{};
    FileDialog(const char* filter, const char* title, DWORD flags) {
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = gApp->hWndMain;
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = 1;
        // Points into this same object, so a FileDialog must stay where it was built; a copy would
        // still refer to the first one's buffer. The empty buffer means no file name is proposed.
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrTitle = title;
        ofn.Flags = flags;
        ofn.lpstrDefExt = "kdf";
    }
};

// Pairs of label and pattern, each ended by a null. The literal's own terminator adds the second
// null that closes the list.
const char kOpenFilter[] = "Kinhaven Files (*.kdf)\0*.kdf\0GEDCOM Files (*.ged)\0*.ged\0";
const char kSaveFilter[] = "Kinhaven File (*.kdf)\0*.kdf\0GEDCOM File (*.ged)\0*.ged\0CSV File (*.csv)\0*.csv\0";
const char kMergeFilter[] = "Kinhaven Files (*.kdf)\0*.kdf\0";

void cmdNew() {
    if (!askUnsaved("New File")) return;
    // With nothrow a failed allocation gives null and is reported here, instead of reaching the
    // handler in guarded.
    std::unique_ptr<RecordBuffer> buf(new (std::nothrow) RecordBuffer());
    if (!buf) {
        errors().FatalError(IDS_NOMEMORY, "mainproc", 93, false);
        return;
    }
    // The dialog comes before initkdf, so that Cancel leaves the open family untouched.
    if (runFamilyDialog(gApp->hWndMain, true, *buf) != 1) return;
    Collection& c = *gApp->collection;
    setCursor(gApp->hCurWait);
    if (!initkdf(c, false)) {
        setCursor(gApp->hCurArrow);
        return;
    }
    c.lCreated = int32_t(std::time(nullptr));
    if (!writekdf(c, *buf, 0)) {
        setCursor(gApp->hCurArrow);
        return;
    }
    buf.reset();
    emptyPersonList();
    setcurid(c, windowUi(), 0);
    // A new family has no file yet, so bConverted makes the first Save ask for a name.
    bModified = bConverted = true;
    szFileName.clear();
    // The fresh view also loses its client size, so updateClientSize has to follow before the
    // scroll bars are set.
    gApp->chart.view = TreeView{};
    updateClientSize();
    applyScrollBars();
    repaintTree();
    setTitle("");
    buttons({ID_BTN_SAV, ID_BTN_AMD, ID_BTN_IND}, BtnUp);
    enableFamilyCommands();
    // enableFamilyCommands has just enabled these three as well, so they must be greyed after it,
    // not before.
    for (int id : {IDM_LINKPARENTS, IDM_LINKMARRIAGE, IDM_UNLINK}) enableCommand(id, false);
    buttons({ID_BTN_MAR, ID_BTN_PAR}, BtnDisabled);
    buttons({ID_BTN_INH, ID_BTN_DEH, ID_BTN_INV, ID_BTN_DEV}, BtnUp);
    setCursor(gApp->hCurArrow);
}

void cmdOpen() {
    if (!askUnsaved("Open File")) return;
    FileDialog d(kOpenFilter, "Open File", OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    // False covers Cancel as well as a failure of the dialog.
    if (!GetOpenFileNameA(&d.ofn)) {
        commdlgerr();
        return;
    }
    std::string path = d.path, ext = extensionOf(path);
    if (ext == ".GED") {
        // SendMessageA runs the import before it returns, so the path has to be in place first.
        gApp->szGedcomFile = path;
        SendMessageA(gApp->hWndMain, WM_COMMAND, IDM_IMPORTGED, 0);
    } else if (ext == ".KDF" || ext == ".BAK") {
        openDataFile(path);
    } else {
        errors().FatalError(IDS_WRONGFILETYPE, nullptr, 0, false);
    }
}

void cmdRecent(int id) {
    if (!askUnsaved("Open File")) return;
    // The menu item's own text is the source of the path. The buffer starts zeroed, so a missing
    // item yields an empty text.
    char text[300] = {};
    GetMenuStringA(gApp->hMenu, UINT(id), text, sizeof text, MF_BYCOMMAND);
    std::string path = recentPath(text);
    size_t slash = path.find_last_of("\\/");
    // The trailing slash is kept because "C:" alone would mean the drive's current folder, while
    // "C:\" is its root.
    if (slash != std::string::npos) SetCurrentDirectoryA(path.substr(0, slash + 1).c_str());
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        errors().FatalError(IDS_NOTFOUND, nullptr, 0, false);
        return;
    }
    openDataFile(path);
}

void cmdSave() {
    if (!bModified && !bConverted) {
        MessageBoxA(gApp->hWndMain, strings().get(IDS_NOTHINGTOSAVE).c_str(), "Save File", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The family has no file of its own format and name to write back to, as after New or after
    // opening a .bak file.
    if (bConverted) {
        SendMessageA(gApp->hWndMain, WM_COMMAND, IDM_SAVEAS, 0);
        return;
    }
    setCursor(gApp->hCurWait);
    setInfo(1, "Saving file");
    // A failed save leaves bModified set, so leaving or opening another file still asks.
    if (savekdf(*gApp->collection, szFileName, gApp->fileState, true)) bModified = false;
    setInfo(1, "");
    setCursor(gApp->hCurArrow);
}

void cmdSaveAs() {
    FileDialog d(kSaveFilter, "Save File As", OFN_OVERWRITEPROMPT);
    if (!GetSaveFileNameA(&d.ofn)) {
        commdlgerr();
        return;
    }
    std::string path = d.path, ext = extensionOf(path);
    // An export returns before szFileName and the flags are touched, so the family still counts as
    // unsaved afterwards.
    if (ext == ".GED") {
        gApp->szGedcomFile = path;
        SendMessageA(gApp->hWndMain, WM_COMMAND, IDM_EXPORTGED, 0);
        return;
    }
    if (ext == ".CSV") {
        gApp->szCsvFile = path;
        SendMessageA(gApp->hWndMain, WM_COMMAND, IDM_EXPORTCSV, 0);
        return;
    }
    setCursor(gApp->hCurWait);
    setInfo(1, "Saving file");
    bool ok = savekdf(*gApp->collection, path, gApp->fileState, false) != 0;
    setInfo(1, "");
    // Name, title and flags move to the new file after a successful write; after a failure the
    // family keeps its old name and its unsaved state.
    if (ok) {
        szFileName = path;
        enableCommand(IDM_SAVE, true);
        setTitle(path);
        updrecent(true, path);
        bModified = bConverted = false;
    }
    setCursor(gApp->hCurArrow);
}

void cmdMerge() {
    FileDialog d(kMergeFilter, "Merge File", OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    if (!GetOpenFileNameA(&d.ofn)) {
        commdlgerr();
        return;
    }
    std::string path = d.path;
    if (extensionOf(path) != ".KDF") {
        errors().FatalError(IDS_WRONGFILETYPE, nullptr, 0, false);
        return;
    }
    if (lstrcmpiA(path.c_str(), szFileName.c_str()) == 0) {
        errors().FatalError(IDS_MERGEITSELF, nullptr, 0, false);
        return;
    }
    setInfo(1, "Merging " + path);
    setCursor(gApp->hCurWait);
    int16_t ok = mergekdf(*gApp->collection, path, windowUi(), listLine);
    setInfo(1, "");
    // Persons merged before a failure stay, so the family has changed either way.
    bModified = true;
    if (ok) {
        gApp->bBusy = false;
        repaintTree();
    }
    setCursor(gApp->hCurArrow);
}

// Wraps a command that needs no message parameters. Running out of memory ends in an error box
// here, so that this exception doesn't leave through the window procedure, and the arrow cursor
// comes back because the command may have stopped while the wait cursor was showing.
template <typename F>
CommandHandler guarded(F f) {
    return [f](HWND, WPARAM, LPARAM) {
        try {
            f();
        } catch (const std::bad_alloc&) {
            errors().FatalError(IDS_NOMEMORY, "mainproc", 239, false);
            setCursor(gApp->hCurArrow);
        }
    };
}

}  // namespace

void setTitle(const std::string& path) {
    std::string title = path.empty() ? "Kinhaven - [untitled]" : "Kinhaven - " + path;
    SetWindowTextA(gApp->hWndMain, title.c_str());
}

// Replaces the open family by the one in path and returns whether that worked. It doesn't ask
// about unsaved changes; cmdOpen and cmdRecent do so before they call it. The old family is
// dropped before the file is read, so a failed load can't bring it back.
bool openDataFile(const std::string& path) {
    Collection& c = *gApp->collection;
    setInfo(1, "Opening " + path);
    setCursor(gApp->hCurWait);
    initkdf(c, false);
    // Old versions derive the report font's height from the screen's resolution.
    if (HDC screen = GetDC(nullptr)) {
        // Has to be set before loadkdf, which receives it in fileState.
        gApp->fileState.screenPixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    if (!loadkdf(c, path, gApp->fileState)) {
        // The family that remains is empty. It must not be saved over the
        // previous family's file, so it has no file name any more.
        initkdf(c, false);
        emptyPersonList();
        szFileName.clear();
        bModified = false;
        bConverted = true;
        setInfo(1, "");
        setCursor(gApp->hCurArrow);
        repaintTree();
        return false;
    }
    emptyPersonList();
    gApp->bBusy = true;
    if (!makeTreeFonts()) return false;
    syncChartSettings();
    for (int id = 1; id <= c.iMaxId; ++id) {
        PersonTableEntry& e = c.entry(id);
        uint32_t ext = getnamext(c, getname(c, id, false, c.iMiddleMode, c.bShowId));
        // The extent packs the width into the low 16 bits and the height into the high 16:
        // 0x00280064 is a box 100 wide and 40 high.
        e.iBoxWidth = int16_t(ext & 0xFFFF);
        e.iBoxHeight = int16_t(ext >> 16);
        // Persons without a place on the chart go to the person list.
        if (!e.deleted() && !e.placed()) addtolst(id);
    }
    // A second pass, so that setwives starts when all boxes have been given their sizes.
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry& e = c.entry(id);
        if (!e.deleted() && e.placed() && e.iWifeSlot > 0 && e.cSex != 'F') setwives(c, id, gApp->chart.metrics.iHGap);
    }
    setInfo(1, "");
    setTitle(path);
    scrollToOrigin();
    updateClientSize();
    // The scroll position and client size were renewed just before, since setscrol works on the
    // chart that holds them.
    setscrol(c, gApp->chart, false);
    applyScrollBars();
    enableCommand(IDM_SAVE, true);
    enableFamilyCommands();
    buttons({ID_BTN_SAV, ID_BTN_PRT, ID_BTN_AMD, ID_BTN_IND, ID_BTN_MAR, ID_BTN_PAR, ID_BTN_INH, ID_BTN_DEH,
             ID_BTN_INV, ID_BTN_DEV},
            BtnUp);
    szFileName = path;
    setcurid(c, windowUi(), 0);
    bModified = false;
    gApp->bBusy = false;
    // A backup counts as converted, so Save asks for a name instead of writing over the backup.
    bConverted = gApp->fileState.bConverted || extensionOf(path) == ".BAK";
    updrecent(true, path);
    setCursor(gApp->hCurArrow);
    repaintTree();
    return true;
}

// Posts the opening, so it runs later from the message loop. Blanks at both ends and one pair of
// quotes are removed: ` "C:\My Trees\a.kdf" ` becomes C:\My Trees\a.kdf. An empty rest posts
// nothing.
void postOpenCommand(const char* cmdLine) {
    std::string path = cmdLine;
    while (!path.empty() && path.front() == ' ') path.erase(0, 1);
    while (!path.empty() && path.back() == ' ') path.pop_back();
    // The length test keeps a single quote character from being taken for both ends of a pair.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    if (path.empty()) return;
    gCommandLinePath = path;
    PostMessageA(gApp->hWndMain, WM_COMMAND, IDM_OPENFILE, reinterpret_cast<LPARAM>(gCommandLinePath.c_str()));
}

void registerFileCommands() {
    registerCommand(IDM_NEW, guarded(cmdNew));
    registerCommand(IDM_OPEN, guarded(cmdOpen));
    // The id is captured by value, so each handler keeps its own after the loop variable has moved
    // on.
    for (int id = IDM_RECENT1; id <= IDM_RECENT4; ++id) registerCommand(id, guarded([id] { cmdRecent(id); }));
    // Not wrapped in guarded, because this command takes its path from lParam; a null one is
    // ignored.
    registerCommand(IDM_OPENFILE, [](HWND, WPARAM, LPARAM lParam) {
        if (!lParam) return;
        std::string path = reinterpret_cast<const char*>(lParam);
        try {
            openDataFile(path);
        } catch (const std::bad_alloc&) {
            errors().FatalError(IDS_NOMEMORY, "mainproc", 332, false);
        }
    });
    registerCommand(IDM_SAVE, guarded(cmdSave));
    registerCommand(IDM_SAVEAS, guarded(cmdSaveAs));
    registerCommand(IDM_MERGE, guarded(cmdMerge));
}

}  // namespace kh::win
