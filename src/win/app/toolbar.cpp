// Toolbar buttons and the toolbar person list.
#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "core/editing/list_items.h"
#include "core/shell/toolbar.h"
#include "reslib/resource_ids.h"
#include "win/base/app_state.h"
#include "win/base/controls.h"
#include "win/base/win_ports.h"

namespace kh::win {

namespace {

const ToolbarButton* buttonOf(int id) {
    for (const ToolbarButton& b : kToolbar)
        if (b.id == id) return &b;
    return nullptr;
}

// The buttons' windows, looked up once: GetDlgItem asks the Wine server
// each time, and the person list asks for its button with every line.
HWND buttonWindow(int id) {
    if (!gApp || !gApp->hWndMain) return nullptr;
    static HWND cached[64] = {};
    static int cachedIds[64] = {};
    const size_t slot = size_t(id) % 64;
    HWND h = cached[slot];
    // A window of this process answers these without the server; they catch
    // a main window made again (whose handle may be the old one's).
    if (cachedIds[slot] == id && h && IsWindow(h) && GetParent(h) == gApp->hWndMain && GetDlgCtrlID(h) == id) return h;
    h = GetDlgItem(gApp->hWndMain, id);
    cached[slot] = h;
    cachedIds[slot] = id;
    return h;
}

void repaintNow(HWND hWnd) {
    InvalidateRect(hWnd, nullptr, FALSE);
    UpdateWindow(hWnd);
}

void paintButton(HWND hWnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    const ToolbarButton* b = buttonOf(GetDlgCtrlID(hWnd));
    int state = GetWindowWord(hWnd, kBtnState);
    if (b && gApp) {
        std::string name = std::string(b->code) + (state == BtnUp ? "UP" : state == BtnDown ? "DN" : "DIS");
        if (HBITMAP bmp = LoadBitmapA(gApp->hResLib, name.c_str())) {
            BITMAP bm;
            GetObject(bmp, sizeof bm, &bm);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, bmp);
            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
            DeleteObject(bmp);
        }
    }
    EndPaint(hWnd, &ps);
}

void setLatch(HWND hWnd, int latch) { SetWindowWord(hWnd, kBtnLatch, WORD(latch)); }

}  // namespace

void setButtonState(int id, int state) {
    if (HWND h = buttonWindow(id)) SendMessageA(h, WM_SETSTATE, WPARAM(state), 0);
}

int buttonState(int id) {
    HWND h = buttonWindow(id);
    return h ? GetWindowWord(h, kBtnState) : 0;
}

int buttonLatch(int id) {
    HWND h = buttonWindow(id);
    return h ? GetWindowWord(h, kBtnLatch) : 0;
}

void hidePersonList() {
    if (HWND lst = buttonWindow(ID_BTN_LST)) setLatch(lst, 0);
    if (gApp && gApp->hWndList) ShowWindow(gApp->hWndList, SW_HIDE);
}

