// Tools > Find Duplicates...: the pairs of persons who may be one person,
// best first; each compared field by field in Merge Persons and merged, or
// marked as not the same in the side file beside the family.
#include <algorithm>
#include <string>
#include <vector>

#include "core/dates/date.h"
#include "core/duplicates/duplicates.h"
#include "core/duplicates/merge_persons.h"
#include "core/port/progress.h"
#include "core/tree/chart.h"
#include "reslib/resource_ids.h"
#include "win/base/app_state.h"
#include "win/base/boundary.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/base/dialog_util.h"
#include "win/base/services.h"
#include "win/base/win_ports.h"
#include "win/tools/tools.h"
#include "win/tree/tree_procs.h"

namespace kh::win {

namespace {

// State of one run of the command. It lives on the stack of cmdFindDuplicates, and both dialogs
// reach it by pointer: the list through its DWLP_USER, the merge dialog through MergeSession::dup.
// A row number in the list box is taken as an index into pairs, so a change to pairs must be
// followed by fillPairs.
struct DuplicatesSession {
    std::string sideFile;  // "" while the family has no file
    NotSamePairs notSame;
    std::vector<DuplicatePair> pairs;
};

// State of one comparison, local to compareSelected, which fills it before the dialog opens. Of
// its own fields the dialog changes only choices.
struct MergeSession {
    DuplicatesSession* dup = nullptr;
    int keep = 0, other = 0;
    // fromOther is indexed by the MergeField value, not by list row, so a row must first be turned
    // into its field through rows.
    MergeChoices choices;
    std::unique_ptr<RecordBuffer> keepRec, otherRec;
    std::vector<MergeField> rows;  // the fields whose values differ
};

// The id in brackets tells namesakes apart. The years bring their own leading blank, so a person
// without them gets no trailing space.
std::string personText(const Collection& c, int id) {
    std::string years = lifeYearsText(c.entry(id));
    return getname(c, id, true, MiddleFull, false) + " (" + std::to_string(id) + ")" +
           (years.empty() ? std::string() : " " + years);
}

// Replaces s.pairs with a fresh search, which is given the pairs already marked as not the same.
// It runs before the list is first shown and again after a merge, because a merge changes the
// records the old pairs were found in.
void findAll(DuplicatesSession& s) {
    setCursor(gApp->hCurWait);
    {
        // The inner block ends the life of the panes before the arrow cursor comes back.
        ProgressPanes panes(windowUi());
        panes.phase(strings().get(IDS_FINDINGDUPLICATES));
        s.pairs = findDuplicates(*gApp->collection, kDefaultDuplicateThreshold, s.notSame,
                                 [&](int done, int) { panes.number(2, done); });
        panes.phase("");
    }
    setCursor(gApp->hCurArrow);
}

// Rebuilds the list, the summary and the buttons from s.pairs. After a removal callers pass the
// index of the removed pair, so the selection lands on the pair that followed it.
void fillPairs(HWND hDlg, DuplicatesSession& s, int select) {
    const Collection& c = *gApp->collection;
    HWND list = GetDlgItem(hDlg, IDC_DUP_LIST);
    // Drawing is off while the rows are replaced, to avoid flicker. It has to be switched on again
    // below, and the box invalidated, or the new rows would not be painted.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // setTabColumns takes all rows at once, so they are collected before the first is added.
    std::vector<std::vector<std::string>> lines;
    for (const DuplicatePair& p : s.pairs)
        lines.push_back({std::to_string(p.score), personText(c, p.a), personText(c, p.b)});
    setTabColumns(list, lines);
    for (const std::vector<std::string>& line : lines)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(tabLine(line).c_str()));
    // If the last of six pairs (index 5) was removed, five remain and the clamp gives row 4. The
    // test for empty is needed because std::clamp must not get an upper bound of -1 below its
    // lower bound of 0.
    if (!s.pairs.empty()) SendMessageA(list, LB_SETCURSEL, WPARAM(std::clamp(select, 0, int(s.pairs.size()) - 1)), 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    std::string summary = s.pairs.empty()
                              ? strings().get(IDS_NODUPLICATES)
                              : std::to_string(s.pairs.size()) + (s.pairs.size() == 1 ? " pair" : " pairs") +
                                    " may be one person each (score 0 to 100).";
    setItemText(hDlg, IDC_DUP_SUMMARY, summary);
    enableItem(hDlg, IDC_DUP_COMPARE, !s.pairs.empty());
    // A mark can only be kept in the side file, so the button stays off for a family without one
    // even when there are pairs.
    enableItem(hDlg, IDC_DUP_NOTSAME, !s.pairs.empty() && !s.sideFile.empty());
}

// Remembers that a and b are two persons; false after telling the user
// that the side file could not be written.
bool markNotSame(HWND hDlg, DuplicatesSession& s, int a, int b) {
    // This case returns without a message: both dialogs have already disabled the button.
    if (s.sideFile.empty()) return false;
    // The mark is added to a copy, which replaces s.notSame only once the file is written. After a
    // failed write the session still holds the marks it had before.
    NotSamePairs next = s.notSame;
    next.add(*gApp->collection, a, b);
    if (!writeNotSamePairs(fileSystem(), s.sideFile, next)) {
        MessageBoxA(hDlg, strings().get(IDS_NOTSAMEWRITE).c_str(), strings().get(IDS_FINDDUPLICATES).c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    s.notSame = std::move(next);
    return true;
}

// The text shown for one side of a field. compareSelected compares these same texts to find the
// rows, so two values that read alike count as equal.
std::string fieldValue(const MergeSession& m, MergeField f, bool other) {
    return mergeFieldText(other ? *m.otherRec : *m.keepRec, f, dateSettings(), strings());
}

// Rebuilds the rows from m.choices, then sets the radio buttons to match the selected row. The
// star marks the side whose value will be taken.
void fillFields(HWND hDlg, MergeSession& m, int select) {
    HWND list = GetDlgItem(hDlg, IDC_MRG_FIELDS);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (MergeField f : m.rows) {
        bool other = m.choices.fromOther[size_t(f)];
        std::string k = fieldValue(m, f, false), o = fieldValue(m, f, true);
        // With an empty value on the kept side and "1901" chosen from the other, the row reads:
        // field name, tab, two blanks and "-", tab, "* 1901".
        std::string t = std::string(mergeFieldName(f)) + "\t" + (other ? "  " : "* ") + (k.empty() ? "-" : k) + "\t" +
                        (other ? "* " : "  ") + (o.empty() ? "-" : o);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }
    const bool any = !m.rows.empty();
    if (any) SendMessageA(list, LB_SETCURSEL, WPARAM(std::clamp(select, 0, int(m.rows.size()) - 1)), 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    // Without differing fields there is nothing to choose, but OK is left alone, so two persons
    // with equal values can still be merged.
    enableItem(hDlg, IDC_MRG_USEKEEP, any);
    enableItem(hDlg, IDC_MRG_USEOTHER, any);
    // An empty list answers LB_ERR, which is negative; the test below then skips the lookup in
    // rows and the keep button is checked.
    LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
    bool other = sel >= 0 && m.choices.fromOther[size_t(m.rows[size_t(sel)])];
    CheckRadioButton(hDlg, IDC_MRG_USEKEEP, IDC_MRG_USEOTHER, other ? IDC_MRG_USEOTHER : IDC_MRG_USEKEEP);
}

// Sets the side for the selected field. A list box cannot change the text of a row in place, so
// the whole list is refilled, with the same row selected again.
void choose(HWND hDlg, MergeSession& m, bool other) {
    LRESULT sel = SendDlgItemMessageA(hDlg, IDC_MRG_FIELDS, LB_GETCURSEL, 0, 0);
    if (sel < 0 || size_t(sel) >= m.rows.size()) return;
    m.choices.fromOther[size_t(m.rows[size_t(sel)])] = other;
    fillFields(hDlg, m, int(sel));
}

// Ends with 1 after a merge, 2 after a mark as not the same and 0 on cancel; compareSelected acts
// on these numbers. The session pointer is null for messages such as WM_SETFONT that arrive before
// WM_INITDIALOG, so it may be used only in the cases below.
INT_PTR CALLBACK MRGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    MergeSession* m = reinterpret_cast<MergeSession*>(GetWindowLongPtrA(hDlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
            // m was read before the pointer was stored, so it is set again here for the rest of
            // this case.
            m = reinterpret_cast<MergeSession*>(lParam);
            enterDialog(hDlg, IDH_MERGEPERSONS, IDS_MERGEPERSONS);
            const Collection& c = *gApp->collection;
            setItemText(hDlg, IDC_MRG_KEEP, personText(c, m->keep));
            setItemText(hDlg, IDC_MRG_OTHER, personText(c, m->other));
            // In dialog units, one stop for each of the two tabs that fillFields puts into a row.
            INT stops[2] = {70, 200};
            SendDlgItemMessageA(hDlg, IDC_MRG_FIELDS, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
            fillFields(hDlg, *m, 0);
            // As in the list: without a file there is nowhere to remember it.
            enableItem(hDlg, IDC_MRG_NOTSAME, !m->dup->sideFile.empty());
            // The notes are combined from both records and do not depend on the choices, so
            // filling them in once is enough.
            setItemText(hDlg, IDC_MRG_NOTES,
                        mergedNotes(PersonRecord(*m->keepRec).notes(), PersonRecord(*m->otherRec).notes()));
            centerdlg(hDlg);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_MRG_FIELDS:
                    // Moving to another row changes no choice, only which one the radio buttons
                    // show. LB_SETCURSEL sends no such notification, which is why fillFields sets
                    // the buttons itself.
                    if (HIWORD(wParam) == LBN_SELCHANGE) {
                        LRESULT sel = SendDlgItemMessageA(hDlg, IDC_MRG_FIELDS, LB_GETCURSEL, 0, 0);
                        bool other = sel >= 0 && m->choices.fromOther[size_t(m->rows[size_t(sel)])];
                        CheckRadioButton(hDlg, IDC_MRG_USEKEEP, IDC_MRG_USEOTHER,
                                         other ? IDC_MRG_USEOTHER : IDC_MRG_USEKEEP);
                    } else if (HIWORD(wParam) == LBN_DBLCLK) {
                        LRESULT sel = SendDlgItemMessageA(hDlg, IDC_MRG_FIELDS, LB_GETCURSEL, 0, 0);
                        // A double click takes the value from the side not chosen so far.
                        if (sel >= 0) choose(hDlg, *m, !m->choices.fromOther[size_t(m->rows[size_t(sel)])]);
                    }
                    return TRUE;
                case IDC_MRG_USEKEEP: choose(hDlg, *m, false); return TRUE;
                case IDC_MRG_USEOTHER: choose(hDlg, *m, true); return TRUE;
                case IDOK: {
                    MergeResult r =
                        mergePersons(*gApp->collection, gApp->chart, windowUi(), m->keep, m->other, m->choices);
                    // On any result but 1 the dialog stays open with the choices intact, so the
                    // user can change them or cancel.
                    if (r.result != 1) {
                        MessageBoxA(hDlg, r.message.c_str(), strings().get(IDS_MERGEPERSONS).c_str(),
                                    MB_OK | MB_ICONEXCLAMATION);
                        return TRUE;
                    }
                    gApp->modified = true;
                    repaintTree();
                    EndDialog(hDlg, 1);
                    return TRUE;
                }
                case IDC_MRG_NOTSAME:
                    // The dialog closes only if the mark was written; otherwise the user has seen
                    // the message and can still merge or cancel.
                    if (markNotSame(hDlg, *m->dup, m->keep, m->other)) EndDialog(hDlg, 2);
                    return TRUE;
                case IDC_MRG_HELP: WinHelpA(hDlg, helpFilePath().c_str(), HELP_CONTEXT, IDH_MERGEPERSONS); return TRUE;
                case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
            }
            break;
        case WM_DESTROY: leaveDialog(); break;
    }
    return FALSE;
}

// Returns null, and leaves *index alone, when no row is selected. The pointer goes into s.pairs,
// so it must not be used after that vector has changed.
const DuplicatePair* selectedPair(HWND hDlg, DuplicatesSession& s, int* index) {
    LRESULT sel = SendDlgItemMessageA(hDlg, IDC_DUP_LIST, LB_GETCURSEL, 0, 0);
    if (sel < 0 || size_t(sel) >= s.pairs.size()) return nullptr;
    *index = int(sel);
    return &s.pairs[size_t(sel)];
}

void compareSelected(HWND hDlg, DuplicatesSession& s) {
    int index = 0;
    const DuplicatePair* p = selectedPair(hDlg, s, &index);
    Collection& c = *gApp->collection;
    if (!p || !c.livePerson(p->a) || !c.livePerson(p->b)) return;
    MergeSession m;
    m.dup = &s;
    // The first person of the pair is the one kept; the dialog offers no way to swap the two.
    m.keep = p->a;
    m.other = p->b;
    m.keepRec = newRecordBuffer();
    m.otherRec = newRecordBuffer();
    if (readkdf(c, *m.keepRec, m.keep) != 1 || readkdf(c, *m.otherRec, m.other) != 1) return;
    m.choices = defaultMergeChoices(c, m.keep, m.other);
    // Only fields whose texts differ get a row. The others keep the side that defaultMergeChoices
    // gave them.
    for (int i = 0; i < kMergeFieldCount; ++i) {
        MergeField f = MergeField(i);
        if (fieldValue(m, f, false) != fieldValue(m, f, true)) m.rows.push_back(f);
    }
    // The call returns only when the dialog has closed, so a pointer to the local m is valid
    // throughout.
    INT_PTR r =
        DialogBoxParamA(gApp->hResLib, "MergePersonsDlg", hDlg, guardedDialog<MRGPROC>, reinterpret_cast<LPARAM>(&m));
    // A merge can affect other pairs with either person, so all are searched again. A mark as not
    // the same concerns this pair alone, so removing it is enough. From here on p may dangle; only
    // index is used.
    if (r == 1) {
        findAll(s);
    } else if (r == 2) {
        s.pairs.erase(s.pairs.begin() + index);
    } else {
        return;
    }
    fillPairs(hDlg, s, index);
}

INT_PTR CALLBACK DUPPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    DuplicatesSession* s = reinterpret_cast<DuplicatesSession*>(GetWindowLongPtrA(hDlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
            s = reinterpret_cast<DuplicatesSession*>(lParam);
            enterDialog(hDlg, IDH_FINDDUPLICATES, IDS_FINDDUPLICATES);
            fillPairs(hDlg, *s, 0);
            centerdlg(hDlg);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_DUP_LIST:
                    if (HIWORD(wParam) == LBN_DBLCLK) compareSelected(hDlg, *s);
                    return TRUE;
                case IDC_DUP_COMPARE: compareSelected(hDlg, *s); return TRUE;
                case IDC_DUP_NOTSAME: {
                    // The ids are handed over before the erase, which makes p invalid.
                    int index = 0;
                    if (const DuplicatePair* p = selectedPair(hDlg, *s, &index))
                        if (markNotSame(hDlg, *s, p->a, p->b)) {
                            s->pairs.erase(s->pairs.begin() + index);
                            fillPairs(hDlg, *s, index);
                        }
                    return TRUE;
                }
                case IDC_DUP_HELP:
                    WinHelpA(hDlg, helpFilePath().c_str(), HELP_CONTEXT, IDH_FINDDUPLICATES);
                    return TRUE;
                // Both simply close the list: each merge or mark has already taken effect when it
                // was made.
                case IDCANCEL:
                case IDOK: EndDialog(hDlg, 0); return TRUE;
            }
            break;
        case WM_DESTROY: leaveDialog(); break;
    }
    return FALSE;
}

}  // namespace

void cmdFindDuplicates(HWND hWnd) {
    if (!gApp->collection) return;
    DuplicatesSession s;
    // Without a file name sideFile stays empty, which turns off both Not Same buttons, and the
    // search runs with no marks.
    if (!gApp->fileName.empty()) {
        s.sideFile = sideFilePath(gApp->fileName, ".KDU");
        s.notSame = readNotSamePairs(fileSystem(), s.sideFile);
    }
    // The search comes before the dialog, so a family without duplicates gets just a message.
    findAll(s);
    if (s.pairs.empty()) {
        MessageBoxA(hWnd, strings().get(IDS_NODUPLICATES).c_str(), strings().get(IDS_FINDDUPLICATES).c_str(),
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    DialogBoxParamA(gApp->hResLib, "DuplicatesDlg", hWnd, guardedDialog<DUPPROC>, reinterpret_cast<LPARAM>(&s));
}

}  // namespace kh::win
