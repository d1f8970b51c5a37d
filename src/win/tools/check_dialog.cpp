// Tools > Check Family...: the findings of the family check in a list, the
// person of a finding edited from it, findings ignored in the side file
// beside the family, the thresholds in the settings file's [Check] section,
// and the list printed as a report.
#include <algorithm>
#include <string>
#include <vector>

#include "core/check/check.h"
#include "core/port/progress.h"
#include "core/tree/chart.h"
#include "reslib/resource_ids.h"
#include "win/base/app_state.h"
#include "win/base/boundary.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/base/dialog_util.h"
#include "win/base/services.h"
#include "win/base/settings_file.h"
#include "win/base/win_ports.h"
#include "win/editing/editing_commands.h"
#include "win/printing/printing.h"
#include "win/tools/tools.h"
#include "core/shell/messages.h"

namespace kh::win {

namespace {

// The field ids run on from IDC_CHKOPT_FIRST, one per threshold, so too many thresholds would
// reach into the label ids.
static_assert(kCheckLimitCount <= IDC_CHKOPT_LABEL - IDC_CHKOPT_FIRST, "one edit field per threshold");

// The state of one run of the command. It lives on the stack of cmdCheckFamily, and the dialog
// reaches it through DWLP_USER.
struct CheckSession {
    CheckRules rules;
    std::string sideFile;  // "" while the family has no file
    IgnoredFindings ignored;
    // shown is all without the ignored findings. The list box lines store indexes into shown, so
    // the list must be refilled whenever shown changes or is sorted.
    std::vector<CheckFinding> all, shown;
    bool byRule = false;
};

// Surname first, as the lists show persons; a person without a surname by
// the forename alone.
std::string sortName(const Collection& c, int id) {
    const PersonTableEntry& e = c.entry(id);
    const std::string sur = fieldText(e.szSurname), fore = fieldText(e.szForename);
    // "Smith" and "Ann" give "Smith, Ann"; a missing part also drops the comma.
    return sur.empty() ? fore : fore.empty() ? sur : sur + ", " + fore;
}

// The whole check with its progress in the info panes; the ignored
// findings are left out of what the list shows.
void runCheck(CheckSession& s, bool inDialog = false) {
    Collection& c = *gApp->collection;
    setCursor(gApp->hCurWait);
    {
        ProgressPanes panes(windowUi());
        panes.phase(strings().get(IDS_CHECKING));
        SYSTEMTIME now;
        GetLocalTime(&now);
        s.all = checkFamily(c, s.rules, CivilDate{now.wYear, now.wMonth, now.wDay},
                            [&](int done, int) { panes.number(2, done); });
        // Inside the dialog the pane gets back its help text, which the progress has overwritten.
        panes.phase(inDialog ? strings().get(IDS_DIALOGHELP) : "");
    }
    setCursor(gApp->hCurArrow);
    // Not sorted yet; fillList does that before it shows the list.
    s.shown = withoutIgnored(c, s.all, s.ignored);
}

// Sorts by rule, then name and id, or by name, id and then rule. The id separates persons of the
// same name, so the findings of each stay together. The stable sort leaves findings that agree in
// rule and person in the order the check gave them.
void sortFindings(const Collection& c, std::vector<CheckFinding>& list, bool byRule) {
    auto byPerson = [&](const CheckFinding& a, const CheckFinding& b) {
        std::string na = sortName(c, a.id), nb = sortName(c, b.id);
        if (na != nb) return na < nb;
        return a.id < b.id;
    };
    std::stable_sort(list.begin(), list.end(), [&](const CheckFinding& a, const CheckFinding& b) {
        if (byRule && a.rule != b.rule) return int(a.rule) < int(b.rule);
        // Names are built and compared just for different persons, so findings of one person skip
        // that work.
        if (a.id != b.id) return byPerson(a, b);
        return !byRule && a.rule != b.rule ? int(a.rule) < int(b.rule) : false;
    });
}

void sortShown(CheckSession& s) { sortFindings(*gApp->collection, s.shown, s.byRule); }

std::string summary(const CheckSession& s) {
    // Also the answer when all findings are ignored.
    if (s.shown.empty()) return strings().get(IDS_CHECKNOTHING);
    size_t errors = 0;
    for (const CheckFinding& f : s.shown) errors += f.severity == CheckSeverity::Error;
    std::string t = std::to_string(s.shown.size()) + (s.shown.size() == 1 ? " finding: " : " findings: ") +
                    std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") +
                    std::to_string(s.shown.size() - errors) + (s.shown.size() - errors == 1 ? " warning" : " warnings");
    // The ignored ones are the difference of the two lists. Five findings with two ignored and one
    // error among the rest read "3 findings: 1 error, 2 warnings; 2 ignored."
    if (size_t ig = s.all.size() - s.shown.size()) t += "; " + std::to_string(ig) + " ignored";
    return t + ".";
}

// The cells of a finding's line: severity, the order's key (the rule
// sorted by rule, else the person), the person, the sentence.
std::vector<std::string> cells(const CheckFinding& f, bool byRule) {
    std::vector<std::string> c{severityName(f.severity)};
    if (byRule) c.push_back(checkRuleInfo(f.rule).title);
    c.push_back(sortName(*gApp->collection, f.id) + " (" + std::to_string(f.id) + ")");
    c.push_back(f.sentence);
    return c;
}

void showDetail(HWND hDlg, CheckSession& s);

// Sorts shown, rebuilds the list box from it and brings the summary, the buttons and the detail
// text up to date. Called after each change to the findings or their order; select is the line to
// mark.
void fillList(HWND hDlg, CheckSession& s, int select) {
    sortShown(s);
    HWND list = GetDlgItem(hDlg, IDC_CHK_LIST);
    // Redrawing is off while the lines are replaced, which avoids flicker.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::vector<std::string>> lines;
    for (const CheckFinding& f : s.shown) lines.push_back(cells(f, s.byRule));
    // The columns are set from all lines together, so the cells are collected before the first
    // line is added.
    setTabColumns(list, lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string t = tabLine(lines[i]);
        // The returned position is used because a sorting list box may put the line elsewhere than
        // at the end.
        LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        SendMessageA(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
    }
    // After the last of five lines is ignored, index 4 is clamped to 3, the new last line. An
    // empty list is skipped, because clamp needs an upper bound not below the lower one.
    if (!s.shown.empty()) SendMessageA(list, LB_SETCURSEL, WPARAM(std::clamp(select, 0, int(s.shown.size()) - 1)), 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    setItemText(hDlg, IDC_CHK_SUMMARY, summary(s));
    const bool any = !s.shown.empty();
    enableItem(hDlg, IDC_CHK_EDIT, any);
    // Without a file the family has no side file to record an ignored finding in.
    enableItem(hDlg, IDC_CHK_IGNORE, any && !s.sideFile.empty());
    showDetail(hDlg, s);
}

const CheckFinding* selectedFinding(HWND hDlg, CheckSession& s, int* index = nullptr);

// The whole sentence of the selected finding under the list.
void showDetail(HWND hDlg, CheckSession& s) {
    const CheckFinding* f = selectedFinding(hDlg, s);
    setItemText(hDlg, IDC_CHK_DETAIL, f ? f->sentence : std::string());
}

// Null without a selection. The pointer leads into s.shown, so it is lost as soon as that list is
// sorted or rebuilt.
const CheckFinding* selectedFinding(HWND hDlg, CheckSession& s, int* index) {
    HWND list = GetDlgItem(hDlg, IDC_CHK_LIST);
    LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (sel < 0) return nullptr;
    size_t i = size_t(SendMessageA(list, LB_GETITEMDATA, WPARAM(sel), 0));
    if (index) *index = int(sel);
    // A failed item data request returns -1, which becomes a huge index and is caught by this
    // test.
    return i < s.shown.size() ? &s.shown[i] : nullptr;
}

void editSelected(HWND hDlg, CheckSession& s) {
    int index = 0;
    const CheckFinding* f = selectedFinding(hDlg, s, &index);
    Collection& c = *gApp->collection;
    if (!f || !c.livePerson(f->id)) return;
    // cmdEditPerson receives no id, so the finding's person is made the current one first.
    setcurid(c, windowUi(), f->id);
    cmdEditPerson(hDlg);
    // An edit can add or remove findings of relatives too, so the whole check runs again. It
    // replaces the lists f points into; from here on just the line number is used.
    runCheck(s, true);
    fillList(hDlg, s, index);
}

void ignoreSelected(HWND hDlg, CheckSession& s) {
    int index = 0;
    const CheckFinding* f = selectedFinding(hDlg, s, &index);
    if (!f || s.sideFile.empty()) return;
    // A copy is extended and written first, and the session takes it over once the write has
    // succeeded, so that the list and the side file agree.
    IgnoredFindings next = s.ignored;
    next.add(checkFindingKey(*gApp->collection, *f));
    if (!writeIgnoredFindings(fileSystem(), s.sideFile, next)) {
        MessageBoxA(hDlg, strings().get(IDS_CHECKIGNOREWRITE).c_str(), strings().get(IDS_CHECKFAMILY).c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    s.ignored = std::move(next);
    // The family itself has not changed, so the findings are filtered again without a new check.
    s.shown = withoutIgnored(*gApp->collection, s.all, s.ignored);
    fillList(hDlg, s, index);
}

// Edits the CheckRules passed in lParam. It ends with 1 after OK, when the caller has to check
// again, and with 0 after Cancel, when the rules are as before.
INT_PTR CALLBACK CHKOPTPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
            enterDialog(hDlg, IDH_CHECKOPTIONS, IDS_CHECKOPTIONS);
            const CheckRules& r = *reinterpret_cast<CheckRules*>(lParam);
            for (const CheckLimitInfo& l : checkLimitTable()) {
                const int k = int(l.limit);
                setItemText(hDlg, IDC_CHKOPT_LABEL + k, l.label);
                setItemText(hDlg, IDC_CHKOPT_FIRST + k, std::to_string(r[l.limit]));
                // At most three digits, so 999 is the highest number that can be typed.
                SendDlgItemMessageA(hDlg, IDC_CHKOPT_FIRST + k, EM_LIMITTEXT, 3, 0);
            }
            HWND rules = GetDlgItem(hDlg, IDC_CHKOPT_RULES);
            for (const CheckRuleInfo& info : checkRuleTable()) {
                LRESULT at = SendMessageA(rules, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(info.title));
                // The rule is stored with its line, so OK can read the choices back whatever order
                // the list box uses.
                SendMessageA(rules, LB_SETITEMDATA, WPARAM(at), LPARAM(info.rule));
                SendMessageA(rules, LB_SETSEL, r.on(info.rule) ? TRUE : FALSE, at);
            }
            // Selecting lines can scroll the list, so it is set back to the top.
            SendMessageA(rules, LB_SETTOPINDEX, 0, 0);
            centerdlg(hDlg);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                CheckRules& r = *reinterpret_cast<CheckRules*>(GetWindowLongPtrA(hDlg, DWLP_USER));
                // The fields are read into a copy, so a rejected entry leaves the rules in use
                // untouched.
                CheckRules next = r;
                for (const CheckLimitInfo& l : checkLimitTable()) {
                    const int id = IDC_CHKOPT_FIRST + int(l.limit);
                    std::string t = itemText(hDlg, id, 10);
                    bool digits = !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
                    // An empty or non-numeric entry becomes -1 and goes through the same range
                    // test as a number.
                    int v = digits ? profileInt(t) : -1;
                    if (v < l.minValue || v > l.maxValue) {
                        rejectField(hDlg, id);
                        return TRUE;
                    }
                    next[l.limit] = v;
                }
                HWND rules = GetDlgItem(hDlg, IDC_CHKOPT_RULES);
                for (LRESULT i = 0, n = SendMessageA(rules, LB_GETCOUNT, 0, 0); i < n; ++i)
                    next.enabled[size_t(SendMessageA(rules, LB_GETITEMDATA, WPARAM(i), 0))] =
                        SendMessageA(rules, LB_GETSEL, WPARAM(i), 0) > 0;
                bool written = true;
                // writeSetting stands before the && so that the remaining keys are still written
                // after one has failed.
                for (const auto& [key, value] : checkRulesKeys(next))
                    written = writeSetting(kCheckSection, key.c_str(), value) && written;
                if (!written)
                    MessageBoxA(hDlg, strings().get(IDS_SETTINGSWRITE).c_str(), kAppCaption,
                                MB_OK | MB_ICONEXCLAMATION);
                // The new rules apply to this session even when storing them failed.
                r = next;
                EndDialog(hDlg, 1);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(hDlg, 0);
                return TRUE;
            }
            break;
        case WM_DESTROY: leaveDialog(); break;
    }
    return FALSE;
}

INT_PTR CALLBACK CHKPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer; the command cases
    // that use it come later.
    CheckSession* s = reinterpret_cast<CheckSession*>(GetWindowLongPtrA(hDlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
            s = reinterpret_cast<CheckSession*>(lParam);
            enterDialog(hDlg, IDH_CHECKFAMILY, IDS_CHECKFAMILY);
            CheckRadioButton(hDlg, IDC_CHK_BYPERSON, IDC_CHK_BYRULE, s->byRule ? IDC_CHK_BYRULE : IDC_CHK_BYPERSON);
            fillList(hDlg, *s, 0);
            centerdlg(hDlg);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_CHK_LIST:
                    if (HIWORD(wParam) == LBN_DBLCLK) editSelected(hDlg, *s);
                    if (HIWORD(wParam) == LBN_SELCHANGE) showDetail(hDlg, *s);
                    return TRUE;
                case IDC_CHK_EDIT: editSelected(hDlg, *s); return TRUE;
                case IDC_CHK_IGNORE: ignoreSelected(hDlg, *s); return TRUE;
                case IDC_CHK_BYPERSON:
                case IDC_CHK_BYRULE: {
                    const bool byRule = LOWORD(wParam) == IDC_CHK_BYRULE;
                    // A click on the order already in use keeps the list and its selection.
                    if (byRule != s->byRule) {
                        s->byRule = byRule;
                        CheckRadioButton(hDlg, IDC_CHK_BYPERSON, IDC_CHK_BYRULE, LOWORD(wParam));
                        fillList(hDlg, *s, 0);
                    }
                    return TRUE;
                }
                case IDC_CHK_OPTIONS:
                    if (DialogBoxParamA(gApp->hResLib, "CheckOptionsDlg", hDlg, guardedDialog<CHKOPTPROC>,
                                        reinterpret_cast<LPARAM>(&s->rules)) == 1) {
                        // Other thresholds or rules can change any finding, so the old line number
                        // means nothing and the selection returns to the top.
                        runCheck(*s, true);
                        fillList(hDlg, *s, 0);
                    }
                    return TRUE;
                case IDC_CHK_PRINT: {
                    // Checked again over the family as it is printed, so that
                    // hidden living persons' dates never reach the paper.
                    printReport(hDlg, ReportScope::Family, 0, [s](ReportContext& ctx) {
                        SYSTEMTIME now;
                        GetLocalTime(&now);
                        // If the report runs on the open collection itself, the list on screen is
                        // reused. Any other collection is checked afresh with the same rules and
                        // ignored findings.
                        std::vector<CheckFinding> list =
                            &ctx.c == gApp->collection.get()
                                ? s->shown
                                : withoutIgnored(
                                      ctx.c, checkFamily(ctx.c, s->rules, CivilDate{now.wYear, now.wMonth, now.wDay}),
                                      s->ignored);
                        // A fresh list is unsorted, and names are taken from the collection being
                        // printed.
                        sortFindings(ctx.c, list, s->byRule);
                        return prtcheck(ctx, list);
                    });
                    return TRUE;
                }
                case IDCANCEL:
                // Edits, ignored findings and options take effect when they are made, so both ways
                // of closing do the same.
                case IDOK: EndDialog(hDlg, 0); return TRUE;
            }
            break;
        case WM_DESTROY: leaveDialog(); break;
    }
    return FALSE;
}

}  // namespace

void cmdCheckFamily(HWND hWnd) {
    if (!gApp->collection) return;
    CheckSession s;
    // The rules and ignored findings must be in place before runCheck uses them.
    s.rules = readCheckRules(profileReader());
    if (!gApp->fileName.empty()) {
        s.sideFile = checkSideFilePath(gApp->fileName);
        s.ignored = readIgnoredFindings(fileSystem(), s.sideFile);
    }
    runCheck(s);
    // Made after runCheck, which clears its progress text at the end and would wipe the dialog
    // help.
    DialogStatus status;
    if (s.shown.empty()) {
        MessageBoxA(hWnd, summary(s).c_str(), strings().get(IDS_CHECKFAMILY).c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The dialog is modal, so s outlives it although it is a local variable.
    DialogBoxParamA(gApp->hResLib, "CheckDlg", hWnd, guardedDialog<CHKPROC>, reinterpret_cast<LPARAM>(&s));
}

}  // namespace kh::win
