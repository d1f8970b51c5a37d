// The Tools menu under Wine: the Relationship dialog with two persons, the
// second typed, its result text and path, Swap and Go To.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/tree/chart.h"
#include "reslib/resource_ids.h"
#include "win/base/app_state.h"
#include "win/base/controls.h"
#include "win/base/tree_fonts.h"
#include "win/base/win_ports.h"
#include "win/harness.h"
#include "win/tree/tree_procs.h"

using namespace kh;
using namespace kh::test;

namespace {

// Drives the Relationship dialog in the running program and checks what it shows and what it does
// to the chart. The fixture starts the program and builds a small family straight in its
// collection. The first test sends the menu command, which returns once the dialog is closed;
// meanwhile a Helper works the controls and copies what it sees into a Seen, which the
// expectations compare afterwards. The second test covers the command with nobody current, the
// menu position and the accelerator.
class Tools : public ProgramTest {
protected:
    void SetUp() override {
        char buf[MAX_PATH];
        GetTempPathA(sizeof buf, buf);
        dir = std::string(buf) + "khtools\\";
        CreateDirectoryA(dir.c_str(), nullptr);
        freshSettings(dir + "kinhaven.ini");
        // An ASSERT that fails inside start() only leaves start(); the wrapper makes SetUp stop
        // too, before it uses the window and gApp.
        ASSERT_NO_FATAL_FAILURE(start());
        MoveWindow(main, 0, 0, 1000, 760, TRUE);
        pump();
        c = win::gApp->collection.get();
    }
    // Writes the record first and then makes the table entry from the same buffer, so both hold
    // the same links. A link of 0 means none, and a husband also gives wife slot 1. The checks are
    // EXPECTs because an ASSERT cannot be used in a function that returns a value.
    int person(int id, char sex, const char* fore, int x, int y, int father = 0, int mother = 0, int husband = 0) {
        auto b = newRecordBuffer();
        PersonRecord r(*b);
        r.setIId(int16_t(id));
        r.setForename(fore);
        r.setSurname("Ash");
        r.setCSex(sex);
        r.setWFlags(PF_PLACED);
        r.setIPosX(int16_t(x));
        r.setIPosY(int16_t(y));
        r.setIFather(int16_t(father));
        r.setIMother(int16_t(mother));
        r.setIHusband(int16_t(husband));
        r.setIWifeSlot(husband ? 1 : 0);
        r.setLengthFromNotes(464);
        EXPECT_EQ(writekdf(*c, *b, id), 1);
        EXPECT_EQ(settabid(*c, *b, id, true), 1);
        ++c->iPersons;
        return id;
    }
    static std::vector<std::string> items(HWND list) {
        std::vector<std::string> out;
        const int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[512] = {};
            // LB_GETTEXT copies without knowing the size of the buffer, so the length is asked
            // first; it excludes the terminator, hence the strict comparison. A line of 512 or
            // more characters goes in as an empty string, which keeps the row numbers right.
            if (SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof buf))
                SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    }

    std::string dir;
    Collection* c = nullptr;
};

struct Seen {
    bool opened = false;
    DWORD helpContext = 0;
    std::string caption, first, afterTyping, afterSwap, notFound;
    std::vector<std::string> result, path, swapped;
    int currentAfterGoTo = 0;
    bool stayedOnEnter = false;
    std::vector<std::pair<int, int>> itemHeights;  // each list's item height, its font's height
};

