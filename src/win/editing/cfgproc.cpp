// The configuration dialog: the settings of sections "Setup" and
// "UserFields", kept in step between the program and "kinhaven.ini".
#include <string>

#include "core/shell/settings.h"
#include "core/tree/chart.h"
#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/editing/editing_commands.h"
#include "win/base/app_state.h"
#include "win/base/controls.h"
#include "win/base/services.h"
#include "win/base/settings_file.h"
#include "win/base/tree_fonts.h"
#include "win/base/win_ports.h"
#include "core/shell/messages.h"
#include "win/editing/living_choice.h"

namespace kh::win {

namespace {

// Loads the configuration dialog from the settings in gApp and, on OK, checks, keeps and applies
// what the user chose. CFGPROC sends WM_INITDIALOG to initDialog and IDOK to pressOk. There is no
// state of its own per dialog: the controls hold the edits until OK. pressOk reads the three
// number fields first, then updates the live settings and writes them to the settings file, and
// along the way refreshes the grid steps, the chart settings, the box sizes and the main window. A
// failed write does not stop the others; it is remembered and handed to endSettingsDialog.
void check(HWND hDlg, int id, bool on) { CheckDlgButton(hDlg, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The spin control takes the key's range.
void attachSpin(HWND hDlg, int spin, int edit, const IniKey& key, int value) {
    // One byte each: lower limit, then upper limit, then current value. A range of 1 to 20 with
    // value 5 gives 0x051401. The masks keep eight bits, so limits and value have to lie within 0
    // to 255.
    LPARAM packed = LPARAM((key.lo & 0xFF) | ((key.hi & 0xFF) << 8) | ((value & 0xFF) << 16));
    SendDlgItemMessageA(hDlg, spin, WM_SPINATTACH, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, edit)), packed);
}

// The callers pass the LABEL control as edit and the TEXT control as label, so the LABEL control
// is the one typed into. With the field off, both are disabled and no text is filled in.
void showUserField(HWND hDlg, int edit, int label, bool on, const std::string& text) {
    enableItem(hDlg, edit, on);
    enableItem(hDlg, label, on);
    if (on) {
        setItemText(hDlg, edit, text);
        SendDlgItemMessageA(hDlg, edit, EM_LIMITTEXT, 15, 0);
    }
}

void initDialog(HWND hDlg) {
    enterDialog(hDlg, IDH_CONFIG, IDS_CONFIGTITLE);
    const Settings& s = gApp->settings;
    // iBoxStyle and iMiddleMode hold the control ids of the chosen buttons themselves, so no
    // translation is needed here or when pressOk stores them. Renumbering these ids would change
    // the meaning of values already on file.
    for (int id : kBoxStyles) check(hDlg, id, s.iBoxStyle == id);
    CheckRadioButton(hDlg, IDC_CFG_MIDDLENONE, IDC_CFG_MIDDLEFULL, s.iMiddleMode);
    check(hDlg, IDC_CFG_SHOWID, s.bShowId);
    check(hDlg, IDC_CFG_SURNAMEFIRST, s.bSurnameFirst);
    check(hDlg, IDC_CFG_USER1ON, s.bUser1On);
    check(hDlg, IDC_CFG_USER2ON, s.bUser2On);
    // This setting and the next are read from the settings file each time, not from gApp's
    // settings; pressOk likewise only writes them back.
    check(hDlg, IDC_CFG_MINPROGMAN, readSettingInt(kSetup.name, kSetup.minimiseProgMan) != 0);
    check(hDlg, IDC_CFG_SAVEWINPOS, readSettingInt(kSetup.name, kSetup.saveWinPos) != 0);
    check(hDlg, IDC_CFG_ADDTOLIST, s.bAddToList);
    check(hDlg, IDC_CFG_GETTINGSTARTED, s.bShowGettingStarted);
    showUserField(hDlg, IDC_CFG_USER1LABEL, IDC_CFG_USER1TEXT, s.bUser1On, s.szUser1Label);
    showUserField(hDlg, IDC_CFG_USER2LABEL, IDC_CFG_USER2TEXT, s.bUser2On, s.szUser2Label);
    attachSpin(hDlg, IDC_CFG_GRIDROWSSPIN, IDC_CFG_GRIDROWS, kSetup.gridRows, s.iGridRows);
    attachSpin(hDlg, IDC_CFG_GRIDCOLSSPIN, IDC_CFG_GRIDCOLS, kSetup.gridCols, s.iGridCols);
    attachSpin(hDlg, IDC_CFG_BENDSPIN, IDC_CFG_BEND, kSetup.bendPercent, s.iBendPercent);
    initLivingChoice(hDlg);
    centerdlg(hDlg);
}

const char* flag(bool on) { return on ? "1" : "0"; }

// A number field checked against its spin control's range; nullopt after
// the field has been rejected.
std::optional<int> spinValue(HWND hDlg, int edit, int spin) {
    std::string text = itemText(hDlg, edit, 10);
    int v = profileInt(text);
    HWND sp = GetDlgItem(hDlg, spin);
    // The limits come from the spin control's own window words, which GetWindowWord returns as
    // unsigned 16-bit values. Both ends are allowed: with limits 1 and 20, 20 passes and 21 is
    // rejected.
    int lo = GetWindowWord(sp, kSpinMin), hi = GetWindowWord(sp, kSpinMax);
    if (v < lo || v > hi) {
        rejectField(hDlg, edit);
        return std::nullopt;
    }
    return v;
}

// The box sizes follow the display name; wives are lined up again.
void resizeBoxes() {
    Collection& c = *gApp->collection;
    // Ids run from 1 up to and including iMaxId; deleted entries and those without a place in the
    // chart keep their old sizes.
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        if (e.deleted() || !e.placed()) continue;
        uint32_t ext = getnamext(c, treeName(c, i));
        // The extent packs the width in the low word and the height in the high word: 0x00140050
        // is 80 wide and 20 high.
        e.iBoxWidth = int16_t(ext & 0xFFFF);
        e.iBoxHeight = int16_t(ext >> 16);
    }
    // A second pass, so that all boxes have their new sizes before wives are lined up. In a single
    // pass, a wife with a higher id than her husband would still have her old width.
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (!e.deleted() && e.placed() && e.cSex == 'M' && e.iWifeSlot > 0) setwives(c, i, gApp->chart.metrics.iHGap);
    }
}

