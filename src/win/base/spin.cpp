// The spin control: an up/down arrow button attached to a two-digit edit field.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "win/base/app_state.h"
#include "win/base/controls.h"

namespace kh::win {

namespace {
// Window property on the edit field that holds its former window procedure. Its presence also
// marks the field as already subclassed.
const char kOldProc[] = "KhSpinEditProc";

int word(HWND h, int off) { return GetWindowWord(h, off); }
void setWord(HWND h, int off, int v) { SetWindowWord(h, off, WORD(v)); }
HWND editOf(HWND h) { return reinterpret_cast<HWND>(GetWindowLongPtrA(h, kSpinEdit)); }

void showValue(HWND hWnd) {
    HWND edit = editOf(hWnd);
    if (!edit) return;
    char text[8];
    std::snprintf(text, sizeof text, "%d", word(hWnd, kSpinValue));
    SetWindowTextA(edit, text);
}

// Refuses every typed character but the digits and the backspace.
LRESULT CALLBACK digitFilter(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto old = reinterpret_cast<WNDPROC>(GetPropA(hWnd, kOldProc));
    if (msg == WM_CHAR && (wParam < '0' || wParam > '9') && wParam != VK_BACK) {
        MessageBeep(0);
        return 0;
    }
    // This is the last message the field gets, so the former procedure is put back and the
    // property removed here. The message itself still goes to that procedure through the local
    // copy in old.
    if (msg == WM_NCDESTROY && old) {
        SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropA(hWnd, kOldProc);
    }
    return old ? CallWindowProcA(old, hWnd, msg, wParam, lParam) : DefWindowProcA(hWnd, msg, wParam, lParam);
}

void paintSpin(HWND hWnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    RECT rc;
    GetClientRect(hWnd, &rc);
    int mid = rc.bottom / 2;
    SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, 0, 0, rc.right, rc.bottom);
    MoveToEx(dc, 0, mid, nullptr);
    LineTo(dc, rc.right, mid);
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    for (int half = 0; half < 2; ++half) {
        // The two halves leave out the border and the dividing line. With a client height of 24,
        // mid is 12, the upper half runs from 1 to 11 and the lower from 13 to 22.
        int top = half == 0 ? 1 : mid + 1, bottom = half == 0 ? mid - 1 : rc.bottom - 2;
        int left = 1, right = rc.right - 2;
        bool pressed = word(hWnd, half == 0 ? kSpinUp : kSpinDown) == 1;
        if (pressed) {
            SelectObject(dc, GetStockObject(BLACK_PEN));
            MoveToEx(dc, left, bottom, nullptr);
            LineTo(dc, left, top);
            // LineTo does not draw its end point, so the line runs to right + 1 to include the
            // pixel at right. The shadow line below ends at left - 1 for the same reason.
            LineTo(dc, right + 1, top);
        } else {
            SelectObject(dc, GetStockObject(WHITE_PEN));
            MoveToEx(dc, left, bottom, nullptr);
            LineTo(dc, left, top);
            LineTo(dc, right, top);
            SelectObject(dc, shadow);
            MoveToEx(dc, right, top, nullptr);
            LineTo(dc, right, bottom);
            LineTo(dc, left - 1, bottom);
        }
        // A pressed half draws its arrow one pixel further right and down, so it seems to sink.
        int shift = pressed ? 1 : 0;
        int cx = rc.right / 2 + shift, h = (bottom - top) / 2;
        if (h < 1) h = 1;
        int cy = (top + bottom) / 2 + shift;
        POINT tri[3];
        // For a half from 1 to 11 that is not pressed, h is 5 and cy is 6: the upward arrow has
        // its tip at y 3 and its base at y 8, five pixels to each side of cx. The lower half
        // mirrors this.
        if (half == 0) {
            tri[0] = {cx, cy - h / 2 - 1};
            tri[1] = {cx - h, cy + h / 2};
            tri[2] = {cx + h, cy + h / 2};
        } else {
            tri[0] = {cx, cy + h / 2 + 1};
            tri[1] = {cx - h, cy - h / 2};
            tri[2] = {cx + h, cy - h / 2};
        }
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Polygon(dc, tri, 3);
    }
    // The black pen was selected last, so the shadow pen is no longer in use by the device context
    // and can be deleted.
    DeleteObject(shadow);
    EndPaint(hWnd, &ps);
}

// Ends a press: gives up the mouse, clears both flags and stops both timers. Without a pressed
// half it does nothing, so a second button-up message is harmless.
void release(HWND hWnd) {
    if (word(hWnd, kSpinUp) || word(hWnd, kSpinDown)) {
        if (GetCapture() == hWnd) ReleaseCapture();
        setWord(hWnd, kSpinUp, 0);
        setWord(hWnd, kSpinDown, 0);
        KillTimer(hWnd, kSpinFirstTimer);
        KillTimer(hWnd, kSpinRepeatTimer);
        InvalidateRect(hWnd, nullptr, TRUE);
    }
}
}  // namespace