namespace {

int theBatches = 0;
std::vector<std::pair<std::string, int>> thePending;

void insertLine(const std::string& text, int id) {
    LRESULT at = SendMessageA(gApp->hWndList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendMessageA(gApp->hWndList, LB_SETITEMDATA, WPARAM(at), LPARAM(id));
}

// Adds a line to the list, or keeps it for the batch; the list's button
// comes up with the first line (repainting it when it is up already would
// only cost time).
void addLine(std::string text, int id) {
    if (theBatches > 0)
        thePending.emplace_back(std::move(text), id);
    else
        insertLine(text, id);
    if (buttonState(ID_BTN_LST) != BtnUp) setButtonState(ID_BTN_LST, BtnUp);
}

// The order of a sorted list box: case-blind, in the user's locale.
bool sortsBefore(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
}

// A line's sort key in that order: keys compare as CompareStringA compares
// the lines, so sorting takes one conversion a line, not one a comparison.
std::string sortKey(const std::string& line) {
    const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    int n = LCMapStringA(LOCALE_USER_DEFAULT, flags, line.c_str(), -1, nullptr, 0);
    std::string key(size_t(std::max(n, 0)), '\0');
    if (n > 0) LCMapStringA(LOCALE_USER_DEFAULT, flags, line.c_str(), -1, key.data(), n);
    return key;
}

void flushPending() {
    if (thePending.empty() || !gApp || !gApp->hWndList) {
        thePending.clear();
        return;
    }
    // In the list's own order each line goes in at the end; should a key
    // ever order two lines otherwise, the check below lets the list place
    // the line itself.
    {
        std::vector<std::pair<std::string, size_t>> keys;
        keys.reserve(thePending.size());
        for (size_t i = 0; i < thePending.size(); ++i) keys.emplace_back(sortKey(thePending[i].first), i);
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<std::string, int>> sorted;
        sorted.reserve(thePending.size());
        for (const auto& k : keys) sorted.push_back(std::move(thePending[k.second]));
        thePending = std::move(sorted);
    }
    size_t bytes = 0;
    for (const auto& p : thePending) bytes += p.first.size() + 1;
    SendMessageA(gApp->hWndList, LB_INITSTORAGE, WPARAM(thePending.size()), LPARAM(bytes));
    // The list is brought up to date once, when every line is in.
    SendMessageA(gApp->hWndList, WM_SETREDRAW, FALSE, 0);
    // A line that sorts after every line of the list goes at its end without
    // the list's search; the others the list places itself.
    auto last = [] {
        const LRESULT n = SendMessageA(gApp->hWndList, LB_GETCOUNT, 0, 0);
        std::string text;
        if (n > 0) {
            text.resize(size_t(SendMessageA(gApp->hWndList, LB_GETTEXTLEN, WPARAM(n - 1), 0)) + 1);
            SendMessageA(gApp->hWndList, LB_GETTEXT, WPARAM(n - 1), reinterpret_cast<LPARAM>(text.data()));
            text.resize(std::strlen(text.c_str()));
        }
        return std::make_pair(n > 0, text);
    };
    auto [any, tail] = last();
    for (const auto& [text, id] : thePending) {
        if (any && !sortsBefore(tail, text)) {
            insertLine(text, id);
            std::tie(any, tail) = last();
            continue;
        }
        const LRESULT at =
            SendMessageA(gApp->hWndList, LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
        if (at >= 0) SendMessageA(gApp->hWndList, LB_SETITEMDATA, WPARAM(at), LPARAM(id));
        any = true;
        tail = text;
    }
    SendMessageA(gApp->hWndList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(gApp->hWndList, nullptr, TRUE);
    thePending.clear();
}

}  // namespace

PersonListBatch::PersonListBatch() { ++theBatches; }
PersonListBatch::~PersonListBatch() {
    if (--theBatches == 0) flushPending();
}

void emptyPersonList() {
    thePending.clear();
    if (gApp && gApp->hWndList) SendMessageA(gApp->hWndList, LB_RESETCONTENT, 0, 0);
    setButtonState(ID_BTN_LST, BtnDisabled);
}

void setButtonStates(std::initializer_list<int> ids, int state) {
    for (int id : ids) setButtonState(id, state);
}

std::string addtolstLine(const Collection& c, int id) {
    return addtolstText(c, id, gApp->settings.bSurnameFirst, gApp->settings.iMiddleMode, dateSettings(), strings());
}

std::string commandListLine(const Collection& c, int id) {
    return personListLine(c, id, gApp->settings.bSurnameFirst, gApp->settings.iMiddleMode, gApp->settings.bShowId,
                          dateSettings(), strings());
}

int addtolst(int id) {
    if (!gApp || !gApp->collection || !gApp->hWndList) return 0;
    addLine(addtolstLine(*gApp->collection, id), id);
    return 1;
}

LRESULT CALLBACK BTNPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    int id = GetDlgCtrlID(hWnd);
    const ToolbarButton* me = buttonOf(id);
    switch (msg) {
        case WM_PAINT: paintButton(hWnd); return 0;
        case WM_SETSTATE:
            // A space button set up or disabled from outside is no longer latched.
            if (me && me->latching && wParam != BtnDown) setLatch(hWnd, 0);
            // Their menu items follow HID and SEP.
            if ((id == ID_BTN_HID || id == ID_BTN_SEP) && gApp && gApp->hMenu)
                EnableMenuItem(gApp->hMenu, UINT(me->command),
                               MF_BYCOMMAND | (wParam == BtnDisabled ? MF_GRAYED : MF_ENABLED));
            if (GetWindowWord(hWnd, kBtnState) != WORD(wParam)) {
                SetWindowWord(hWnd, kBtnState, WORD(wParam));
                repaintNow(hWnd);
            }
            return 0;
        case WM_LBUTTONDOWN: {
            if (id != ID_BTN_LST) hidePersonList();
            for (const ToolbarButton& b : kToolbar) {
                if (!b.latching || b.id == id) continue;
                HWND other = buttonWindow(b.id);
                if (!other || GetWindowWord(other, kBtnLatch) == 0) continue;
                SetWindowWord(other, kBtnState, BtnUp);
                setLatch(other, 0);
                repaintNow(other);
            }
            if (GetWindowWord(hWnd, kBtnState) == BtnDisabled) return 0;
            SetWindowWord(hWnd, kBtnState, BtnDown);
            repaintNow(hWnd);
            SetCapture(hWnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (GetWindowWord(hWnd, kBtnState) != BtnDown) return 0;
            {
                RECT rc;
                GetClientRect(hWnd, &rc);
                POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
                if (!PtInRect(&rc, pt)) {
                    SetWindowWord(hWnd, kBtnState, BtnUp);
                    repaintNow(hWnd);
                }
            }
            if (gApp) SetCursor(gApp->hCurCurrent);
            return 0;
        case WM_LBUTTONUP: {
            if (GetWindowWord(hWnd, kBtnState) == BtnDisabled) return 0;
            if (GetCapture() == hWnd) ReleaseCapture();
            if (GetWindowWord(hWnd, kBtnState) == BtnUp) return 0;
            bool latched = GetWindowWord(hWnd, kBtnLatch) == 1;
            if (me && me->latching) {
                SetWindowWord(hWnd, kBtnState, latched ? BtnUp : BtnDown);
                setLatch(hWnd, latched ? 0 : 1);
            } else {
                SetWindowWord(hWnd, kBtnState, BtnUp);
            }
            repaintNow(hWnd);
            if (!me || !gApp) return 0;
            if (id == ID_BTN_LST) {
                if (latched) {
                    hidePersonList();
                } else {
                    setLatch(hWnd, 1);
                    ShowWindow(gApp->hWndList, SW_SHOW);
                    SetFocus(gApp->hWndList);
                }
            } else if (id == ID_BTN_AMD) {
                int cmd = gApp->collection && gApp->collection->iCurrent ? IDM_EDITPERSON : IDM_EDITFAMILY;
                PostMessageA(gApp->hWndMain, WM_COMMAND, WPARAM(cmd), 0);
            } else if (me->command) {
                PostMessageA(gApp->hWndMain, WM_COMMAND, WPARAM(me->command), 0);
            }
            return 0;
        }
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

void addPersonListLine(std::string_view line, int personId) {
    if (!gApp || !gApp->hWndList) return;
    addLine(std::string(line), personId);
}
void removePersonListLine(int personId) {
    if (!gApp || !gApp->hWndList) return;
    flushPending();
    LRESULT n = SendMessageA(gApp->hWndList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        if (SendMessageA(gApp->hWndList, LB_GETITEMDATA, WPARAM(i), 0) == personId) {
            SendMessageA(gApp->hWndList, LB_DELETESTRING, WPARAM(i), 0);
            break;
        }
    if (SendMessageA(gApp->hWndList, LB_GETCOUNT, 0, 0) == 0) win::setButtonState(ID_BTN_LST, BtnDisabled);
}
void setToolbarButtonState(int id, int state) {
    for (const ToolbarButton& b : kToolbar)
        if (b.id == id || (b.command && b.command == id)) {
            win::setButtonState(b.id, state);
            return;
        }
}

}  // namespace kh::win