TEST_F(Tools, RelationshipDialogTypesTheSecondPersonAndGoesToThePath) {
    person(1, 'M', "Adam", 100, 100);
    person(2, 'F', "Eve", 200, 100, 0, 0, 1);
    person(3, 'M', "Cain", 100, 300, 1, 2);
    person(4, 'M', "Abel", 200, 300, 1, 2);
    person(5, 'M', "Seth", 2500, 1800);
    // Only the table entry gets this father, the record was written without one. The half-brother
    // result below therefore depends on the links in the table.
    c->entry(5).iFather = 1;  // far away on the chart, Adam's son only
    setscrol(*c, win::gApp->chart, false);
    win::applyScrollBars();
    setcurid(*c, win::windowUi(), 3);
    EXPECT_FALSE(GetMenuState(win::gApp->hMenu, IDM_RELATIONSHIP, MF_BYCOMMAND) & MF_GRAYED);

    Seen s;
    {
        // The helper has to exist before the command is sent, because the SendMessageA below does
        // not return while the dialog is open. It ends with the inner scope, so s is complete when
        // it is checked.
        Helper h([&s, this] {
            HWND d = nullptr;
            waitFor([&] {
                // #32770 is the window class of every standard dialog, so the control is looked
                // for as well to know that this is the right one and that its controls exist.
                d = findTopLevel("#32770", nullptr);
                return d && GetDlgItem(d, IDC_REL_SECOND);
            });
            if (!d) return;
            s.opened = true;
            s.caption = windowText(d);
            for (int id : {IDC_REL_LIST, IDC_REL_PATH}) {
                HWND l = GetDlgItem(d, id);
                s.itemHeights.push_back({int(SendMessageA(l, LB_GETITEMHEIGHT, 0, 0)), listFontHeight(l)});
            }
            s.helpContext = win::gApp->dwHelpContext;
            s.first = windowText(GetDlgItem(d, IDC_REL_FIRST));
            // Typing part of the name into the second person's field.
            HWND edit = FindWindowExA(GetDlgItem(d, IDC_REL_SECOND), nullptr, "Edit", nullptr);
            for (char ch : std::string("seth")) SendMessageA(edit, WM_CHAR, WPARAM(static_cast<unsigned char>(ch)), 0);
            s.afterTyping = windowText(edit);
            // Enter after the name: Close is not the default, and the
            // command Enter gives keeps the dialog.
            LRESULT def = SendMessageA(d, DM_GETDEFID, 0, 0);
            // DM_GETDEFID gives the default button's id in the low word when the high word is
            // DC_HASDEFID. Without a default button Enter arrives as IDOK.
            const int enterId = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            SendMessageA(d, WM_COMMAND, WPARAM(enterId), 0);
            s.stayedOnEnter = enterId != IDCANCEL && IsWindow(d) && IsWindowVisible(d);
            HWND list = GetDlgItem(d, IDC_REL_LIST), path = GetDlgItem(d, IDC_REL_PATH);
            s.result = items(list);
            s.path = items(path);
            // Go To the common ancestor on the path.
            SendMessageA(path, LB_SETCURSEL, 1, 0);
            pressButton(d, IDC_REL_GOTO);
            waitFor([&] { return c->iCurrent == 1; }, 5000);
            s.currentAfterGoTo = c->iCurrent;
            pressButton(d, IDC_REL_SWAP);
            waitFor([&] { return windowText(GetDlgItem(d, IDC_REL_FIRST)) != s.first; }, 5000);
            s.afterSwap = windowText(GetDlgItem(d, IDC_REL_FIRST));
            s.swapped = items(list);
            // Nobody matches: no result, Go To has nothing to go to.
            SetWindowTextA(edit, "");
            for (char ch : std::string("zz")) SendMessageA(edit, WM_CHAR, WPARAM(ch), 0);
            // Row count and button state go into one string, so a single comparison with "0
            // disabled" covers both.
            s.notFound = std::to_string(SendMessageA(list, LB_GETCOUNT, 0, 0)) +
                         (IsWindowEnabled(GetDlgItem(d, IDC_REL_GOTO)) ? " enabled" : " disabled");
            pressButton(d, IDCANCEL);
        });
        SendMessageA(main, WM_COMMAND, IDM_RELATIONSHIP, 0);
    }
    ASSERT_TRUE(s.opened);
    EXPECT_EQ(s.caption, "Relationship");
    // The lines are tall enough for descenders (g, y, brackets).
    ASSERT_EQ(s.itemHeights.size(), 2u);
    for (auto [item, font] : s.itemHeights) EXPECT_GE(item, font) << "item " << item << ", font " << font;
    EXPECT_EQ(s.helpContext, DWORD(IDH_RELATIONSHIP));
    EXPECT_EQ(s.first, "Ash, Cain (3)");
    EXPECT_EQ(s.afterTyping, "seth");
    EXPECT_TRUE(s.stayedOnEnter);
    // Cain has parents 1 and 2, Seth only father 1: one shared parent makes them half-brothers,
    // and the path runs over Adam.
    EXPECT_EQ(s.result, (std::vector<std::string>{"Cain Ash (3) is the half-brother of Seth Ash (5)"}));
    EXPECT_EQ(s.path, (std::vector<std::string>{"Cain Ash (3)", "Adam Ash (1)", "Seth Ash (5)"}));
    EXPECT_EQ(s.currentAfterGoTo, 1);
    // Go To made Adam current before Swap was pressed, yet Swap exchanges Cain and Seth: the
    // dialog keeps its own pair, apart from the chart's current person.
    EXPECT_EQ(s.afterSwap, "Ash, Seth (5)");
    EXPECT_EQ(s.swapped, (std::vector<std::string>{"Seth Ash (5) is the half-brother of Cain Ash (3)"}));
    EXPECT_EQ(s.notFound, "0 disabled");

    // Go To left Adam current and scrolled as Find does.
    EXPECT_EQ(c->iCurrent, 1);
    const Point p = findScroll(*c, win::gApp->chart.view, 1);
    EXPECT_EQ(GetScrollPos(win::gApp->hWndTree, SB_HORZ), p.x);
    EXPECT_EQ(GetScrollPos(win::gApp->hWndTree, SB_VERT), p.y);
    EXPECT_EQ(win::gApp->dwHelpContext, 0u) << "F1 goes back to the main window";
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(Tools, RelationshipWaitsForACurrentPerson) {
    setcurid(*c, win::windowUi(), 0);
    EXPECT_TRUE(GetMenuState(win::gApp->hMenu, IDM_RELATIONSHIP, MF_BYCOMMAND) & MF_GRAYED);
    // A sent WM_COMMAND gets past the grayed menu item, so this tests the command's own check for
    // a current person.
    SendMessageA(main, WM_COMMAND, IDM_RELATIONSHIP, 0);  // returns at once: no dialog
    EXPECT_EQ(findTopLevel("#32770", nullptr), nullptr);
    // The menu has Tools between Print and Options, with the shortcut.
    HMENU bar = win::gApp->hMenu;
    char text[64] = {};
    GetMenuStringA(bar, 4, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Tools");
    GetMenuStringA(GetSubMenu(bar, 4), 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Relationship...\tCtrl+R");
    ACCEL accel[4];
    HACCEL table = LoadAcceleratorsA(win::gApp->hResLib, "KINHAVEN");
    ASSERT_NE(table, nullptr);
    // There is room for four entries although one is expected; a second accelerator in the table
    // would show up as a count of 2.
    ASSERT_EQ(CopyAcceleratorTableA(table, accel, 4), 1);
    EXPECT_EQ(accel[0].key, 'R');
    EXPECT_EQ(accel[0].cmd, IDM_RELATIONSHIP);
    EXPECT_EQ(accel[0].fVirt & (FVIRTKEY | FCONTROL), FVIRTKEY | FCONTROL);
}

}  // namespace
