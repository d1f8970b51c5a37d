// kinhaven.hlp opened by the system's help viewer through WinHelp: at the
// contents, at each dialog's context number and through its keyword index.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "reslib/resource_ids.h"
#include "win/harness.h"
#include "win/remote_windows.h"

using kh::test::remoteText;

namespace {

struct ViewerFind {
    const char* className;
    HWND found;
};
BOOL CALLBACK findViewerChild(HWND hWnd, LPARAM lp) {
    auto* f = reinterpret_cast<ViewerFind*>(lp);
    char cls[64] = {};
    GetClassNameA(hWnd, cls, sizeof cls);
    if (_strnicmp(cls, f->className, strlen(f->className)) != 0 || !IsWindowVisible(hWnd)) return TRUE;
    f->found = hWnd;
    return FALSE;
}

// The viewer's main window (of whichever process shows it).
HWND viewerWindow() { return FindWindowA("MS_WINHELP", nullptr); }

// The text the viewer shows: its rich-text child.
std::string viewerText() {
    HWND main = viewerWindow();
    if (!main || !IsWindowVisible(main)) return "";
    ViewerFind f{"RichEdit", nullptr};
    EnumChildWindows(main, findViewerChild, reinterpret_cast<LPARAM>(&f));
    return f.found ? remoteText(f.found) : "";
}

// Polls until the viewer shows a text starting with the topic's title.
bool showsTopic(const std::string& title, std::string& seen, int timeoutMs = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        seen = viewerText();
        if (seen.rfind(title, 0) == 0) return true;
        Sleep(20);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

class HelpViewer : public kh::test::ProgramTest {
protected:
    void SetUp() override {
        char cwd[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, cwd);
        help = std::string(cwd) + "\\kinhaven.hlp";
        ASSERT_NE(GetFileAttributesA(help.c_str()), INVALID_FILE_ATTRIBUTES) << "run from the distribution folder";
        owner = CreateWindowA("STATIC", "help owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        // A viewer left open may hold an older copy of the file.
        if (HWND v = viewerWindow()) {
            WinHelpA(owner, help.c_str(), HELP_QUIT, 0);
            ASSERT_TRUE(kh::test::waitFor([&] { return !IsWindow(v); }, 10000));
        }
    }
    void TearDown() override {
        ProgramTest::TearDown();
        if (HWND v = viewerWindow()) {
            WinHelpA(owner, help.c_str(), HELP_QUIT, 0);
            kh::test::waitFor([&] { return !IsWindow(v); }, 10000);
        }
        DestroyWindow(owner);
    }
    std::string help;
    HWND owner = nullptr;
};

TEST_F(HelpViewer, OpensAtContentsAndAtEachDialogsContextNumber) {
    std::string seen;
    ASSERT_TRUE(WinHelpA(owner, help.c_str(), HELP_CONTENTS, 0));
    EXPECT_TRUE(showsTopic("Kinhaven Help Contents", seen)) << seen;
    EXPECT_NE(seen.find("Getting Started"), std::string::npos);

    const struct {
        DWORD context;
        const char* title;
    } topics[] = {
        {IDH_CONFIG, "Configuration and Page Setup"},
        {IDH_FAMILY, "The Family Record"},
        {IDH_MARRIAGE, "Linking a Husband and Wife"},
        {IDH_PARENT, "Linking Parents and a Child"},
        {IDH_PERSON, "The Person Dialog"},
        {IDH_UNLINK, "Removing a Link"},
        {IDH_ABOUT, "About Kinhaven"},
        {IDH_DELETE, "Delete Person"},
        {IDH_DESCENDANTS, "Show Descendants of"},
        {IDH_FIND, "Find Person"},
        {IDH_PEDIGREE, "Show Pedigree of"},
        {IDH_RESTORE, "Restore Deleted Person"},
        {IDH_PRINT_RANGE, "Printing a Range of Persons"},
        {IDH_PICTURE, "Pictures"},
        {IDH_OPEN, "Opening a File"},
        {IDH_SAVE_AS, "Save File As"},
        {IDH_MERGE, "Merging a Second Family File"},
        {IDH_FONT, "Chart Fonts"},
        {IDH_PRINT, "The Print Dialog"},
        {IDH_PICTURE_FILE, "Choosing a Picture File"},
        {IDH_PRINTING, "While a Report Prints"},
        {IDH_GETTINGSTARTED, "Getting Started"},  // for viewers that ignore keyword requests
    };
    for (const auto& t : topics) {
        ASSERT_TRUE(WinHelpA(owner, help.c_str(), HELP_CONTEXT, t.context)) << t.context;
        EXPECT_TRUE(showsTopic(t.title, seen)) << t.context << " shows: " << seen.substr(0, 80);
    }

    HWND v = viewerWindow();
    ASSERT_TRUE(WinHelpA(owner, help.c_str(), HELP_QUIT, 0));
    EXPECT_TRUE(kh::test::waitFor([&] { return !IsWindow(v); }, 10000));
}

// The viewer's index lists the file's keywords; choosing "getting started"
// opens that topic. (The viewer under Wine ignores HELP_KEY, so the index
// is driven the way a user would.)
TEST_F(HelpViewer, KeywordIndexLeadsToGettingStarted) {
    std::string seen;
    ASSERT_TRUE(WinHelpA(owner, help.c_str(), HELP_CONTENTS, 0));
    ASSERT_TRUE(showsTopic("Kinhaven Help Contents", seen)) << seen;
    HWND main = viewerWindow();
    DWORD viewerPid = 0;
    GetWindowThreadProcessId(main, &viewerPid);

    HWND indexButton = nullptr;
    EnumChildWindows(
        main,
        [](HWND h, LPARAM lp) -> BOOL {
            char cls[32] = {};
            GetClassNameA(h, cls, sizeof cls);
            if (lstrcmpiA(cls, "Button") == 0 && remoteText(h) == "&Index") {
                *reinterpret_cast<HWND*>(lp) = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&indexButton));
    ASSERT_NE(indexButton, nullptr);
    PostMessageA(indexButton, BM_CLICK, 0, 0);

    // The index sheet: a dialog of the viewer holding the keyword list.
    HWND list = nullptr;
    HWND sheet = nullptr;
    ASSERT_TRUE(kh::test::waitFor([&] {
        struct Args {
            DWORD pid;
            HWND sheet;
        } a{viewerPid, nullptr};
        EnumWindows(
            [](HWND h, LPARAM lp) -> BOOL {
                auto* a = reinterpret_cast<Args*>(lp);
                DWORD pid = 0;
                GetWindowThreadProcessId(h, &pid);
                char cls[32] = {};
                GetClassNameA(h, cls, sizeof cls);
                if (pid == a->pid && IsWindowVisible(h) && lstrcmpA(cls, "#32770") == 0) {
                    a->sheet = h;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&a));
        if (!a.sheet) return false;
        ViewerFind f{"ListBox", nullptr};
        EnumChildWindows(a.sheet, findViewerChild, reinterpret_cast<LPARAM>(&f));
        sheet = a.sheet;
        list = f.found;
        return list && kh::test::remoteSend(list, LB_GETCOUNT, 0, 0) > 0;
    }));
    LRESULT item =
        kh::test::remoteSend(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("getting started"));
    ASSERT_NE(item, LB_ERR);
    kh::test::remoteSend(list, LB_SETCURSEL, WPARAM(item), 0);
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_TRUE(showsTopic("Getting Started", seen)) << seen.substr(0, 80);
}

}  // namespace

// kinhaven.exe started from another folder than its own (as from a menu
// entry, or after a file dialog has moved the current folder) finds its help
// file for the Help menu, the "Getting Started" button and F1 in a dialog of
// its own and in a system dialog.
TEST_F(HelpViewer, ProgramFindsItsHelpFileFromAnyCurrentFolder) {
    char tmp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, tmp);
    std::string elsewhere = std::string(tmp) + "kh_help_cwd";
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    ASSERT_EQ(GetFileAttributesA((elsewhere + "\\kinhaven.hlp").c_str()), INVALID_FILE_ATTRIBUTES);
    std::string dist = help.substr(0, help.find_last_of('\\'));

    // The program writes its settings on exit; put back what was there.
    char appData[MAX_PATH] = {};
    GetEnvironmentVariableA("APPDATA", appData, MAX_PATH);
    std::string ini = std::string(appData) + "\\Kinhaven\\kinhaven.ini";
    std::string saved;
    bool hadIni = false;
    if (FILE* f = fopen(ini.c_str(), "rb")) {
        hadIni = true;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) saved.append(buf, n);
        fclose(f);
    }

    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string exe = dist + "\\kinhaven.exe";
    std::string cmd = "\"" + exe + "\"";
    ASSERT_TRUE(
        CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, elsewhere.c_str(), &si, &pi));
    HWND program = nullptr;
    EXPECT_TRUE(kh::test::waitFor(
        [&] {
        program = FindWindowA("KINHAVEN", nullptr);
        return program && IsWindowVisible(program);
        },
        20000));
    if (program) {
        std::string seen;
        PostMessageA(program, WM_COMMAND, MAKEWPARAM(IDM_HELPCONTENTS, 0), 0);  // also the HLP button
        EXPECT_TRUE(showsTopic("Kinhaven Help Contents", seen)) << seen.substr(0, 80);
        PostMessageA(program, WM_COMMAND, MAKEWPARAM(ID_GETTINGSTARTED, BN_CLICKED), 0);
        EXPECT_TRUE(showsTopic("Getting Started", seen)) << seen.substr(0, 80);

        // F1 in a modal dialog of the program and in the system's file dialog.
        const struct {
            int command;
            const char* topic;
        } f1Cases[] = {{IDM_CONFIG, "Configuration and Page Setup"}, {IDM_OPEN, "Opening a File"}};
        for (const auto& f1 : f1Cases) {
            PostMessageA(program, WM_COMMAND, MAKEWPARAM(f1.command, 0), 0);
            HWND dlg = nullptr;
            EXPECT_TRUE(kh::test::waitFor(
                [&] {
                dlg = GetLastActivePopup(program);
                return dlg && dlg != program && IsWindowVisible(dlg);
                },
                15000))
                << f1.topic;
            if (dlg && dlg != program) {
                PostMessageA(GetDlgItem(dlg, IDOK), WM_KEYDOWN, VK_F1, 0);
                EXPECT_TRUE(showsTopic(f1.topic, seen)) << seen.substr(0, 80);
                kh::test::pressButton(dlg, IDCANCEL);
            }
            kh::test::waitFor([&] { return GetLastActivePopup(program) == program; }, 10000);
        }
        PostMessageA(program, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);  // also closes the viewer
    }
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (hadIni) {
        if (FILE* f = fopen(ini.c_str(), "wb")) {
            fwrite(saved.data(), 1, saved.size(), f);
            fclose(f);
        }
    } else {
        DeleteFileA(ini.c_str());
    }
    RemoveDirectoryA(elsewhere.c_str());
}
