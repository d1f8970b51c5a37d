// The application shell under Wine: start-up, child windows, menu, settings
// file, file commands through the real common dialogs, toolbar, spin control
// and the family dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/shell/toolbar.h"
#include "reslib/resource_ids.h"
#include "win/editing/family_dialog.h"
#include "core/data/kdf_fixtures.h"
#include "win/base/picture_win.h"
#include "win/harness.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/app/file_commands.h"
#include "win/base/settings_file.h"
#include "win/app/startup.h"
#include "win/base/win_ports.h"
#include "win/tree/tree_procs.h"

using namespace kh;
using namespace kh::test;

namespace {

// The folder name is fixed, so files from earlier tests and earlier runs can still be there:
// CreateDirectoryA failing because the folder exists is ignored. A test that needs a file to be
// absent must delete it first. The result ends with a backslash, so callers append a bare file
// name.
std::string tempDir() {
    char buf[MAX_PATH];
    GetTempPathA(sizeof buf, buf);
    std::string dir = std::string(buf) + "khshell\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

// The buffer starts zeroed, so a window that does not exist gives an empty string and the
// comparison in the test fails instead of reading leftover bytes.
std::string className(HWND h) {
    char cls[64] = {};
    GetClassNameA(h, cls, sizeof cls);
    return cls;
}

// Reads by position, as the recent file entries are looked up from the end of the menu. A position
// past the end leaves the zeroed buffer and gives "". The longest path fits: 259 characters and
// the four of "&1: " make 263, below 300.
std::string menuText(HMENU menu, UINT pos) {
    char buf[300] = {};
    GetMenuStringA(menu, pos, buf, sizeof buf, MF_BYPOSITION);
    return buf;
}

// An id that is not in the menu counts as grayed too, because GetMenuState then returns -1, which
// has the MF_GRAYED bit set. With MF_BYCOMMAND the search goes into the submenus as well.
bool grayed(int id) { return (GetMenuState(win::gApp->hMenu, UINT(id), MF_BYCOMMAND) & MF_GRAYED) != 0; }

// Sets the file name of a common file dialog and presses OK.
Helper answerFileDialog(const char* title, std::string path, bool* seen = nullptr) {
    // The path is captured by value because the helper goes on working after this function has
    // returned. The title and seen are captured as pointers, so what they point to must outlive
    // the helper.
    return Helper([title, path, seen] {
        HWND d = waitForTopLevel("#32770", title);
        if (!d) return;
        if (seen) *seen = true;
        HWND edit = GetDlgItem(d, 1148);  // the file name combo box
        // A dialog without control 1148 is given its file name through 1152 instead.
        if (!edit) edit = GetDlgItem(d, 1152);
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        pressButton(d, IDOK);
    });
}

// The fixture prepares the folder and the settings file but leaves start() to each test, because
// several tests write settings that must be in place before start-up. Commands are sent
// synchronously and stay inside a modal dialog until it ends, so the Helper that answers the
// dialog has to be created before the command is sent.
class Shell : public ProgramTest {
protected:
    void SetUp() override {
        dir = tempDir();
        freshSettings(dir + "kinhaven.ini");
    }
    // Sent and not posted: the call returns when the command has finished, its dialogs included,
    // so a test can check the outcome on the next line. It also keeps a path passed in lParam
    // (IDM_OPENFILE) valid for as long as the handler runs.
    void command(int id, LPARAM lParam = 0) { SendMessageA(main, WM_COMMAND, WPARAM(id), lParam); }
    // New family through the family dialog.
    void newFamily(const char* name) {
        // Expects no unsaved changes. With a modified family, IDM_NEW asks its question first,
        // under the title "New File", and this helper would wait for "New Family" in vain. Tests
        // that create a second family clear the modified flag before calling this.
        Helper h([name] {
            HWND d = waitForTopLevel("#32770", "New Family");
            if (!d) return;
            SendMessageA(GetDlgItem(d, IDC_FAMNAME), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
            pressButton(d, IDOK);
        });
        command(IDM_NEW);
    }
    void saveAs(const std::string& path) {
        // The target is removed first, so the dialog meets no file left by an earlier run.
        DeleteFileA(path.c_str());
        bool seen = false;
        {
            // The inner block ends the helper's life before seen is read below.
            Helper h = answerFileDialog("Save File As", path, &seen);
            command(IDM_SAVEAS);
        }
        // A failed ASSERT leaves just this function, not the calling test, which then goes on with
        // no file saved.
        ASSERT_TRUE(seen);
    }

    std::string dir;
};

// Checks the window classes, the children of the main window and their places, then a second start
// within the same process. The expected places are worked out from the bitmaps in the resource
// library, so other bitmap sizes need no change here.
TEST_F(Shell, ChildWindowsClassesAndToolbar) {
    start();
    struct {
        const char* name;
        UINT style;
        int extra;
    } classes[] = {{"KINHAVEN", CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW, 0},
                   {"KINHAVEN03", CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW, 4},
                   {"KINHAVEN02", CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW, 0},
                   {"KINHAVEN01", CS_DBLCLKS | CS_BYTEALIGNWINDOW, 4},
                   {"KINHAVEN04", CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW, win::kPaneExtra},
                   {"KINHAVEN05", CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW | CS_GLOBALCLASS, win::kSpinExtra}};
    for (auto& c : classes) {
        WNDCLASSA wc{};
        // The classes are looked up under the test's own module, since the program's code runs
        // inside this process. The style is compared as a whole below, so an additional style bit
        // fails the test as well as a missing one.
        ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), c.name, &wc)) << c.name;
        EXPECT_EQ(wc.style, c.style) << c.name;
        EXPECT_EQ(wc.cbWndExtra, c.extra) << c.name;
    }
    EXPECT_EQ(className(GetDlgItem(main, 9000)), "KINHAVEN01");
    EXPECT_EQ(GetDlgItem(main, 9000), win::gApp->hWndTree);
    for (int id : {9001, 9002, 9003}) EXPECT_EQ(className(GetDlgItem(main, id)), "KINHAVEN04") << id;
    HWND list = GetDlgItem(main, 9013);
    EXPECT_EQ(className(list), "ListBox");
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & LBS_SORT);
    // The list box must have had its window procedure replaced by DRAGPROC; reading the procedure
    // back shows that the replacement is in force.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(list, GWLP_WNDPROC)), win::DRAGPROC);
    HWND started = GetDlgItem(main, 9021);
    EXPECT_EQ(windowText(started), "Getting Started");
    EXPECT_TRUE(IsWindowVisible(started));

    // Positions from the sizes of NEWUP and LSTUP.
    BITMAP nb{}, lb{};
    // The two bitmaps are loaded for their sizes alone and deleted as soon as GetObject has copied
    // the measurements.
    HBITMAP n = LoadBitmapA(win::gApp->hResLib, "NEWUP"), l = LoadBitmapA(win::gApp->hResLib, "LSTUP");
    GetObject(n, sizeof nb, &nb);
    GetObject(l, sizeof lb, &lb);
    DeleteObject(n);
    DeleteObject(l);
    // Gives the left edge of each button by its index in kToolbar, and one more entry after the
    // last button, at index kToolbarButtons, which is where the "Getting Started" window begins.
    auto x = toolbarPositions(nb.bmWidth, lb.bmWidth);
    for (size_t i = 0; i < kToolbar.size(); ++i) {
        HWND b = GetDlgItem(main, kToolbar[i].id);
        ASSERT_EQ(className(b), "KINHAVEN03") << kToolbar[i].code;
        RECT r;
        GetWindowRect(b, &r);
        // GetWindowRect gives screen coordinates, while the expected positions are relative to the
        // client area of main. A RECT is two points, hence the count of 2.
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, x[i]) << kToolbar[i].code;
        EXPECT_EQ(r.top, 3) << kToolbar[i].code;
        EXPECT_EQ(win::buttonState(kToolbar[i].id), kToolbar[i].initialState) << kToolbar[i].code;
    }
    RECT gr;
    GetWindowRect(started, &gr);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&gr), 2);
    EXPECT_EQ(gr.left, x[kToolbarButtons]);
    EXPECT_EQ(gr.bottom - gr.top, nb.bmHeight);
    RECT lr;
    GetWindowRect(list, &lr);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&lr), 2);
    EXPECT_EQ(lr.left, x[5]);
    // The list hangs directly under the toolbar: the buttons start at 3, and adding the height of
    // LSTUP gives their lower edge.
    EXPECT_EQ(lr.top, lb.bmHeight + 3);

    // A second start brings the first to the front and ends.
    win::AppState* first = win::gApp;
    // Starts at -1 so that the 0 checked below can only have been written by startup. The second
    // start must also leave gApp pointing at the first one's state.
    int second = -1;
    EXPECT_FALSE(win::startup(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL, second));
    EXPECT_EQ(second, 0);
    EXPECT_EQ(win::gApp, first);
}

