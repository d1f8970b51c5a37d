// setup.exe run for real from a copy of the distribution folder, driven from
// the test: its dialogs are found among the child process's windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win/harness.h"
#include "win/remote_windows.h"

using kh::test::pressButton;
using kh::test::remoteStatics;
using kh::test::remoteText;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string env(const char* name) {
    char buf[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableA(name, buf, MAX_PATH);
    return n > 0 && n < MAX_PATH ? buf : "";
}

void removeTree(const std::string& dir) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = dir + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

// Keeps a file's content (or its absence) and puts it back afterwards.
class SavedFile {
public:
    explicit SavedFile(std::string path) : path_(std::move(path)), had_(exists(path_)) {
        if (had_) bytes_ = readFile(path_);
    }
    ~SavedFile() {
        if (had_)
            writeFile(path_, bytes_);
        else
            DeleteFileA(path_.c_str());
    }

private:
    std::string path_;
    bool had_;
    std::string bytes_;
};

struct FindArgs {
    DWORD pid;
    int controlId;     // a control the window must have, 0 for any
    const char* text;  // a static text it must contain, null for any
    HWND found;
};
BOOL CALLBACK findProc(HWND hWnd, LPARAM lp) {
    auto* a = reinterpret_cast<FindArgs*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    char cls[64] = {};
    GetClassNameA(hWnd, cls, sizeof cls);
    if (pid != a->pid || !IsWindowVisible(hWnd) || lstrcmpA(cls, "#32770") != 0) return TRUE;
    if (a->controlId && !GetDlgItem(hWnd, a->controlId)) return TRUE;
    if (a->text && remoteStatics(hWnd).find(a->text) == std::string::npos) return TRUE;
    a->found = hWnd;
    return FALSE;
}
HWND findDialog(DWORD pid, int controlId, const char* text) {
    FindArgs a{pid, controlId, text, nullptr};
    EnumWindows(findProc, reinterpret_cast<LPARAM>(&a));
    return a.found;
}

// One run of setup.exe as a child process.
class SetupRun {
public:
    explicit SetupRun(const std::string& exe) {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        std::string cmd = "\"" + exe + "\"";
        started_ = CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_);
    }
    ~SetupRun() {
        if (!started_) return;
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 99);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }
    bool started() const { return started_; }
    DWORD pid() const { return pi_.dwProcessId; }

    // Waits for a dialog of setup; message boxes that are not the one
    // waited for are recorded and answered so that setup goes on.
    HWND waitDialog(int controlId, const char* text, int timeoutMs = 20000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (HWND h = findDialog(pid(), controlId, text)) return h;
            if (WaitForSingleObject(pi_.hProcess, 20) == WAIT_OBJECT_0) return nullptr;
        }
        return nullptr;
    }
    // The text of a message box (a dialog with the static text) and presses OK.
    std::string answerBox(const char* text) {
        HWND box = waitDialog(0, text);
        if (!box) return "<no box>";
        std::string seen = remoteText(box) + ": " + remoteStatics(box);
        pressButton(box, IDOK);
        waitGone(box);
        return seen;
    }
    void waitGone(HWND h) {
        for (int i = 0; i < 500 && IsWindow(h) && IsWindowVisible(h); ++i) Sleep(10);
    }
    // Waits for the end; the exit code, or -1 after the time limit.
    long exitCode(int timeoutMs = 20000) {
        if (WaitForSingleObject(pi_.hProcess, DWORD(timeoutMs)) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(pi_.hProcess, &code);
        return long(code);
    }

private:
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
};

