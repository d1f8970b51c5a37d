/*
 * Helpers that dialogs share: reading, marking and switching controls, keeping track of which
 * dialog is active, and filling, searching, measuring and drawing lists of persons. A list line
 * carries its person's id as item data, so a selection leads back to a person whatever order the
 * list sorts its lines into. The same calls serve list boxes and combo boxes, whose messages
 * differ, by asking for the window class first. Measuring selects the control's own font into a
 * DC, so that widths match what the control draws.
 */
#include "win/base/dialog_util.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/editing/list_items.h"
#include "core/util/text_columns.h"
#include "win/base/app_state.h"
#include "win/base/win_ports.h"

namespace kh::win {

// The buffer has one byte more than max for the terminator: with max 10, up to 10 characters come
// back and the rest is cut off. An empty field or a failed call gives an empty string.
std::string itemText(HWND hDlg, int id, int max) {
    std::string buf(size_t(max) + 1, '\0');
    int n = GetDlgItemTextA(hDlg, id, buf.data(), max + 1);
    buf.resize(size_t(n > 0 ? n : 0));
    return buf;
}

void setItemText(HWND hDlg, int id, std::string_view text) { SetDlgItemTextA(hDlg, id, std::string(text).c_str()); }

bool isChecked(HWND hDlg, int id) { return IsDlgButtonChecked(hDlg, id) == BST_CHECKED; }

void showItem(HWND hDlg, int id, bool show) { ShowWindow(GetDlgItem(hDlg, id), show ? SW_SHOW : SW_HIDE); }

void enableItem(HWND hDlg, int id, bool enable) { EnableWindow(GetDlgItem(hDlg, id), enable); }

void rejectField(HWND hDlg, int id) {
    HWND ctl = GetDlgItem(hDlg, id);
    // With TRUE as lParam, wParam is the control's handle. The dialog manager moves the focus
    // itself and so keeps the default button right, which a bare SetFocus would not do.
    SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ctl), TRUE);
    SendMessageA(ctl, EM_SETSEL, 0, -1);
    MessageBeep(0);
}

namespace {
// Dialogs open one over another (the picture window over the person
// dialog); each one closed hands F1 back to the one below.
std::vector<std::pair<HWND, DWORD>>& openDialogs() {
    static std::vector<std::pair<HWND, DWORD>> stack;
    return stack;
}
}  // namespace

// Saves the dialog and help context active so far, then puts its own in place. Each call needs one
// leaveDialog, in reverse order of opening, or F1 stays with the wrong dialog. A captionString of
// 0 leaves the caption alone.
void enterDialog(HWND hDlg, DWORD helpContext, int captionString) {
    openDialogs().emplace_back(gApp->hDlgActive, gApp->dwHelpContext);
    gApp->hDlgActive = hDlg;
    gApp->dwHelpContext = helpContext;
    if (captionString) SetWindowTextA(hDlg, strings().get(captionString).c_str());
}

void leaveDialog() {
    auto& stack = openDialogs();
    // The first dialog opened saved whatever was active before it, so the last leaveDialog
    // restores that; with nothing saved, both values are cleared.
    gApp->hDlgActive = stack.empty() ? nullptr : stack.back().first;
    gApp->dwHelpContext = stack.empty() ? 0 : stack.back().second;
    if (!stack.empty()) stack.pop_back();
}

void linkMessage(HWND hDlg, int stringId, const char* caption) {
    MessageBoxA(hDlg, strings().get(stringId).c_str(), caption, MB_OK);
}

namespace {
// Any class other than ComboBox is taken for a list box and gets LB_ messages.
bool isCombo(HWND list) {
    char cls[16] = {};
    GetClassNameA(list, cls, sizeof cls);
    return lstrcmpiA(cls, "ComboBox") == 0;
}
}  // namespace