// While the test thread sits in the About dialog's message loop, the helper starts a real second
// process and waits for it. That loop is what lets the first copy respond to the second. The
// helper's findings are kept in locals and checked after the join.
TEST_F(Shell, ASecondStartShowsTheDialogTheFirstCopyHasOpen) {
    start();
    HWND about = nullptr;
    bool aboveMain = false, enabledAbout = false;
    int second = -1;
    Helper h([&] {
        about = waitForTopLevel("#32770", "About Kinhaven");
        if (!about) return;
        // A second copy of the program, started as a user would.
        char exe[] = "kinhaven.exe";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        // Without an application path, Windows looks for kinhaven.exe first in the folder of the
        // test program. The new process gets home as its current folder.
        if (!CreateProcessA(nullptr, exe, nullptr, nullptr, FALSE, 0, nullptr, home, &si, &pi)) return;
        // If the second copy does not end within 30 seconds it is stopped, and second keeps its
        // -1, which fails the check for 0 at the end.
        if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) {
            DWORD code = 1;
            GetExitCodeProcess(pi.hProcess, &code);
            second = int(code);
        } else {
            TerminateProcess(pi.hProcess, 1);  // it did not find the first copy
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        // The raise reaches this process's windows asynchronously under load.
        for (DWORD end = GetTickCount() + 5000; !aboveMain && GetTickCount() < end; Sleep(20)) {
            // Goes through the top-level windows from front to back. The dialog counts as above
            // the main window if it is met first; reaching main ends the walk.
            for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
                if (w == main) break;
                if (w == about) aboveMain = true;
            }
        }
        // Has to be read before OK is pressed, because closing the modal dialog enables the main
        // window again.
        enabledAbout = IsWindowEnabled(about) && !IsWindowEnabled(main);
        pressButton(about, IDOK);
    });
    command(IDM_ABOUT);
    h.join();
    ASSERT_TRUE(about);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(enabledAbout);
    EXPECT_TRUE(aboveMain) << "the dialog was hidden under its disabled main window";
}

// The expected heights use the program's integer division, so they must be computed in the same
// order. At 96 dots per inch, 10 points give 10 * 96 / 72 = 13 and a height of -13, and 8 points
// give 10 and -10. A negative lfHeight asks for the character height without internal leading.
TEST_F(Shell, DefaultChartFontsFollowTheScreenResolution) {
    start();
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const DataFileState& st = win::gApp->fileState;
    struct {
        const char* name;
        const LogFont& f;
        int points;
    } fonts[] = {
        {"name", st.lfName, 10}, {"date", st.lfDate, 8}, {"detail", st.lfDetail, 8}, {"report", st.lfReport, 10}};
    for (auto& f : fonts) {
        EXPECT_EQ(f.f.lfHeight, -(f.points * dpi / 72)) << f.name;
        EXPECT_EQ(f.f.lfWeight, 400) << f.name;
        EXPECT_STREQ(f.f.lfFaceName.data(), "Arial") << f.name;
    }
}

// Each dialog is opened in turn, and the text of the first info pane is read while the dialog is
// still up. The helper then cancels it, so nothing is opened, saved, merged or printed.
TEST_F(Shell, CommonDialogsShowTheStatusText) {
    start();
    newFamily("Ash");
    // A new family counts as modified. Left so, Open would begin with its unsaved-changes
    // question, which has the same window class and the same title "Open File", and the helper
    // would take it for the file dialog.
    win::gApp->modified = false;
    struct {
        int command;
        const char* title;
    } dialogs[] = {{IDM_OPEN, "Open File"},
                   {IDM_SAVEAS, "Save File As"},
                   {IDM_MERGE, "Merge File"},
                   {IDM_FONTNAME, "Font"},
                   {IDM_PRINTCHART, "Print"}};
    for (auto& d : dialogs) {
        std::string during;
        bool seen = false;
        Helper h([&] {
            HWND dlg = waitForTopLevel("#32770", d.title);
            if (!dlg) return;
            seen = true;
            // The pane keeps a pointer to its text in its extra window bytes. The pointer can be
            // followed directly because the window belongs to this process; null stands for no
            // text.
            const char* buf = reinterpret_cast<const char*>(GetWindowLongPtrA(win::gApp->hWndInfo1, win::kPaneBuffer));
            during = buf ? buf : "";
            pressButton(dlg, IDCANCEL);
        });
        command(d.command);
        h.join();
        ASSERT_TRUE(seen) << d.title;
        EXPECT_EQ(during, win::strings().get(26)) << d.title;
    }
}

// Depends on the machine it runs on: a screen font named Liberation Sans must be installed, and
// the printer must report Helvetica. The names are collected while the dialog is open and searched
// after the join.
TEST_F(Shell, ChartFontDialogListsScreenAndPrinterFonts) {
    start();
    newFamily("Ash");
    std::vector<std::string> faces;
    Helper h([&] {
        HWND dlg = waitForTopLevel("#32770", "Font");
        if (!dlg) return;
        HWND list = GetDlgItem(dlg, 0x470);  // the face names
        LRESULT n = SendMessageA(list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char face[LF_FACESIZE + 1] = {};
            SendMessageA(list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(face));
            faces.push_back(face);
        }
        pressButton(dlg, IDCANCEL);
    });
    command(IDM_FONTNAME);
    h.join();
    auto listed = [&](const char* face) { return std::find(faces.begin(), faces.end(), face) != faces.end(); };
    EXPECT_TRUE(listed("Liberation Sans")) << "a screen font";
    EXPECT_TRUE(listed("Helvetica")) << "the PostScript printer's own font";
}

