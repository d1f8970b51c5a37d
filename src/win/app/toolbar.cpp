// Toolbar buttons and the toolbar person list.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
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

void listButtonUp() {
    if (buttonState(ID_BTN_LST) != BtnUp) setButtonState(ID_BTN_LST, BtnUp);
}

// Adds a line to the list, or keeps it for the batch; the list's button
// comes up with the first line (repainting it when it is up already would
// only cost time, and so would asking for it with every line of a batch).
void addLine(std::string text, int id) {
    if (theBatches > 0) {
        thePending.emplace_back(std::move(text), id);
        if (thePending.size() > 1) return;
    } else {
        insertLine(text, id);
    }
    listButtonUp();
}

// A line's sort key in the list's order (case-blind, in the user's
// locale), appended to keys: keys compare as CompareStringA compares the
// lines, so sorting takes one conversion a line, not one a comparison.
std::string_view appendSortKey(std::string& keys, const std::string& line) {
    const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    const size_t at = keys.size();
    // Room for most keys, so that one call a line does.
    int room = int(std::min<size_t>(8 * line.size() + 64, 1 << 20));
    keys.resize(at + size_t(room));
    int n = LCMapStringA(LOCALE_USER_DEFAULT, flags, line.c_str(), -1, keys.data() + at, room);
    if (n <= 0) {
        room = LCMapStringA(LOCALE_USER_DEFAULT, flags, line.c_str(), -1, nullptr, 0);
        keys.resize(at + size_t(std::max(room, 0)));
        n = room > 0 ? LCMapStringA(LOCALE_USER_DEFAULT, flags, line.c_str(), -1, keys.data() + at, room) : 0;
    }
    keys.resize(at + size_t(std::max(n, 0)));
    return std::string_view(keys).substr(at);
}

void flushPending() {
    if (thePending.empty() || !gApp || !gApp->hWndList) {
        thePending.clear();
        return;
    }
    HWND list = gApp->hWndList;
    // The list's own procedure, called as its subclass would call it: a
    // message sent costs a trip into Wine's window manager and back.
    const WNDPROC proc = gApp->personListProc;
    auto call = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
        return proc ? CallWindowProcA(proc, list, msg, wParam, lParam) : SendMessageA(list, msg, wParam, lParam);
    };
    const size_t n = thePending.size();
    // The keys in one buffer (offsets, as it grows), the lines in key order
    // and, among equal keys, in the order they came.
    std::string keys;
    keys.reserve(n * 64);
    std::vector<std::pair<size_t, size_t>> spans(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = keys.size();
        spans[i] = {at, appendSortKey(keys, thePending[i].first).size()};
    }
    auto key = [&](size_t i) { return std::string_view(keys).substr(spans[i].first, spans[i].second); };
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = uint32_t(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const int c = key(a).compare(key(b));
        return c < 0 || (c == 0 && a < b);
    });
    size_t bytes = 0;
    for (const auto& p : thePending) bytes += p.first.size() + 1;
    call(LB_INITSTORAGE, WPARAM(n), LPARAM(bytes));
    // The list is brought up to date once, when every line is in.
    call(WM_SETREDRAW, FALSE, 0);
    // A line whose key sorts after the last line's goes in at the end
    // without the list's search; the others (an equal key among them) the
    // list places itself.
    LRESULT count = call(LB_GETCOUNT, 0, 0);
    std::string tailKeys;
    std::string_view tail;
    if (count > 0) {
        std::string text(size_t(call(LB_GETTEXTLEN, WPARAM(count - 1), 0)) + 1, '\0');
        call(LB_GETTEXT, WPARAM(count - 1), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        tail = appendSortKey(tailKeys, text);
    }
    for (const uint32_t i : order) {
        const auto& [text, id] = thePending[i];
        const bool atEnd = count <= 0 || tail.compare(key(i)) < 0;
        const LRESULT at = call(atEnd ? LB_INSERTSTRING : LB_ADDSTRING, atEnd ? WPARAM(-1) : 0,
                                reinterpret_cast<LPARAM>(text.c_str()));
        if (at < 0) continue;
        call(LB_SETITEMDATA, WPARAM(at), LPARAM(id));
        if (at == count) tail = key(i);
        ++count;
    }
    call(WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    thePending.clear();
    if (count > 0) listButtonUp();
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
