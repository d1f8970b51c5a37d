#include "win/app/file_commands.h"

#include <commdlg.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "core/data/data_file.h"
#include "core/data/picture_carry.h"
#include "core/port/replacing_file.h"
#include "core/shell/error_text.h"
#include "core/shell/messages.h"
#include "core/duplicates/duplicates.h"
#include "core/shell/settings.h"
#include "core/shell/toolbar.h"
#include "core/tree/chart.h"
#include "core/tree/wives_index.h"
#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/base/picture_win.h"
#include "win/editing/family_dialog.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/base/services.h"
#include "win/base/settings_file.h"
#include "win/base/tree_fonts.h"
#include "win/printing/printing.h"
#include "win/base/win_ports.h"
#include "core/util/text.h"
#include "win/tools/tools.h"
#include "win/tree/tree_procs.h"

namespace kh::win {

namespace {

std::string theCommandLinePath;

// The size and time of the family's file when it was opened or last saved,
// to tell at Save whether another program changed it meanwhile.
std::string theStampPath;
FileSystem::Stamp theStamp;

void takeStamp(const std::string& path) { theStampPath = fileSystem().stamp(path, theStamp) ? path : std::string(); }

bool changedOnDisk(const std::string& path) {
    FileSystem::Stamp now;
    return theStampPath == path && fileSystem().stamp(path, now) && !(now == theStamp);
}

// The changed-file question has the buttons Yes, Save As... and Cancel: the
// message box's No button is renamed as the box is activated.
HHOOK theButtonHook;
LRESULT CALLBACK renameNoButton(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        SetDlgItemTextA(reinterpret_cast<HWND>(wParam), IDNO, "Save &As\x85");
        UnhookWindowsHookEx(theButtonHook);
        theButtonHook = nullptr;
        return 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

int askReplaceChanged(const std::string& path) {
    std::string text = formatMessage(strings().get(IDS_CHANGEDONDISK), {baseNameOf(path)});
    theButtonHook = SetWindowsHookExA(WH_CBT, renameNoButton, nullptr, GetCurrentThreadId());
    int answer = MessageBoxA(gApp->hWndMain, text.c_str(), "Save File", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (theButtonHook) UnhookWindowsHookEx(theButtonHook);
    theButtonHook = nullptr;
    return answer;
}

// A family whose file is missing, with a complete copy beside it that a
// stopped save left: offered, and put back under the family's name.
// Returns the path to open, or "" when there is none or the user declines.
std::string recoverMissing(const std::string& path) {
    std::string copy = findRecovery(fileSystem(), path);
    if (copy.empty()) return {};
    std::string text = formatMessage(strings().get(IDS_RECOVERFOUND), {baseNameOf(path), baseNameOf(copy)});
    if (MessageBoxA(gApp->hWndMain, text.c_str(), "Open File", MB_YESNO | MB_ICONQUESTION) != IDYES) return {};
    // Where the copy cannot take the name (a read-only folder), it is opened as it is.
    return recoverkdf(fileSystem(), path, copy) ? path : copy;
}

bool askUnsaved(const char* caption) { return askSaveChanges(caption); }

void scrollToOrigin() { gApp->chart.view.iHScrollPos = gApp->chart.view.iVScrollPos = 0; }

void updateClientSize() {
    RECT rc{};
    if (gApp->hWndTree) GetClientRect(gApp->hWndTree, &rc);
    gApp->chart.view.iClientWidth = int(rc.right);
    gApp->chart.view.iClientHeight = int(rc.bottom);
}

// The print orientation is one setting: a file that asks for portrait
// switches it on, and the page data follow.
void usePortraitOf(const DataFileState& st) {
    const int pp = st.bPortrait ? 1 : 0;
    if (gApp->settings.bPortrait == pp) return;
    gApp->settings.bPortrait = pp;
    writeSetting("Printing", "pp", std::to_string(pp));
    devmode();
}

// The file dialogs keep the path in this buffer. They open in the open
// family's folder (the current folder for a family without a file).
struct FileDialog {
    char path[MAX_PATH] = {};
    std::string folder;
    OPENFILENAMEA ofn{};
    FileDialog(const char* filter, const char* title, DWORD flags) {
        if (size_t cut = gApp->fileName.find_last_of("\\/"); cut != std::string::npos)
            folder = gApp->fileName.substr(0, cut);
        ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = gApp->hWndMain;
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrTitle = title;
        ofn.Flags = flags;
        ofn.lpstrDefExt = "kdf";
    }
    // Runs the dialog with the status text and its help topic; a failure is
    // reported.
    bool run(bool save, DWORD helpContext) {
        DialogStatus status;
        HelpTopicScope help(ofn.hwndOwner, helpContext);
        if (save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn)) return true;
        commdlgerr();
        return false;
    }
};

const char kOpenFilter[] = "Kinhaven Files (*.kdf)\0*.kdf\0GEDCOM Files (*.ged)\0*.ged\0GEDZIP Files (*.gdz)\0*.gdz\0";
const char kSaveFilter[] =
    "Kinhaven File (*.kdf)\0*.kdf\0GEDCOM File (*.ged)\0*.ged\0GEDCOM UTF-8 File (*.ged)\0*.ged\0"
    "CSV File (*.csv)\0*.csv\0CSV UTF-8 File (*.csv)\0*.csv\0GEDCOM 7.0 File (*.ged)\0*.ged\0"
    "GEDZIP File (*.gdz)\0*.gdz\0";
// The file types of kSaveFilter that write GEDCOM and CSV in UTF-8, and
// GEDCOM 7.0 (1-based).
constexpr DWORD kSaveGedcomUtf8 = 3, kSaveCsvUtf8 = 5, kSaveGedcom7 = 6;
const char kMergeFilter[] = "Kinhaven Files (*.kdf)\0*.kdf\0";

void cmdNew() {
    if (!askUnsaved("New File")) return;
    auto buf = newRecordBuffer();
    if (runFamilyDialog(gApp->hWndMain, true, *buf) != 1) return;
    Collection& c = *gApp->collection;
    setCursor(gApp->hCurWait);
    if (!initkdf(c, false)) {
        setCursor(gApp->hCurArrow);
        return;
    }
    c.lCreated = int32_t(std::time(nullptr));
    // A new family starts with the program's fonts, not the last family's.
    if (HDC screen = GetDC(nullptr)) {
        setDefaultFonts(gApp->fileState, GetDeviceCaps(screen, LOGPIXELSY));
        ReleaseDC(nullptr, screen);
    } else {
        setDefaultFonts(gApp->fileState);
    }
    if (!makeTreeFonts()) {
        setCursor(gApp->hCurArrow);
        return;
    }
    syncChartSettings();
    if (!writekdf(c, *buf, 0)) {
        setCursor(gApp->hCurArrow);
        return;
    }
    buf.reset();
    emptyPersonList();
    setcurid(c, windowUi(), 0);
    gApp->modified = gApp->converted = true;
    gApp->fileName.clear();
    gApp->gedzipFolder.clear();
    gApp->chart.view = TreeView{};
    updateClientSize();
    applyScrollBars();
    repaintTree();
    setTitle("");
    setButtonStates({ID_BTN_SAV, ID_BTN_AMD, ID_BTN_IND}, BtnUp);
    enableFamilyCommands();
    for (int id : {IDM_LINKPARENTS, IDM_LINKMARRIAGE, IDM_UNLINK}) enableCommand(id, false);
    setButtonStates({ID_BTN_MAR, ID_BTN_PAR}, BtnDisabled);
    setButtonStates({ID_BTN_INH, ID_BTN_DEH, ID_BTN_INV, ID_BTN_DEV}, BtnUp);
    setCursor(gApp->hCurArrow);
}

void cmdOpen() {
    if (!askUnsaved("Open File")) return;
    FileDialog d(kOpenFilter, "Open File", OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    if (!d.run(false, IDH_OPEN)) return;
    std::string path = d.path, ext = extensionOf(path);
    if (ext == ".GED" || ext == ".GDZ") {
        gApp->szGedcomFile = path;
        gApp->gedcomCharset = d.ofn.nFilterIndex == kSaveGedcomUtf8 ? GedCharset::Utf8 : GedCharset::Cp437;
        SendMessageA(gApp->hWndMain, WM_COMMAND, IDM_IMPORTGED, 0);
    } else if (ext == ".KDF" || ext == ".BAK") {
        openDataFile(path);
    } else {
        errors().ReportAbout(IDS_WRONGFILETYPE, path, 0);
    }
}

void cmdRecent(int id) {
    if (!askUnsaved("Open File")) return;
    char text[300] = {};
    GetMenuStringA(gApp->hMenu, UINT(id), text, sizeof text, MF_BYCOMMAND);
    std::string path = recentPath(text);
    size_t slash = path.find_last_of("\\/");
    if (slash != std::string::npos) SetCurrentDirectoryA(path.substr(0, slash + 1).c_str());
    openDataFile(path);
}

void cmdSave() {
    if (!gApp->modified && !gApp->converted) {
        MessageBoxA(gApp->hWndMain, strings().get(IDS_NOTHINGTOSAVE).c_str(), "Save File", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (gApp->converted) {
        SendMessageA(gApp->hWndMain, WM_COMMAND, IDM_SAVEAS, 0);
        return;
    }
    if (changedOnDisk(gApp->fileName)) {
        int answer = askReplaceChanged(gApp->fileName);
        if (answer == IDNO) SendMessageA(gApp->hWndMain, WM_COMMAND, IDM_SAVEAS, 0);
        if (answer != IDYES) return;
    }
    setCursor(gApp->hCurWait);
    setInfo(1, "Saving file");
    if (saveDataFile(gApp->fileName, true)) {
        gApp->modified = false;
        takeStamp(gApp->fileName);
    }
    setInfo(1, "");
    setCursor(gApp->hCurArrow);
}

// The pictures go with a family saved into another folder, so that their
// bare names find them next time; those that cannot go are named.
void carryPicturesTo(const std::string& path, const std::vector<std::string>& from) {
    const PictureCarry r = carryPictures(*gApp->collection, from, folderOf(path));
    std::string left;
    for (const std::vector<std::string>* names : {&r.different, &r.failed})
        for (const std::string& n : *names) left += (left.empty() ? "" : ", ") + n;
    if (left.empty()) return;
    const std::string text = fillIn(strings().get(IDS_PICTURESNOTCARRIED), {folderOf(path), left});
    MessageBoxA(gApp->hWndMain, text.c_str(), kAppCaption, MB_OK | MB_ICONEXCLAMATION);
}

void cmdSaveAs() {
    FileDialog d(kSaveFilter, "Save File As", OFN_OVERWRITEPROMPT);
    if (!d.run(true, IDH_SAVE_AS)) return;
    std::string path = d.path, ext = extensionOf(path);
    if (ext == ".GED" || ext == ".GDZ") {
        // A .gdz is GEDCOM 7.0 with the pictures, whatever type was chosen.
        gApp->szGedcomFile = path;
        gApp->gedcomCharset = d.ofn.nFilterIndex == kSaveGedcomUtf8 ? GedCharset::Utf8 : GedCharset::Cp437;
        gApp->gedcom7 = d.ofn.nFilterIndex == kSaveGedcom7 || ext == ".GDZ";
        SendMessageA(gApp->hWndMain, WM_COMMAND, IDM_EXPORTGED, 0);
        return;
    }
    if (ext == ".CSV") {
        gApp->szCsvFile = path;
        gApp->csvCharset = d.ofn.nFilterIndex == kSaveCsvUtf8 ? GedCharset::Utf8 : GedCharset::Cp437;
        SendMessageA(gApp->hWndMain, WM_COMMAND, IDM_EXPORTCSV, 0);
        return;
    }
    setCursor(gApp->hCurWait);
    setInfo(1, "Saving file");
    // Where the pictures are found before the family's folder changes.
    const std::vector<std::string> pictureDirs = pictureFolders();
    bool ok = saveDataFile(path, false);
    setInfo(1, "");
    if (ok) {
        carryPicturesTo(path, pictureDirs);
        gApp->fileName = path;
        enableCommand(IDM_SAVE, true);
        setTitle(path);
        updrecent(true, path);
        gApp->modified = gApp->converted = false;
        takeStamp(path);
    }
    setCursor(gApp->hCurArrow);
}

// A person merged in who may already have been in the family.
bool mergedInTwice(Collection& c, int maxIdBefore) {
    for (const DuplicatePair& p : findDuplicates(c, kDefaultDuplicateThreshold))
        if (p.a <= maxIdBefore && p.b > maxIdBefore) return true;
    return false;
}

void cmdMerge() {
    FileDialog d(kMergeFilter, "Merge File", OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    if (!d.run(false, IDH_MERGE)) return;
    std::string path = d.path;
    if (extensionOf(path) != ".KDF") {
        errors().ReportAbout(IDS_WRONGFILETYPE, path, 0);
        return;
    }
    if (lstrcmpiA(path.c_str(), gApp->fileName.c_str()) == 0) {
        errors().FatalError(IDS_MERGEITSELF, nullptr, 0, false);
        return;
    }
    setInfo(1, "Merging " + path);
    setCursor(gApp->hCurWait);
    Collection& c = *gApp->collection;
    // A merge refused before anything was merged leaves the family as it
    // was; once the new ids exist the family has changed, even when the
    // merge stopped midway (the persons merged so far stay).
    const int16_t maxIdBefore = c.iMaxId;
    int16_t ok = 0;
    try {
        ok = mergekdf(c, path, windowUi(), addtolstLine);
    } catch (...) {
        if (c.iMaxId != maxIdBefore) gApp->modified = true;
        throw;
    }
    setInfo(1, "");
    if (ok || c.iMaxId != maxIdBefore) gApp->modified = true;
    if (ok) {
        gApp->bBusy = false;
        repaintTree();
    }
    setCursor(gApp->hCurArrow);
    if (ok && mergedInTwice(c, maxIdBefore) &&
        MessageBoxA(gApp->hWndMain, strings().get(IDS_LOOKFORDUPLICATES).c_str(),
                    strings().get(IDS_FINDDUPLICATES).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES)
        cmdFindDuplicates(gApp->hWndMain);
}

}  // namespace

std::string saveQuestion() {
    std::string name = gApp->fileName;
    const size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.empty()) name = strings().get(IDS_UNTITLEDFAMILY);
    return fillIn(strings().get(IDS_SAVECHANGES), {name});
}

bool askSaveChanges(const char* caption) {
    if (!gApp->modified) return true;
    switch (MessageBoxA(gApp->hWndMain, saveQuestion().c_str(), caption, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
        case IDNO: return true;
        case IDYES:
            // Save, or Save As for a family without a data file; whatever
            // did not end in a saved family (Cancel, a failed write, an
            // export) stops the command.
            cmdSave();
            return !gApp->modified;
        default: return false;
    }
}

bool openDataFile(const std::string& given) {
    std::string path = given;
    if (!fileSystem().exists(path)) {
        path = recoverMissing(given);
        if (path.empty()) {
            errors().ReportAbout(IDS_NOTFOUND, given, 0);
            return false;
        }
    }
    const ProfileDateSettings::Hold sameDates;
    setInfo(1, "Opening " + path);
    setCursor(gApp->hCurWait);
    // The file is read into a family of its own: until it has loaded, the
    // open family, its chart, its title and its file name stay as they are.
    DataFileState state = gApp->fileState;
    // Old versions derive the report font's height from the screen's resolution.
    if (HDC screen = GetDC(nullptr)) {
        state.screenPixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    // The orientation of the page set-up, unless the file says portrait.
    state.bPortrait = gApp->settings.bPortrait != 0;
    auto failed = [&] {
        setInfo(1, "");
        setCursor(gApp->hCurArrow);
        repaintTree();
    };
    std::unique_ptr<Collection> fresh;
    int16_t loaded = 0;
    try {
        fresh = stagingCollection();
        // The boxes are measured once the file's own fonts are made.
        if (fresh) fresh->treeCanvas = nullptr;
        if (fresh) loaded = loadkdf(*fresh, path, state);
    } catch (...) {
        failed();
        throw;
    }
    if (!loaded) {
        failed();
        return false;
    }
    swapFamily(*gApp->collection, *fresh);
    fresh.reset();  // the previous family's work file goes with it
    gApp->fileState = state;
    Collection& c = *gApp->collection;
    usePortraitOf(gApp->fileState);
    emptyPersonList();
    gApp->bBusy = true;
    if (!makeTreeFonts()) return false;
    syncChartSettings();
    {
        const PersonListBatch listed;
        for (int id = 1; id <= c.iMaxId; ++id) {
            PersonTableEntry& e = c.entry(id);
            uint32_t ext = getnamext(c, getname(c, id, false, c.iMiddleMode, c.bShowId));
            e.iBoxWidth = int16_t(ext & 0xFFFF);
            e.iBoxHeight = int16_t(ext >> 16);
            if (!e.deleted() && !e.placed()) addtolst(id);
        }
    }
    const WivesIndex wives(c);
    for (int id = 1; id <= c.iMaxId; ++id) {
        const PersonTableEntry& e = c.entry(id);
        if (!e.deleted() && e.placed() && e.iWifeSlot > 0 && e.cSex != 'F')
            setwives(c, id, gApp->chart.metrics.iHGap, wives);
    }
    setInfo(1, "");
    setTitle(path);
    scrollToOrigin();
    updateClientSize();
    setscrol(c, gApp->chart, false);
    applyScrollBars();
    enableCommand(IDM_SAVE, true);
    enableFamilyCommands();
    setButtonStates({ID_BTN_SAV, ID_BTN_PRT, ID_BTN_AMD, ID_BTN_IND, ID_BTN_MAR, ID_BTN_PAR, ID_BTN_INH, ID_BTN_DEH,
                     ID_BTN_INV, ID_BTN_DEV},
                    BtnUp);
    gApp->fileName = path;
    setcurid(c, windowUi(), 0);
    gApp->modified = false;
    gApp->bBusy = false;
    gApp->converted = gApp->fileState.bConverted || extensionOf(path) == ".BAK";
    updrecent(true, path);
    takeStamp(path);
    setCursor(gApp->hCurArrow);
    repaintTree();
    return true;
}

bool saveDataFile(const std::string& path, bool bBackup) {
    gApp->fileState.bPortrait = gApp->settings.bPortrait != 0;
    return savekdf(*gApp->collection, path, gApp->fileState, bBackup) != 0;
}

std::string commandLinePath(const char* cmdLine) {
    std::string path = cmdLine ? cmdLine : "";
    while (!path.empty() && path.front() == ' ') path.erase(0, 1);
    while (!path.empty() && path.back() == ' ') path.pop_back();
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    if (path.empty()) return path;
    // Absolute, so that what is derived from the name (the index file of an
    // old version, the backup) does not depend on the current directory,
    // which the file dialogs change.
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n > 0 && n < sizeof full) path = full;
    return path;
}

void postOpenCommand(const char* cmdLine) {
    std::string path = commandLinePath(cmdLine);
    if (path.empty()) return;
    theCommandLinePath = path;
    PostMessageA(gApp->hWndMain, WM_COMMAND, IDM_OPENFILE, reinterpret_cast<LPARAM>(theCommandLinePath.c_str()));
}

namespace {
std::string theHandedOverPath;

// The file named on a command line: a GEDCOM or GEDZIP file is imported, as Open does.
void openNamedFile(const std::string& path) {
    if (extensionOf(path) == ".GED" || extensionOf(path) == ".GDZ") {
        gApp->szGedcomFile = path;
        gApp->gedcomCharset = GedCharset::Cp437;
        SendMessageA(gApp->hWndMain, WM_COMMAND, IDM_IMPORTGED, 0);
    } else {
        openDataFile(path);
    }
}
}  // namespace

bool handOverFile(HWND running, const std::string& path) {
    COPYDATASTRUCT data{};
    data.dwData = kHandOverFile;
    data.cbData = DWORD(path.size() + 1);
    data.lpData = const_cast<char*>(path.c_str());
    DWORD_PTR taken = 0;
    return SendMessageTimeoutA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000,
                               &taken) &&
           taken == TRUE;
}

bool takeHandedOverFile(const COPYDATASTRUCT* data) {
    if (!data || data->dwData != kHandOverFile || !data->lpData || data->cbData == 0 || data->cbData > 32768)
        return false;
    const char* text = static_cast<const char*>(data->lpData);
    std::string path(text, strnlen(text, data->cbData));
    if (path.empty()) return false;
    // The sender waits for this answer: the file is opened afterwards, so
    // that the question about unsaved changes does not hold it.
    theHandedOverPath = path;
    PostMessageA(gApp->hWndMain, WM_OPENHANDEDOVER, 0, 0);
    return true;
}

void openHandedOverFile() {
    if (theHandedOverPath.empty() || !gApp->hWndMain) return;
    if (!IsWindowEnabled(gApp->hWndMain) || gApp->bBusy) return;  // WM_ENABLE brings it back
    const std::string path = std::move(theHandedOverPath);
    theHandedOverPath.clear();
    if (!askUnsaved("Open File")) return;
    openNamedFile(path);
}

void registerFileCommands() {
    // What a command throws is reported where commands run (runCommand).
    auto plain = [](void (*f)()) { return [f](HWND, WPARAM, LPARAM) { f(); }; };
    auto recent = [](int id) { return [id](HWND, WPARAM, LPARAM) { cmdRecent(id); }; };
    auto openFile = [](HWND, WPARAM, LPARAM lParam) {
        if (lParam) openNamedFile(reinterpret_cast<const char*>(lParam));
    };
    registerCommands({
        {IDM_RECENT1, recent(IDM_RECENT1)},
        {IDM_RECENT2, recent(IDM_RECENT2)},
        {IDM_RECENT3, recent(IDM_RECENT3)},
        {IDM_RECENT4, recent(IDM_RECENT4)},
        {IDM_OPENFILE, openFile},
        {IDM_NEW, plain(cmdNew)},
        {IDM_OPEN, plain(cmdOpen)},
        {IDM_SAVE, plain(cmdSave)},
        {IDM_SAVEAS, plain(cmdSaveAs), Needs::Family},
        {IDM_MERGE, plain(cmdMerge), Needs::Family},
    });
}

}  // namespace kh::win
