// Error reports and the resource library, for real under Wine.
#include <gtest/gtest.h>

#include "core/shell/error_text.h"
#include "win/harness.h"
#include "win/base/app_state.h"
#include "win/app/startup.h"
#include "win/base/win_ports.h"

using namespace kh;
using namespace kh::test;

namespace {

class ResourceLibrary : public LibraryTest {};

TEST_F(ResourceLibrary, MonthListsLoadFromTheLibrary) {
    win::LibraryStrings s(lib);
    EXPECT_EQ(s.get(89), "Jan /Feb /Mar /Apr /May /Jun /Jul /Aug /Sep /Oct /Nov /Dec ");
    // Eighteen characters cover the first two entries: "January " is 8, the slash 1 and "February
    // " 9.
    EXPECT_EQ(s.get(90).substr(0, 18), "January /February ");
    // The library's table is the same list the core is built with.
    BuiltinStrings builtin;
    for (int id : {5, 26, 34, 35, 38, 45, 92, 93}) EXPECT_EQ(s.get(id), builtin.get(id)) << id;
    EXPECT_EQ(s.get(3), "");
}

TEST_F(ResourceLibrary, MenuKinhavenHasExit) {
    HMENU menu = LoadMenuA(lib, "KINHAVEN");
    ASSERT_NE(menu, nullptr);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_GE(GetMenuState(file, 1064, MF_BYCOMMAND), 0u);
    EXPECT_NE(GetMenuState(file, 1064, MF_BYCOMMAND), UINT(-1));
    // A menu from LoadMenu that is attached to no window must be destroyed by hand; its submenu
    // goes with it.
    DestroyMenu(menu);
}

TEST_F(ResourceLibrary, FatalErrorShowsItsTextInAMessageBox) {
    win::AppState state;
    state.hResLib = lib;
    win::gApp = &state;
    SeenBox box;
    {
        // FatalError blocks in its message box, so the helper must be running first. Leaving the
        // inner scope joins it, so box is complete before the checks read it.
        Helper h = answerMessageBox(box, IDOK);
        win::errors().FatalError(35, "settabid", 48, false);
    }
    // state is a local, so gApp is cleared before the ASSERT below can return early and leave it
    // dangling.
    win::gApp = nullptr;
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.caption, "Kinhaven");
    EXPECT_EQ(box.text, "A memory block cannot be locked.\n\nFile: settabid\n\nLine: 48");
}

TEST(StartUp, MissingLibraryIsReportedWithTheLoaderError) {
    SeenBox box;
    HINSTANCE lib;
    {
        Helper h = answerMessageBox(box, IDOK);
        lib = win::loadResourceLibrary("NOSUCHRL.DLL");
    }
    EXPECT_EQ(lib, nullptr);
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.caption, "Kinhaven");
    EXPECT_EQ(box.text, "Cannot load KINHAVRL.DLL, error: 126");  // ERROR_MOD_NOT_FOUND
}

TEST(StartUp, MainWindowOpensTitledKinhavenAndClosesCleanly) {
    int exitCode = -1;
    ASSERT_TRUE(win::startup(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL, exitCode));
    HWND main = win::gApp->hWndMain;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(windowText(main), "Kinhaven");
    char cls[32] = {};
    GetClassNameA(main, cls, sizeof cls);
    EXPECT_STREQ(cls, "KINHAVEN");
    // Copied into a string because the name is needed again after shutdown.
    std::string work = win::gApp->collection->workFileName;
    EXPECT_NE(work.find("qbw"), std::string::npos);
    EXPECT_NE(GetFileAttributesA(work.c_str()), INVALID_FILE_ATTRIBUTES);

    // A second start finds the first and ends at once.
    int second = -1;
    // Kept so that gApp can be put back after the second call, before the exit command and
    // shutdown rely on it.
    win::AppState* first = win::gApp;
    EXPECT_FALSE(win::startup(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL, second));
    EXPECT_EQ(second, 0);
    win::gApp = first;

    // Posted, so the loop below handles it; 1064 is the command looked up in the KINHAVEN menu
    // above. The loop ends when GetMessage returns 0 for WM_QUIT or -1 for an error.
    PostMessageA(main, WM_COMMAND, 1064, 0);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    EXPECT_FALSE(IsWindow(main));
    win::shutdown();
    EXPECT_EQ(GetFileAttributesA(work.c_str()), INVALID_FILE_ATTRIBUTES) << "work file deleted at exit";
}

}  // namespace
