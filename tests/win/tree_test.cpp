// The tree window under Wine: scrolling limits, clicks, drags, selections
// and space editing with synthesized mouse messages, dragging persons from
// the toolbar person list, the list dialog's modes, find and the toggles.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/data/data_file.h"
#include "core/dates/date.h"
#include "core/editing/list_dialog.h"
#include "core/tree/chart.h"
#include "reslib/resource_ids.h"
#include "win/harness.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/base/settings_file.h"
#include "win/app/startup.h"
#include "win/base/tree_fonts.h"
#include "win/base/win_ports.h"
#include "win/base/gdi_canvas.h"
#include "win/tree/tree_procs.h"

using namespace kh;
using namespace kh::test;

namespace {

// Exercises the chart window of the running program with synthesized mouse messages and menu
// commands, then checks the person table, scroll bars, buttons and painted pixels. The fixture
// starts the program, person() adds people to its collection, and refresh() brings scroll bars and
// picture up to date before a test clicks or reads pixels. While the chart is unscrolled, window
// and chart coordinates are the same, and most tests rely on that. Commands that open a dialog
// block, so a Helper made beforehand answers it and ends before its results are read.
LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

class Tree : public ProgramTest {
protected:
    void SetUp() override {
        char buf[MAX_PATH];
        GetTempPathA(sizeof buf, buf);
        dir = std::string(buf) + "khtree\\";
        CreateDirectoryA(dir.c_str(), nullptr);
        freshSettings(dir + "kinhaven.ini");
        // The mouse state is kept outside the window, so a selection or drag left by an earlier
        // test is cleared before the program starts again.
        win::resetTreeMouse();
        ASSERT_NO_FATAL_FAILURE(start());
        MoveWindow(main, 0, 0, 1000, 760, TRUE);
        pump();
        tree = win::gApp->hWndTree;
        c = win::gApp->collection.get();
        ASSERT_NE(c->treeCanvas, nullptr) << "names are measured on the tree window";
    }
    // A person with a record, as loading makes it; placed at (x, y) or not.
    int person(int id, char sex, const char* fore, const char* sur, int x = -1, int y = -1) {
        auto b = newRecordBuffer();
        PersonRecord r(*b);
        r.setIId(int16_t(id));
        r.setForename(fore);
        r.setSurname(sur);
        r.setCSex(sex);
        // Only x decides whether the person is placed: the default -1 leaves them off the chart,
        // while 0 is a real position. A caller that gives x has to give y too.
        if (x >= 0) {
            r.setWFlags(PF_PLACED);
            r.setIPosX(int16_t(x));
            r.setIPosY(int16_t(y));
        }
        r.setLengthFromNotes(464);
        EXPECT_EQ(writekdf(*c, *b, id), 1);
        // The table entry is made from the record just written, so the two agree at first. Tests
        // that set links on c->entry() afterwards change the table alone.
        EXPECT_EQ(settabid(*c, *b, id, true), 1);
        ++c->iPersons;
        return id;
    }
    void refresh() {
        win::applyScrollBars();
        InvalidateRect(tree, nullptr, TRUE);
        // UpdateWindow paints at once instead of leaving WM_PAINT in the queue, so pixels read
        // after refresh() show the new state.
        UpdateWindow(tree);
    }
    TreeChart& chart() { return win::gApp->chart; }
    void click(int x, int y) {
        SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
        SendMessageA(tree, WM_LBUTTONUP, 0, at(x, y));
    }
    // Moves by way of the midpoint, so a drag has two steps as with a real mouse: from (305, 105)
    // to (345, 125) it passes (325, 115). Code that added the whole distance at every move would
    // end in the wrong place. Each message is sent, so the drop has been handled when this
    // returns.
    void dragTo(int x0, int y0, int x1, int y1) {
        SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, at(x0, y0));
        SendMessageA(tree, WM_MOUSEMOVE, MK_LBUTTON, at((x0 + x1) / 2, (y0 + y1) / 2));
        SendMessageA(tree, WM_MOUSEMOVE, MK_LBUTTON, at(x1, y1));
        SendMessageA(tree, WM_LBUTTONUP, 0, at(x1, y1));
    }
    std::string pane(HWND p) {
        char buf[200] = {};
        GetWindowTextA(p, buf, sizeof buf);
        return buf;
    }

    std::string dir;
    HWND tree = nullptr;
    Collection* c = nullptr;
};

TEST_F(Tree, ScrollingStopsAtTheEndsAndMovesByTheTableAmounts) {
    person(1, 'M', "Far", "Away", 3000, 2000);
    setscrol(*c, chart(), false);
    refresh();
    // A reference, not a copy: the later comparisons see the view as the scroll messages change
    // it.
    const TreeView& v = chart().view;
    ASSERT_GT(v.iHScrollMax, 100);
    SendMessageA(tree, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(GetScrollPos(tree, SB_HORZ), 20);
    // A line is 20 pixels across and a page 100, so the two steps add up to 120. Down the chart a
    // line is one row pitch instead.
    SendMessageA(tree, WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(GetScrollPos(tree, SB_HORZ), 120);
    SendMessageA(tree, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(GetScrollPos(tree, SB_VERT), chart().metrics.iRowPitch);
    // The position is one row down, less than a page, so going up a whole page would pass 0.
    SendMessageA(tree, WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(GetScrollPos(tree, SB_VERT), 0) << "held at 0";
    SendMessageA(tree, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30000), 0);
    EXPECT_EQ(GetScrollPos(tree, SB_HORZ), v.iHScrollMax) << "held at the range";
    EXPECT_EQ(v.iHScrollPos, v.iHScrollMax);
    SendMessageA(tree, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10), 0);
    EXPECT_EQ(GetScrollPos(tree, SB_HORZ), v.iHScrollMax) << "tracking changes nothing";
}

TEST_F(Tree, ClickDragAndDoubleClick) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    person(2, 'M', "Bob", "Bell", 300, 100);
    refresh();
    click(105, 105);
    EXPECT_EQ(c->iCurrent, 1);
    EXPECT_EQ(pane(win::gApp->hWndInfo2), "1");
    EXPECT_EQ(c->entry(1).iPosX, 100) << "a click without movement moves nothing";

    // The box moves by the distance dragged, not to the pointer: Bob goes from (300, 100) by (40,
    // 20) to (340, 120), although the press was 5 pixels inside his box.
    dragTo(305, 105, 345, 125);
    EXPECT_EQ(c->iCurrent, 2);
    EXPECT_EQ(c->entry(2).iPosX, 340);
    EXPECT_EQ(c->entry(2).iPosY, 120);
    EXPECT_TRUE(win::gApp->modified);

    // A double click on a box asks the main window to edit the person.
    pump();
    // The order Windows itself uses: the first click arrives complete, and the second press comes
    // as WM_LBUTTONDBLCLK.
    SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, at(105, 105));
    SendMessageA(tree, WM_LBUTTONUP, 0, at(105, 105));
    SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at(105, 105));
    MSG msg;
    // The request to edit is posted to the main window. Taking it out of the queue here proves it
    // was made and also keeps the edit dialog from opening, which would block the test.
    ASSERT_TRUE(PeekMessageA(&msg, main, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), IDM_EDITPERSON);

    // On empty chart the press clears the current person, so nothing is asked.
    SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, at(700, 500));
    SendMessageA(tree, WM_LBUTTONUP, 0, at(700, 500));
    SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at(700, 500));
    EXPECT_EQ(c->iCurrent, 0);
    EXPECT_EQ(pane(win::gApp->hWndInfo2), "");
    // The filter lets only WM_COMMAND through, so other messages waiting for the main window do
    // not disturb the check.
    EXPECT_FALSE(PeekMessageA(&msg, main, WM_COMMAND, WM_COMMAND, PM_REMOVE));
}