// A click latches the button, so that it stays in force after the mouse is released. Starting
// another family must put the button back to state 1 and also clear the latch, which is kept apart
// from the state.
TEST_F(Shell, NewFamilyReleasesALatchedSpaceButton) {
    start();
    newFamily("Ash");
    HWND inh = GetDlgItem(main, ID_BTN_INH);
    SendMessageA(inh, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageA(inh, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    ASSERT_EQ(win::buttonLatch(ID_BTN_INH), 1);
    // Keeps IDM_NEW from asking about unsaved changes, which newFamily does not answer.
    win::gApp->modified = false;
    newFamily("Bell");
    EXPECT_EQ(win::buttonState(ID_BTN_INH), 1);
    EXPECT_EQ(win::buttonLatch(ID_BTN_INH), 0) << "right clicks would still edit space";
}

// The keys are written before start() because the settings are read at start-up. The first half
// checks what the program made of them, the second half how the window position is written back.
TEST_F(Shell, SettingsDefaultsRangesAndWindowPosition) {
    WritePrivateProfileStringA("Setup", "df", "9999", ini.c_str());
    WritePrivateProfileStringA("Setup", "gh", "0", ini.c_str());
    WritePrivateProfileStringA("Setup", "gs", "0", ini.c_str());
    WritePrivateProfileStringA("Setup", "sw", "1", ini.c_str());
    // The four numbers are left, top, width and height. A width of 640 therefore puts the right
    // edge at 660, as the checks below work out from the window rectangle.
    WritePrivateProfileStringA("Setup", "wp", "20,30,640,400", ini.c_str());
    start();
    const Settings& s = win::gApp->settings;
    // Must be 1160 although the file holds 9999 for df: the stored number may not reach the
    // settings unchecked.
    EXPECT_EQ(s.iBoxStyle, 1160);
    EXPECT_EQ(s.iGridRows, 1);
    EXPECT_EQ(s.iBendPercent, 50);
    EXPECT_TRUE(s.bSurnameFirst);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, 9021))) << "created but hidden with gs=0";
    EXPECT_NE(GetDlgItem(main, 9021), nullptr);
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 640);

    // The move is handled before SetWindowPos returns, so the new position can be read from the
    // settings file at once, without ending the program.
    SetWindowPos(main, nullptr, 40, 50, 700, 420, SWP_NOZORDER);
    EXPECT_EQ(win::readSetting("Setup", "wp").value_or(""), "40,50,700,420");
    // Neither state may overwrite the stored numbers; otherwise the next start would take a
    // full-screen or an off-screen minimised rectangle as the normal position.
    ShowWindow(main, SW_MAXIMIZE);
    ShowWindow(main, SW_MINIMIZE);
    pump();
    EXPECT_EQ(win::readSetting("Setup", "wp").value_or(""), "40,50,700,420") << "maximised and minimised not stored";
    ShowWindow(main, SW_RESTORE);
    // The minimum tracking size.
    MINMAXINFO mmi{};
    // The structure is passed in zeroed, so the 600 and 300 checked below are what the window
    // procedure filled in.
    SendMessageA(main, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    EXPECT_EQ(mmi.ptMinTrackSize.x, 600);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 300);
}

// Without a stored position the window takes three quarters of the work
// area, centred (not the 600 x 300 minimum); a stored position off the
// screen comes back onto it.
TEST_F(Shell, AFirstWindowIsUsableAndAWindowOffTheScreenComesBack) {
    // With "mp" on and no Program Manager running, start-up and exit change nothing.
    WritePrivateProfileStringA("Setup", "mp", "1", ini.c_str());
    start();
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT r;
    GetWindowRect(main, &r);
    // On a work area of 1024 by 768 this expects 768 by 576, with an eighth, 128 pixels, left free
    // on each side.
    EXPECT_EQ(r.right - r.left, (work.right - work.left) * 3 / 4);
    EXPECT_EQ(r.bottom - r.top, (work.bottom - work.top) * 3 / 4);
    EXPECT_EQ(r.left, work.left + (work.right - work.left) / 8);
    // With no recent files the File menu ends with Exit.
    HMENU file = GetSubMenu(win::gApp->hMenu, 0);
    // With no recent files there must be neither entries nor a separator after Exit.
    EXPECT_EQ(GetMenuItemID(file, GetMenuItemCount(file) - 1), UINT(IDM_EXIT));
    // The first session has to end before the settings change, since the second start() reads them
    // afresh.
    stop();

    WritePrivateProfileStringA("Setup", "sw", "1", ini.c_str());
    WritePrivateProfileStringA("Setup", "wp", "3000,2500,800,600", ini.c_str());
    start();
    GetWindowRect(main, &r);
    // The size is kept and the window is moved just as far as needed, so that its right and lower
    // edges meet those of the work area. On 1024 by 768 that puts the corner at 224, 168 instead
    // of 3000, 2500.
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 600);
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, work.bottom);
}