LRESULT CALLBACK SPINPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        // wParam is the edit field; lParam packs the minimum, maximum and start value into its
        // three low bytes. For example 0x050C01 gives minimum 1, maximum 12 and value 5.
        case WM_SPINATTACH: {
            HWND edit = reinterpret_cast<HWND>(wParam);
            if (!edit) return -1;
            SetWindowLongPtrA(hWnd, kSpinEdit, reinterpret_cast<LONG_PTR>(edit));
            setWord(hWnd, kSpinMin, int(lParam & 0xFF));
            setWord(hWnd, kSpinMax, int((lParam >> 8) & 0xFF));
            setWord(hWnd, kSpinValue, int((lParam >> 16) & 0xFF));
            setWord(hWnd, kSpinUp, 0);
            setWord(hWnd, kSpinDown, 0);
            showValue(hWnd);
            SendMessageA(edit, EM_LIMITTEXT, 2, 0);
            // A field attached a second time must not be subclassed again: digitFilter would be
            // stored as its own former procedure and call itself without end.
            if (!GetPropA(edit, kOldProc)) {
                auto old = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(digitFilter)));
                SetPropA(edit, kOldProc, reinterpret_cast<HANDLE>(old));
            }
            return 0;
        }
        case WM_SPINREAD:
            // The caller's buffer needs room for the digits and the terminating null.
            if (lParam) std::sprintf(reinterpret_cast<char*>(lParam), "%u", unsigned(word(hWnd, kSpinValue)));
            return 0;
        case WM_SPINSTEP: {
            // The arrows step from what the field shows, typed or not.
            int v = word(hWnd, kSpinValue);
            if (HWND edit = editOf(hWnd)) {
                char text[8] = {};
                GetWindowTextA(edit, text, sizeof text);
                // A typed number is first brought into the range: with a maximum of 12, a typed 40
                // counts as 12, and the up arrow then only beeps. An empty field leaves the stored
                // value as the starting point.
                if (text[0] >= '0' && text[0] <= '9')
                    v = std::clamp(std::atoi(text), word(hWnd, kSpinMin), word(hWnd, kSpinMax));
            }
            // A step posted before the button came up may arrive after release has cleared both
            // flags. It then changes nothing by one, but still stores and shows the value in
            // range.
            if (word(hWnd, kSpinUp)) {
                if (v < word(hWnd, kSpinMax))
                    ++v;
                else
                    MessageBeep(0);
            } else if (word(hWnd, kSpinDown)) {
                if (v > word(hWnd, kSpinMin))
                    --v;
                else
                    MessageBeep(0);
            }
            setWord(hWnd, kSpinValue, v);
            showValue(hWnd);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            RECT rc;
            GetClientRect(hWnd, &rc);
            bool upper = short(HIWORD(lParam)) < rc.bottom / 2;
            setWord(hWnd, upper ? kSpinUp : kSpinDown, 1);
            SetFocus(hWnd);
            // Capture keeps mouse messages coming when the pointer leaves the control, which
            // WM_MOUSEMOVE needs to end the press.
            SetCapture(hWnd);
            SetTimer(hWnd, kSpinFirstTimer, 500, nullptr);
            InvalidateRect(hWnd, nullptr, TRUE);
            // The first step comes at once. The first timer waits 500 ms, then hands over to the
            // repeat timer, which steps every 50 ms until release.
            PostMessageA(hWnd, WM_SPINSTEP, 0, 0);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kSpinFirstTimer) {
                KillTimer(hWnd, kSpinFirstTimer);
                SetTimer(hWnd, kSpinRepeatTimer, 50, nullptr);
            }
            if (wParam == kSpinFirstTimer || wParam == kSpinRepeatTimer) PostMessageA(hWnd, WM_SPINSTEP, 0, 0);
            return 0;
        case WM_MOUSEMOVE: {
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            RECT rc;
            GetClientRect(hWnd, &rc);
            int y = short(HIWORD(lParam)), x = short(LOWORD(lParam));
            bool inside = x >= 0 && x < rc.right;
            // Leaving the pressed half ends the press as if the button had come up, even when the
            // pointer only crosses into the other half.
            if (word(hWnd, kSpinUp) && !(inside && y >= 0 && y < rc.bottom / 2))
                PostMessageA(hWnd, WM_LBUTTONUP, 0, 0);
            else if (word(hWnd, kSpinDown) && !(inside && y >= rc.bottom / 2 && y < rc.bottom))
                PostMessageA(hWnd, WM_LBUTTONUP, 0, 0);
            return 0;
        }
        case WM_LBUTTONUP: release(hWnd); return 0;
        case WM_PAINT: paintSpin(hWnd); return 0;
        case WM_DESTROY:
            KillTimer(hWnd, kSpinFirstTimer);
            KillTimer(hWnd, kSpinRepeatTimer);
            return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace kh::win