TEST_F(Tree, DraggingAWifeMovesHerHusbandsGroup) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    person(2, 'F', "Eve", "Ash", 0, 0);
    c->entry(2).iHusband = 1;
    c->entry(2).iWifeSlot = 1;
    c->entry(1).iWifeSlot = 1;
    // Lines Eve up beside Adam from the links set above, so her (0, 0) is only a start value and
    // her real position is read back below.
    setwives(*c, 1, chart().metrics.iHGap);
    refresh();
    const int eveX = c->entry(2).iPosX;
    // Pressed 3 pixels inside Eve's box and dragged by (50, 60). Adam moves by the same amount,
    // from (100, 100) to (150, 160), while Eve, who was pressed, becomes the current person.
    dragTo(eveX + 3, 103, eveX + 53, 163);
    EXPECT_EQ(c->entry(1).iPosX, 150);
    EXPECT_EQ(c->entry(1).iPosY, 160);
    EXPECT_EQ(c->entry(2).iPosX, eveX + 50) << "lined up beside him again";
    EXPECT_EQ(c->iCurrent, 2);
}

TEST_F(Tree, SelectionRectangleMovesTheBoxesInside) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    person(2, 'M', "Bob", "Bell", 150, 200);
    person(3, 'M', "Cy", "Cole", 600, 400);
    refresh();
    // A tiny rectangle is a click on empty chart.
    dragTo(50, 50, 52, 52);
    EXPECT_FALSE(win::treeMouse().selectionPresent);

    // This rectangle holds Adam at (100, 100) and Bob at (150, 200) but not Cy at (600, 400). It
    // stays on the chart after the button is released, waiting for a second drag that moves it.
    dragTo(50, 50, 400, 300);
    ASSERT_TRUE(win::treeMouse().selectionPresent);
    dragTo(60, 60, 80, 90);  // press inside and move it by (20, 30)
    EXPECT_FALSE(win::treeMouse().selectionPresent);
    EXPECT_EQ(c->entry(1).iPosX, 120);
    EXPECT_EQ(c->entry(1).iPosY, 130);
    EXPECT_EQ(c->entry(2).iPosX, 170);
    EXPECT_EQ(c->entry(3).iPosX, 600) << "outside the rectangle";

    // Moving above the origin renormalises the chart.
    dragTo(50, 50, 400, 300);
    // Adam is at 120 by now and would land at 120 - 200 = -80. The whole chart is shifted right so
    // that its leftmost box stands at the margin of two name characters.
    dragTo(60, 60, 60 - 200, 60);
    const int margin = 2 * chart().metrics.iNameCharWidth;
    EXPECT_EQ(std::min(c->entry(1).iPosX, c->entry(2).iPosX), margin);
}

TEST_F(Tree, RightClickEditsSpaceWhileASpaceButtonIsLatched) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    person(2, 'M', "Bob", "Bell", 300, 300);
    // Different numbers for columns and rows, so a mix-up of the two directions would show in the
    // results below.
    win::gApp->chart.settings.iGridCols = 7;
    win::gApp->chart.settings.iGridRows = 9;
    refresh();
    SendMessageA(tree, WM_RBUTTONDOWN, 0, at(200, 200));
    EXPECT_EQ(c->entry(2).iPosX, 300) << "no space button down";

    HWND inh = GetDlgItem(main, ID_BTN_INH), dev = GetDlgItem(main, ID_BTN_DEV);
    SetWindowWord(inh, win::kBtnLatch, 1);
    SendMessageA(tree, WM_RBUTTONDOWN, 0, at(200, 200));
    EXPECT_EQ(c->entry(1).iPosX, 100);
    // The latched button inserts space to the right of the click: Bob at 300 lies beyond 200 and
    // moves by the 7 columns to 307, Adam at 100 lies before it and stays.
    EXPECT_EQ(c->entry(2).iPosX, 307);
    SetWindowWord(inh, win::kBtnLatch, 0);
    SetWindowWord(dev, win::kBtnLatch, 1);
    SendMessageA(tree, WM_RBUTTONDOWN, 0, at(200, 200));
    // The other button takes space away below the click: Bob goes up by the 9 rows from 300 to
    // 291, Adam above the click stays. The first latch was released before, so only one of the two
    // is in force.
    EXPECT_EQ(c->entry(2).iPosY, 291);
    EXPECT_EQ(c->entry(1).iPosY, 100);
    SetWindowWord(dev, win::kBtnLatch, 0);
}

TEST_F(Tree, TakeOffAndSeparateFollowTheirButtons) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    person(2, 'F', "Eve", "Ash", 300, 100);
    // The link is on the wife's side only. Separate follows it: it is offered for Eve, who has a
    // husband, and not for Adam, though he is that husband.
    c->entry(2).iHusband = 1;
    auto enabled = [](int id) { return !(GetMenuState(win::gApp->hMenu, UINT(id), MF_BYCOMMAND) & MF_GRAYED); };
    struct {
        int current;
        bool takeOff, separate;
    } cases[] = {{2, true, true}, {1, true, false}, {0, false, false}};
    for (auto& k : cases) {
        setcurid(*c, win::windowUi(), k.current);
        // A button state of 1 is enabled. The button and the menu item of the same command are
        // compared with the same expected value, so they cannot drift apart unnoticed.
        EXPECT_EQ(win::buttonState(ID_BTN_HID) == 1, k.takeOff) << k.current;
        EXPECT_EQ(enabled(IDM_TAKEOFF), k.takeOff) << k.current;
        EXPECT_EQ(win::buttonState(ID_BTN_SEP) == 1, k.separate) << k.current;
        EXPECT_EQ(enabled(IDM_SEPARATE), k.separate) << k.current;
    }
}