// One long session whose steps build on each other: a.kdf is saved first and b.kdf second, so b
// heads the recent files. Later steps rely on which file is open, whether it is modified, and that
// order, so a step cannot be moved or removed on its own.
TEST_F(Shell, NewSaveAsReopenAndMerge) {
    start();
    EXPECT_TRUE(grayed(IDM_SAVEAS));
    EXPECT_TRUE(grayed(IDM_MERGE));
    EXPECT_TRUE(grayed(IDM_ADDPERSON));
    EXPECT_FALSE(grayed(IDM_NEW));
    newFamily("Brontë");
    EXPECT_EQ(windowText(main), "Kinhaven - [untitled]");
    EXPECT_TRUE(win::gApp->modified);
    // A new family counts both as modified and as converted. The converted flag goes along with
    // Save asking for a name: it is also set for an opened .bak file and is cleared once the
    // family has been written to a .kdf file.
    EXPECT_TRUE(win::gApp->converted);
    for (int id : {IDM_SAVEAS, IDM_MERGE, IDM_ADDPERSON, IDM_EDITFAMILY, IDM_FIND, IDM_PRINTCHART})
        EXPECT_FALSE(grayed(id)) << id;
    for (int id : {IDM_SAVE, IDM_LINKPARENTS, IDM_LINKMARRIAGE, IDM_UNLINK, IDM_EDITPERSON})
        EXPECT_TRUE(grayed(id)) << id;
    // Button states as these tests use them: 1 is up and usable, 2 is pressed or latched, 3 is
    // disabled.
    EXPECT_EQ(win::buttonState(ID_BTN_SAV), 1);
    EXPECT_EQ(win::buttonState(ID_BTN_MAR), 3);
    EXPECT_EQ(win::buttonState(ID_BTN_INH), 1);

    // Save on a new family asks for a name.
    std::string a = dir + "a.kdf", b = dir + "b.kdf";
    DeleteFileA(a.c_str());
    {
        bool seen = false;
        Helper h = answerFileDialog("Save File As", a, &seen);
        // The menu item is still grayed at this point, but a sent WM_COMMAND reaches the handler
        // all the same, as the toolbar button, which is already usable, would.
        command(IDM_SAVE);
        h.join();
        ASSERT_TRUE(seen);
    }
    EXPECT_NE(GetFileAttributesA(a.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(windowText(main), "Kinhaven - " + a);
    EXPECT_FALSE(win::gApp->modified);
    EXPECT_FALSE(win::gApp->converted);
    EXPECT_FALSE(grayed(IDM_SAVE));
    saveAs(b);
    // The newest file comes first: a was saved before b, so b is entry 1. The menu shows the
    // entries in the same order as its last two items.
    EXPECT_EQ(win::readSetting("Files", "1").value_or(""), b);
    EXPECT_EQ(win::readSetting("Files", "2").value_or(""), a);
    HMENU file = GetSubMenu(win::gApp->hMenu, 0);
    int count = GetMenuItemCount(file);
    EXPECT_EQ(menuText(file, UINT(count - 2)), "&1: " + b);
    EXPECT_EQ(menuText(file, UINT(count - 1)), "&2: " + a);

    // Nothing changed: Save says so.
    {
        SeenBox box;
        Helper h = answerMessageBox(box, IDOK);
        command(IDM_SAVE);
        h.join();
        EXPECT_EQ(box.caption, "Save File");
    }
    stop();

    // The command line opens a file after the window is shown.
    start(("\"" + a + "\"").c_str());
    // The file is opened some time after start() returns, so the title has to be waited for
    // instead of being checked at once.
    ASSERT_TRUE(waitFor([&] { return windowText(main) == "Kinhaven - " + a; }));
    EXPECT_FALSE(win::gApp->modified);
    EXPECT_FALSE(grayed(IDM_SAVE));
    EXPECT_EQ(win::readSetting("Files", "1").value_or(""), a) << "an existing entry moves to the front";
    EXPECT_EQ(win::readSetting("Files", "2").value_or(""), b);

    // Merging the open file into itself is refused.
    {
        SeenBox box;
        Helper h([&] {
            // The file dialog is answered by a helper of its own and joined, so that the wait for
            // the message box begins only after the dialog has been dealt with.
            answerFileDialog("Merge File", a).join();
            HWND m = waitForTopLevel("#32770", "Kinhaven");
            if (!m) return;
            box.text = staticTexts(m);
            pressButton(m, IDOK);
        });
        command(IDM_MERGE);
        h.join();
        EXPECT_EQ(box.text, "A file cannot be merged into itself.");
    }
    {
        bool seen = false;
        Helper h = answerFileDialog("Merge File", b, &seen);
        command(IDM_MERGE);
        h.join();
        EXPECT_TRUE(seen);
        // The merge leaves a modified, which the next block needs: it is what makes Open ask its
        // question first.
        EXPECT_TRUE(win::gApp->modified);
    }
    // Open through the dialog after answering the unsaved-changes question.
    {
        SeenBox box;
        Helper q([&] {
            HWND m = waitForTopLevel("#32770", "Open File");
            if (!m) return;
            box.seen = true;
            box.text = staticTexts(m);
            pressButton(m, IDNO);  // the question, then the dialog of the same title
            HWND d = nullptr;
            waitFor(
                [&] {
                d = findTopLevel("#32770", "Open File");
                // The question and the file dialog share class and title and are told apart by
                // their window handles alone. Until a handle other than the question's turns up,
                // the wait goes on.
                return d && d != m;
                },
                10000);
            // After a timeout d may be null or still the question box, and neither may be given a
            // file name.
            if (!d || d == m) return;
            HWND edit = GetDlgItem(d, 1148);
            if (!edit) edit = GetDlgItem(d, 1152);
            std::string path = b;
            SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
            pressButton(d, IDOK);
        });
        command(IDM_OPEN);
        q.join();
        EXPECT_TRUE(box.seen);
        // The question names the file without its folder. No was pressed, so the merged changes
        // are dropped and b opens unmodified.
        EXPECT_EQ(box.text, "Save the changes to a.kdf?");
    }
    EXPECT_EQ(windowText(main), "Kinhaven - " + b);
    EXPECT_FALSE(win::gApp->modified);

    // A recent file: entry 2 is now a, and opening it moves it to the front.
    HMENU fileMenu = GetSubMenu(win::gApp->hMenu, 0);
    // Opening b moved it back to the front, which leaves a as entry 2 for the command below.
    // Nothing is modified by now, so no question comes up.
    EXPECT_EQ(menuText(fileMenu, UINT(GetMenuItemCount(fileMenu) - 1)), "&2: " + a);
    command(IDM_RECENT2);
    EXPECT_EQ(windowText(main), "Kinhaven - " + a);
    EXPECT_EQ(win::readSetting("Files", "1").value_or(""), a);
}

// Cancel must stop New as well as closing the window, with the family still open and unsaved
// afterwards. Then No on Exit lets the program end without saving, and the test has to finish the
// shutdown itself.
TEST_F(Shell, UnsavedQuestionsCancelKeepEverything) {
    start();
    newFamily("Test");
    ASSERT_TRUE(win::gApp->modified);
    {
        SeenBox box;
        Helper h = answerMessageBox(box, IDCANCEL);
        command(IDM_NEW);
        h.join();
        EXPECT_EQ(box.caption, "New File");
    }
    {
        SeenBox box;
        Helper h = answerMessageBox(box, IDCANCEL);
        // The close request is sent, so it returns only after the question has been answered, and
        // whether the window survived can be checked straight away.
        SendMessageA(main, WM_CLOSE, 0, 0);
        h.join();
        EXPECT_EQ(box.caption, "Kinhaven");
        EXPECT_EQ(box.text, "Save the changes to the new family?");
    }
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(windowText(main), "Kinhaven - [untitled]");
    {
        SeenBox box;
        Helper h = answerMessageBox(box, IDNO);
        command(IDM_EXIT);
        h.join();
    }
    EXPECT_FALSE(IsWindow(main));
    // Empties the message queue and notes whether WM_QUIT was among the messages. Taking it out
    // also keeps it from ending the message loop of a later test on this thread.
    MSG msg;
    bool quit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
    win::shutdown();
    // The window was already destroyed by Exit, so the fixture must not be left with its old
    // handle.
    main = nullptr;
}

// Loads each bitmap by the name the toolbar builds from a button's code and a state: NEW with UP
// gives NEWUP, with DN NEWDN, and with DIS NEWDIS. The heights must agree throughout; LST alone
// may have a width of its own.
TEST_F(Shell, LibraryHoldsEveryToolbarBitmapCursorAndTheLogo) {
    start();
    BITMAP up{};
    HBITMAP n = LoadBitmapA(win::gApp->hResLib, "NEWUP");
    ASSERT_NE(n, nullptr);
    GetObject(n, sizeof up, &up);
    DeleteObject(n);
    for (const ToolbarButton& b : kToolbar)
        for (const char* state : {"UP", "DN", "DIS"}) {
            std::string name = std::string(b.code) + state;
            HBITMAP h = LoadBitmapA(win::gApp->hResLib, name.c_str());
            ASSERT_NE(h, nullptr) << name;
            BITMAP bm{};
            GetObject(h, sizeof bm, &bm);
            DeleteObject(h);
            EXPECT_EQ(bm.bmHeight, up.bmHeight) << name;
            if (std::string(b.code) != "LST") {
                EXPECT_EQ(bm.bmWidth, up.bmWidth) << name;
            }
        }
    HBITMAP logo = LoadBitmapA(win::gApp->hResLib, "LOGO");
    EXPECT_NE(logo, nullptr);
    DeleteObject(logo);
    EXPECT_NE(win::gApp->hCurDrop, nullptr);
    EXPECT_NE(win::gApp->hCurNoDrop, nullptr);
    // The icon is the program's own (the test process runs beside kinhaven.exe).
    HMODULE exe = LoadLibraryExA("kinhaven.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);
    // The icon must be found in the program file and must be absent from the resource library.
    // Loading the program as a data file is enough for the search and runs none of its code.
    EXPECT_NE(FindResourceA(exe, "TREEICON", MAKEINTRESOURCEA(14)), nullptr);  // RT_GROUP_ICON
    EXPECT_EQ(FindResourceA(win::gApp->hResLib, "TREEICON", MAKEINTRESOURCEA(14)), nullptr);
    FreeLibrary(exe);
}

TEST_F(Shell, BackupFileMakesSaveAskForANameAndOtherTypesAreRefused) {
    start();
    newFamily("Backup");
    std::string kdf = dir + "c.kdf", bak = dir + "c.bak", txt = dir + "c.txt";
    saveAs(kdf);
    ASSERT_TRUE(CopyFileA(kdf.c_str(), bak.c_str(), FALSE));
    // The path travels as a pointer in lParam; bak stays alive until the sent command has
    // returned.
    command(IDM_OPENFILE, reinterpret_cast<LPARAM>(bak.c_str()));
    EXPECT_EQ(windowText(main), "Kinhaven - " + bak);
    EXPECT_TRUE(win::gApp->converted);
    EXPECT_FALSE(win::gApp->modified);
    {
        bool seen = false;
        Helper h([&] {
            HWND d = waitForTopLevel("#32770", "Save File As");
            if (!d) return;
            seen = true;
            pressButton(d, IDCANCEL);
        });
        command(IDM_SAVE);
        h.join();
        EXPECT_TRUE(seen) << "Save of a .BAK asks for a name";
    }
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk and the
    // file closed before the dialog opens it.
    std::ofstream(txt) << "text";
    SeenBox box;
    {
        Helper h([&] {
            answerFileDialog("Open File", txt).join();
            HWND m = waitForTopLevel("#32770", "Kinhaven");
            if (!m) return;
            box.text = staticTexts(m);
            pressButton(m, IDOK);
        });
        command(IDM_OPEN);
    }
    EXPECT_EQ(box.text, txt + "\n\nThis file type cannot be opened here.");
    // The refused file must leave the family that was open before in place.
    EXPECT_EQ(windowText(main), "Kinhaven - " + bak);
}

// A relative path on the command line is made absolute before the file is
// opened: the index file of version 100 is then found beside the data file,
// and the title and the recent files name the full path.
TEST_F(Shell, RelativeCommandLinePathOpensAVersion100File) {
    // The file is placed under home because the command line below gives its path relative to the
    // current folder, which is expected to be home.
    const std::string sub = std::string(home) + "\\khrel";
    CreateDirectoryA(sub.c_str(), nullptr);
    // kif is declared first because dataFile fills it through the pointer while kdf is being
    // initialised.
    fixture::Bytes kif, kdf = fixture::dataFile(fixture::smallFamily(100), &kif);
    for (auto [name, bytes] : {std::pair{"\\v100.kdf", &kdf}, {"\\v100.KIF", &kif}}) {
        std::ofstream out(sub + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    }
    SeenBox box;
    {
        // No box is expected. The helper is there so that an error message would be answered and
        // reported instead of stopping the test; the limit of three seconds keeps a successful run
        // short.
        Helper h = answerMessageBox(box, IDOK, 3000);
        start(".\\khrel\\v100.kdf");
        waitFor([&] { return windowText(main) != "Kinhaven"; }, 5000);
        pump();
    }
    EXPECT_FALSE(box.seen) << box.text;
    EXPECT_EQ(windowText(main), "Kinhaven - " + sub + "\\v100.kdf");
    EXPECT_EQ(win::gApp->collection->iPersons, 4);
    stop();
    DeleteFileA((sub + "\\v100.kdf").c_str());
    DeleteFileA((sub + "\\v100.KIF").c_str());
    RemoveDirectoryA(sub.c_str());
}

TEST_F(Shell, RecentFileDeletedMeanwhileGivesError54NamingTheFile) {
    std::string gone = dir + "gone.kdf";
    DeleteFileA(gone.c_str());
    // The entry must be in the settings file before start(), as the check below finds it in the
    // menu right after start-up.
    WritePrivateProfileStringA("Files", "1", gone.c_str(), ini.c_str());
    start();
    HMENU file = GetSubMenu(win::gApp->hMenu, 0);
    EXPECT_EQ(menuText(file, UINT(GetMenuItemCount(file) - 1)), "&1: " + gone);
    SeenBox box;
    {
        Helper h = answerMessageBox(box, IDOK);
        command(IDM_RECENT1);
    }
    EXPECT_EQ(box.text, gone + "\n\nThe file cannot be found.");
    // No family was opened, so the commands that need one stay unavailable.
    EXPECT_TRUE(grayed(IDM_SAVEAS));
}

// A family whose file is gone but whose complete new file a stopped save
// left beside it: Open offers it and puts it back under the family's name.
TEST_F(Shell, AMissingFileWithACompleteCopyBesideItIsOfferedForRecovery) {
    start();
    newFamily("Recovered");
    const std::string kdf = dir + "r.kdf", copy = kdf + ".new";
    saveAs(kdf);
    // MoveFileA does not replace an existing file, so a copy left by an earlier run has to go
    // first. The move then produces the state to be tested: the family's file is missing and the
    // complete one lies beside it.
    DeleteFileA(copy.c_str());
    ASSERT_TRUE(MoveFileA(kdf.c_str(), copy.c_str()));
    SeenBox box;
    {
        Helper h = answerMessageBox(box, IDYES);
        command(IDM_OPENFILE, reinterpret_cast<LPARAM>(kdf.c_str()));
    }
    EXPECT_EQ(box.text,
              "r.kdf cannot be found, but a complete copy of it is beside it: r.kdf.new. Open that copy "
              "and keep it under the file's name?");
    EXPECT_EQ(windowText(main), "Kinhaven - " + kdf);
    EXPECT_NE(GetFileAttributesA(kdf.c_str()), INVALID_FILE_ATTRIBUTES);
    // The copy has been renamed and not duplicated: the family's name exists again and the .new
    // file is gone.
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(win::gApp->converted);
}

// Save of a file marked read-only: refused with a message that says so,
// the file unchanged and the family still unsaved.
TEST_F(Shell, SaveOfAReadOnlyFileIsRefusedAndTheFamilyStaysUnsaved) {
    start();
    newFamily("Locked");
    const std::string kdf = dir + "ro.kdf", bak = dir + "ro.BAK";
    saveAs(kdf);
    // Removed beforehand so that its absence at the end shows that the refused save did not make a
    // backup either.
    DeleteFileA(bak.c_str());
    ASSERT_TRUE(SetFileAttributesA(kdf.c_str(), FILE_ATTRIBUTE_READONLY));
    std::string before;
    {
        std::ifstream in(kdf, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Set by hand, since Save on an unmodified family just says that nothing has changed and would
    // not get as far as writing.
    win::gApp->modified = true;
    SeenBox box;
    {
        Helper h = answerMessageBox(box, IDOK);
        command(IDM_SAVE);
    }
    // The attribute is taken off again before the checks; otherwise the DeleteFileA in saveAs
    // could not remove the file on the next run.
    SetFileAttributesA(kdf.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(box.text, "ro.kdf could not be saved: the file is read-only. The previous file is unchanged.");
    EXPECT_TRUE(win::gApp->modified);
    std::ifstream in(kdf, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    EXPECT_EQ(GetFileAttributesA(bak.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Another program changed the file since it was opened: Save asks first,
// with Yes, Save As... and Cancel.
TEST_F(Shell, SaveOfAFileChangedOnDiskAsksFirst) {
    start();
    newFamily("Shared");
    const std::string kdf = dir + "ch.kdf";
    saveAs(kdf);
    // One byte is added behind the program's back. The unnamed stream closes at the end of the
    // statement, so the change is complete before the file is read back below.
    std::ofstream(kdf, std::ios::binary | std::ios::app) << "x";  // the other program's change
    std::string changed;
    {
        std::ifstream in(kdf, std::ios::binary);
        changed.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Runs one Save with the given answer and returns what the question showed. The modified flag
    // is set each time, because an unmodified family would not get as far as the question. No
    // leads on to the Save As dialog, which is cancelled here, so the helper must answer two
    // windows in that case.
    auto answer = [&](int button, std::string* noText) {
        SeenBox box;
        win::gApp->modified = true;
        Helper h([&] {
            HWND m = waitForTopLevel("#32770", "Save File");
            if (!m) return;
            box.seen = true;
            box.text = staticTexts(m);
            // The button's text has to be read before a button is pressed, as the box is gone
            // afterwards.
            if (noText) *noText = windowText(GetDlgItem(m, IDNO));
            pressButton(m, button);
            if (button == IDNO) {
                HWND d = waitForTopLevel("#32770", "Save File As");
                if (d) pressButton(d, IDCANCEL);
            }
        });
        command(IDM_SAVE);
        h.join();
        return box;
    };
    std::string noText;
    SeenBox box = answer(IDCANCEL, &noText);
    EXPECT_EQ(box.text, "ch.kdf was changed by another program since it was opened. Replace it?");
    // In the Windows-1252 character set \x85 is the single ellipsis character, not three dots.
    EXPECT_EQ(noText, "Save &As\x85");
    EXPECT_TRUE(win::gApp->modified);
    {
        std::ifstream in(kdf, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), changed) << "Cancel saves nothing";
    }
    EXPECT_TRUE(answer(IDNO, nullptr).seen);
    EXPECT_TRUE(win::gApp->modified) << "Save As... cancelled saves nothing";
    EXPECT_TRUE(answer(IDYES, nullptr).seen);
    EXPECT_FALSE(win::gApp->modified);
    // Saved now: the next Save asks nothing.
    win::gApp->modified = true;
    // No helper stands by here. After the save with Yes, the program must take the file on disk as
    // its own again, and a question would leave this command waiting for an answer.
    command(IDM_SAVE);
    EXPECT_FALSE(win::gApp->modified);
}

// The work files that stopped copies left in the temporary folder are
// removed; one that a running copy holds open stays.
TEST_F(Shell, WorkFilesNoRunningCopyHoldsAreRemoved) {
    // Three files separate the two conditions for removal. The first is old and closed and must
    // go; the second is old but open; the third is closed but new. Each of the last two misses one
    // condition and must stay.
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    const std::string left = std::string(temp) + "qbwFFF1.tmp", held = std::string(temp) + "qbwFFF2.tmp",
                      fresh = std::string(temp) + "qbwFFF3.tmp";
    std::ofstream(left) << "left by a stopped copy";
    std::ofstream(fresh) << "named by a running copy a moment ago";
    // The handle shares reading and writing but not deletion, so an attempt to delete the file
    // fails for as long as it is open.
    HANDLE h = CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The stopped copy's file and the held one were last written an hour ago.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    // File times count in steps of 100 nanoseconds, so 36 000 000 000 of them are 3600 seconds,
    // one hour.
    t.QuadPart -= 36000000000ull;
    FILETIME old{t.LowPart, t.HighPart};
    for (const std::string& name : {left}) {
        HANDLE f = CreateFileA(name.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        SetFileTime(f, nullptr, nullptr, &old);
        CloseHandle(f);
    }
    // The held file gets its old time through the handle that is already open.
    SetFileTime(h, nullptr, nullptr, &old);
    // The removal happens during start-up, so the three files have to be ready before this call.
    start();
    EXPECT_EQ(GetFileAttributesA(left.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(held.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(fresh.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(fresh.c_str());
    // The running program's own work file lies apart from the clean-up and must exist.
    EXPECT_NE(GetFileAttributesA(win::gApp->collection->workFileName.c_str()), INVALID_FILE_ATTRIBUTES);
    // Has to come before the deletion below, which the open handle would otherwise prevent.
    CloseHandle(h);
    DeleteFileA(held.c_str());
}

// OK with an empty name does not end the dialog: it puts "?" into the name field and stays open.
// The second OK accepts that as the name, so the record ends up with "?" and the text typed
// earlier.
TEST_F(Shell, FamilyDialogNeedsAName) {
    start();
    RecordBuffer rec;
    std::string first, second;
    Helper h([&] {
        HWND d = waitForTopLevel("#32770", "Edit Family");
        if (!d) return;
        SendMessageA(GetDlgItem(d, IDC_FAMTEXT1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Yorkshire"));
        pressButton(d, IDOK);
        // The first OK may still be at work, so the helper waits for the "?" before it reads the
        // field and presses OK again.
        waitFor([&] { return windowText(GetDlgItem(d, IDC_FAMNAME)) == "?"; }, 5000);
        first = windowText(GetDlgItem(d, IDC_FAMNAME));
        pressButton(d, IDOK);
    });
    INT_PTR r = win::runFamilyDialog(main, false, rec);
    h.join();
    EXPECT_EQ(first, "?");
    EXPECT_EQ(r, 1);
    FamilyRecord f(rec);
    EXPECT_EQ(f.family(), "?");
    EXPECT_EQ(f.text1(), "Yorkshire");
    EXPECT_EQ(f.iLength(), 147);
    // The dialog must clean up the shared state when it ends, so that neither the active dialog
    // nor its help topic outlives it.
    EXPECT_EQ(win::gApp->hDlgActive, nullptr);
    EXPECT_EQ(win::gApp->dwHelpContext, 0u);
}

// A bitmap file of width x height pixels with 1 or 24 bits per pixel.
void writeBitmap(const std::string& path, int bits, int width = 4, int height = 4) {
    // Two colour entries for 1 bit per pixel, none for 24. Another depth with a palette would need
    // a different count here.
    int colours = bits == 24 ? 0 : 2;
    // Bitmap rows are padded to whole groups of four bytes. Four pixels take 4 bytes at 1 bit,
    // since (4 + 31) / 32 = 1 group, and 12 bytes at 24 bits, since (96 + 31) / 32 = 3 groups.
    int row = ((width * bits + 31) / 32) * 4;
    // A 4 by 4 file has 54 + 8 + 4 * 4 = 78 bytes at 1 bit and 54 + 4 * 12 = 102 at 24 bits. The
    // filler 0x55 serves as colour table and pixels, and it also stays in the header fields not
    // written below, such as the file size at offset 2.
    std::vector<uint8_t> b(size_t(54 + 4 * colours + height * row), 0x55);
    ByteWriter w(b.data(), b.size());
    w.u16(0, 0x4D42);
    w.u32(10, uint32_t(54 + 4 * colours));
    w.u32(14, 40);
    w.i32(18, width);
    w.i32(22, height);
    w.u16(26, 1);
    w.u16(28, uint16_t(bits));
    w.u32(30, 0);
    w.u32(34, 0);
    w.u32(46, 0);
    w.u32(50, 0);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Opens the family dialog on a record that already names a picture. Whether the file loads, cannot
// be read or is missing, the name must stay attached and come back unchanged after OK; the cases
// differ in the message shown before the dialog.
TEST_F(Shell, FamilyDialogPictures) {
    start();
    SetCurrentDirectoryA(dir.c_str());  // pictures are found by their bare name
    writeBitmap(dir + "mono.bmp", 1);
    writeBitmap(dir + "true.bmp", 24);
    writeBitmap(dir + "packed.bmp", 1);
    {
        // Run-length compressed: refused, and the message says what can be shown.
        std::fstream f(dir + "packed.bmp", std::ios::in | std::ios::out | std::ios::binary);
        // Offset 30 is the compression field, stored low byte first, so one byte turns the 0 from
        // writeBitmap into 1. The enclosing block closes the stream before the dialog reads the
        // file.
        f.seekp(30);
        f.put(1);
    }
    DeleteFileA((dir + "moved.bmp").c_str());
    struct Case {
        const char* name;
        const char* message;  // "" when the picture is attached
        const char* stored;   // the record's picture name after OK
    } cases[] = {
        {"mono.bmp", "", "mono.bmp"},
        {"true.bmp", "", "true.bmp"},  // 24 bits need no palette
        {"packed.bmp",
         "The picture file cannot be read: only uncompressed Windows bitmaps (BMP) of 1, 4, 8 or 24 bits per pixel "
         "can be shown.",
         "packed.bmp"},
        {"moved.bmp", "", "moved.bmp"},  // reported by its name and kept
    };
    for (const Case& c : cases) {
        RecordBuffer rec;
        ByteWriter w = rec.writer();
        w.text(famrec::szFamily, famrec::kFamilyWidth, "Family");
        w.text(famrec::szPicture, rec::kPictureWidth, c.name);
        std::string message;
        bool checked = false;
        Helper h([&] {
            HWND m = nullptr, d = nullptr;
            waitFor(
                [&] {
                m = findTopLevel("#32770", "Kinhaven");
                d = findTopLevel("#32770", "Edit Family");
                // A picture problem is reported before the dialog appears, so whichever window
                // comes first decides: a message is answered first and the dialog awaited after
                // it, otherwise the dialog is used at once.
                return m || d;
                },
                10000);
            if (m) {
                message = staticTexts(m);
                pressButton(m, IDOK);
                d = waitForTopLevel("#32770", "Edit Family");
            }
            if (!d) return;
            checked = SendMessageA(GetDlgItem(d, IDC_FAMPICTURE), BM_GETCHECK, 0, 0) == BST_CHECKED;
            pressButton(d, IDOK);
        });
        EXPECT_EQ(win::runFamilyDialog(main, false, rec), 1) << c.name;
        h.join();
        // The empty message in the table does not apply to this case: its text is built by
        // pictureNotFoundText and is compared with that.
        if (std::string(c.name) == "moved.bmp") {
            EXPECT_EQ(message, win::pictureNotFoundText("moved.bmp"));
        } else {
            EXPECT_EQ(message, c.message) << c.name;
        }
        EXPECT_TRUE(checked) << c.name << ": a stored name stays attached";
        EXPECT_EQ(FamilyRecord(rec).picture(), c.stored) << c.name;
    }
    // The current folder belongs to the whole process, and other tests use paths relative to home.
    SetCurrentDirectoryA(home);
}

TEST_F(Shell, PicturesChosenByAFullPathAndNamesTooLong) {
    start();
    std::string pics = dir + "pics\\";
    CreateDirectoryA(pics.c_str(), nullptr);
    writeBitmap(pics + "face.bmp", 1);
    // This name has 20 characters, above the limit of 13, while "face.bmp" has 8.
    writeBitmap(pics + "grandmother_1900.bmp", 1);
    struct Case {
        std::string typed;
        const char* message;  // "" when the picture is attached
    } cases[] = {
        {pics + "face.bmp", ""},
        {pics + "grandmother_1900.bmp",
         "The picture file's name is too long: a picture name has at most 13 characters."},
    };
    RecordBuffer rec;
    rec.writer().text(famrec::szFamily, famrec::kFamilyWidth, "Family");
    std::vector<std::string> messages;
    std::vector<bool> attached;
    Helper h([&] {
        HWND d = waitForTopLevel("#32770", "Edit Family");
        if (!d) return;
        HWND box = GetDlgItem(d, IDC_FAMPICTURE);
        for (const Case& c : cases) {
            // Posted, because the click opens the file dialog inside the check box's handler. A
            // sent message would hold the helper until that dialog closed, and the helper itself
            // is the one that has to answer it.
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_FAMPICTURE, BN_CLICKED), LPARAM(box));
            answerFileDialog("Open", c.typed).join();
            HWND m = nullptr;
            waitFor(
                [&] {
                m = findTopLevel("#32770", "Kinhaven");
                // Either outcome ends the wait: a message means the picture was refused, a checked
                // box that it was attached.
                return m || SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
                },
                10000);
            messages.push_back(m ? staticTexts(m) : "");
            if (m) pressButton(m, IDOK);
            attached.push_back(SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED);
            if (attached.back()) {  // detach again for the next case
                PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_FAMPICTURE, BN_CLICKED), LPARAM(box));
                waitFor([&] { return SendMessageA(box, BM_GETCHECK, 0, 0) != BST_CHECKED; }, 5000);
            }
        }
        pressButton(d, IDCANCEL);
    });
    win::runFamilyDialog(main, false, rec);
    h.join();
    // Must hold before the loop indexes the two vectors: if the dialog did not appear, the helper
    // returned without adding to them.
    ASSERT_EQ(messages.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(messages[i], cases[i].message) << cases[i].typed;
        EXPECT_EQ(attached[i], *cases[i].message == 0) << cases[i].typed;
    }
}

// A picture chosen from another folder is copied beside the family file,
// where its bare name finds it in the next session whatever the current
// folder; a different file of that name is replaced only when the user says so.
TEST_F(Shell, PicturesLiveBesideTheFamilyFile) {
    start();
    const std::string fam = dir + "fam\\", other = dir + "other\\", third = dir + "third\\";
    for (const std::string& d : {fam, other, third}) CreateDirectoryA(d.c_str(), nullptr);
    DeleteFileA((fam + "face.bmp").c_str());
    writeBitmap(other + "face.bmp", 1);
    // At 8 by 8 pixels this file has 94 bytes against the 78 of the other one, so the two pictures
    // of the same name are certain to differ.
    writeBitmap(third + "face.bmp", 1, 8, 8);
    newFamily("Pictures");
    // The saved family file is what decides the folder that pictures are copied to.
    saveAs(fam + "pics.kdf");
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    RecordBuffer rec;
    rec.writer().text(famrec::szFamily, famrec::kFamilyWidth, "Family");
    // Chooses typed in the family dialog, answers a question with answer,
    // and ends the dialog with OK; what the dialog showed.
    struct Seen {
        std::string question;
        bool attached = false;
    };
    // Calls share the same record, so a picture stored by one call is attached at the start of the
    // next and must be detached first. The question, if one comes, is noted and answered; its text
    // stays empty when the picture is taken without asking.
    auto choose = [&](const std::string& typed, int answer) {
        Seen seen;
        Helper h([&] {
            HWND d = waitForTopLevel("#32770", "Edit Family");
            if (!d) return;
            HWND box = GetDlgItem(d, IDC_FAMPICTURE);
            if (SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED) {  // detach first
                PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_FAMPICTURE, BN_CLICKED), LPARAM(box));
                waitFor([&] { return SendMessageA(box, BM_GETCHECK, 0, 0) != BST_CHECKED; }, 5000);
            }
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_FAMPICTURE, BN_CLICKED), LPARAM(box));
            answerFileDialog("Open", typed).join();
            HWND m = nullptr;
            waitFor(
                [&] {
                m = findTopLevel("#32770", "Kinhaven");
                return m || SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
                },
                10000);
            if (m) {
                seen.question = staticTexts(m);
                pressButton(m, answer);
                waitFor([&] { return !IsWindow(m); }, 5000);
                // After Yes the picture is attached a moment later, so the box is given time to
                // become checked. After No it does not, and the wait runs its full two seconds.
                waitFor([&] { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 2000);
            }
            seen.attached = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
            pressButton(d, IDOK);
        });
        win::runFamilyDialog(main, false, rec);
        h.join();
        SetCurrentDirectoryA(home);  // the next session starts elsewhere
        return seen;
    };

    Seen s = choose(other + "face.bmp", IDOK);
    EXPECT_EQ(s.question, "");
    EXPECT_TRUE(s.attached);
    EXPECT_EQ(bytes(fam + "face.bmp"), bytes(other + "face.bmp")) << "copied beside the family file";
    EXPECT_EQ(FamilyRecord(rec).picture(), "face.bmp");

    // The stored name finds the copy, whatever the current folder.
    {
        SeenBox box;
        bool checked = false;
        Helper h([&] {
            HWND m = nullptr, d = nullptr;
            waitFor(
                [&] {
                m = findTopLevel("#32770", "Kinhaven");
                d = findTopLevel("#32770", "Edit Family");
                return m || d;
                },
                10000);
            if (m) {
                box.seen = true;
                box.text = staticTexts(m);
                pressButton(m, IDOK);
                d = waitForTopLevel("#32770", "Edit Family");
            }
            if (!d) return;
            checked = SendMessageA(GetDlgItem(d, IDC_FAMPICTURE), BM_GETCHECK, 0, 0) == BST_CHECKED;
            pressButton(d, IDCANCEL);
        });
        win::runFamilyDialog(main, false, rec);
        h.join();
        EXPECT_FALSE(box.seen) << box.text;
        EXPECT_TRUE(checked);
        // The name must lead to the copy in the family's folder, although choose has set the
        // current folder back to home.
        EXPECT_NE(win::findPictureFile("face.bmp").find("fam"), std::string::npos);
    }

    // Another picture of the same name: asked first; No keeps the copy there.
    s = choose(third + "face.bmp", IDNO);
    EXPECT_NE(s.question.find("already holds a different picture named face.bmp"), std::string::npos) << s.question;
    EXPECT_FALSE(s.attached);
    // After No the copy beside the family file still has the bytes of the first picture; after
    // Yes, below, it has those of the third folder's.
    EXPECT_EQ(bytes(fam + "face.bmp"), bytes(other + "face.bmp"));
    s = choose(third + "face.bmp", IDYES);
    EXPECT_TRUE(s.attached);
    EXPECT_EQ(bytes(fam + "face.bmp"), bytes(third + "face.bmp"));
    EXPECT_EQ(FamilyRecord(rec).picture(), "face.bmp");
    for (const std::string& f : {fam + "face.bmp", other + "face.bmp", third + "face.bmp"}) DeleteFileA(f.c_str());
}

TEST_F(Shell, PictureWindowShowsThePictureBelowItsCaption) {
    start();
    struct {
        int w, h;
    } sizes[] = {{120, 90}, {16, 16}};
    SetCurrentDirectoryA(dir.c_str());  // pictures are found by their bare name
    for (auto& z : sizes) {
        writeBitmap(dir + "size.bmp", 1, z.w, z.h);
        auto picture = win::LoadPicture("size.bmp");
        ASSERT_TRUE(picture);
        RECT rc{};
        Helper h([&] {
            HWND d = waitForTopLevel("#32770", "Picture");
            if (!d) return;
            // Measured while the window is open, as it no longer exists once OK has been pressed.
            GetClientRect(d, &rc);
            pressButton(d, IDOK);
        });
        win::runPictureWindow(main, *picture);
        h.join();
        // The picture is drawn above a line 50 pixels over the bottom.
        EXPECT_EQ(rc.bottom - 50, z.h) << z.w << "x" << z.h;
        if (z.w >= 120) {
            EXPECT_EQ(rc.right, z.w);
        }
    }
}

TEST_F(Shell, ToolbarPressSlideOffAndLatches) {
    start();
    int opens = 0;
    // Must come before the replacement below; registering the program's commands afterwards would
    // overwrite the counting one.
    win::runCommand(main, 0, 0, 0);  // the program's own commands are registered first
    win::registerCommand(IDM_OPEN, [&](HWND, WPARAM, LPARAM) { ++opens; });
    HWND opn = GetDlgItem(main, ID_BTN_OPN);
    // The button is released at the same point with and without sliding off, so it is the move to
    // x = 200 in between that has to cancel the press.
    auto click = [](HWND b, bool slideOff = false) {
        SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        if (slideOff) SendMessageA(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 2));
        SendMessageA(b, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    };
    click(opn);
    pump();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(win::buttonState(ID_BTN_OPN), 1);
    click(opn, true);
    pump();
    EXPECT_EQ(opens, 1) << "sliding off cancels the press";

    // Space buttons latch; another one releases the first; a disabled one
    // still releases the latch but does nothing else.
    for (int id : {ID_BTN_INH, ID_BTN_DEH}) win::setButtonState(id, 1);
    HWND inh = GetDlgItem(main, ID_BTN_INH), deh = GetDlgItem(main, ID_BTN_DEH);
    click(inh);
    EXPECT_EQ(win::buttonLatch(ID_BTN_INH), 1);
    EXPECT_EQ(win::buttonState(ID_BTN_INH), 2);
    click(inh);
    EXPECT_EQ(win::buttonLatch(ID_BTN_INH), 0);
    EXPECT_EQ(win::buttonState(ID_BTN_INH), 1);
    click(inh);
    click(deh);
    EXPECT_EQ(win::buttonLatch(ID_BTN_INH), 0);
    EXPECT_EQ(win::buttonState(ID_BTN_INH), 1);
    EXPECT_EQ(win::buttonLatch(ID_BTN_DEH), 1);
    click(GetDlgItem(main, ID_BTN_SAV));  // disabled
    EXPECT_EQ(win::buttonLatch(ID_BTN_DEH), 0);
    EXPECT_EQ(win::buttonState(ID_BTN_SAV), 3);

    // LST opens and closes the person list; a click on the main window closes it.
    win::setButtonState(ID_BTN_LST, 1);
    click(GetDlgItem(main, ID_BTN_LST));
    EXPECT_TRUE(IsWindowVisible(win::gApp->hWndList));
    SendMessageA(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
    EXPECT_FALSE(IsWindowVisible(win::gApp->hWndList));
    EXPECT_EQ(win::buttonLatch(ID_BTN_LST), 0);
    // Puts the program's own Open back. The counting command refers to a local variable of this
    // test and must not be called after it ends.
    win::registerFileCommands();
}

TEST_F(Shell, InfoPanesAndSpinControl) {
    start();
    win::setInfo(1, "Opening something");
    EXPECT_EQ(windowText(win::gApp->hWndInfo1), "Opening something");
    win::setInfo(1, std::string(200, 'x'));
    // A text longer than the pane can hold is cut to 127 characters.
    EXPECT_EQ(windowText(win::gApp->hWndInfo1).size(), 127u);
    win::setInfo(1, "");
    EXPECT_EQ(windowText(win::gApp->hWndInfo1), "");

    HWND edit = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 10, 40, 40, 20, main, nullptr, nullptr, nullptr);
    HWND spin = CreateWindowA("KINHAVEN05", "", WS_CHILD | WS_VISIBLE, 50, 40, 12, 20, main, nullptr, nullptr, nullptr);
    ASSERT_NE(spin, nullptr);
    // Attaching without an edit control is refused with -1.
    EXPECT_EQ(SendMessageA(spin, win::WM_SPINATTACH, 0, 0), -1);
    // The lParam packs three numbers: 1 in the lowest byte, the maximum 99 in the next, and the
    // starting value 98 above them. The starting value appears in the edit control at once.
    SendMessageA(spin, win::WM_SPINATTACH, WPARAM(edit), LPARAM(1 | (99 << 8) | (98 << 16)));
    EXPECT_EQ(windowText(edit), "98");
    // Upper half held: a step at once, then the timers take over.
    SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
    pump();
    EXPECT_EQ(windowText(edit), "99");
    SendMessageA(spin, win::WM_SPINSTEP, 0, 0);  // at the maximum: beeps, keeps 99
    EXPECT_EQ(windowText(edit), "99");
    SendMessageA(spin, WM_LBUTTONUP, 0, 0);
    // The arrows step from the typed value: 40 typed, down gives 39 (not 98).
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("40"));
    // The control is 20 pixels high, so y = 18 lies in the lower half and counts down, while y = 2
    // above lies in the upper half and counts up.
    SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 18));
    pump();
    SendMessageA(spin, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(windowText(edit), "39");
    char buf[16] = {};
    SendMessageA(spin, win::WM_SPINREAD, 0, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "39");
    // Held down, the control steps again after half a second and then 20 times a second.
    SendMessageA(spin, win::WM_SPINATTACH, WPARAM(edit), LPARAM(1 | (99 << 8) | (10 << 16)));
    SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
    // From 10, the press itself gives 11, and three repeats bring 14. At half a second and then 20
    // steps a second that takes well under a second; the limit of three allows for a busy machine.
    EXPECT_TRUE(waitFor([&] { return std::atoi(windowText(edit).c_str()) >= 14; }, 3000));
    SendMessageA(spin, WM_LBUTTONUP, 0, 0);
    pump();
    std::string stopped = windowText(edit);
    // A condition that does not come true turns this into a plain wait of 300 milliseconds, in
    // which a timer still running would make about six steps.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(windowText(edit), stopped) << "released: the timers are stopped";
    // Letters are refused, backspace deletes; digits are taken up to two.
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    // Traced through: a is refused, 4 and 2 give 42, backspace leaves 4, 7 gives 47, and 3 would
    // be a third digit and is refused. The edit control was created without ES_NUMBER, so the
    // filtering comes from the spin control's attachment.
    for (char ch : {'a', '4', '2', '\b', '7', '3'}) SendMessageA(edit, WM_CHAR, WPARAM(ch), 0);
    EXPECT_EQ(windowText(edit), "47");
    // The spin control goes first, while the edit control it is attached to still exists.
    DestroyWindow(spin);
    DestroyWindow(edit);
}

// A window that offers no help topic, such as a message box over the main
// window, answers F1 with a message.
TEST_F(Shell, F1WithoutHelpContextSaysSo) {
    start();
    SeenBox box;
    Helper h([&] {
        HWND d = waitForTopLevel("#32770", "No topic here");
        if (!d) return;
        // Posted and not sent, so that the key passes through the message loop of the box, as a
        // real key press would.
        PostMessageA(GetDlgItem(d, IDOK), WM_KEYDOWN, VK_F1, 0);
        HWND m = nullptr;
        waitFor(
            [&] {
            m = findTopLevel("#32770", "Kinhaven");
            return m != nullptr;
            },
            10000);
        if (m) {
            box.seen = true;
            box.text = staticTexts(m);
            pressButton(m, IDOK);
        }
        // The help message lies over the first box, so it must be gone before OK is pressed on the
        // box beneath.
        waitFor([&] { return findTopLevel("#32770", "Kinhaven") == nullptr; }, 5000);
        pressButton(d, IDOK);
    });
    // Holds the test thread until the helper has pressed OK; its message loop is where the F1 key
    // arrives.
    MessageBoxA(main, "A message", "No topic here", MB_OK);
    h.join();
    EXPECT_TRUE(box.seen);
    EXPECT_EQ(box.text, "Help topic not available");
}

}  // namespace