void gridSteps() {
    HWND wnd = gApp->hWndTree;
    // Without a tree window or name font there is nothing to measure, and the old steps stay.
    if (!wnd || !gApp->hFontName) return;
    HDC dc = GetDC(wnd);
    HGDIOBJ old = SelectObject(dc, gApp->hFontName);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The old font goes back in before the DC is released, so the name font is not left selected
    // in it.
    SelectObject(dc, old);
    ReleaseDC(wnd, dc);
    // Rows and columns become pixels by the font's measure: 2 rows at a text height of 16 give a
    // step of 32.
    gApp->chart.metrics.iGridStepY = gApp->settings.iGridRows * int(tm.tmHeight);
    gApp->chart.metrics.iGridStepX = gApp->settings.iGridCols * int(tm.tmAveCharWidth);
}

void pressOk(HWND hDlg) {
    // Every field is checked before anything is kept, so that Cancel after
    // a refused OK leaves the settings as they were.
    auto rows = spinValue(hDlg, IDC_CFG_GRIDROWS, IDC_CFG_GRIDROWSSPIN);
    if (!rows) return;
    auto cols = spinValue(hDlg, IDC_CFG_GRIDCOLS, IDC_CFG_GRIDCOLSSPIN);
    if (!cols) return;
    auto bend = spinValue(hDlg, IDC_CFG_BEND, IDC_CFG_BENDSPIN);
    if (!bend) return;
    // s refers to the live settings, so each assignment below takes effect at once and is not
    // undone if a later write fails.
    Settings& s = gApp->settings;
    bool failed = false;
    const SetupSection& su = kSetup;
    const UserFieldsSection& uf = kUserFields;
    auto write = [&](const char* section, const IniKey& key, const std::string& v) {
        if (!writeSetting(section, key.name, v)) failed = true;
    };
    write(su.name, su.minimiseProgMan, flag(isChecked(hDlg, IDC_CFG_MINPROGMAN)));
    write(su.name, su.saveWinPos, flag(isChecked(hDlg, IDC_CFG_SAVEWINPOS)));
    s.bAddToList = isChecked(hDlg, IDC_CFG_ADDTOLIST);
    write(su.name, su.addToList, flag(s.bAddToList));
    s.bUser1On = isChecked(hDlg, IDC_CFG_USER1ON);
    // The label is read and written only while its field is on; switching the field off keeps the
    // old label in memory and on file.
    if (s.bUser1On) {
        s.szUser1Label = itemText(hDlg, IDC_CFG_USER1LABEL, 24);
        write(uf.name, uf.user1Label, s.szUser1Label);
    }
    write(uf.name, uf.user1On, flag(s.bUser1On));
    s.bUser2On = isChecked(hDlg, IDC_CFG_USER2ON);
    if (s.bUser2On) {
        s.szUser2Label = itemText(hDlg, IDC_CFG_USER2LABEL, 24);
        write(uf.name, uf.user2Label, s.szUser2Label);
    }
    write(uf.name, uf.user2On, flag(s.bUser2On));

    write(su.name, su.gridRows, std::to_string(*rows));
    write(su.name, su.gridCols, std::to_string(*cols));
    write(su.name, su.bendPercent, std::to_string(*bend));
    // These must be set before gridSteps, which takes the rows and columns from gApp's settings.
    s.iGridRows = *rows;
    s.iGridCols = *cols;
    s.iBendPercent = *bend;
    gridSteps();
    if (gApp->hWndTree) InvalidateRect(gApp->hWndTree, nullptr, TRUE);

    for (int id : kBoxStyles)
        if (isChecked(hDlg, id)) s.iBoxStyle = id;
    write(su.name, su.boxStyle, std::to_string(s.iBoxStyle));

    int middle = isChecked(hDlg, IDC_CFG_MIDDLEFULL)      ? IDC_CFG_MIDDLEFULL
                 : isChecked(hDlg, IDC_CFG_MIDDLEINITIAL) ? IDC_CFG_MIDDLEINITIAL
                                                          : IDC_CFG_MIDDLENONE;
    bool showId = isChecked(hDlg, IDC_CFG_SHOWID);
    // Compared before the new values are stored, since this also decides whether the box sizes
    // must be worked out again.
    bool names = middle != s.iMiddleMode || showId != s.bShowId;
    if (names) {
        write(su.name, su.middleMode, std::to_string(middle));
        write(su.name, su.showId, flag(showId));
        s.iMiddleMode = middle;
        s.bShowId = showId;
    }
    syncChartSettings();
    // Box sizes depend on the displayed name, so the walk over all persons is skipped when neither
    // name setting changed or no collection is open.
    if (names && gApp->collection) resizeBoxes();

    s.bSurnameFirst = isChecked(hDlg, IDC_CFG_SURNAMEFIRST);
    write(su.name, su.surnameFirst, flag(s.bSurnameFirst));
    s.bShowGettingStarted = isChecked(hDlg, IDC_CFG_GETTINGSTARTED);
    write(su.name, su.showGettingStarted, flag(s.bShowGettingStarted));
    if (gApp->hWndMain)
        ShowWindow(GetDlgItem(gApp->hWndMain, ID_GETTINGSTARTED), s.bShowGettingStarted ? SW_SHOW : SW_HIDE);

    if (!saveLivingChoice(hDlg)) failed = true;
    endSettingsDialog(hDlg, failed);
}

}  // namespace

INT_PTR CALLBACK CFGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: initDialog(hDlg); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_CFG_USER1ON: {
                    // Only the enabling follows the click; the setting itself changes on OK.
                    bool on = isChecked(hDlg, IDC_CFG_USER1ON);
                    enableItem(hDlg, IDC_CFG_USER1LABEL, on);
                    enableItem(hDlg, IDC_CFG_USER1TEXT, on);
                    return TRUE;
                }
                case IDC_CFG_USER2ON: {
                    bool on = isChecked(hDlg, IDC_CFG_USER2ON);
                    enableItem(hDlg, IDC_CFG_USER2LABEL, on);
                    enableItem(hDlg, IDC_CFG_USER2TEXT, on);
                    return TRUE;
                }
                case IDOK: pressOk(hDlg); return TRUE;
                case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
            }
            return FALSE;
        // Pairs with enterDialog in initDialog, whichever way the dialog was closed.
        case WM_DESTROY: leaveDialog(); return FALSE;
    }
    return FALSE;
}

}  // namespace kh::win