TEST_F(Tree, DraggingFromThePersonListPlacesThePerson) {
    person(1, 'M', "Adam", "Ash");
    person(2, 'M', "Bob", "Bell");
    HWND list = win::gApp->hWndList;
    win::addtolst(1);
    win::addtolst(2);
    ShowWindow(list, SW_SHOW);
    pump();
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    // The id is taken from the row itself, so the test does not depend on how the list sorts the
    // two names.
    const int first = int(SendMessageA(list, LB_GETITEMDATA, 0, 0));
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    // A scrolled view stores the chart position.
    SetScrollRange(tree, SB_HORZ, 0, 1000, FALSE);
    // The position is kept twice, in the scroll bar and in the chart's view, and both are set here
    // so that they agree.
    SetScrollPos(tree, SB_HORZ, 10, FALSE);
    chart().view.iHScrollMax = 1000;
    chart().view.iHScrollPos = 10;

    // A point of the tree window well below the list, in the list's coordinates.
    POINT target{400, 450};
    ClientToScreen(tree, &target);
    // Makes sure that neither the open list nor another window covers the drop point; otherwise
    // the release would not count as a drop on the chart.
    ASSERT_EQ(WindowFromPoint(target), tree);
    POINT inList = target;
    ScreenToClient(list, &inList);
    // Move and release are posted before the press is sent. The handling of the press takes them
    // from the queue itself and returns when the drag is over, so the results can be checked
    // directly afterwards. The coordinates are the list's, since the list gets the messages.
    PostMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, at(inList.x, inList.y));
    PostMessageA(list, WM_LBUTTONUP, 0, at(inList.x, inList.y));
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at(item.left + 3, item.top + 2));

    EXPECT_TRUE(c->entry(first).placed());
    // The drop was at 400 in the window, and the view is scrolled by 10, so the stored chart
    // position is 410. Nothing is scrolled vertically, so 450 stays 450.
    EXPECT_EQ(c->entry(first).iPosX, 410);
    EXPECT_EQ(c->entry(first).iPosY, 450);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
    EXPECT_TRUE(win::gApp->modified);

    // Released over the list itself: nothing happens.
    win::gApp->modified = false;
    // The same queued drag, but released a few pixels from the press, inside the list. The
    // modified flag was cleared first, so it shows whether this drag alone changed something.
    PostMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, at(item.left + 5, item.top + 3));
    PostMessageA(list, WM_LBUTTONUP, 0, at(item.left + 5, item.top + 3));
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at(item.left + 3, item.top + 2));
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
    EXPECT_FALSE(win::gApp->modified);

    // The last person dropped: the list hides and LST is disabled.
    PostMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, at(inList.x, inList.y + 40));
    PostMessageA(list, WM_LBUTTONUP, 0, at(inList.x, inList.y + 40));
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at(item.left + 3, item.top + 2));
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(win::buttonState(ID_BTN_LST), 3);
}

// The ids a list dialog offers, read from a helper; then OK on the item
// with the given id (0: Cancel).
struct ListAnswer {
    std::string caption;
    std::vector<int> ids;
    bool stayedOpenOnEmptyOk = false;
};
// The helper keeps a reference to a, so a has to outlive it; the callers declare a outside the
// scope that holds the helper. A choose other than 0 must be an id the dialog offers, because OK
// without a selection leaves the dialog open and the command would not return.
Helper answerList(ListAnswer& a, int choose) {
    return Helper([&a, choose] {
        HWND d = nullptr;
        waitFor([&] {
            d = findTopLevel("#32770", nullptr);
            // Waits for the list control as well as the dialog, since its rows are read straight
            // away.
            return d && GetDlgItem(d, 1049);
        });
        if (!d) return;
        a.caption = windowText(d);
        HWND list = GetDlgItem(d, 1049);
        const int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) a.ids.push_back(int(SendMessageA(list, LB_GETITEMDATA, i, 0)));
        SendMessageA(d, WM_COMMAND, IDOK, 0);  // nothing selected yet
        a.stayedOpenOnEmptyOk = IsWindow(d);
        if (!choose) {
            pressButton(d, IDCANCEL);
            return;
        }
        for (int i = 0; i < n; ++i)
            if (a.ids[size_t(i)] == choose) SendMessageA(list, LB_SETCURSEL, i, 0);
        pressButton(d, IDOK);
    });
}

TEST_F(Tree, ListDialogModesFilterThePersons) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    person(2, 'F', "Eve", "Ash");
    person(3, 'M', "Cain", "Ash");
    person(4, 'M', "Gone", "Away");
    // Set in the table only, which is where the dialog takes its persons from.
    c->entry(3).iMother = 2;
    c->entry(4).wFlags |= PF_DELETED;
    struct Case {
        int mode;
        const char* caption;
        std::vector<int> ids;
    } cases[] = {{ListDelete, "Delete Person", {1}},
                 {ListDescendants, "Show Descendants of", {1, 2, 3}},
                 {ListFind, "Find Person", {1}},
                 {ListPedigree, "Show Pedigree of", {1, 2, 3}},
                 {ListRestore, "Restore Deleted Person", {4}}};
    // Only Adam is on the chart, so Delete and Find offer him alone. Descendants and Pedigree
    // offer everyone who is not deleted, placed or not, and Restore offers just the deleted
    // person. The ids are compared in row order too: Eve (2) stands before Cain (3), so the rows
    // follow the ids and not the names.
    for (const Case& k : cases) {
        ListAnswer a;
        int got;
        {
            // The last id of each case is chosen, so where there are several it is not the first
            // row, and a dialog that just returned its first person would fail.
            Helper h = answerList(a, k.ids.back());
            got = win::runListDlg(main, k.mode);
        }
        EXPECT_EQ(a.caption, k.caption);
        EXPECT_EQ(a.ids, k.ids) << k.caption;
        EXPECT_TRUE(a.stayedOpenOnEmptyOk) << "OK without a choice keeps the dialog open";
        EXPECT_EQ(got, k.ids.back());
    }
    ListAnswer a;
    {
        Helper h = answerList(a, 0);
        EXPECT_EQ(win::runListDlg(main, ListPedigree), 0) << "Cancel";
    }
}

