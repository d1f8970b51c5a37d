// setup.exe: installs Kinhaven from the folder it was started from into a
// directory of the user's choice, creates the Program Manager group over
// DDE, removes libraries of an old version and converts an old settings file.
#include <windows.h>
#include <ddeml.h>
#include <shlobj.h>

#include <new>
#include <string>
#include <vector>

#include "setup/install_rules.h"
#include "setup/setup_ids.h"
#include "core/shell/dialog_placement.h"

using namespace kh::setup;

// Named rather than anonymous: the window procedure's name is also a type
// name of the Windows headers.
namespace setup_ui {

// Posted from WM_CREATE and not sent, so runInstall starts from WinMain's message loop, when
// hWndMain has been assigned and the window is on the screen.
constexpr UINT WM_START = WM_USER;       // posted by the main window to itself
constexpr UINT WM_STATUS = WM_USER + 2;  // lParam: the status box's new text
const char kCaption[] = "Kinhaven Setup";
const char kClassName[] = "ZARAVIRI";

HINSTANCE hInst;
HWND hWndMain;
// Null whenever no status box is open. status, pumpMessages and WinMain's loop test it, so whoever
// destroys the box must clear it as well.
HWND hDlgStatus;
// Made in WinMain before the window class is registered, because the class background and WM_PAINT
// use them.
HBRUSH hBrBlue, hBrWhite, hBrYellow;
// Set by the status box's Cancel and polled by runInstall after each file, so a file whose copy
// has begun is finished first.
bool bCancel;
std::string szSourceDir;  // ends in a backslash
std::string szDestDir;    // ends in a backslash

// True for a directory as well as for a file; isDirectory tells the two apart.
bool fileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool isDirectory(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Centres a dialog over its parent's client area and keeps it on the screen.
void centerdlg(HWND hDlg) {
    HWND parent = GetParent(hDlg);
    RECT client{}, win{};
    if (parent) {
        GetClientRect(parent, &client);
        // A RECT is passed as its two corner points, which turns the client rectangle into screen
        // coordinates, the same system GetWindowRect uses below.
        MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
    } else {
        // Without a parent the whole primary screen stands in for the client area.
        client = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    GetWindowRect(hDlg, &win);
    const kh::Point p =
        kh::centerdlg(kh::Rect{int(client.left), int(client.top), int(client.right), int(client.bottom)},
                      kh::Rect{int(win.left), int(win.top), int(win.right), int(win.bottom)},
                      GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    SetWindowPos(hDlg, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Empties the message queue without waiting. The installation runs inside a single WM_START
// message, so WinMain's loop gets no turn until it ends; these calls keep painting and the Cancel
// button working meanwhile.
void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // This inner loop has taken WM_QUIT off the queue, so it is posted again with the same
            // exit code; otherwise WinMain's loop would not see it and would go on waiting.
            PostQuitMessage(int(msg.wParam));
            return;
        }
        if (hDlgStatus && IsDialogMessageA(hDlgStatus, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Shows a progress text, and does nothing when no status box is open. The pump at the end can
// process a click on Cancel, so hDlgStatus may be null and bCancel set when this returns.
void status(const char* text) {
    if (!hDlgStatus) return;
    // Sent and not posted: the box has taken over the text before the call returns, so the pointer
    // need only stay valid that long.
    SendMessageA(hDlgStatus, WM_STATUS, 0, reinterpret_cast<LPARAM>(text));
    pumpMessages();
}

void message(HWND owner, const std::string& text) { MessageBoxA(owner, text.c_str(), kCaption, MB_OK); }

// Creates the directory and any missing parents, top down.
bool makeDirectories(const std::string& path) {
    std::vector<std::string> chain = directoryChain(path);
    for (const std::string& dir : chain) {
        if (isDirectory(dir)) continue;
        // Once one level fails, the levels below it cannot be created either. The result rests on
        // whether the last directory exists afterwards, not on this call's return value.
        if (!CreateDirectoryA(dir.c_str(), nullptr)) break;
    }
    return isDirectory(chain.empty() ? path : chain.back());
}

// Asks for the target directory. It ends with 1 once the directory exists and szDestDir is set,
// and with 2 on Cancel; runInstall goes on only for 1.
INT_PTR CALLBACK DIRPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            // Leaves room for the terminating null in the MAX_PATH buffer that IDOK reads the text
            // into.
            SendDlgItemMessageA(hDlg, IDC_PATH, EM_LIMITTEXT, MAX_PATH - 1, 0);
            SetDlgItemTextA(hDlg, IDC_PATH, "C:\\KINHAVEN");
            centerdlg(hDlg);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                char path[MAX_PATH] = {};
                GetDlgItemTextA(hDlg, IDC_PATH, path, MAX_PATH);
                // Reports the problem and keeps the dialog open, with the whole path selected so
                // that typing replaces it.
                auto refuse = [&](const char* text) {
                    message(hDlg, text);
                    SendDlgItemMessageA(hDlg, IDC_PATH, EM_SETSEL, 0, -1);
                    SetFocus(GetDlgItem(hDlg, IDC_PATH));
                    return TRUE;
                };
                char drive = driveLetter(path);
                char root[] = {drive, ':', '\\', 0};
                // Bit 0 of GetLogicalDrives is A:, so C: is tested with 1 << 2, which is 4. A
                // drive can be listed and still hold no disk; making its root the current
                // directory finds that out.
                if (!drive || !(GetLogicalDrives() & (1u << (drive - 'A'))) || !SetCurrentDirectoryA(root))
                    return refuse("Invalid drive");
                if (!makeDirectories(path)) return refuse("Invalid path");
                szDestDir = withTrailingBackslash(path);
                EndDialog(hDlg, 1);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(hDlg, 2);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

// Procedure of the modeless status box. It is closed with DestroyWindow, since EndDialog is for
// modal dialogs.
INT_PTR CALLBACK MSGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            SetDlgItemTextA(hDlg, IDC_STATUS, "");
            centerdlg(hDlg);
            return TRUE;
        case WM_STATUS:
            SetDlgItemTextA(hDlg, IDC_STATUS, reinterpret_cast<const char*>(lParam));
            // Repaints at once, as the next file copy may keep the thread busy for a while.
            UpdateWindow(hDlg);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                bCancel = true;
                // The main window is enabled before the box goes, so that Windows can activate it
                // and not a window of another program.
                EnableWindow(hWndMain, TRUE);
                DestroyWindow(hDlg);
                hDlgStatus = nullptr;
                return TRUE;
            }
            break;
    }
    return FALSE;
}

// The size and success dialogs: centred, closed by their button.
INT_PTR CALLBACK BOXPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: centerdlg(hDlg); return TRUE;
        case WM_COMMAND:
            // IDCANCEL also arrives for the Esc key and the close box. The callers ignore the
            // result.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(hDlg, 1);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

// DDEML requires a callback even of a client. Setup's transactions are synchronous and bring their
// result back directly, so one fixed nonzero answer does for whatever arrives here.
HDDEDATA CALLBACK DDEPROC(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    return reinterpret_cast<HDDEDATA>(1);
}

// Sends one command to the Program Manager; true when it was carried out.
bool ddeCommand(const std::string& command, bool reportErrors) {
    DWORD inst = 0;
    UINT rc = DdeInitializeA(&inst, DDEPROC, APPCMD_CLIENTONLY, 0);
    if (rc != DMLERR_NO_ERROR) {
        message(nullptr, "Cannot initialize DDE with PROGMAN\n\nError: " + std::to_string(rc));
        return false;
    }
    bool ok = false;
    HSZ service = DdeCreateStringHandleA(inst, "PROGMAN", CP_WINANSI);
    HSZ topic = DdeCreateStringHandleA(inst, "PROGMAN", CP_WINANSI);
    HCONV conv = DdeConnect(inst, service, topic, nullptr);
    if (!conv) {
        message(nullptr, "Cannot connect DDE with PROGMAN\n\nError: " + std::to_string(DdeGetLastError(inst)));
    } else {
        std::vector<BYTE> data(command.begin(), command.end());
        // CF_TEXT data end in a null, which is counted in the size passed on.
        data.push_back(0);
        // A synchronous transaction that waits at most 1000 ms for the Program Manager's answer.
        HDDEDATA result =
            DdeClientTransaction(data.data(), DWORD(data.size()), conv, nullptr, CF_TEXT, XTYP_EXECUTE, 1000, nullptr);
        if (result)
            ok = true;
        else if (reportErrors)
            message(nullptr, ddeTransactionFailure(DdeGetLastError(inst), command));
        DdeDisconnect(conv);
    }
    // The error code has been read by now, and the string handles must be freed while the instance
    // they belong to still exists.
    if (service) DdeFreeStringHandle(inst, service);
    if (topic) DdeFreeStringHandle(inst, topic);
    DdeUninitialize(inst);
    return ok;
}

void createProgramGroup() {
    status("Creating Program Manager group and program icon.");
    std::vector<PmCommand> commands = pmCommands(szDestDir);
    // When the first command fails the rest are not tried, so an unreachable Program Manager gives
    // one error and not one for every command.
    if (!ddeCommand(commands[0].text, commands[0].reportErrors)) return;
    for (size_t i = 1; i < commands.size(); ++i) {
        bool ok = ddeCommand(commands[i].text, commands[i].reportErrors);
        // A command with reportErrors off may fail without a word; the others get this message
        // after the one from ddeCommand.
        if (!ok && commands[i].reportErrors) message(hWndMain, "Unable to create group/icon");
    }
}

std::string systemDirectory() {
    char dir[MAX_PATH] = {};
    UINT n = GetSystemDirectoryA(dir, MAX_PATH);
    // GetSystemDirectoryA returns 0 on failure and the size it needs when the buffer is too small.
    // Both cases fall back to the current directory, as ".\".
    return withTrailingBackslash(n > 0 && n < MAX_PATH ? dir : ".");
}

// The target file through the Win32 file calls.
class Win32TargetFile : public TargetFile {
public:
    bool create(const std::string& path) override {
        // CREATE_ALWAYS empties a file that already exists, and the share mode 0 keeps others from
        // opening it during the copy. No destructor closes the handle, so a successful create
        // needs a matching close.
        h_ = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        return h_ != INVALID_HANDLE_VALUE;
    }
    bool write(const uint8_t* data, size_t size, size_t& written) override {
        DWORD put = 0;
        // WriteFile counts in 32 bits, so a single call is capped at 0x10000000 bytes. The caller
        // learns from written how far it got.
        bool ok = WriteFile(h_, data, DWORD(size > 0x10000000 ? 0x10000000 : size), &put, nullptr);
        written = put;
        return ok;
    }
    bool close() override {
        bool ok = CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }
    void remove(const std::string& path) override { DeleteFileA(path.c_str()); }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Gives 0 for a file that cannot be queried, so a missing one adds nothing to the sum in
// spaceNeeded. The halves are joined as high * 2^32 + low: high 1 and low 5 make 4294967301.
uint64_t fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return 0;
    return (uint64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

// Copies one file whole; null on success, else the failure's text.
const char* copyFile(const std::string& source, const std::string& target, bool& first) {
    HANDLE in = CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return "Cannot find source file";
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(in, &size) || size.QuadPart > 0x10000000) {  // far beyond any of our files
        CloseHandle(in);
        return "Cannot read source file";
    }
    std::vector<uint8_t> block;
    try {
        block.resize(size_t(size.QuadPart));
    } catch (const std::bad_alloc&) {
        CloseHandle(in);
        return "Memory allocation failure";
    }
    size_t done = 0;
    while (done < block.size()) {
        DWORD got = 0;
        // A read of 0 bytes means the file ended before its reported size. The loop then stops,
        // and the comparison after it turns the short count into a failure. An empty source skips
        // the loop and passes with 0 equal to 0.
        if (!ReadFile(in, block.data() + done, DWORD(block.size() - done), &got, nullptr) || got == 0) break;
        done += got;
    }
    CloseHandle(in);
    if (done != block.size()) return "Cannot read source file";

    if (first) {
        status("Copying files...");
        first = false;
    }
    Win32TargetFile out;
    return writeTargetFile(out, target, block);
}

// The private profile file through the Win32 profile calls.
class Win32Profile : public Profile {
public:
    explicit Win32Profile(std::string path) : path_(std::move(path)) {}
    bool read(const std::string& section, const std::string& key, std::string& value) override {
        // Given as the default value, this tells a key that is absent from one that is present but
        // empty; a plain empty default would make them look alike.
        static const char missing[] = "\x01<missing>";
        char buf[1024] = {};
        GetPrivateProfileStringA(section.c_str(), key.c_str(), missing, buf, sizeof buf, path_.c_str());
        if (std::string(buf) == missing) return false;
        value = buf;
        return true;
    }
    void write(const std::string& section, const std::string& key, const std::string& value) override {
        WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path_.c_str());
    }
    void removeKey(const std::string& section, const std::string& key) override {
        // A null value deletes the key, where an empty string would leave it in place without a
        // value.
        WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, path_.c_str());
    }
    void removeSection(const std::string& section) override {
        // A null key deletes the section together with all its keys.
        WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, path_.c_str());
    }
    bool hasKeys(const std::string& section) override {
        char buf[256] = {};
        // With a null key the call lists the section's key names, so any count above 0 means there
        // is at least one. A list too long for the buffer is cut off but still counts.
        return GetPrivateProfileStringA(section.c_str(), nullptr, "", buf, sizeof buf, path_.c_str()) > 0;
    }

private:
    std::string path_;
};

// The settings file lives in the user's application-data folder; an older
// installation kept it in the Windows directory, from where it is taken
// over (the original stays where it was). The file to take over or to
// convert, empty when there is none; fromWindows: it is still to be copied.
std::string settingsToConvert(std::string& target, bool& fromWindows) {
    // target is filled in before the later checks, so it can hold a path even when the result is
    // empty; callers have to go by the result.
    fromWindows = false;
    char appData[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData) != S_OK) return "";
    target = std::string(appData) + "\\Kinhaven\\kinhaven.ini";
    std::string found = target;
    if (!fileExists(target)) {
        char win[MAX_PATH] = {};
        UINT n = GetWindowsDirectoryA(win, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return "";
        found = withTrailingBackslash(win) + "kinhaven.ini";
        if (!fileExists(found)) return "";
        fromWindows = true;
    }
    // Only a file already in the application-data folder is checked here. One from the Windows
    // directory is checked by convertIniFile after it has been copied.
    if (!fromWindows && !Win32Profile(found).hasKeys("General")) return "";
    return found;
}

// Run last among the installation's steps. It ends quietly when there is nothing to convert or the
// copy fails, and setup still reports success.
void convertIniFile() {
    std::string ini;
    bool fromWindows = false;
    std::string old = settingsToConvert(ini, fromWindows);
    if (old.empty()) return;
    if (fromWindows) {
        // Creates the folder part of the path, everything before the last backslash. The result is
        // not checked because the folder may exist already; if it is really missing, the copy
        // below fails.
        CreateDirectoryA(ini.substr(0, ini.find_last_of('\\')).c_str(), nullptr);
        // TRUE makes the copy fail if the target exists, so settings already in the user's folder
        // are not overwritten.
        if (!CopyFileA(old.c_str(), ini.c_str(), TRUE)) return;
    }
    Win32Profile profile(ini);
    if (!profile.hasKeys("General")) return;
    status("Converting INI file.");
    convertSettings(profile);
    // With all three names null, Windows writes its cached copy of the profile out to the file.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());  // flush
}

// What the installation will write: the files on this disk that are to be
// copied and the settings file to convert.
uint64_t spaceNeeded(uint64_t clusterBytes) {
    std::vector<uint64_t> sizes;
    for (const InstallFile& f : kInstallFiles) {
        // The same test as in runInstall's copy loop: a library already in the system directory is
        // not copied and needs no room. The two must stay in step.
        if (f.toSystemDirectory && fileExists(systemDirectory() + f.name)) continue;
        sizes.push_back(fileSize(szSourceDir + f.name));
    }
    std::string ini;
    bool fromWindows = false;
    std::string old = settingsToConvert(ini, fromWindows);
    return requiredSpace(sizes, old.empty() ? 0 : fileSize(old), clusterBytes);
}

// The common way out of runInstall. Destroying the main window leads through WM_DESTROY to
// PostQuitMessage, which ends WinMain's loop.
void endSetup() {
    if (hDlgStatus) DestroyWindow(hDlgStatus);
    hDlgStatus = nullptr;
    DestroyWindow(hWndMain);
}

// Waits with messages flowing until ms have passed since start.
void waitUntil(DWORD start, DWORD ms) {
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: from start 0xFFFFFF00 to now
        // 0x00000100 gives 0x200, or 512 ms.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        // Wakes early for input, so the loop works out the remaining time afresh on every round.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
        pumpMessages();
    }
}

// Runs the installation from start to end inside the WM_START message. The order matters: the
// directory dialog sets szDestDir, which the space check, the copying and the later steps all use.
void runInstall() {
    // Anything but 1 ends setup, which covers Cancel as well as a dialog that could not be
    // created.
    if (DialogBoxA(hInst, "PATHDLG", hWndMain, DIRPROC) != 1) {
        endSetup();
        return;
    }

    char root[] = {driveLetter(szDestDir), ':', '\\', 0};
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    uint64_t freeBytes = 0;
    // If the query fails, freeBytes stays 0 and the disk counts as full. Otherwise free clusters
    // are multiplied out: 1000 clusters of 8 sectors of 512 bytes are 4096000 bytes.
    if (GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        freeBytes = freeSpace(freeClusters, sectorsPerCluster, bytesPerSector);
    if (freeBytes < spaceNeeded(uint64_t(sectorsPerCluster) * bytesPerSector)) {
        DialogBoxA(hInst, "TOOBIGDLG", hWndMain, BOXPROC);
        endSetup();
        return;
    }

    hDlgStatus = CreateDialogA(hInst, "MSGDLG", hWndMain, MSGPROC);
    // Disabling the main window makes the modeless status box behave like a modal one. Cancel in
    // MSGPROC and the end of the copying enable it again.
    EnableWindow(hWndMain, FALSE);
    status("Initializing...");

    bool first = true;
    for (const InstallFile& f : kInstallFiles) {
        std::string target = (f.toSystemDirectory ? systemDirectory() : szDestDir) + f.name;
        // A library already in the system directory is left as it is, since other programs may be
        // using it.
        if (!(f.toSystemDirectory && fileExists(target))) {
            const char* failure = copyFile(szSourceDir + f.name, target, first);
            // A system directory closed to the user: the program finds the
            // library beside itself just as well.
            if (failure && f.toSystemDirectory && std::string(failure) == "Cannot create target file" &&
                GetLastError() == ERROR_ACCESS_DENIED)
                failure = copyFile(szSourceDir + f.name, szDestDir + f.name, first);
            if (failure) {
                message(hWndMain, failure);
                endSetup();
                return;
            }
        }
        // Gives a click on Cancel the chance to reach MSGPROC, which sets the flag tested next.
        pumpMessages();
        if (bCancel) {
            endSetup();
            return;
        }
    }

    createProgramGroup();

    // This one file stands for the old version: if it is present, all three libraries are deleted,
    // and a name that does not exist is passed over.
    std::string oldLibrary = szDestDir + "qbwro.dll";
    if (fileExists(oldLibrary)) {
        status("Removing old DLLs...");
        DWORD shown = GetTickCount();
        for (const char* name : {"qbwdb.dll", "qbwgp.dll", "qbwro.dll"}) DeleteFileA((szDestDir + name).c_str());
        // Keeps the text readable for two seconds counted from when it was shown: after 300 ms of
        // deleting, 1700 ms are still waited.
        waitUntil(shown, 2000);
    }

    // The status box stays up while the settings are converted, so that
    // their status text has somewhere to show.
    convertIniFile();
    // Cancel may have closed the box during one of the later status calls, hence the test.
    if (hDlgStatus) DestroyWindow(hDlgStatus);
    hDlgStatus = nullptr;
    EnableWindow(hWndMain, TRUE);

    DialogBoxA(hInst, "SUCCESSDLG", hWndMain, BOXPROC);
    endSetup();
}

LRESULT CALLBACK WNDPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            char path[MAX_PATH] = {};
            DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
            // A length of MAX_PATH means the path was cut short. It is then treated as empty,
            // finds no slash, and the source becomes the current directory.
            std::string self(path, n < MAX_PATH ? n : 0);
            size_t slash = self.find_last_of("\\/");
            // Keeps the slash itself, so file names can be appended directly: "D:\disk\setup.exe"
            // gives "D:\disk\".
            szSourceDir = slash == std::string::npos ? ".\\" : self.substr(0, slash + 1);
            PostMessageA(hWnd, WM_START, 0, 0);
            return 0;
        }
        case WM_START: runInstall(); return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hWnd, &ps);
            RECT rc;
            GetClientRect(hWnd, &rc);
            InflateRect(&rc, -1, -1);
            FrameRect(hdc, &rc, hBrBlue);
            if (HBITMAP bmp = LoadBitmapA(hInst, "SETUPBMP")) {
                BITMAP bm{};
                GetObjectA(bmp, sizeof bm, &bm);
                HDC mem = CreateCompatibleDC(hdc);
                HGDIOBJ old = SelectObject(mem, bmp);
                // A one-pixel frame right around the bitmap drawn at 10,10. For a width of 100 the
                // picture covers columns 10 to 109 and the frame lies on 9 and 110, as the right
                // edge of 111 is exclusive.
                RECT back = {9, 9, 11 + bm.bmWidth, 11 + bm.bmHeight};
                FrameRect(hdc, &back, hBrWhite);
                BitBlt(hdc, 10, 10, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
                // A bitmap cannot be deleted while it is selected into a device context, so the
                // old one goes back first. The picture is loaded anew for each paint, and so must
                // be freed here each time.
                SelectObject(mem, old);
                DeleteDC(mem);
                DeleteObject(bmp);
            }
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace setup_ui

using namespace setup_ui;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow) {
    hInst = hInstance;
    // Windows 3.0 lacks what setup needs; later versions report higher numbers.
    DWORD version = GetVersion();
    if (LOBYTE(LOWORD(version)) == 3 && HIBYTE(LOWORD(version)) == 0) {
        MessageBoxA(nullptr, "This application requires Windows v3.1", kCaption, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // Win32 has no previous instance handle; a named mutex tells instead.
    HANDLE running = CreateMutexA(nullptr, FALSE, "Kinhaven Setup instance");
    // GetLastError has to be read before any other call can change it. The handle stays open until
    // WinMain returns, since the name exists only while some process holds it. If no mutex could
    // be created, setup goes on without the check.
    if (running && GetLastError() == ERROR_ALREADY_EXISTS) {
        MessageBoxA(nullptr, "Program is already running", "Kinhaven", MB_OK);
        CloseHandle(running);
        return 0;
    }

    hBrBlue = CreateSolidBrush(RGB(0, 0, 255));
    hBrWhite = CreateSolidBrush(RGB(255, 255, 255));
    hBrYellow = CreateSolidBrush(RGB(255, 255, 0));

    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = setup_ui::WNDPROC;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_SETUP));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = hBrYellow;
    wc.lpszClassName = kClassName;
    int result = 0;
    if (!RegisterClassA(&wc)) {
        MessageBoxA(nullptr, "", "", MB_OK);
    } else {
        hWndMain =
            CreateWindowExA(0, kClassName, kCaption, WS_POPUP | WS_CLIPCHILDREN, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                            GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, hInstance, nullptr);
        if (!hWndMain) {
            MessageBoxA(nullptr, "", "", MB_OK);
            result = 2;
        } else {
            ShowWindow(hWndMain, nCmdShow);
            UpdateWindow(hWndMain);
            // Puts the full-screen window above the other programs' windows without moving,
            // resizing or activating it.
            SetWindowPos(hWndMain, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
            MSG msg;
            // GetMessageA gives 0 for WM_QUIT and -1 on an error; comparing with > 0 ends the loop
            // for both.
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
                // The same filter as in pumpMessages: it gives the modeless status box its Tab,
                // Enter and Esc keys.
                if (hDlgStatus && IsDialogMessageA(hDlgStatus, &msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            result = int(msg.wParam);
        }
        // A class can be unregistered only once its windows are gone, which holds here because the
        // loop ends after the main window is destroyed.
        UnregisterClassA(kClassName, hInstance);
    }
    DeleteObject(hBrBlue);
    DeleteObject(hBrWhite);
    DeleteObject(hBrYellow);
    if (running) CloseHandle(running);
    return result;
}