class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, cwd);
        dist = cwd;
        ASSERT_TRUE(exists(dist + "\\setup.exe")) << "run from the distribution folder";
        char tmp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, tmp);
        root = std::string(tmp) + "kh_setup_" + std::to_string(GetCurrentProcessId());
        removeTree(root);
        ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
        disk = root + "\\disk";
        CreateDirectoryA(disk.c_str(), nullptr);
        for (const char* f : kDistFiles)
            ASSERT_TRUE(CopyFileA((dist + "\\" + f).c_str(), (disk + "\\" + f).c_str(), FALSE)) << f;
        char sys[MAX_PATH] = {};
        GetSystemDirectoryA(sys, MAX_PATH);
        systemCtl3d = std::string(sys) + "\\ctl3dv2.dll";
        iniFolder = env("APPDATA") + "\\Kinhaven";
        ini = iniFolder + "\\kinhaven.ini";
        CreateDirectoryA(iniFolder.c_str(), nullptr);
        programs = env("APPDATA") + "\\Microsoft\\Windows\\Start Menu\\Programs\\Kinhaven";
    }
    void TearDown() override {
        if (groupCreated) closeGroupWindow();
        removeTree(root);
        removeTree(programs);
    }
    // Under Wine, creating the group opens a shell window showing it, in a
    // process that would hold the test's output open; close it.
    static void closeGroupWindow() {
        HWND shown = nullptr;
        kh::test::waitFor(
            [&] {
            EnumWindows(
                [](HWND h, LPARAM lp) -> BOOL {
                    char cls[64] = {};
                    GetClassNameA(h, cls, sizeof cls);
                    if (lstrcmpA(cls, "ExplorerWClass") != 0 || remoteText(h) != "Kinhaven") return TRUE;
                    *reinterpret_cast<HWND*>(lp) = h;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&shown));
            return shown != nullptr;
            },
            10000);
        if (!shown) return;
        PostMessageA(shown, WM_CLOSE, 0, 0);
        kh::test::waitFor([&] { return !IsWindow(shown); }, 10000);
    }

    // Runs setup into dest and answers its dialogs up to the success box;
    // what it saw goes into the test's failures.
    void install(const std::string& dest, const std::string& badDrivePath = "") {
        SetupRun run(disk + "\\setup.exe");
        ASSERT_TRUE(run.started());
        groupCreated = true;
        HWND path = run.waitDialog(1010, nullptr);
        ASSERT_NE(path, nullptr) << "no PATHDLG";
        std::string texts = remoteStatics(path);
        EXPECT_NE(texts.find("Setup will copy Kinhaven files into the following directory."), std::string::npos);
        EXPECT_NE(texts.find("You may specify a different directory if you wish."), std::string::npos);
        EXPECT_EQ(remoteText(GetDlgItem(path, 1010)), "C:\\KINHAVEN");
        if (!badDrivePath.empty()) {
            kh::test::remoteSend(GetDlgItem(path, 1010), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(badDrivePath.c_str()));
            pressButton(path, IDOK);
            EXPECT_EQ(run.answerBox("Invalid drive"), "Kinhaven Setup: Invalid drive");
        }
        kh::test::remoteSend(GetDlgItem(path, 1010), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(dest.c_str()));
        pressButton(path, IDOK);
        HWND done = run.waitDialog(0, "Setup Succeeded!", 30000);
        if (!done) {
            // Whatever setup shows instead is the reason.
            HWND other = findDialog(run.pid(), 0, nullptr);
            FAIL() << "no success dialog; showing: " << (other ? remoteStatics(other) : "nothing");
        }
        EXPECT_EQ(remoteText(done), "Kinhaven Setup");
        pressButton(done, IDOK);
        EXPECT_EQ(run.exitCode(), 0);
    }

    static constexpr const char* kDistFiles[] = {"kinhaven.exe", "kinhavrl.dll", "kinhaven.hlp", "ctl3dv2.dll",
                                                 "setup.exe"};
    std::string dist, root, disk, systemCtl3d, iniFolder, ini, programs;
    bool groupCreated = false;
};

std::string profile(const std::string& ini, const char* section, const char* key) {
    char buf[512] = {};
    GetPrivateProfileStringA(section, key, "<none>", buf, sizeof buf, ini.c_str());
    return buf;
}

TEST_F(Setup, InstallsIntoANewNestedDirectoryAndConvertsOldSettings) {
    SavedFile keepCtl3d(systemCtl3d), keepIni(ini);
    DeleteFileA(systemCtl3d.c_str());
    writeFile(ini,
              "[General]\r\nWinPos=10,20,600,400\r\nMinResPM=1\r\nSaveWin=1\r\nBySurname=0\r\n"
              "[UserFields]\r\nUsrFld1=\r\nUsrFld2=Religion\r\n"
              "[MostRecentFiles]\r\nFile1=C:\\a.kdf\r\nFile2=C:\\b.kdf\r\n");
    std::string dest = root + "\\apps\\family\\kinhaven";
    ASSERT_FALSE(exists(root + "\\apps"));

    // A drive letter with no drive behind it is refused first.
    std::string bad;
    DWORD drives = GetLogicalDrives();
    for (char d = 'Y'; d > 'D'; --d)
        if (!(drives & (1u << (d - 'A')))) {
            bad = std::string(1, d) + ":\\KINHAVEN";
            break;
        }
    ASSERT_FALSE(bad.empty());
    install(dest, bad);

    for (const char* f : {"kinhaven.exe", "kinhavrl.dll", "kinhaven.hlp"})
        EXPECT_EQ(readFile(dest + "\\" + f), readFile(dist + "\\" + f)) << f;
    EXPECT_FALSE(exists(dest + "\\ctl3dv2.dll"));
    EXPECT_EQ(readFile(systemCtl3d), readFile(dist + "\\ctl3dv2.dll"));
    EXPECT_FALSE(exists(dest + "\\setup.exe"));

    // The Program Manager group: under Wine a Start Menu folder with links.
    EXPECT_TRUE(exists(programs + "\\Kinhaven.lnk"));
    EXPECT_TRUE(exists(programs + "\\Kinhaven Help.lnk"));

    EXPECT_EQ(profile(ini, "General", "WinPos"), "<none>");
    EXPECT_EQ(profile(ini, "Setup", "wp"), "10,20,600,400");
    EXPECT_EQ(profile(ini, "Setup", "mp"), "1");
    EXPECT_EQ(profile(ini, "Setup", "sw"), "1");
    EXPECT_EQ(profile(ini, "Setup", "bs"), "0");
    EXPECT_EQ(profile(ini, "Setup", "al"), "<none>");  // missing before: the default holds
    EXPECT_EQ(profile(ini, "UserFields", "f1"), "0");
    EXPECT_EQ(profile(ini, "UserFields", "c1"), "");
    EXPECT_EQ(profile(ini, "UserFields", "f2"), "1");
    EXPECT_EQ(profile(ini, "UserFields", "c2"), "Religion");
    EXPECT_EQ(profile(ini, "UserFields", "UsrFld2"), "<none>");
    EXPECT_EQ(profile(ini, "Files", "1"), "C:\\a.kdf");
    EXPECT_EQ(profile(ini, "Files", "2"), "C:\\b.kdf");
    EXPECT_EQ(profile(ini, "MostRecentFiles", "File1"), "<none>");
}