TEST_F(Tree, FindScrollsTheBoxToTheMiddle) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    person(2, 'M', "Far", "Away", 2500, 1800);
    setscrol(*c, chart(), false);
    refresh();
    ListAnswer a;
    {
        Helper h = answerList(a, 2);
        SendMessageA(main, WM_COMMAND, IDM_FIND, 0);
    }
    EXPECT_EQ(c->iCurrent, 2);
    RECT rc;
    GetClientRect(tree, &rc);
    const PersonTableEntry& e = c->entry(2);
    // The middle of the box minus half the window. A box 80 wide at 2500 in a window 900 wide
    // would give 2500 + 40 - 450 = 2090. The person stands far enough out that the result is not
    // cut off at 0.
    EXPECT_EQ(GetScrollPos(tree, SB_HORZ), e.iPosX + e.iBoxWidth / 2 - rc.right / 2);
    EXPECT_EQ(GetScrollPos(tree, SB_VERT), e.iPosY + e.iBoxHeight / 2 - rc.bottom / 2);
}

TEST_F(Tree, PedigreeCommandLaysOutTheChosenRoot) {
    person(1, 'M', "Son", "Ash");
    person(2, 'M', "Dad", "Ash");
    person(3, 'M', "Other", "Man", 500, 500);
    c->entry(1).iFather = 2;
    ListAnswer a;
    {
        Helper h = answerList(a, 1);
        SendMessageA(main, WM_COMMAND, IDM_PEDIGREE, 0);
    }
    EXPECT_EQ(a.caption, "Show Pedigree of");
    EXPECT_TRUE(c->entry(1).placed());
    EXPECT_TRUE(c->entry(2).placed());
    // Ancestors go upwards on the chart, so the father has the smaller y.
    EXPECT_LT(c->entry(2).iPosY, c->entry(1).iPosY);
    // The layout keeps only the chosen root's family on the chart. The unrelated man was placed
    // before and is now taken off, which puts him in the toolbar person list as its one line.
    EXPECT_FALSE(c->entry(3).placed());
    EXPECT_EQ(SendMessageA(win::gApp->hWndList, LB_GETCOUNT, 0, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_FALSE(win::gApp->bBusy);
}

// A wide chart puts the chosen person far from the origin; both layouts
// scroll it into view.
TEST_F(Tree, PedigreeAndDescendantsScrollTheChosenPersonIntoView) {
    // Six generations of ancestors above person 1, and 60 children of 200.
    person(1, 'M', "Root", "Ash");
    // Numbered as in an ancestor table: the father of n is 2n and the mother 2n + 1, so id / 2
    // finds the child for both, and even ids are men. Ids 2 and 3 are the parents of 1, and 126
    // and 127 those of 63. Six generations make 2 + 4 + ... + 64 = 126 persons, ids 2 to 127.
    for (int id = 2; id < 128; ++id) {
        person(id, id % 2 ? 'F' : 'M', "Anc", "Ash");
        (id % 2 ? c->entry(id / 2).iMother : c->entry(id / 2).iFather) = int16_t(id);
    }
    person(200, 'M', "Many", "Oak");
    for (int id = 201; id <= 260; ++id) {
        person(id, 'M', "Child", "Oak");
        c->entry(id).iFather = 200;
    }
    RECT rc;
    GetClientRect(tree, &rc);
    for (auto [command, root] : {std::pair{IDM_PEDIGREE, 1}, {IDM_DESCENDANTS, 200}}) {
        ListAnswer a;
        {
            Helper h = answerList(a, root);
            SendMessageA(main, WM_COMMAND, command, 0);
        }
        const PersonTableEntry& e = c->entry(root);
        ASSERT_TRUE(e.placed()) << root;
        // The position in the window is the chart position less the scroll position. Both edges of
        // the box are checked against the client area, so a box cut off at the right or the bottom
        // fails too.
        const int x = e.iPosX - GetScrollPos(tree, SB_HORZ), y = e.iPosY - GetScrollPos(tree, SB_VERT);
        // A precondition of the test: with the root inside the first window width, the unscrolled
        // chart would pass as well.
        EXPECT_GT(e.iPosX, rc.right) << root << ": a chart wider than the window";
        EXPECT_GE(x, 0) << root;
        EXPECT_LE(x + e.iBoxWidth, rc.right) << root;
        EXPECT_GE(y, 0) << root;
        EXPECT_LE(y + e.iBoxHeight, rc.bottom) << root;
        EXPECT_EQ(chart().view.iHScrollPos, GetScrollPos(tree, SB_HORZ));
    }
}

// The pixels of a client rectangle of a window.
std::vector<uint32_t> grab(HWND w, const RECT& r) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC dc = GetDC(w), mem = CreateCompatibleDC(dc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height asks for the top row first, so index 0 is the upper left pixel.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel the rows have no padding, so the bitmap is exactly width times height
    // values.
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, width, height, dc, r.left, r.top, SRCCOPY);
    // GDI may hold back drawing calls; the flush makes sure the BitBlt is done before the bits are
    // read directly.
    GdiFlush();
    std::vector<uint32_t> out(static_cast<uint32_t*>(bits),
                              static_cast<uint32_t*>(bits) + size_t(width) * size_t(height));
    // The bitmap has to leave the device context before it can be deleted. Its pixels were copied
    // out first, because deleting it frees them.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(w, dc);
    return out;
}

// Add Person leaves no current person when it is cancelled, and the
// chart shows none: the underline goes too.
TEST_F(Tree, CancelledAddPersonLeavesNoUnderline) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    setscrol(*c, chart(), false);
    refresh();
    // The box of person 1 in window coordinates, with room around it: the underline has to lie
    // inside or the comparison would miss it.
    const RECT r{100 - chart().view.iHScrollPos - 20, 100 - chart().view.iVScrollPos - 10,
                 100 - chart().view.iHScrollPos + 200, 100 - chart().view.iVScrollPos + 60};
    const std::vector<uint32_t> plain = grab(tree, r);
    setcurid(*c, win::windowUi(), 1);
    refresh();
    // Proves that the underline is visible in this rectangle. Without this the equality at the end
    // would hold even if nothing was ever drawn.
    ASSERT_NE(grab(tree, r), plain) << "the current person is underlined";
    {
        Helper h([] {
            if (HWND d = waitForTopLevel("#32770", "New Person")) pressButton(d, IDCANCEL);
        });
        SendMessageA(main, WM_COMMAND, IDM_ADDPERSON, 0);
    }
    pump();
    // Paints what the cancelled command left invalid. refresh() is not used, because it would
    // repaint everything and hide a missing repaint.
    UpdateWindow(tree);
    EXPECT_EQ(c->iCurrent, 0);
    EXPECT_EQ(grab(tree, r), plain);
}

