// The info panes along the bottom of the main window.
#include <cstring>

#include "win/base/app_state.h"
#include "win/base/controls.h"
#include "win/base/win_ports.h"

namespace kh::win {

namespace {
// The pane's text lives in the window's extra bytes, so each pane has its own; null before
// WM_CREATE has stored it and after WM_DESTROY.
char* bufferOf(HWND hWnd) { return reinterpret_cast<char*>(GetWindowLongPtrA(hWnd, kPaneBuffer)); }

void paintPane(HWND hWnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    char* text = bufferOf(hWnd);
    if (!text) {
        // BeginPaint needs its EndPaint on this path too, before the error is reported.
        EndPaint(hWnd, &ps);
        errors().FatalError(IDS_WORKFILEREAD, "infoproc", 129, true);
        return;
    }
    RECT rc;
    GetClientRect(hWnd, &rc);
    SetBkMode(dc, TRANSPARENT);
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, shadow);
    // LineTo leaves out its end point, so each line starts where the last one stopped. The left
    // and top edges get the shadow colour, then the right and bottom edges white, which makes the
    // pane look sunken.
    MoveToEx(dc, 0, rc.bottom - 1, nullptr);
    LineTo(dc, 0, 0);
    LineTo(dc, rc.right, 0);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, rc.right - 1, 0, nullptr);
    LineTo(dc, rc.right - 1, rc.bottom - 1);
    LineTo(dc, 0, rc.bottom - 1);
    SelectObject(dc, oldPen);
    DeleteObject(shadow);
    // The font follows the pane's height: a pane 22 pixels high gets 16. At 6 or less it is held
    // at 1, since a height of 0 would ask GDI for its default size.
    int height = rc.bottom - 6;
    HFONT font = CreateFontA(height > 0 ? height : 1, 0, 0, 0, 300, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    TextOutA(dc, 3, 1, text, int(std::strlen(text)));
    // The font has to leave the context before it can be deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    EndPaint(hWnd, &ps);
}
}  // namespace

// Any pane number other than 1 and 2 means the third pane. Does nothing before the panes exist.
void setInfo(int pane, std::string_view text) {
    if (!gApp) return;
    HWND h = pane == 1 ? gApp->hWndInfo1 : pane == 2 ? gApp->hWndInfo2 : gApp->hWndInfo3;
    if (!h) return;
    // The view need not end in a zero, but WM_SETSTATE measures the text with strlen. SendMessage
    // returns only after the pane has copied it, so a local string is enough.
    std::string t(text);
    SendMessageA(h, WM_SETSTATE, 0, reinterpret_cast<LPARAM>(t.c_str()));
}

LRESULT CALLBACK INFOPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            // One more byte for the closing zero, and all zeroed, so that a paint before the first
            // setInfo shows an empty pane.
            char* buf = new (std::nothrow) char[kPaneTextMax + 1]();
            if (!buf) {
                errors().FatalError(IDS_DATAFILEWRITE, "infoproc", 22, true);
                // Returning -1 from WM_CREATE makes the creation of the window fail.
                return -1;
            }
            SetWindowLongPtrA(hWnd, kPaneBuffer, reinterpret_cast<LONG_PTR>(buf));
            return 0;
        }
        case WM_DESTROY:
            delete[] bufferOf(hWnd);
            SetWindowLongPtrA(hWnd, kPaneBuffer, 0);
            return 0;
        case WM_SETSTATE: {
            char* buf = bufferOf(hWnd);
            if (!buf) {
                errors().FatalError(IDS_WORKFILEREAD, "infoproc", 55, true);
                return 0;
            }
            const char* text = reinterpret_cast<const char*>(lParam);
            // A longer text is cut to what the pane holds.
            size_t n = text ? std::strlen(text) : 0;
            if (n > size_t(kPaneTextMax)) n = kPaneTextMax;
            if (n) std::memcpy(buf, text, n);
            // With a null or empty text n is 0, and this alone empties the pane.
            buf[n] = 0;
            RECT rc;
            GetClientRect(hWnd, &rc);
            // The outermost pixel holds the edge lines; leaving it out keeps them from being
            // erased and flickering at each new text.
            InflateRect(&rc, -1, -1);
            InvalidateRect(hWnd, &rc, TRUE);
            UpdateWindow(hWnd);
            return 0;
        }
        case WM_GETTEXT: {
            // Lets tests and tools read what the pane shows.
            char* buf = bufferOf(hWnd);
            if (!buf || wParam == 0) return 0;
            size_t n = std::strlen(buf);
            // wParam counts the closing zero: "Smith" read with a wParam of 4 gives "Smi" and
            // returns 3.
            if (n >= wParam) n = wParam - 1;
            std::memcpy(reinterpret_cast<char*>(lParam), buf, n);
            reinterpret_cast<char*>(lParam)[n] = 0;
            return LRESULT(n);
        }
        case WM_PAINT: paintPane(hWnd); return 0;
        case WM_MOUSEMOVE:
            if (gApp) SetCursor(gApp->hCurCurrent);
            return 0;
        case WM_LBUTTONDOWN: hidePersonList(); return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace kh::win
