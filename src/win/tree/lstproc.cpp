// "ListDlg": pick one person, in one of five modes.
#include <algorithm>
#include <string>

#include "core/editing/list_dialog.h"
#include "core/editing/list_items.h"
#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/base/boundary.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/services.h"
#include "win/base/win_ports.h"
#include "reslib/resource_ids.h"
#include "win/tree/tree_procs.h"

namespace kh::win {

namespace {

// Column ends of the open dialog (one list dialog at a time).
LinkListColumns theColumns;

// The width is that of the font selected in dc. init and drawItem both select the system font, so
// the columns measured fit the text drawn.
int textWidth(HDC dc, const std::string& s) {
    SIZE sz{0, 0};
    GetTextExtentPoint32A(dc, s.c_str(), int(s.size()), &sz);
    return int(sz.cx);
}

void init(HWND hDlg, int mode) {
    // Each use of the list has its own help topic.
    static const DWORD kHelp[] = {0, IDH_DELETE, IDH_DESCENDANTS, IDH_FIND, IDH_PEDIGREE, IDH_RESTORE};
    // Modes 1 to 5 index the table; any other mode gets topic 0 instead of a read outside it.
    enterDialog(hDlg, mode >= 1 && mode <= 5 ? kHelp[mode] : 0, listDlgCaption(mode));
    HWND list = GetDlgItem(hDlg, IDC_LST_LIST);
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int widest = 0;
    if (Collection* c = gApp->collection.get()) {
        const std::vector<int> ids = listDlgPersons(*c, mode);
        PersonItemFill items(list, ids.size());
        for (int id : ids) {
            std::string text = linkListItem(*c, id, gApp->settings.bSurnameFirst, gApp->settings.iMiddleMode);
            // The id goes along with the text as the item's data, which LSTPROC returns on OK.
            items.add(text, id);
            widest = std::max(widest, textWidth(dc, splitListItem(text).name));
        }
    }
    // drawItem aligns both dates to these column ends. With no family or no persons, widest is
    // still 0 here.
    theColumns = linkListColumns(widest, textWidth(dc, kLinkListSample));
    SelectObject(dc, old);
    ReleaseDC(list, dc);

    // Wide enough for the death column and the scroll bar.
    RECT lr;
    GetWindowRect(list, &lr);
    MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&lr), 2);
    const int need = theColumns.deathEnd + GetSystemMetrics(SM_CXVSCROLL) + 4;
    // The list and the dialog grow by the same amount and are not made narrower: 420 needed
    // against a width of 400 adds 20 to both.
    const int more = need - (lr.right - lr.left);
    if (more > 0) {
        SetWindowPos(list, nullptr, 0, 0, lr.right - lr.left + more, lr.bottom - lr.top, SWP_NOMOVE | SWP_NOZORDER);
        RECT dr;
        GetWindowRect(hDlg, &dr);
        SetWindowPos(hDlg, nullptr, 0, 0, dr.right - dr.left + more, dr.bottom - dr.top, SWP_NOMOVE | SWP_NOZORDER);
    }
    // OK and Cancel centred on their row.
    RECT cr;
    // Read after the widening above, so that the buttons are centred in the final width.
    GetClientRect(hDlg, &cr);
    HWND ok = GetDlgItem(hDlg, IDOK), cancel = GetDlgItem(hDlg, IDCANCEL);
    RECT br;
    GetWindowRect(ok, &br);
    MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&br), 2);
    const int bw = br.right - br.left;
    // Two buttons and a gap of half a button make 2.5 widths. With a client width of 400 and
    // buttons 80 wide, OK starts at (400 - 200) / 2 = 100 and Cancel at 100 + 120 = 220, which
    // leaves 100 on either side. Cancel is taken to be as wide as OK.
    const int okX = int((cr.right - 2.5 * bw) / 2);
    SetWindowPos(ok, nullptr, okX, br.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(cancel, nullptr, okX + int(1.5 * bw), br.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    centerdlg(hDlg);
    SetFocus(list);
}

void drawItem(const DRAWITEMSTRUCT& d) {
    // An empty list that has the focus sends this item number; there is no text to fetch.
    if (d.itemID == UINT(-1)) return;
    if (d.itemAction & ODA_DRAWENTIRE) {
        char buf[256] = {};
        // The length excludes the terminator, so 255 characters are the most that fit. For a
        // longer text buf stays empty.
        if (SendMessageA(d.hwndItem, LB_GETTEXTLEN, d.itemID, 0) < LRESULT(sizeof buf))
            SendMessageA(d.hwndItem, LB_GETTEXT, d.itemID, reinterpret_cast<LPARAM>(buf));
        ListItemParts parts = splitListItem(buf);
        HGDIOBJ old = SelectObject(d.hDC, GetStockObject(SYSTEM_FONT));
        SetBkMode(d.hDC, TRANSPARENT);
        const RECT& r = d.rcItem;
        TextOutA(d.hDC, r.left + 2, r.top, parts.name.c_str(), int(parts.name.size()));
        // Dates are right-aligned: with a column end of 300, a token 60 wide starts 240 pixels
        // from the row's left edge.
        auto right = [&](const std::string& token, int end) {
            if (!parts.hasTokens || !linkTokenDrawn(token)) return;
            TextOutA(d.hDC, r.left + end - textWidth(d.hDC, token), r.top, token.c_str(), int(token.size()));
        };
        right(parts.birth, theColumns.birthEnd);
        right(parts.death, theColumns.deathEnd);
        SelectObject(d.hDC, old);
        if (d.itemState & ODS_SELECTED) InvertRect(d.hDC, &d.rcItem);
        if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &d.rcItem);
    } else if (d.itemAction & ODA_SELECT) {
        // Inverting a second time takes the highlight away, so a change of selection needs no text
        // drawn. DrawFocusRect undoes itself in the same way.
        InvertRect(d.hDC, &d.rcItem);
    } else if (d.itemAction & ODA_FOCUS) {
        DrawFocusRect(d.hDC, &d.rcItem);
    }
}

}  // namespace

INT_PTR CALLBACK LSTPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        // FALSE keeps the focus that init gave to the list; after TRUE the dialog manager would
        // set it itself.
        case WM_INITDIALOG: init(hDlg, int(lParam)); return FALSE;
        // This message can come before WM_INITDIALOG, so the font is measured here and nothing is
        // taken from init.
        case WM_MEASUREITEM: {
            auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            HDC dc = GetDC(hDlg);
            HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            TEXTMETRICA tm{};
            GetTextMetricsA(dc, &tm);
            SelectObject(dc, old);
            ReleaseDC(hDlg, dc);
            m->itemHeight = UINT(tm.tmHeight);
            return TRUE;
        }
        case WM_DRAWITEM: drawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: {
                    HWND list = GetDlgItem(hDlg, IDC_LST_LIST);
                    LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
                    if (sel == LB_ERR) {
                        MessageBeep(0);
                        return TRUE;
                    }
                    EndDialog(hDlg, SendMessageA(list, LB_GETITEMDATA, WPARAM(sel), 0));
                    return TRUE;
                }
                case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
            }
            return FALSE;
        case WM_DESTROY: leaveDialog(); return FALSE;
    }
    return FALSE;
}

int runListDlg(HWND owner, int mode) {
    DialogStatus status;
    INT_PTR r = DialogBoxParamA(gApp->hResLib, "ListDlg", owner, guardedDialog<LSTPROC>, LPARAM(mode));
    // Cancel gives 0 and a dialog that could not be opened gives 0 or -1; both are returned as 0,
    // no choice.
    return r > 0 ? int(r) : 0;
}

}  // namespace kh::win
