// The tree window under Wine: scrolling limits, clicks, drags, selections
// and space editing with synthesized mouse messages, dragging persons from
// the toolbar person list, the list dialog's modes, find and the toggles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/editing/list_dialog.h"
#include "core/tree/chart.h"
#include "reslib/resource_ids.h"
#include "win/harness.h"
#include "win/shell/app_state.h"
#include "win/shell/commands.h"
#include "win/shell/controls.h"
#include "win/shell/settings_file.h"
#include "win/shell/startup.h"
#include "win/shell/tree_fonts.h"
#include "win/tree/tree_procs.h"

using namespace kh;
using namespace kh::test;

namespace {

LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

class Tree : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[MAX_PATH];
        GetTempPathA(sizeof buf, buf);
        dir = std::string(buf) + "khtree\\";
        CreateDirectoryA(dir.c_str(), nullptr);
        DeleteFileA((dir + "kinhaven.ini").c_str());
        win::setIniPath(dir + "kinhaven.ini");
        win::resetTreeMouse();
        int code = -1;
        ASSERT_TRUE(win::startup(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL, code));
        main = win::gApp->hWndMain;
        MoveWindow(main, 0, 0, 1000, 760, TRUE);
        pump();
        tree = win::gApp->hWndTree;
        c = win::gApp->collection.get();
        ASSERT_NE(c->treeCanvas, nullptr) << "names are measured on the tree window";
    }
    void TearDown() override {
        if (main && IsWindow(main)) {
            win::bModified = false;
            DestroyWindow(main);
        }
        pump();
        if (win::gApp && win::gApp->hMenu) win::shutdown();
        win::setIniPath("");
    }
    void pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // A person with a record, as loading makes it; placed at (x, y) or not.
    int person(int id, char sex, const char* fore, const char* sur, int x = -1, int y = -1) {
        auto b = newRecordBuffer();
        PersonRecord r(*b);
        r.setIId(int16_t(id));
        r.setForename(fore);
        r.setSurname(sur);
        r.setCSex(sex);
        if (x >= 0) {
            r.setWFlags(PF_PLACED);
            r.setIPosX(int16_t(x));
            r.setIPosY(int16_t(y));
        }
        r.setLengthFromNotes(464);
        EXPECT_EQ(writekdf(*c, *b, id), 1);
        EXPECT_EQ(settabid(*c, *b, id, true), 1);
        ++c->iPersons;
        return id;
    }
    void refresh() {
        win::applyScrollBars();
        InvalidateRect(tree, nullptr, TRUE);
        UpdateWindow(tree);
    }
    TreeChart& chart() { return win::gApp->chart; }
    void click(int x, int y) {
        SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
        SendMessageA(tree, WM_LBUTTONUP, 0, at(x, y));
    }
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
    HWND main = nullptr, tree = nullptr;
    Collection* c = nullptr;
};

TEST_F(Tree, ScrollingStopsAtTheEndsAndMovesByTheTableAmounts) {
    person(1, 'M', "Far", "Away", 3000, 2000);
    setscrol(*c, chart(), false);
    refresh();
    const TreeView& v = chart().view;
    ASSERT_GT(v.iHScrollMax, 100);
    SendMessageA(tree, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(GetScrollPos(tree, SB_HORZ), 20);
    SendMessageA(tree, WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(GetScrollPos(tree, SB_HORZ), 120);
    SendMessageA(tree, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(GetScrollPos(tree, SB_VERT), chart().metrics.iRowPitch);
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

    dragTo(305, 105, 345, 125);
    EXPECT_EQ(c->iCurrent, 2);
    EXPECT_EQ(c->entry(2).iPosX, 340);
    EXPECT_EQ(c->entry(2).iPosY, 120);
    EXPECT_TRUE(win::bModified);

    // A double click on a box asks the main window to edit the person.
    pump();
    SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, at(105, 105));
    SendMessageA(tree, WM_LBUTTONUP, 0, at(105, 105));
    SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at(105, 105));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, main, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), IDM_EDITPERSON);

    // On empty chart the press clears the current person, so nothing is asked.
    SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, at(700, 500));
    SendMessageA(tree, WM_LBUTTONUP, 0, at(700, 500));
    SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at(700, 500));
    EXPECT_EQ(c->iCurrent, 0);
    EXPECT_EQ(pane(win::gApp->hWndInfo2), "");
    EXPECT_FALSE(PeekMessageA(&msg, main, WM_COMMAND, WM_COMMAND, PM_REMOVE));
}

TEST_F(Tree, DraggingAWifeMovesHerHusbandsGroup) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    person(2, 'F', "Eve", "Ash", 0, 0);
    c->entry(2).iHusband = 1;
    c->entry(2).iWifeSlot = 1;
    c->entry(1).iWifeSlot = 1;
    setwives(*c, 1, chart().metrics.iHGap);
    refresh();
    const int eveX = c->entry(2).iPosX;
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
    EXPECT_FALSE(win::gTreeMouse.selectionPresent);

    dragTo(50, 50, 400, 300);
    ASSERT_TRUE(win::gTreeMouse.selectionPresent);
    dragTo(60, 60, 80, 90);  // press inside and move it by (20, 30)
    EXPECT_FALSE(win::gTreeMouse.selectionPresent);
    EXPECT_EQ(c->entry(1).iPosX, 120);
    EXPECT_EQ(c->entry(1).iPosY, 130);
    EXPECT_EQ(c->entry(2).iPosX, 170);
    EXPECT_EQ(c->entry(3).iPosX, 600) << "outside the rectangle";

    // Moving above the origin renormalises the chart.
    dragTo(50, 50, 400, 300);
    dragTo(60, 60, 60 - 200, 60);
    const int margin = 2 * chart().metrics.iNameCharWidth;
    EXPECT_EQ(std::min(c->entry(1).iPosX, c->entry(2).iPosX), margin);
}

