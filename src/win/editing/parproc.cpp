// "Link Parents and Child": a child from the chart, its mother and father,
// the drop line's style, and which boxes move.
#include <algorithm>

#include "core/editing/list_items.h"
#include "core/editing/parent_link.h"
#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/editing/editing_commands.h"
#include "win/base/app_state.h"
#include "win/base/services.h"
#include "win/base/win_ports.h"

namespace kh::win {

namespace {

constexpr const char* kCaption = "Link Parents and Child";

// Lives from WM_INITDIALOG to WM_DESTROY. The flags carry what childChanged learned about the
// parents over to pressOk, since an empty list alone cannot tell a parent to be kept from no
// parent.
struct ParentDlgState {
    LinkListColumns columns;
    // The chosen child's parent that no list can show (not on the chart):
    // kept unless the user chooses in that list.
    bool keepMother = false, keepFather = false;
};
// Null before WM_INITDIALOG and after WM_DESTROY.
ParentDlgState* stateOf(HWND hDlg) { return dialogState<ParentDlgState>(hDlg); }

// Brings both parent lists and the two line style boxes in step with the chosen child. It runs on
// the user's choice and once from initDialog for the current person.
void childChanged(HWND hDlg) {
    int child = selectedPerson(GetDlgItem(hDlg, IDC_PAR_CHILD));
    enableItem(hDlg, IDC_PAR_FATHER, true);
    enableItem(hDlg, IDC_PAR_MOTHER, true);
    ParentDlgState* st = stateOf(hDlg);
    if (!child || !st) return;
    ParentChoice pc = parentChoiceFor(*gApp->collection, child);
    // A parent the list does not show leaves that list without a choice;
    // the previous child's parent must not stay selected.
    HWND mothers = GetDlgItem(hDlg, IDC_PAR_MOTHER), fathers = GetDlgItem(hDlg, IDC_PAR_FATHER);
    // Say the child's father is not on the chart: fatherListed is false, keepFather becomes true
    // and the fathers list is cleared. If the user leaves it so, parentOf returns kKeepParent
    // instead of 0.
    st->keepMother = !pc.motherListed;
    st->keepFather = !pc.fatherListed;
    if (pc.motherListed)
        selectPerson(mothers, pc.mother);
    else
        SendMessageA(mothers, CB_SETCURSEL, WPARAM(-1), 0);
    if (pc.fatherListed)
        selectPerson(fathers, pc.father);
    else
        SendMessageA(fathers, CB_SETCURSEL, WPARAM(-1), 0);
    CheckDlgButton(hDlg, IDC_PAR_NOSTROKE, pc.bNoStroke ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_PAR_SOLIDLINE, pc.bSolidLine ? BST_CHECKED : BST_UNCHECKED);
}

void initDialog(HWND hDlg, int current) {
    enterDialog(hDlg, IDH_PARENT, IDS_PARENTTITLE);
    // Attached before anything else uses it: childChanged, called further down, returns early when
    // there is no state.
    ParentDlgState& st = attachDialogState(hDlg, new ParentDlgState{});
    Collection& c = *gApp->collection;
    HWND children = GetDlgItem(hDlg, IDC_PAR_CHILD);
    HWND fathers = GetDlgItem(hDlg, IDC_PAR_FATHER), mothers = GetDlgItem(hDlg, IDC_PAR_MOTHER);
    int widest = 0;
    {
        const ParentDialogLines lines = parentDialogLines(c, gApp->settings.bSurnameFirst, gApp->settings.iMiddleMode);
        fillPersonList(children, lines.children);
        fillPersonList(fathers, lines.fathers);
        fillPersonList(mothers, lines.mothers);
        // Every father and mother is among the children.
        const TextMeasure measure(children);
        for (const PersonLine& l : lines.children) widest = std::max(widest, measure.width(splitListItem(l.text).name));
        st.columns = linkListColumns(widest, measure.width(kLinkListSample));
    }
    RECT lr;
    GetWindowRect(children, &lr);
    // Only the children's list is measured; the other two are widened by the same amount. With
    // deathEnd 320 and a 17 pixel scroll bar, need is 339, so a list 300 wide makes all three grow
    // by 39.
    int need = st.columns.deathEnd + GetSystemMetrics(SM_CXVSCROLL) + 2;
    if (int(lr.right - lr.left) < need) {
        const int ids[] = {IDC_PAR_CHILD, IDC_PAR_FATHER, IDC_PAR_MOTHER};
        widenLists(hDlg, ids, 3, need - int(lr.right - lr.left));
    }
    // Defaults for when no child is selected yet. childChanged replaces the first two with the
    // child's own line style, while the choice to move the child is left to the user.
    CheckDlgButton(hDlg, IDC_PAR_NOSTROKE, BST_CHECKED);
    CheckDlgButton(hDlg, IDC_PAR_SOLIDLINE, BST_CHECKED);
    CheckDlgButton(hDlg, IDC_PAR_MOVECHILD, BST_CHECKED);
    // The parent lists stay disabled until childChanged enables them, so a child is chosen first.
    enableItem(hDlg, IDC_PAR_FATHER, false);
    enableItem(hDlg, IDC_PAR_MOTHER, false);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so a selection made by the program has to call
    // childChanged itself. If the current person is not in the list, the parent lists remain
    // disabled.
    if (current > 0 && selectPerson(children, current)) childChanged(hDlg);
    centerdlg(hDlg);
    SetFocus(children);
}

// Gives the selected person's number, or for a list without a selection either kKeepParent or 0,
// depending on keep. A selection wins over keep.
int parentOf(HWND hDlg, int listId, bool keep) {
    HWND list = GetDlgItem(hDlg, listId);
    if (SendMessageA(list, CB_GETCURSEL, 0, 0) < 0) return keep ? kKeepParent : 0;
    return selectedPerson(list);
}

// The keep flags fall back to false when there is no state. A message from linkParents leaves the
// dialog open for another try.
void pressOk(HWND hDlg) {
    ParentInput in;
    in.child = selectedPerson(GetDlgItem(hDlg, IDC_PAR_CHILD));
    const ParentDlgState* st = stateOf(hDlg);
    in.mother = parentOf(hDlg, IDC_PAR_MOTHER, st && st->keepMother);
    in.father = parentOf(hDlg, IDC_PAR_FATHER, st && st->keepFather);
    in.bNoStroke = isChecked(hDlg, IDC_PAR_NOSTROKE);
    in.bSolidLine = isChecked(hDlg, IDC_PAR_SOLIDLINE);
    in.bMoveChild = isChecked(hDlg, IDC_PAR_MOVECHILD);
    in.bMoveParents = isChecked(hDlg, IDC_PAR_MOVEPARENTS);
    LinkResult r = linkParents(*gApp->collection, gApp->chart, in, gApp->bBusy);
    if (r.message) {
        linkMessage(hDlg, r.message, kCaption);
        return;
    }
    EndDialog(hDlg, r.result == 1 ? 1 : 0);
}

}  // namespace

INT_PTR CALLBACK PARPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        // lParam is the current person's number, passed by cmdLinkParents; 0 or less preselects
        // nobody.
        case WM_INITDIALOG: initDialog(hDlg, int(lParam)); return FALSE;
        case WM_MEASUREITEM:
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(lineHeight(hDlg));
            return TRUE;
        case WM_DRAWITEM: {
            const ParentDlgState* st = stateOf(hDlg);
            if (!st) return FALSE;
            ColumnEnds cols{st->columns.birthEnd, st->columns.deathEnd, false, true};
            drawPersonItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam), cols);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_PAR_CHILD:
                    if (HIWORD(wParam) == CBN_SELCHANGE) childChanged(hDlg);
                    return TRUE;
                case IDC_PAR_MOTHER:
                    // The user's own choice ends the keeping of the unlisted mother. Clearing the
                    // list in childChanged does not come through here, so the flag set there
                    // survives until the user acts.
                    if (HIWORD(wParam) == CBN_SELCHANGE && stateOf(hDlg)) stateOf(hDlg)->keepMother = false;
                    return TRUE;
                case IDC_PAR_FATHER:
                    if (HIWORD(wParam) == CBN_SELCHANGE && stateOf(hDlg)) stateOf(hDlg)->keepFather = false;
                    return TRUE;
                case IDOK: pressOk(hDlg); return TRUE;
                case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            // Frees the state; stateOf gives null from here on, which the handlers above test for.
            dropDialogState<ParentDlgState>(hDlg);
            leaveDialog();
            return FALSE;
    }
    return FALSE;
}

}  // namespace kh::win