TEST_F(Setup, LeavesAnInstalledLibraryAndCurrentSettingsAloneAndRemovesOldLibraries) {
    SavedFile keepCtl3d(systemCtl3d), keepIni(ini);
    writeFile(systemCtl3d, "an older ctl3dv2.dll");
    const std::string current = "[Setup]\r\ndf=1161\r\n[MostRecentFiles]\r\nFile1=C:\\a.kdf\r\n";
    writeFile(ini, current);
    std::string dest = root + "\\existing";
    CreateDirectoryA(dest.c_str(), nullptr);
    for (const char* f : {"qbwdb.dll", "qbwgp.dll", "qbwro.dll", "qbwkeep.dll"}) writeFile(dest + "\\" + f, "old");

    auto start = std::chrono::steady_clock::now();
    install(dest + "\\");
    auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(readFile(systemCtl3d), "an older ctl3dv2.dll");
    EXPECT_EQ(readFile(ini), current);
    for (const char* f : {"qbwdb.dll", "qbwgp.dll", "qbwro.dll"}) EXPECT_FALSE(exists(dest + "\\" + f)) << f;
    EXPECT_TRUE(exists(dest + "\\qbwkeep.dll"));
    EXPECT_GE(took, std::chrono::seconds(2));  // the removal notice stays up two seconds
    EXPECT_EQ(readFile(dest + "\\kinhaven.exe"), readFile(dist + "\\kinhaven.exe"));
}

// A path through a file is refused; a disk missing a file ends the
// installation after one message, keeping what was already copied.
TEST_F(Setup, InvalidPathAndMissingSourceFile) {
    DeleteFileA((disk + "\\kinhavrl.dll").c_str());
    writeFile(root + "\\afile", "x");
    std::string dest = root + "\\partial";
    SetupRun run(disk + "\\setup.exe");
    ASSERT_TRUE(run.started());
    HWND path = run.waitDialog(1010, nullptr);
    ASSERT_NE(path, nullptr);
    std::string through = root + "\\afile\\sub";
    kh::test::remoteSend(GetDlgItem(path, 1010), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(through.c_str()));
    pressButton(path, IDOK);
    EXPECT_EQ(run.answerBox("Invalid path"), "Kinhaven Setup: Invalid path");
    kh::test::remoteSend(GetDlgItem(path, 1010), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(dest.c_str()));
    pressButton(path, IDOK);
    EXPECT_EQ(run.answerBox("Cannot find source file"), "Kinhaven Setup: Cannot find source file");
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(readFile(dest + "\\kinhaven.exe"), readFile(dist + "\\kinhaven.exe"));
    EXPECT_FALSE(exists(dest + "\\kinhavrl.dll"));
    EXPECT_FALSE(exists(programs));
}

// Needs a drive with more than the 372 000 bytes of the file table free but
// less than the disk's files take, named by KH_SMALL_DRIVE (scripts/test.sh
// maps "S:" to a 512 KB tmpfs when it may mount one). The check must count the
// real files: passing it and then running out of room would leave a
// truncated kinhaven.exe behind.
TEST_F(Setup, TooLittleSpaceEndsBeforeCopying) {
    std::string small = env("KH_SMALL_DRIVE");
    if (small.empty()) GTEST_SKIP() << "KH_SMALL_DRIVE not set";
    std::string dest = small + "\\kinhaven_space_test";
    SetupRun run(disk + "\\setup.exe");
    ASSERT_TRUE(run.started());
    HWND path = run.waitDialog(1010, nullptr);
    ASSERT_NE(path, nullptr);
    kh::test::remoteSend(GetDlgItem(path, 1010), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(dest.c_str()));
    pressButton(path, IDOK);
    HWND box = run.waitDialog(0, "You do not have enough disk space to install all of the Kinhaven files.");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(
        remoteStatics(box).find("Please remove some files from your disk or change your installation destination."),
        std::string::npos);
    EXPECT_EQ(remoteText(GetDlgItem(box, IDOK)), "O&K");
    pressButton(box, IDOK);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_FALSE(exists(dest + "\\kinhaven.exe"));
    removeTree(dest);
}

}  // namespace