void addPersonItem(HWND list, std::string_view text, int id) {
    std::string t(text);
    bool combo = isCombo(list);
    // In a sorted list the new line can land anywhere, so the id is attached at the index
    // returned. A negative result means that the line was not added.
    LRESULT at = SendMessageA(list, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    if (at >= 0) SendMessageA(list, combo ? CB_SETITEMDATA : LB_SETITEMDATA, WPARAM(at), LPARAM(id));
}

int selectedPerson(HWND list) {
    bool combo = isCombo(list);
    LRESULT sel = SendMessageA(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    // No selection gives 0, so a line stored with id 0 looks the same to the caller.
    if (sel < 0) return 0;
    return int(SendMessageA(list, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(sel), 0));
}

// Selects the first line that carries the id; when none does, the old selection is cleared too.
bool selectPerson(HWND list, int id) {
    bool combo = isCombo(list);
    LRESULT n = SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (SendMessageA(list, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(i), 0) == id) {
            SendMessageA(list, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(i), 0);
            return true;
        }
    }
    SendMessageA(list, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(-1), 0);
    return false;
}

std::string listItemText(HWND list, int index) {
    bool combo = isCombo(list);
    LRESULT len = SendMessageA(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, WPARAM(index), 0);
    if (len <= 0) return {};
    std::string s(size_t(len) + 1, '\0');
    SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(s.data()));
    // The length reported may exceed the real one, so the string is cut at its terminator.
    s.resize(strlen(s.c_str()));
    return s;
}

namespace {
// A window's DC with its own font selected.
struct FontDC {
    HWND wnd;
    HDC dc;
    HGDIOBJ old;
    explicit FontDC(HWND w) : wnd(w), dc(GetDC(w)), old(nullptr) {
        if (HFONT f = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0))) old = SelectObject(dc, f);
    }
    ~FontDC() {
        if (old) SelectObject(dc, old);
        ReleaseDC(wnd, dc);
    }
};
}  // namespace

PersonItemFill::PersonItemFill(HWND list, size_t lines) : list_(list), combo_(isCombo(list)) {
    // Reserves room for the expected lines at 48 bytes of text each, so 100 lines ask for 4800
    // bytes. This only saves reallocation; the count need not be exact.
    SendMessageA(list_, combo_ ? CB_INITSTORAGE : LB_INITSTORAGE, WPARAM(lines), LPARAM(lines * 48));
    // Redrawing stays off until the destructor, so the object must end before the list can show
    // its lines.
    SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
}

PersonItemFill::~PersonItemFill() {
    SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
}

void PersonItemFill::add(const std::string& text, int id) {
    LRESULT at = SendMessageA(list_, combo_ ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendMessageA(list_, combo_ ? CB_SETITEMDATA : LB_SETITEMDATA, WPARAM(at), LPARAM(id));
}

TextMeasure::TextMeasure(HWND wnd) : wnd_(wnd), dc_(GetDC(wnd)) {
    if (HFONT f = reinterpret_cast<HFONT>(SendMessageA(wnd, WM_GETFONT, 0, 0))) old_ = SelectObject(dc_, f);
}

TextMeasure::~TextMeasure() {
    // The font belongs to the window and must be out of the DC before the DC is released.
    if (old_) SelectObject(dc_, old_);
    ReleaseDC(wnd_, dc_);
}

int TextMeasure::width(std::string_view text) const {
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc_, text.data(), int(text.size()), &s);
    return int(s.cx);
}

int textWidth(HWND wnd, std::string_view text) {
    FontDC f(wnd);
    SIZE s{0, 0};
    GetTextExtentPoint32A(f.dc, text.data(), int(text.size()), &s);
    return int(s.cx);
}

