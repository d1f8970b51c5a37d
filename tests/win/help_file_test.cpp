// kinhaven.hlp opened by the system's help viewer through WinHelp: at the
// contents, at each dialog's context number and through its keyword index.
#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <chrono>
#include <string>

#include "reslib/resource_ids.h"
#include "win/harness.h"
#include "win/remote_windows.h"
#include "win/shell/app_state.h"
#include "win/shell/settings_file.h"
#include "win/shell/startup.h"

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
        {41005, "Settings and Page Setup"}, {41012, "The Family Record"},
        {41017, "Linking a Husband and Wife"}, {41021, "Linking Parents and a Child"},
        {41022, "Entering a Person"}, {41025, "Removing a Link"},
        {41000, "Getting Started"},  // for viewers that ignore keyword requests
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
    EnumChildWindows(main, [](HWND h, LPARAM lp) -> BOOL {
        char cls[32] = {};
        GetClassNameA(h, cls, sizeof cls);
        if (lstrcmpiA(cls, "Button") == 0 && remoteText(h) == "&Index") {
            *reinterpret_cast<HWND*>(lp) = h;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&indexButton));
    ASSERT_NE(indexButton, nullptr);
    PostMessageA(indexButton, BM_CLICK, 0, 0);

    // The index sheet: a dialog of the viewer holding the keyword list.
    HWND list = nullptr;
    HWND sheet = nullptr;
    ASSERT_TRUE(kh::test::waitFor([&] {
        struct Args { DWORD pid; HWND sheet; } a{viewerPid, nullptr};
        EnumWindows([](HWND h, LPARAM lp) -> BOOL {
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
        }, reinterpret_cast<LPARAM>(&a));
        if (!a.sheet) return false;
        ViewerFind f{"ListBox", nullptr};
        EnumChildWindows(a.sheet, findViewerChild, reinterpret_cast<LPARAM>(&f));
        sheet = a.sheet;
        list = f.found;
        return list && kh::test::remoteSend(list, LB_GETCOUNT, 0, 0) > 0;
    }));
    LRESULT item = kh::test::remoteSend(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("getting started"));
    ASSERT_NE(item, LB_ERR);
    kh::test::remoteSend(list, LB_SETCURSEL, WPARAM(item), 0);
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_TRUE(showsTopic("Getting Started", seen)) << seen.substr(0, 80);
}

}  // namespace

// The program's "Getting Started" button opens that topic.
TEST_F(HelpViewer, GettingStartedButtonOpensItsTopic) {
    char buf[MAX_PATH];
    GetTempPathA(sizeof buf, buf);
    freshSettings(std::string(buf) + "kh_help_test.ini");
    ASSERT_NO_FATAL_FAILURE(start());
    SendMessageA(main, WM_COMMAND, MAKEWPARAM(ID_GETTINGSTARTED, BN_CLICKED), 0);
    std::string seen;
    EXPECT_TRUE(showsTopic("Getting Started", seen)) << seen.substr(0, 80);
    EXPECT_TRUE(kh::win::gApp->bHelpUsed);
}