TEST_F(Tree, RightClickEditsSpaceWhileASpaceButtonIsLatched) {
    person(1, 'M', "Adam", "Ash", 100, 100);
    person(2, 'M', "Bob", "Bell", 300, 300);
    win::gApp->chart.settings.iGridCols = 7;
    win::gApp->chart.settings.iGridRows = 9;
    refresh();
    SendMessageA(tree, WM_RBUTTONDOWN, 0, at(200, 200));
    EXPECT_EQ(c->entry(2).iPosX, 300) << "no space button down";

    HWND inh = GetDlgItem(main, ID_BTN_INH), dev = GetDlgItem(main, ID_BTN_DEV);
    SetWindowWord(inh, win::kBtnLatch, 1);
    SendMessageA(tree, WM_RBUTTONDOWN, 0, at(200, 200));
    EXPECT_EQ(c->entry(1).iPosX, 100);
    EXPECT_EQ(c->entry(2).iPosX, 307);
    SetWindowWord(inh, win::kBtnLatch, 0);
    SetWindowWord(dev, win::kBtnLatch, 1);
    SendMessageA(tree, WM_RBUTTONDOWN, 0, at(200, 200));
    EXPECT_EQ(c->entry(2).iPosY, 291);
    EXPECT_EQ(c->entry(1).iPosY, 100);
    SetWindowWord(dev, win::kBtnLatch, 0);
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
    const int first = int(SendMessageA(list, LB_GETITEMDATA, 0, 0));
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    // A scrolled view stores the chart position.
    SetScrollRange(tree, SB_HORZ, 0, 1000, FALSE);
    SetScrollPos(tree, SB_HORZ, 10, FALSE);
    chart().view.iHScrollMax = 1000;
    chart().view.iHScrollPos = 10;

    // A point of the tree window well below the list, in the list's coordinates.
    POINT target{400, 450};
    ClientToScreen(tree, &target);
    ASSERT_EQ(WindowFromPoint(target), tree);
    POINT inList = target;
    ScreenToClient(list, &inList);
    PostMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, at(inList.x, inList.y));
    PostMessageA(list, WM_LBUTTONUP, 0, at(inList.x, inList.y));
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at(item.left + 3, item.top + 2));

    EXPECT_TRUE(c->entry(first).placed());
    EXPECT_EQ(c->entry(first).iPosX, 410);
    EXPECT_EQ(c->entry(first).iPosY, 450);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
    EXPECT_TRUE(win::bModified);

    // Released over the list itself: nothing happens.
    win::bModified = false;
    PostMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, at(item.left + 5, item.top + 3));
    PostMessageA(list, WM_LBUTTONUP, 0, at(item.left + 5, item.top + 3));
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at(item.left + 3, item.top + 2));
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
    EXPECT_FALSE(win::bModified);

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
Helper answerList(ListAnswer& a, int choose) {
    return Helper([&a, choose] {
        HWND d = nullptr;
        waitFor([&] {
            d = findTopLevel("#32770", nullptr);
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
    for (const Case& k : cases) {
        ListAnswer a;
        int got;
        {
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
    EXPECT_LT(c->entry(2).iPosY, c->entry(1).iPosY);
    EXPECT_FALSE(c->entry(3).placed());
    EXPECT_EQ(SendMessageA(win::gApp->hWndList, LB_GETCOUNT, 0, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_FALSE(win::gApp->bBusy);
}

TEST_F(Tree, GridAndPageMarksExcludeEachOther) {
    HMENU m = win::gApp->hMenu;
    auto on = [m](int id) { return (GetMenuState(m, UINT(id), MF_BYCOMMAND) & MF_CHECKED) != 0; };
    SendMessageA(main, WM_COMMAND, IDM_SHOWGRID, 0);
    EXPECT_TRUE(on(IDM_SHOWGRID));
    SendMessageA(main, WM_COMMAND, IDM_SHOWPAGES, 0);
    EXPECT_TRUE(on(IDM_SHOWPAGES));
    EXPECT_FALSE(on(IDM_SHOWGRID));
    SendMessageA(main, WM_COMMAND, IDM_SHOWPAGES, 0);
    EXPECT_FALSE(on(IDM_SHOWPAGES));
    EXPECT_FALSE(on(IDM_SHOWGRID));
    SendMessageA(main, WM_COMMAND, IDM_SNAPTOGRID, 0);
    EXPECT_TRUE(on(IDM_SNAPTOGRID));
    EXPECT_TRUE(win::bSnapToGrid);
    SendMessageA(main, WM_COMMAND, IDM_SNAPTOGRID, 0);
    EXPECT_FALSE(win::bSnapToGrid);
}

}  // namespace