// Tab stops are in quarters of the list font's average character width,
// as the list box counts them.
void setTabColumns(HWND list, const std::vector<std::vector<std::string>>& lines) {
    TextMeasure measure(list);
    // Averages the 52 letters, rounded to the nearest pixel: a width of 390 gives 15, then 16 / 2
    // = 8. The minimum of 1 keeps the division below from failing.
    const int average =
        std::max(1, (measure.width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2);
    std::vector<std::vector<int>> widths;
    for (const std::vector<std::string>& line : lines) {
        std::vector<int>& w = widths.emplace_back();
        for (const std::string& cell : line) w.push_back(measure.width(cell));
    }
    const TextColumns columns = layoutColumns(widths, 2 * average);
    std::vector<INT> stops;
    // Rounds up so that no stop falls short of its column: x = 50 with an average of 7 gives 206 /
    // 7 = 29 units, about 50.75 pixels, where 28 would be only 49.
    for (int x : columns.stops) stops.push_back(INT((x * 4 + average - 1) / average));
    SendMessageA(list, LB_SETTABSTOPS, WPARAM(stops.size()), reinterpret_cast<LPARAM>(stops.data()));
    SendMessageA(list, LB_SETHORIZONTALEXTENT, WPARAM(columns.extent + 2 * average), 0);
}

// An empty cell still gets its tab, which keeps later cells in their columns.
std::string tabLine(const std::vector<std::string>& cells) {
    std::string t;
    for (size_t k = 0; k < cells.size(); ++k) t += (k ? "\t" : "") + cells[k];
    return t;
}

int lineHeight(HWND wnd) {
    FontDC f(wnd);
    TEXTMETRICA tm{};
    GetTextMetricsA(f.dc, &tm);
    return int(tm.tmHeight);
}

void drawPersonItem(const DRAWITEMSTRUCT& d, const ColumnEnds& cols) {
    const RECT& r = d.rcItem;
    // An item number of -1 means an empty list, where only the focus can be shown.
    if (d.itemID == UINT(-1)) {
        if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &r);
        return;
    }
    // DrawFocusRect works by XOR, so the same call draws the frame when focus comes and removes it
    // when focus goes.
    if (d.itemAction == ODA_FOCUS) {
        DrawFocusRect(d.hDC, &r);
        return;
    }
    if (d.itemAction == ODA_SELECT) {
        // A selection change only inverts the item.
        InvertRect(d.hDC, &r);
        return;
    }
    std::string text = listItemText(d.hwndItem, int(d.itemID));
    ListItemParts p = splitListItem(text);
    // The item is always painted in the normal colours and inverted at the end if selected. That
    // way a later selection change can undo or redo it by inverting alone.
    FillRect(d.hDC, &r, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = nullptr;
    if (HFONT f = reinterpret_cast<HFONT>(SendMessageA(d.hwndItem, WM_GETFONT, 0, 0))) oldFont = SelectObject(d.hDC, f);
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, GetSysColor(COLOR_WINDOWTEXT));
    // The closed combo's text area is narrower than its list by the drop
    // button: the columns move left to end inside it, and nothing is drawn
    // under the button.
    const bool closed = (d.itemState & ODS_COMBOBOXEDIT) != 0;
    int shift = 0;
    if (closed) {
        // Saved so that RestoreDC can lift the clipping again.
        SaveDC(d.hDC);
        IntersectClipRect(d.hDC, r.left, r.top, r.right, r.bottom);
        // With columns ending at 150 and 200 in an item 182 wide, the shift is 200 - 180 = 20, and
        // they end at 130 and 180.
        if (!cols.fromRightEdge)
            shift = std::max(0, std::max(cols.birthRight, cols.deathRight) - int(r.right - r.left - 2));
    }
    UINT oldAlign = SetTextAlign(d.hDC, TA_LEFT | TA_TOP);
    TextOutA(d.hDC, r.left + 2, r.top, p.name.c_str(), int(p.name.size()));
    if (p.hasTokens) {
        // Here right is the x where the text ends, as TA_RIGHT measures from it.
        auto token = [&](const std::string& t, int right) {
            if (t.empty() || (cols.linkTokens && !linkTokenDrawn(t))) return;
            SetTextAlign(d.hDC, TA_RIGHT | TA_TOP);
            TextOutA(d.hDC, right, r.top, t.c_str(), int(t.size()));
        };
        // These columns are distances from the right edge and follow the item's width, so they
        // need no shift.
        if (cols.fromRightEdge) {
            token(p.birth, r.right - cols.birthRight);
            token(p.death, r.right - cols.deathRight);
        } else {
            token(p.birth, r.left + cols.birthRight - shift);
            token(p.death, r.left + cols.deathRight - shift);
        }
    }
    SetTextAlign(d.hDC, oldAlign);
    if (oldFont) SelectObject(d.hDC, oldFont);
    if (closed) RestoreDC(d.hDC, -1);
    if (d.itemState & ODS_SELECTED) InvertRect(d.hDC, &r);
    if ((d.itemState & ODS_FOCUS) && !(d.itemState & ODS_COMBOBOXEDIT)) DrawFocusRect(d.hDC, &r);
}

// Widens the controls and the dialog by the same dx without moving anything. For a drop-down combo
// box the height set includes the list: one 24 pixels high when closed gets 120.
void widenLists(HWND hDlg, const int* ids, int count, int dx) {
    for (int i = 0; i < count; ++i) {
        HWND ctl = GetDlgItem(hDlg, ids[i]);
        RECT wr;
        GetWindowRect(ctl, &wr);
        int closed = int(wr.bottom - wr.top);
        SetWindowPos(ctl, nullptr, 0, 0, int(wr.right - wr.left) + dx, 5 * closed,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT dr;
    GetWindowRect(hDlg, &dr);
    SetWindowPos(hDlg, nullptr, 0, 0, int(dr.right - dr.left) + dx, int(dr.bottom - dr.top),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace kh::win
