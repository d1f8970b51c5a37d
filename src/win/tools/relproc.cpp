// "RelationDlg": two persons, every relationship between them in words, and
// the path of the selected one, from which Go To makes a person current.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/editing/list_dialog.h"
#include "core/editing/list_items.h"
#include "core/kinship/kinship.h"
#include "core/printing/report_table.h"
#include "core/printing/reports.h"
#include "reslib/resource_ids.h"
#include "win/base/app_state.h"
#include "win/base/controls.h"
#include "win/base/boundary.h"
#include "win/base/commands.h"
#include "win/base/dialog_util.h"
#include "win/base/services.h"
#include "win/base/tree_fonts.h"
#include "win/base/win_ports.h"
#include "win/printing/printing.h"
#include "win/tools/tools.h"
#include "win/tree/tree_procs.h"

namespace kh::win {

namespace {

// The dialog's state, in its DWLP_USER.
struct RelationState {
    // Ids of the persons in the first and second combo box. They may name no live person, at the
    // start or while a name is being typed, so update tests them before use.
    int person[2] = {0, 0};
    // Kept besides the combo boxes because matchTypedPerson looks typed text up here.
    std::vector<std::pair<int, std::string>> items;  // the persons' list texts
    // A row number in the relationship list is used as an index into this. It is empty when the
    // list only says that the two are not related.
    std::vector<Relationship> rels;
};
// Usable from attachDialogState in init until dropDialogState at WM_DESTROY.
RelationState& state(HWND hDlg) { return *dialogState<RelationState>(hDlg); }

// Indexed like RelationState::person: kCombo[0] shows person[0].
const int kCombo[2] = {IDC_REL_FIRST, IDC_REL_SECOND};

std::string sentenceName(const Collection& c, int id) {
    return getname(c, id, false, c.iMiddleMode, false) + " (" + std::to_string(id) + ")";
}

// Looks for the person by the id stored with each entry, not by text, so namesakes are not
// confused. Without a match, index -1 clears the selection and the edit field.
void selectInCombo(HWND hDlg, int which) {
    RelationState& st = state(hDlg);
    HWND combo = GetDlgItem(hDlg, kCombo[which]);
    const int n = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        if (int(SendMessageA(combo, CB_GETITEMDATA, WPARAM(i), 0)) == st.person[which]) {
            SendMessageA(combo, CB_SETCURSEL, WPARAM(i), 0);
            return;
        }
    SendMessageA(combo, CB_SETCURSEL, WPARAM(-1), 0);
}

// Any index outside rels, such as -1 or the row of the "not related" sentence, just leaves the
// path empty.
void showPath(HWND hDlg, int index) {
    RelationState& st = state(hDlg);
    HWND path = GetDlgItem(hDlg, IDC_REL_PATH);
    SendMessageA(path, LB_RESETCONTENT, 0, 0);
    const Collection* c = gApp->collection.get();
    if (!c || index < 0 || index >= int(st.rels.size())) return;
    for (PersonId id : st.rels[size_t(index)].path) {
        std::string text = sentenceName(*c, id);
        LRESULT at = SendMessageA(path, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // goTo reads the id back from here instead of from the text. A negative position means the
        // row was not added.
        if (at >= 0) SendMessageA(path, LB_SETITEMDATA, WPARAM(at), LPARAM(id));
    }
}

// The relationships of the two persons as they stand.
void update(HWND hDlg) {
    RelationState& st = state(hDlg);
    HWND list = GetDlgItem(hDlg, IDC_REL_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // Cleared together with the list, so that no old path can be shown when one of the persons is
    // no longer valid.
    st.rels.clear();
    const Collection* c = gApp->collection.get();
    const int a = st.person[0], b = st.person[1];
    const bool both = c && c->livePerson(a) && c->livePerson(b);
    int widest = 0;
    // A list box does not work out its own scroll width, so the widest sentence is measured as the
    // rows go in.
    auto add = [&](const std::string& text) {
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        widest = std::max(widest, textWidth(list, text));
    };
    if (both) {
        st.rels = relationships(*c, a, b);
        if (a == b)
            add(sentenceName(*c, a) + " is the same person as " + sentenceName(*c, b));
        else if (st.rels.empty())
            add(notRelatedSentence(sentenceName(*c, a), sentenceName(*c, b)));
        for (const Relationship& r : st.rels) add(relationSentence(sentenceName(*c, a), r, sentenceName(*c, b)));
        // Selecting by message sends no LBN_SELCHANGE, so the path is filled by the showPath call
        // below.
        SendMessageA(list, LB_SETCURSEL, 0, 0);
    }
    // In pixels, with 8 to spare. It is also set when the list is empty, or the width of earlier,
    // longer sentences would remain.
    SendMessageA(list, LB_SETHORIZONTALEXTENT, WPARAM(widest + 8), 0);
    showPath(hDlg, st.rels.empty() ? -1 : 0);
    enableItem(hDlg, IDC_REL_PRINT, both);
    enableItem(hDlg, IDC_REL_SWAP, both);
    // Go To needs a path to pick from, while printing and swapping need only two live persons,
    // related or not.
    enableItem(hDlg, IDC_REL_GOTO, !st.rels.empty());
}

// Puts the current person in the first box and leaves the second for the user, who starts there.
// The state must be attached before selectInCombo and update, which fetch it from the dialog.
void init(HWND hDlg) {
    enterDialog(hDlg, IDH_RELATIONSHIP, IDS_RELATIONSHIP);
    RelationState& st = attachDialogState(hDlg, new RelationState{});
    if (Collection* c = gApp->collection.get()) {
        // Every person, as the list dialog offers them for a pedigree.
        for (int id : listDlgPersons(*c, ListPedigree))
            st.items.push_back(
                {id,
                 splitListItem(linkListItem(*c, id, gApp->settings.bSurnameFirst, gApp->settings.iMiddleMode)).name});
        for (int which : {0, 1}) {
            HWND combo = GetDlgItem(hDlg, kCombo[which]);
            for (const auto& [id, text] : st.items) {
                // The id is attached at the position the combo box reports, since a sorting box
                // may not put the text at the end.
                LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
                if (at >= 0) SendMessageA(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(id));
            }
        }
        if (c->livePerson(c->iCurrent)) st.person[0] = c->iCurrent;
    }
    selectInCombo(hDlg, 0);
    update(hDlg);
    centerdlg(hDlg);
    SetFocus(GetDlgItem(hDlg, IDC_REL_SECOND));
}

// A person chosen from the list or typed.
void personChanged(HWND hDlg, int which, WORD code) {
    RelationState& st = state(hDlg);
    HWND combo = GetDlgItem(hDlg, kCombo[which]);
    // At this notification the edit field does not yet hold the new text, so the person is taken
    // from the entry's id.
    if (code == CBN_SELCHANGE) {
        LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        if (sel == CB_ERR) return;
        st.person[which] = int(SendMessageA(combo, CB_GETITEMDATA, WPARAM(sel), 0));
    } else if (code == CBN_EDITCHANGE) {
        // This runs at each change of the text, so the relationships follow the typing.
        st.person[which] = matchTypedPerson(st.items, itemText(hDlg, kCombo[which], 200));
    } else {
        // Other notifications, such as a change of focus, must not reach update, which would
        // search again and move the selection back to the first relationship.
        return;
    }
    update(hDlg);
}

// Makes the person selected in the path current and scrolls the tree there. The dialog stays open,
// so several persons of a path can be visited in turn.
void goTo(HWND hDlg) {
    Collection* c = gApp->collection.get();
    HWND path = GetDlgItem(hDlg, IDC_REL_PATH);
    LRESULT sel = SendMessageA(path, LB_GETCURSEL, 0, 0);
    if (!c || sel == LB_ERR) {
        MessageBeep(0);
        return;
    }
    const int id = int(SendMessageA(path, LB_GETITEMDATA, WPARAM(sel), 0));
    if (!c->livePerson(id)) return;
    // As Find does: the person current, the box in the middle of the window.
    setcurid(*c, windowUi(), id);
    // The new scroll position goes into the view first; the scroll bars and the repaint come after
    // it.
    TreeChart& t = chart();
    const Point p = findScroll(*c, t.view, id);
    t.view.iHScrollPos = p.x;
    t.view.iVScrollPos = p.y;
    applyScrollBars();
    repaintTree();
}

}  // namespace

INT_PTR CALLBACK RELPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        // FALSE keeps the focus where init put it, in the second box; TRUE would let Windows move
        // it to the first control.
        case WM_INITDIALOG: init(hDlg); return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_REL_FIRST: personChanged(hDlg, 0, HIWORD(wParam)); return TRUE;
                case IDC_REL_SECOND: personChanged(hDlg, 1, HIWORD(wParam)); return TRUE;
                case IDC_REL_LIST:
                    if (HIWORD(wParam) == LBN_SELCHANGE)
                        showPath(hDlg, int(SendDlgItemMessageA(hDlg, IDC_REL_LIST, LB_GETCURSEL, 0, 0)));
                    return TRUE;
                case IDC_REL_PATH:
                    if (HIWORD(wParam) == LBN_DBLCLK) goTo(hDlg);
                    return TRUE;
                case IDC_REL_SWAP: {
                    RelationState& st = state(hDlg);
                    // Setting the boxes by message sends no CBN_SELCHANGE, so update is called by
                    // hand, once after both have changed.
                    std::swap(st.person[0], st.person[1]);
                    selectInCombo(hDlg, 0);
                    selectInCombo(hDlg, 1);
                    update(hDlg);
                    return TRUE;
                }
                case IDC_REL_GOTO: goTo(hDlg); return TRUE;
                case IDC_REL_PRINT: {
                    const int a = state(hDlg).person[0], b = state(hDlg).person[1];
                    // The first person's page: hidden when living persons are.
                    // The job pumps messages and enables the main window at
                    // its end; this dialog stays modal over it all the same.
                    HWND owner = GetWindow(hDlg, GW_OWNER);
                    // Because the job pumps messages, an enabled dialog could be operated, and
                    // even start a second print, while the first is running.
                    EnableWindow(hDlg, FALSE);
                    printReport(hDlg, ReportScope::CurrentPerson, a,
                                [a, b](ReportContext& ctx) { return prtrelat(ctx, a, b); });
                    // The owner is disabled again before the dialog is enabled, so the two are
                    // never both open to input here. The dialog is then activated, since a
                    // disabled window may have lost the activation.
                    if (owner) EnableWindow(owner, FALSE);
                    EnableWindow(hDlg, TRUE);
                    SetActiveWindow(hDlg);
                    return TRUE;
                }
                case IDC_REL_HELP:
                    WinHelpA(hDlg, helpFilePath().c_str(), HELP_CONTEXT, IDH_RELATIONSHIP);
                    gApp->bHelpUsed = true;
                    return TRUE;
                case IDOK:
                    // Enter after typing a name keeps the dialog open; in
                    // the path it goes to the person.
                    if (GetFocus() == GetDlgItem(hDlg, IDC_REL_PATH)) goTo(hDlg);
                    return TRUE;
                case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            dropDialogState<RelationState>(hDlg);
            leaveDialog();
            return FALSE;
    }
    return FALSE;
}

// Does nothing unless the current person is live, as that person fills the first box. No parameter
// is passed: init creates the state itself.
void runRelationDlg(HWND owner) {
    Collection* c = gApp->collection.get();
    if (!c || !c->livePerson(c->iCurrent)) return;
    DialogStatus status;
    DialogBoxParamA(gApp->hResLib, "RelationDlg", owner, guardedDialog<RELPROC>, 0);
}

}  // namespace kh::win
