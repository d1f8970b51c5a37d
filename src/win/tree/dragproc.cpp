// The toolbar person list: dragging a person out of it onto the chart.
#include "reslib/resource_ids.h"
#include "win/base/boundary.h"
#include "win/base/app_state.h"
#include "win/base/controls.h"
#include "win/tree/tree_procs.h"

namespace kh::win {

namespace {

// Shared by the loop in leftDown and by DRAGPROC: clearing dragging is what ends the loop.
// droppable counts only while outside is set.
struct DragState {
    bool dragging = false, outside = false, droppable = false;
    RECT listRect{};
} drag;

LRESULT listProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (gApp && gApp->personListProc) return CallWindowProcA(gApp->personListProc, hWnd, msg, wParam, lParam);
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

void setCursorTo(HCURSOR c) {
    // SetCursor with a null handle would hide the pointer.
    if (c) SetCursor(c);
}

POINT screenPoint(HWND hWnd, LPARAM lParam) {
    // The coordinates are signed: with the mouse captured, a pointer to the left of the list can
    // give 0xFFF6, which is -10.
    POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
    ClientToScreen(hWnd, &p);
    return p;
}

void drop(HWND hWnd, LPARAM lParam, LRESULT sel) {
    POINT p = screenPoint(hWnd, lParam);
    ScreenToClient(gApp->hWndTree, &p);
    // The id has to be read before the entry is deleted, because sel then stands for the entry
    // after it.
    const int id = int(SendMessageA(hWnd, LB_GETITEMDATA, WPARAM(sel), 0));
    SendMessageA(hWnd, LB_DELETESTRING, WPARAM(sel), 0);
    Collection* c = gApp->collection.get();
    bool placed = false;
    // The list's procedure is no command of the main window; it is its own boundary.
    guarded([&] { placed = c && placeFromList(*c, gApp->chart, id, {int(p.x), int(p.y)}); });
    if (!placed) return;
    gApp->modified = true;
    repaintTree();
}

// Takes the next message for the drag: mouse first, then keyboard, then
// timers; waits when there is none.
void nextMessage(MSG& msg) {
    // Sent messages are still delivered while this peeks or waits, so WM_CANCELMODE reaches
    // DRAGPROC during a drag.
    for (;;) {
        if (PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MBUTTONDBLCLK, PM_REMOVE)) return;
        if (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) return;
        if (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) return;
        WaitMessage();
    }
}

void leftDown(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    GetWindowRect(hWnd, &drag.listRect);
    // The list itself picks the entry under the pointer. It gets its button-up below, before the
    // capture is taken, so that its own mouse tracking is over and does not compete with the drag.
    listProc(hWnd, WM_LBUTTONDOWN, wParam, lParam);
    if (SendMessageA(hWnd, LB_GETCOUNT, 0, 0) <= 0) return;
    const LRESULT sel = SendMessageA(hWnd, LB_GETCURSEL, 0, 0);
    if (sel == LB_ERR) return;
    listProc(hWnd, WM_LBUTTONUP, wParam, lParam);
    drag.dragging = true;
    drag.outside = drag.droppable = false;
    SetCapture(hWnd);
    MSG msg;
    // A message loop of its own: leftDown returns only once the drag is over, and messages that
    // are not part of it are dispatched as usual.
    while (drag.dragging) {
        nextMessage(msg);
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == hWnd) {
            POINT p = screenPoint(hWnd, msg.lParam);
            if (PtInRect(&drag.listRect, p)) {
                drag.outside = false;
                setCursorTo(gApp->hCurArrow);
            } else {
                drag.outside = true;
                drag.droppable = WindowFromPoint(p) == gApp->hWndTree;
                setCursorTo(drag.droppable ? gApp->hCurDrop : gApp->hCurNoDrop);
            }
        } else if (msg.message == WM_LBUTTONUP && msg.hwnd == hWnd) {
            if (drag.outside && drag.droppable) drop(hWnd, msg.lParam, sel);
            // When the last person has left the list, the empty list is hidden and its toolbar
            // button disabled.
            if (SendMessageA(hWnd, LB_GETCOUNT, 0, 0) <= 0) {
                hidePersonList();
                setButtonState(ID_BTN_LST, BtnDisabled);
            }
            setCursorTo(gApp->hCurArrow);
            drag.dragging = false;
        } else {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    ReleaseCapture();
    SendMessageA(hWnd, LB_SETCURSEL, WPARAM(-1), 0);
}

}  // namespace

LRESULT CALLBACK DRAGPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CANCELMODE:
            // outside is cleared as well, so that a button-up the loop still fetches drops
            // nothing.
            drag.dragging = drag.outside = false;
            ReleaseCapture();
            return 0;
        case WM_LBUTTONDOWN:
            if (gApp) leftDown(hWnd, wParam, lParam);
            return 0;
    }
    return listProc(hWnd, msg, wParam, lParam);
}

}  // namespace kh::win
