// "Link Husband and Wife": a man and a woman from the chart, the marriage
// and divorce, and which of the two keeps its place.
#include <algorithm>

#include "core/editing/list_items.h"
#include "core/editing/marriage_link.h"
#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/editing/editing_commands.h"
#include "win/base/app_state.h"
#include "win/base/services.h"
#include "win/base/win_ports.h"

namespace kh::win {

namespace {

constexpr const char* kCaption = "Link Husband and Wife";

// Fills both lists, derives their column ends from the measured text, and widens them if the
// columns would not fit. The column ends stay attached to the dialog, because WM_DRAWITEM needs
// them long after this returns.
void initDialog(HWND hDlg) {
    enterDialog(hDlg, IDH_MARRIAGE, IDS_MARRIAGETITLE);
    Collection& c = *gApp->collection;
    HWND men = GetDlgItem(hDlg, IDC_MAR_MEN), women = GetDlgItem(hDlg, IDC_MAR_WOMEN);
    int widest = 0, sampleWidth = 0;
    {
        const MarriageDialogLines lines =
            marriageDialogLines(c, gApp->settings.bSurnameFirst, gApp->settings.iMiddleMode);
        fillPersonList(men, lines.men);
        fillPersonList(women, lines.women);
        // One set of columns serves both lists, so the widest name is sought among men and women
        // alike.
        const TextMeasure measure(men);
        for (const PersonLines* list : {&lines.men, &lines.women})
            for (const PersonLine& l : *list) widest = std::max(widest, measure.width(splitListItem(l.text).name));
        sampleWidth = measure.width(kLinkListSample);
    }
    // Column ends of both lists, for drawing their items.
    const LinkListColumns& columns = attachDialogState(hDlg, new LinkListColumns(linkListColumns(widest, sampleWidth)));
    RECT lr;
    GetWindowRect(men, &lr);
    // The last column's end, a vertical scroll bar and 2 pixels must fit. With deathEnd 300 and a
    // 17 pixel scroll bar, need is 319, and a list 280 wide grows by 39.
    int need = columns.deathEnd + GetSystemMetrics(SM_CXVSCROLL) + 2;
    if (int(lr.right - lr.left) < need) {
        const int ids[] = {IDC_MAR_MEN, IDC_MAR_WOMEN};
        widenLists(hDlg, ids, 2, need - int(lr.right - lr.left));
    }
    // These limits must agree with the lengths pressOk passes to itemText: 10 for dates, 25 for
    // places, 15 for sources.
    SendDlgItemMessageA(hDlg, IDC_MAR_MARDATE, EM_LIMITTEXT, 10, 0);
    SendDlgItemMessageA(hDlg, IDC_MAR_MARPLACE, EM_LIMITTEXT, 25, 0);
    SendDlgItemMessageA(hDlg, IDC_MAR_MARSOURCE, EM_LIMITTEXT, 15, 0);
    SendDlgItemMessageA(hDlg, IDC_MAR_DIVDATE, EM_LIMITTEXT, 10, 0);
    SendDlgItemMessageA(hDlg, IDC_MAR_DIVPLACE, EM_LIMITTEXT, 25, 0);
    SendDlgItemMessageA(hDlg, IDC_MAR_DIVSOURCE, EM_LIMITTEXT, 15, 0);
    CheckDlgButton(hDlg, IDC_MAR_WIFEBESIDE, BST_CHECKED);
    // The women's list is tried only if the men's list does not hold the current person; iCurrent
    // 0 selects nobody.
    if (c.iCurrent && !selectPerson(men, c.iCurrent)) selectPerson(women, c.iCurrent);
    centerdlg(hDlg);
    SetFocus(men);
}

// Gathers the input and lets linkMarriage decide. A message or a rejected field returns without
// EndDialog, so the dialog stays open with what the user entered.
void pressOk(HWND hDlg) {
    MarriageInput in;
    in.husband = selectedPerson(GetDlgItem(hDlg, IDC_MAR_MEN));
    in.wife = selectedPerson(GetDlgItem(hDlg, IDC_MAR_WOMEN));
    in.marriageDate = itemText(hDlg, IDC_MAR_MARDATE, 10);
    in.marriagePlace = itemText(hDlg, IDC_MAR_MARPLACE, 25);
    in.marriageSource = itemText(hDlg, IDC_MAR_MARSOURCE, 15);
    in.divorceDate = itemText(hDlg, IDC_MAR_DIVDATE, 10);
    in.divorcePlace = itemText(hDlg, IDC_MAR_DIVPLACE, 25);
    in.divorceSource = itemText(hDlg, IDC_MAR_DIVSOURCE, 15);
    in.bWifeBeside = isChecked(hDlg, IDC_MAR_WIFEBESIDE);
    LinkResult r = linkMarriage(*gApp->collection, gApp->chart, in, dateSettings(), gApp->bBusy);
    if (r.message) {
        linkMessage(hDlg, r.message, kCaption);
        return;
    }
    if (r.invalidControl) {
        rejectField(hDlg, r.invalidControl);
        return;
    }
    // Only 1 makes runLinkDialog mark the family as modified and repaint; other results close the
    // dialog just as Cancel does.
    EndDialog(hDlg, r.result == 1 ? 1 : 0);
}

}  // namespace

INT_PTR CALLBACK MARPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: initDialog(hDlg); return FALSE;  // the focus is set
        // This message can arrive before WM_INITDIALOG, so the height must not depend on the
        // dialog's state.
        case WM_MEASUREITEM:
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(lineHeight(hDlg));
            return TRUE;
        case WM_DRAWITEM: {
            const LinkListColumns* columns = dialogState<LinkListColumns>(hDlg);
            if (!columns) return FALSE;
            // With the third value false the ends count from the item's left edge, as the width
            // computed in initDialog assumes.
            ColumnEnds cols{columns->birthEnd, columns->deathEnd, false, true};
            drawPersonItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam), cols);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: pressOk(hDlg); return TRUE;
                case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            // Counterpart of attachDialogState in initDialog, which was given an object made with
            // new.
            dropDialogState<LinkListColumns>(hDlg);
            leaveDialog();
            return FALSE;
    }
    return FALSE;
}

}  // namespace kh::win