TEST_F(Tree, GridAndPageMarksExcludeEachOther) {
    HMENU m = win::gApp->hMenu;
    auto on = [m](int id) { return (GetMenuState(m, UINT(id), MF_BYCOMMAND) & MF_CHECKED) != 0; };
    SendMessageA(main, WM_COMMAND, IDM_SHOWGRID, 0);
    EXPECT_TRUE(on(IDM_SHOWGRID));
    SendMessageA(main, WM_COMMAND, IDM_SHOWPAGES, 0);
    EXPECT_TRUE(on(IDM_SHOWPAGES));
    EXPECT_FALSE(on(IDM_SHOWGRID));
    // Switching the pages off again does not bring the grid back: the two marks exclude each
    // other, but both can be off.
    SendMessageA(main, WM_COMMAND, IDM_SHOWPAGES, 0);
    EXPECT_FALSE(on(IDM_SHOWPAGES));
    EXPECT_FALSE(on(IDM_SHOWGRID));
    SendMessageA(main, WM_COMMAND, IDM_SNAPTOGRID, 0);
    EXPECT_TRUE(on(IDM_SNAPTOGRID));
    EXPECT_TRUE(win::gApp->snapToGrid);
    SendMessageA(main, WM_COMMAND, IDM_SNAPTOGRID, 0);
    EXPECT_FALSE(win::gApp->snapToGrid);
}

// The tree window's client area, read back from the screen.
struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0x00RRGGBB, top row first
    bool dark(int x, int y) const {
        // Points outside the picture count as light, so callers may test areas that reach over the
        // edge.
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        uint32_t p = px[size_t(y) * size_t(w) + size_t(x)];
        // Dark means an average below 128 over the three channels, a sum below 384. Full red, 255
        // in all, is dark; a grey of 192 gives 576 and is not.
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128;
    }
    // Right and bottom are not included, so (gapX, top, gapX + 1, bottom) is a single column of
    // pixels. An empty area gives 0.
    int darkIn(int l, int t, int r, int b) const {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) n += dark(x, y);
        return n;
    }
    // Writes the two headers and then the pixels as they are, with the height negative again to
    // match the rows stored top first. The pictures are for looking at after a run; no check reads
    // them back.
    void save(const std::string& path) const {
        BITMAPFILEHEADER f{};
        BITMAPINFOHEADER i{};
        i.biSize = sizeof i;
        i.biWidth = w;
        i.biHeight = -h;
        i.biPlanes = 1;
        i.biBitCount = 32;
        f.bfType = 0x4D42;
        // The pixels follow both headers directly, at 14 + 40 = 54 bytes. A picture of 100 by 50
        // then makes a file of 54 + 20000 bytes.
        f.bfOffBits = sizeof f + sizeof i;
        f.bfSize = DWORD(f.bfOffBits + px.size() * 4);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&f), sizeof f);
        out.write(reinterpret_cast<const char*>(&i), sizeof i);
        out.write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size() * 4));
    }
};

Shot grab(HWND wnd) {
    Shot s;
    RECT rc;
    GetClientRect(wnd, &rc);
    // A client rectangle starts at (0, 0), so right and bottom are the width and the height.
    s.w = rc.right;
    s.h = rc.bottom;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = s.w;
    bi.bmiHeader.biHeight = -s.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = GetDC(wnd);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, s.w, s.h, dc, 0, 0, SRCCOPY);
    GdiFlush();
    s.px.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(s.w) * size_t(s.h));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(wnd, dc);
    return s;
}

TEST_F(Tree, PaintsBoxesMarkersUnderlineAndDropLines) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    person(2, 'F', "Eve", "Ash", 0, 0);
    person(3, 'M', "Cain", "Ash", 0, 300);
    c->entry(1).dtBirth = makeDate(1840, 1, 1);
    c->entry(2).iHusband = 1;
    c->entry(2).iWifeSlot = 1;
    c->entry(1).iWifeSlot = 1;
    c->entry(2).dtMarriage = makeDate(1870, 1, 1);
    c->entry(3).iMother = 2;
    c->entry(3).iFather = 1;
    const TreeMetrics& m = chart().metrics;
    setwives(*c, 1, m.iHGap);
    // Cain's middle exactly under the gap before Eve.
    const int gapX = c->entry(2).iPosX - m.iHGap / 2;
    // Half his name's width to the left of the gap puts the middle of Cain's name under it. The
    // drop line then needs no sideways part, which the "no bend" check relies on.
    c->entry(3).iPosX = int16_t(gapX - treeNameWidth(*c, 3) / 2);
    c->iCurrent = 3;
    refresh();
    const Shot s = grab(tree);
    s.save(dir + "small_family.bmp");

    const PersonTableEntry &adam = c->entry(1), &eve = c->entry(2), &cain = c->entry(3);
    EXPECT_GT(s.darkIn(adam.iPosX, adam.iPosY, adam.iPosX + treeNameWidth(*c, 1), adam.iPosY + adam.iBoxHeight), 20);
    EXPECT_GT(s.darkIn(eve.iPosX, eve.iPosY, eve.iPosX + eve.iBoxWidth, eve.iPosY + eve.iBoxHeight), 20);
    // A strip of 12 pixels around the middle of the gap, which belongs to neither box, so dark
    // pixels there come from the marker.
    EXPECT_GT(s.darkIn(gapX - 6, eve.iPosY, gapX + 6, eve.iPosY + eve.iBoxHeight), 3) << "the = marker";
    EXPECT_GT(s.darkIn(gapX - 20, eve.iPosY - 2 * m.iDateLineHt, gapX + 20, eve.iPosY), 5) << "m.1870 above";
    // The drop line runs straight down from the gap to above Cain.
    const int top = eve.iPosY + eve.iBoxHeight + 2, bottom = cain.iPosY - cain.iBoxHeight / 8 - 2;
    // One column of pixels, of which more than a quarter must be dark, so a broken line passes as
    // well as a solid one.
    EXPECT_GT(s.darkIn(gapX, top, gapX + 1, bottom), (bottom - top) / 4);
    EXPECT_EQ(s.darkIn(gapX + 3, top + 20, gapX + 30, bottom - 20), 0) << "no bend";
    // Cain is current: his name is underlined.
    const int y = cain.iPosY + cain.iBoxHeight;
    // The row of pixels just below the box. Nearly all of it must be dark along the name, which
    // lettering alone would not give; two pixels are allowed for the ends.
    EXPECT_GT(s.darkIn(cain.iPosX, y, cain.iPosX + treeNameWidth(*c, 3), y + 1), treeNameWidth(*c, 3) - 2);

    // While busy only the background is painted.
    win::gApp->bBusy = true;
    refresh();
    const Shot busy = grab(tree);
    busy.save(dir + "busy.bmp");
    // (The window reaches a pixel past the main window's edge: leave the border out.)
    EXPECT_EQ(busy.darkIn(0, 0, busy.w - 20, busy.h - 20), 0);
    // Cleared again, since the flag belongs to the program and not to this test.
    win::gApp->bBusy = false;
}

