// "Remove Link": every direct link between two persons of the chart.
#include <algorithm>

#include "core/editing/list_items.h"
#include "core/editing/unlink.h"
#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/editing/editing_commands.h"
#include "win/base/app_state.h"
#include "win/base/services.h"
#include "win/base/win_ports.h"

namespace kh::win {

namespace {

constexpr const char* kCaption = "Remove Link";
// lParam: the caller's int for the wife whose marriage is to be removed.
void initDialog(HWND hDlg, LPARAM wifeToSeparate) {
    // The int is a local variable of cmdUnlink. It outlives the dialog because DialogBoxParamA
    // returns only after the dialog has closed.
    attachDialogState(hDlg, reinterpret_cast<int*>(wifeToSeparate));
    enterDialog(hDlg, IDH_UNLINK, IDS_UNLINKTITLE);
    Collection& c = *gApp->collection;
    HWND first = GetDlgItem(hDlg, IDC_UNL_FIRST), second = GetDlgItem(hDlg, IDC_UNL_SECOND);
    int S = 0, B = 0, widest = 0;
    {
        const PersonLines lines = unlinkDialogLines(c, gApp->settings.bSurnameFirst, gApp->settings.iMiddleMode);
        fillPersonList(first, lines);
        fillPersonList(second, lines);
        const TextMeasure measure(first);
        S = measure.width(kUnlinkListSample);
        B = measure.width(kUnlinkListBlank);
        for (const PersonLine& l : lines) widest = std::max(widest, measure.width(splitListItem(l.text).name));
    }
    int need = unlinkListWidth(widest, S, B, GetSystemMetrics(SM_CXVSCROLL));
    RECT lr;
    GetWindowRect(first, &lr);
    if (int(lr.right - lr.left) < need) {
        const int ids[] = {IDC_UNL_FIRST, IDC_UNL_SECOND};
        widenLists(hDlg, ids, 2, need - int(lr.right - lr.left));
        // OK and Cancel keep their size and row and are centred again.
        RECT dr, br;
        // Read after widenLists, so the buttons are centred in the client area as it is now.
        GetClientRect(hDlg, &dr);
        HWND ok = GetDlgItem(hDlg, IDOK), cancel = GetDlgItem(hDlg, IDCANCEL);
        GetWindowRect(ok, &br);
        // GetWindowRect gives screen coordinates, but SetWindowPos places a child window in its
        // parent's client coordinates.
        MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&br), 2);
        int bw = int(br.right - br.left);
        // Two buttons with a gap of half a button take 5/2 widths. In a client area of 400 with
        // buttons of 80 that is 200, so x is 100, OK ends at 180 and Cancel runs from 220 to 300.
        int x = (int(dr.right - dr.left) - bw * 5 / 2) / 2;
        SetWindowPos(ok, nullptr, x, br.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(cancel, nullptr, x + bw * 3 / 2, br.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    centerdlg(hDlg);
}

// Hands the wife's number back through the caller's int before closing. cmdUnlink posts
// IDM_SEPARATE if it is not 0, whatever the dialog's result; Cancel leaves it at 0.
void pressOk(HWND hDlg) {
    int a = selectedPerson(GetDlgItem(hDlg, IDC_UNL_FIRST));
    int b = selectedPerson(GetDlgItem(hDlg, IDC_UNL_SECOND));
    UnlinkResult r = unlinkPersons(*gApp->collection, a, b);
    if (r.message) {
        linkMessage(hDlg, r.message, kCaption);
        return;
    }
    // The marriage is removed by the main window once the dialog has closed.
    if (int* wife = dialogState<int>(hDlg)) *wife = r.wifeToSeparate;
    EndDialog(hDlg, r.result == 1 ? 1 : 0);
}

}  // namespace

INT_PTR CALLBACK UNLPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        // TRUE lets the system set the focus, as initDialog sets none here.
        case WM_INITDIALOG: initDialog(hDlg, lParam); return TRUE;
        case WM_MEASUREITEM:
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(lineHeight(hDlg));
            return TRUE;
        case WM_DRAWITEM: {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            // Measured anew for each item, since this dialog's state holds the caller's int and no
            // columns. With S 60 and B 10 the first column ends 67 pixels from the right edge, the
            // second 5.
            int S = textWidth(d->hwndItem, kUnlinkListSample), B = textWidth(d->hwndItem, kUnlinkListBlank);
            // Right edges measured back from the item's right edge.
            ColumnEnds cols{B / 2 + S + 2, 5, true, false};
            drawPersonItem(*d, cols);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: pressOk(hDlg); return TRUE;
                case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
            }
            return FALSE;
        // The attached int belongs to the caller and was not made with new, so it must not be
        // dropped as in the other linking dialogs.
        case WM_DESTROY: leaveDialog(); return FALSE;
    }
    return FALSE;
}

}  // namespace kh::win