// The toolbar person list lies over the tree window: painting the chart,
// after a drop or when scrolling with the list open, leaves the list alone.
TEST_F(Tree, PaintingTheChartLeavesTheOpenPersonListAlone) {
    HWND list = win::gApp->hWndList;
    ASSERT_NE(list, nullptr);
    RECT lr;
    GetWindowRect(list, &lr);
    // From screen to tree window coordinates; the 2 makes it convert the rectangle's two corners.
    // The view is not scrolled, so these serve directly as chart positions for the boxes.
    MapWindowPoints(nullptr, tree, reinterpret_cast<POINT*>(&lr), 2);
    // Boxes all over the part of the chart that the list covers.
    int id = 0;
    // The boxes start before the list and go on past it on each side, spaced closely enough that
    // any painting over the list would show.
    for (int y = std::max<int>(0, lr.top) - 20; y < lr.bottom + 20; y += 16)
        for (int x = std::max<int>(0, lr.left) - 40; x < lr.right + 40; x += 60)
            person(++id, 'M', "Wwwwwwww", "Mmmmmmmm", x, y);
    ASSERT_GT(id, 10);
    refresh();
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Listed, Person"));
    ShowWindow(list, SW_SHOW);
    UpdateWindow(list);
    pump();
    const Shot before = grab(list);
    // Repaints the whole chart between the two pictures of the list. Nothing else happens in
    // between, so a changed pixel comes from the chart.
    refresh();
    const Shot after = grab(list);
    ShowWindow(list, SW_HIDE);
    after.save(dir + "list_over_chart.bmp");
    ASSERT_EQ(before.px.size(), after.px.size());
    size_t changed = 0;
    for (size_t k = 0; k < before.px.size(); ++k) changed += before.px[k] != after.px[k];
    EXPECT_EQ(changed, 0u) << "the chart painted over the list";
    EXPECT_TRUE(GetWindowLongA(tree, GWL_STYLE) & WS_CLIPSIBLINGS);
}

// Lines added in one go come out in the order and with the ids they get
// when added one by one, whatever is in the list already.
TEST_F(Tree, PersonListLinesAddedTogetherSortAsOneByOne) {
    // Chosen to be awkward to sort: lines that differ only in case, accents, apostrophes and
    // hyphens, and "Aa (12)" twice, to see in which order equal lines end up.
    const std::vector<std::string> lines{"smith, anna (4)",
                                         "Smith, Anna (3)",
                                         "O'Neil, Sean (7)",
                                         "Oneil, Sam (8)",
                                         "\xC9mile, Zola (9)",
                                         "Emile, Zola (10)",
                                         "Zz (11)",
                                         "Aa (12)",
                                         "aa (13)",
                                         "Aa (12)",
                                         "-Dash (14)",
                                         "Smith-Jones, Al (15)",
                                         "Smith Jones, Al (16)"};
    HWND list = win::gApp->hWndList;
    auto contents = [&] {
        std::vector<std::string> out;
        const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char buf[128] = {};
            SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
            out.push_back(std::string(buf) + "|" + std::to_string(SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0)));
        }
        return out;
    };
    // An empty list, a line that falls among the new ones, and one that sorts after them all, so
    // the merge is tried in each position.
    for (const char* already : {"", "Mmm (1)", "Zzz (2)"}) {
        auto fill = [&](bool together) {
            win::emptyPersonList();
            if (*already) win::windowUi().addToPersonList(already, 1);
            // A pointer, so that the same code runs with and without a batch. It is released
            // before contents(), because the lines are only in their final state when the batch
            // has ended.
            std::unique_ptr<win::PersonListBatch> batch;
            if (together) batch = std::make_unique<win::PersonListBatch>();
            // The ids run from 100 to 112 and have nothing to do with the numbers in the texts, so
            // the two equal lines can still be told apart.
            for (size_t k = 0; k < lines.size(); ++k) win::windowUi().addToPersonList(lines[k], int(k) + 100);
            batch.reset();
            return contents();
        };
        const std::vector<std::string> oneByOne = fill(false);
        EXPECT_EQ(fill(true), oneByOne) << "with \"" << already << "\" listed before";
        EXPECT_EQ(win::buttonState(ID_BTN_LST), 1);
    }
}

// The toolbar person list filled from a family, in two batches (the second
// among lines already there), holds the lines, ids and order that a list
// box of its style holds when each line is added to it by itself: accents,
// case, hyphens, apostrophes and spaces sort as the list box sorts them.
TEST_F(Tree, PersonListFilledFromAFamilyHasTheListBoxsOwnOrder) {
    // Some literals are split after an accented letter because a hexadecimal escape takes in all
    // hex digits that follow: without the break the e after \xDF would become part of the
    // character code.
    const char* surnames[] = {"Smith",        "smith",          "SMITH",      "Smith-Jones", "Smith Jones",
                              "Smithjones",   "O'Neil",         "Oneil",      "ONeil",       "\xC9mile",
                              "Emile",        "\xE9mile",       "\xC5ngstr\xF6m", "Angstrom", "M\xFCller",
                              "Muller",       "Mueller",        "Stra\xDF" "e", "Strasse",   "\xC6sir",
                              "Aesir",        "\xD8lsen",       "Olsen",      "de la Cruz",  "De La Cruz",
                              "\x8A" "erbed\x9Eija", "Serbedzija", "\xD1u\xF1" "ez", "Nunez", "-Dash",
                              "van der Berg", "\xDEorsson",     "Thorsson",   "\xC7" "elik", "Celik"};
    const char* forenames[] = {"Anna", "anna", "\xC1nna", "\xC5sa", "Asa", "Jos\xE9", "jose", "Mary-Ann",
                               "Mary Ann", "Maryann", "\xC9lo\xEFse", "Eloise", "Zo\xEB", "zoe", "", "Z"};
    std::vector<std::pair<const char*, const char*>> names;
    for (const char* s : surnames)
        for (const char* f : forenames) names.emplace_back(s, f);
    // Ids in no order of the names.
    std::mt19937 shuffle(31);
    // The fixed seed gives the same mixture at every run, so a failure can be repeated.
    std::shuffle(names.begin(), names.end(), shuffle);
    const int n = int(names.size());
    for (int id = 1; id <= n; ++id) person(id, id % 2 ? 'M' : 'F', names[size_t(id - 1)].second, names[size_t(id - 1)].first);

    HWND list = win::gApp->hWndList;
    // The reference: a sorting list box of the same style, never shown. Its rows are added one at
    // a time, so their order is the one Windows itself gives.
    HWND own = CreateWindowA("LISTBOX", "", WS_CHILD | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 0, 0, 300, 200,
                             main, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(own, nullptr);
    auto contents = [](HWND l) {
        std::vector<std::string> out;
        const LRESULT count = SendMessageA(l, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char buf[256] = {};
            SendMessageA(l, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
            out.push_back(std::string(buf) + "|" + std::to_string(SendMessageA(l, LB_GETITEMDATA, WPARAM(i), 0)));
        }
        return out;
    };
    win::emptyPersonList();
    const win::ProfileDateSettings::Hold sameDates;
    // The first half goes into an empty list and the second among the lines already there. The
    // reference list gets the same halves, and neither is emptied in between.
    for (const auto& [from, to] : {std::pair{1, n / 2}, std::pair{n / 2 + 1, n}}) {
        {
            // The batch ends with this block, before the two lists are compared.
            const win::PersonListBatch batch;
            for (int id = from; id <= to; ++id) ASSERT_EQ(win::addtolst(id), 1);
        }
        for (int id = from; id <= to; ++id) {
            const std::string line = win::addtolstLine(*c, id);
            // A sorting list box returns the row where it put the line, and the id has to be
            // stored on that row; a running count would be wrong.
            const LRESULT at = SendMessageA(own, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
            SendMessageA(own, LB_SETITEMDATA, WPARAM(at), LPARAM(id));
        }
        const std::vector<std::string> expected = contents(own), filled = contents(list);
        // Both lists keep growing, so after a round they hold everyone from id 1 up to the last id
        // of that round.
        ASSERT_EQ(filled.size(), size_t(to));
        for (size_t k = 0; k < expected.size(); ++k)
            ASSERT_EQ(filled[k], expected[k]) << "line " << k << " after ids " << from << " to " << to;
        // Filling must not leave a row selected or the list scrolled down.
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
        EXPECT_EQ(win::buttonState(ID_BTN_LST), 1);
    }
    DestroyWindow(own);
}

TEST_F(Tree, ALargerTreeFontOneScalesTheChart) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    person(2, 'M', "Bob", "Bell", 600, 400);
    const int oldWidth = chart().metrics.iNameCharWidth, oldBox = c->entry(1).iBoxWidth;
    // Grid steps edited by hand out of their range count as the default.
    win::writeSetting("Setup", "gh", "0");
    // Far too large, where the step above is too small; the grid checks at the end expect one
    // character width and one name line instead.
    win::writeSetting("Setup", "gw", "2000000000");
    bool seen = false;
    {
        Helper h([&seen] {
            HWND d = waitForTopLevel("#32770", "Font");
            if (!d) return;
            seen = true;
            HWND size = GetDlgItem(d, 0x472);  // the size combo box
            SendMessageA(size, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("24"));
            // Selecting a row by message does not notify the dialog as a user's choice does, so
            // the notification is sent by hand. Without it the dialog might not take up the new
            // size.
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(0x472, CBN_SELCHANGE), reinterpret_cast<LPARAM>(size));
            pressButton(d, IDOK);
        });
        SendMessageA(main, WM_COMMAND, IDM_FONTNAME, 0);
    }
    ASSERT_TRUE(seen);
    const int newWidth = chart().metrics.iNameCharWidth;
    ASSERT_GT(newWidth, oldWidth);
    const double scale = double(newWidth) / double(oldWidth);
    // Each position is scaled and cut to a whole number by itself, so the difference is taken
    // afterwards. With widths 7 and 16 it is 1371 - 228 = 1143, while 500 scaled at once gives
    // 1142. Comparing differences also leaves out the shift to the margin, which is the same for
    // both persons.
    EXPECT_EQ(c->entry(2).iPosX - c->entry(1).iPosX, int(600 * scale) - int(100 * scale));
    EXPECT_EQ(c->entry(2).iPosY - c->entry(1).iPosY, int(400 * scale) - int(100 * scale));
    EXPECT_GT(c->entry(1).iBoxWidth, oldBox);
    EXPECT_EQ(chart().metrics.iHGap, 5 * newWidth);
    EXPECT_EQ(chart().metrics.iGridStepX, newWidth);
    EXPECT_EQ(chart().metrics.iGridStepY, chart().metrics.iNameLineHt);
    EXPECT_EQ(c->entry(1).iPosX, 2 * newWidth) << "the chart is normalised to the margin";
    EXPECT_TRUE(win::gApp->modified);
    EXPECT_FALSE(win::gApp->bBusy);
}

// Each font dialog opens on the face and size the chart is drawn with (Wine
// lists no Arial: its substitute), and OK without a change changes nothing:
// not the family's fonts, not the chart, not the modified flag.
TEST_F(Tree, OkInTheFontDialogsWithoutAChangeKeepsTheFamilysFonts) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    person(2, 'M', "Bob", "Bell", 600, 400);
    // Copies, since the dialogs work on the program's own state; a reference would compare that
    // state with itself.
    const DataFileState fontsBefore = win::gApp->fileState;
    const TreeMetrics metricsBefore = chart().metrics;
    const int x2 = c->entry(2).iPosX, y2 = c->entry(2).iPosY, box = c->entry(1).iBoxWidth;
    win::gApp->modified = false;
    const struct {
        int id;
        const LogFont* font;
        const char* points;
    } kDialogs[] = {
        {IDM_FONTNAME, &fontsBefore.lfName, "10"},
        {IDM_FONTDATE, &fontsBefore.lfDate, "8"},
        {IDM_FONTDETAIL, &fontsBefore.lfDetail, "8"},
        {IDM_FONTREPORT, &fontsBefore.lfReport, "10"},
    };
    for (const auto& d : kDialogs) {
        SCOPED_TRACE(d.id);
        ASSERT_STREQ(d.font->lfFaceName.data(), "Arial");
        std::string face, size;
        bool arialListed = false;
        {
            Helper h([&] {
                HWND dlg = waitForTopLevel("#32770", "Font");
                if (!dlg) return;
                face = windowText(GetDlgItem(dlg, 0x470));
                size = windowText(GetDlgItem(dlg, 0x472));
                arialListed =
                    SendMessageA(GetDlgItem(dlg, 0x470), CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Arial")) != CB_ERR;
                pressButton(dlg, IDOK);
            });
            SendMessageA(main, WM_COMMAND, WPARAM(d.id), 0);
        }
        // The family stores Arial in either case. Where it is not installed the dialog shows the
        // substitute, and OK must not write that name back, which the comparison below checks.
        EXPECT_EQ(face, arialListed ? "Arial" : "Liberation Sans");
        EXPECT_EQ(size, d.points);
    }
    const DataFileState& now = win::gApp->fileState;
    // The fonts are compared byte for byte, so a change in any field counts, not just in face or
    // height.
    for (auto [got, want] : {std::pair{&now.lfName, &fontsBefore.lfName},
                             {&now.lfDate, &fontsBefore.lfDate},
                             {&now.lfDetail, &fontsBefore.lfDetail},
                             {&now.lfReport, &fontsBefore.lfReport}})
        EXPECT_EQ(std::memcmp(got, want, sizeof *got), 0) << want->lfFaceName.data() << " " << want->lfHeight;
    EXPECT_EQ(chart().metrics.iNameCharWidth, metricsBefore.iNameCharWidth);
    EXPECT_EQ(chart().metrics.iNameLineHt, metricsBefore.iNameLineHt);
    EXPECT_EQ(c->entry(2).iPosX, x2);
    EXPECT_EQ(c->entry(2).iPosY, y2);
    EXPECT_EQ(c->entry(1).iBoxWidth, box);
    EXPECT_FALSE(win::gApp->modified);
}

TEST_F(Tree, OpenLayOutMoveSaveAndReopenKeepsThePositions) {
    person(1, 'M', "Son", "Ash");
    person(2, 'M', "Dad", "Ash");
    person(3, 'F', "Mum", "Ash");
    c->entry(1).iFather = 2;
    c->entry(1).iMother = 3;
    c->entry(3).iHusband = 2;
    c->entry(3).iWifeSlot = 1;
    c->entry(2).iWifeSlot = 1;
    // Links live in the records; saving copies only flags and positions from the table.
    for (int id : {1, 2, 3}) {
        auto b = newRecordBuffer();
        ASSERT_EQ(readkdf(*c, *b, id), 1);
        PersonRecord r(*b);
        const PersonTableEntry& e = c->entry(id);
        // Copies the links from the table into the stored record. Without this the reopened family
        // would have no relations, and the pedigree of the son would be the son alone.
        r.setIMother(e.iMother);
        r.setIFather(e.iFather);
        r.setIHusband(e.iHusband);
        r.setIWifeSlot(e.iWifeSlot);
        ASSERT_EQ(writekdf(*c, *b, id), 1);
    }
    const std::string path = dir + "ash.kdf";
    // Removes the result of an earlier run, so the file opened next is the one written here.
    DeleteFileA(path.c_str());
    ASSERT_EQ(savekdf(*c, path, win::gApp->fileState, false), 1);
    // The path travels in lParam, so the file opens without a file dialog.
    SendMessageA(main, WM_COMMAND, IDM_OPENFILE, reinterpret_cast<LPARAM>(path.c_str()));
    ASSERT_EQ(c->iMaxId, 3);
    EXPECT_EQ(SendMessageA(win::gApp->hWndList, LB_GETCOUNT, 0, 0), 3) << "nobody is on the chart yet";

    ListAnswer a;
    {
        Helper h = answerList(a, 1);
        SendMessageA(main, WM_COMMAND, IDM_PEDIGREE, 0);
    }
    for (int id : {1, 2, 3}) ASSERT_TRUE(c->entry(id).placed()) << id;
    // A wife's place follows from her husband's: his x, the width of his name and the gap.
    EXPECT_EQ(c->entry(3).iPosX, c->entry(2).iPosX + treeNameWidth(*c, 2) + chart().metrics.iHGap);
    const Shot s = grab(tree);
    s.save(dir + "ash_pedigree.bmp");
    const PersonTableEntry& son = c->entry(1);
    EXPECT_GT(s.darkIn(son.iPosX, son.iPosY, son.iPosX + son.iBoxWidth, son.iPosY + son.iBoxHeight), 20);

    // Drag the son 40 pixels right and save.
    const int x0 = son.iPosX, y0 = son.iPosY;
    // A purely horizontal drag of 40 pixels, pressed just inside the corner of the box. x0 and y0
    // are copies, so they keep the old position while the entry changes and the file is read
    // again.
    dragTo(x0 + 2, y0 + 2, x0 + 42, y0 + 2);
    EXPECT_EQ(c->entry(1).iPosX, x0 + 40);
    ASSERT_TRUE(win::gApp->modified);
    SendMessageA(main, WM_COMMAND, IDM_SAVE, 0);
    // Saving has to clear the modified flag; with it still set the program could ask about unsaved
    // changes when the file is opened again.
    ASSERT_FALSE(win::gApp->modified);

    SendMessageA(main, WM_COMMAND, IDM_OPENFILE, reinterpret_cast<LPARAM>(path.c_str()));
    EXPECT_TRUE(c->entry(1).placed());
    EXPECT_EQ(c->entry(1).iPosX, x0 + 40);
    EXPECT_EQ(c->entry(1).iPosY, y0);
    EXPECT_EQ(c->entry(3).iPosX, c->entry(2).iPosX + treeNameWidth(*c, 2) + chart().metrics.iHGap)
        << "the wife is lined up again when the file is opened";
}

}  // namespace
