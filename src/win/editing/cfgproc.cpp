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
#include "win/editing/living_choice.h"

namespace kh::win {

namespace {


void check(HWND hDlg, int id, bool on) { CheckDlgButton(hDlg, id, on ? BST_CHECKED : BST_UNCHECKED); }

void attachSpin(HWND hDlg, int spin, int edit, int lo, int hi, int value) {
    LPARAM packed = LPARAM((lo & 0xFF) | ((hi & 0xFF) << 8) | ((value & 0xFF) << 16));
    SendDlgItemMessageA(hDlg, spin, WM_SPINATTACH, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, edit)), packed);
}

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
    for (int id : {IDC_CFG_BOXDATESOCCUPATIONUSER2, IDC_CFG_BOXDATES, IDC_CFG_BOXDATESUSER2OCCUPATION, IDC_CFG_BOXDATESUSER2, IDC_CFG_BOXDATESOCCUPATION})
        check(hDlg, id, s.iBoxStyle == id);
    CheckRadioButton(hDlg, IDC_CFG_MIDDLENONE, IDC_CFG_MIDDLEFULL, s.iMiddleMode);
    check(hDlg, IDC_CFG_SHOWID, s.bShowId);
    check(hDlg, IDC_CFG_SURNAMEFIRST, s.bSurnameFirst);
    check(hDlg, IDC_CFG_USER1ON, s.bUser1On);
    check(hDlg, IDC_CFG_USER2ON, s.bUser2On);
    check(hDlg, IDC_CFG_MINPROGMAN, readSettingInt("Setup", "mp", 0) != 0);
    check(hDlg, IDC_CFG_SAVEWINPOS, readSettingInt("Setup", "sw", 0) != 0);
    check(hDlg, IDC_CFG_ADDTOLIST, s.bAddToList);
    check(hDlg, IDC_CFG_GETTINGSTARTED, s.bShowGettingStarted);
    showUserField(hDlg, IDC_CFG_USER1LABEL, IDC_CFG_USER1TEXT, s.bUser1On, s.szUser1Label);
    showUserField(hDlg, IDC_CFG_USER2LABEL, IDC_CFG_USER2TEXT, s.bUser2On, s.szUser2Label);
    attachSpin(hDlg, IDC_CFG_GRIDROWSSPIN, IDC_CFG_GRIDROWS, 1, 99, s.iGridRows);
    attachSpin(hDlg, IDC_CFG_GRIDCOLSSPIN, IDC_CFG_GRIDCOLS, 1, 99, s.iGridCols);
    attachSpin(hDlg, IDC_CFG_BENDSPIN, IDC_CFG_BEND, 20, 80, s.iBendPercent);
    initLivingChoice(hDlg);
    centerdlg(hDlg);
}

const char* flag(bool on) { return on ? "1" : "0"; }

// A number field checked against its spin control's range; nullopt after
// the field has been rejected.
std::optional<int> spinValue(HWND hDlg, int edit, int spin, const char* key, bool& failed) {
    std::string text = itemText(hDlg, edit, 10);
    int v = profileInt(text);
    HWND sp = GetDlgItem(hDlg, spin);
    int lo = GetWindowWord(sp, kSpinMin), hi = GetWindowWord(sp, kSpinMax);
    if (v < lo || v > hi) {
        rejectField(hDlg, edit);
        return std::nullopt;
    }
    if (!writeSetting("Setup", key, text)) failed = true;
    return v;
}

// The box sizes follow the display name; wives are lined up again.
void resizeBoxes() {
    Collection& c = *gApp->collection;
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        if (e.deleted() || !e.placed()) continue;
        uint32_t ext = getnamext(c, treeName(c, i));
        e.iBoxWidth = int16_t(ext & 0xFFFF);
        e.iBoxHeight = int16_t(ext >> 16);
    }
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (!e.deleted() && e.placed() && e.cSex == 'M' && e.iWifeSlot > 0) setwives(c, i, gApp->chart.metrics.iHGap);
    }
}

void gridSteps() {
    HWND wnd = gApp->hWndTree;
    if (!wnd || !gApp->hFontName) return;
    HDC dc = GetDC(wnd);
    HGDIOBJ old = SelectObject(dc, gApp->hFontName);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(wnd, dc);
    gApp->chart.metrics.iGridStepY = gApp->settings.iGridRows * int(tm.tmHeight);
    gApp->chart.metrics.iGridStepX = gApp->settings.iGridCols * int(tm.tmAveCharWidth);
}

void pressOk(HWND hDlg) {
    Settings& s = gApp->settings;
    bool failed = false;
    auto write = [&](const char* section, const char* key, const std::string& v) {
        if (!writeSetting(section, key, v)) failed = true;
    };
    write("Setup", "mp", flag(isChecked(hDlg, IDC_CFG_MINPROGMAN)));
    write("Setup", "sw", flag(isChecked(hDlg, IDC_CFG_SAVEWINPOS)));
    s.bAddToList = isChecked(hDlg, IDC_CFG_ADDTOLIST);
    write("Setup", "al", flag(s.bAddToList));
    s.bUser1On = isChecked(hDlg, IDC_CFG_USER1ON);
    if (s.bUser1On) {
        s.szUser1Label = itemText(hDlg, IDC_CFG_USER1LABEL, 24);
        write("UserFields", "c1", s.szUser1Label);
    }
    write("UserFields", "f1", flag(s.bUser1On));
    s.bUser2On = isChecked(hDlg, IDC_CFG_USER2ON);
    if (s.bUser2On) {
        s.szUser2Label = itemText(hDlg, IDC_CFG_USER2LABEL, 24);
        write("UserFields", "c2", s.szUser2Label);
    }
    write("UserFields", "f2", flag(s.bUser2On));

    auto rows = spinValue(hDlg, IDC_CFG_GRIDROWS, IDC_CFG_GRIDROWSSPIN, "gh", failed);
    if (!rows) return;
    auto cols = spinValue(hDlg, IDC_CFG_GRIDCOLS, IDC_CFG_GRIDCOLSSPIN, "gw", failed);
    if (!cols) return;
    auto bend = spinValue(hDlg, IDC_CFG_BEND, IDC_CFG_BENDSPIN, "bp", failed);
    if (!bend) return;
    s.iGridRows = *rows;
    s.iGridCols = *cols;
    s.iBendPercent = *bend;
    gridSteps();
    if (gApp->hWndTree) InvalidateRect(gApp->hWndTree, nullptr, TRUE);

    for (int id : {IDC_CFG_BOXDATES, IDC_CFG_BOXDATESOCCUPATION, IDC_CFG_BOXDATESUSER2, IDC_CFG_BOXDATESOCCUPATIONUSER2, IDC_CFG_BOXDATESUSER2OCCUPATION})
        if (isChecked(hDlg, id)) s.iBoxStyle = id;
    write("Setup", "df", std::to_string(s.iBoxStyle));

    int middle = isChecked(hDlg, IDC_CFG_MIDDLEFULL)      ? IDC_CFG_MIDDLEFULL
                 : isChecked(hDlg, IDC_CFG_MIDDLEINITIAL) ? IDC_CFG_MIDDLEINITIAL
                                                          : IDC_CFG_MIDDLENONE;
    bool showId = isChecked(hDlg, IDC_CFG_SHOWID);
    bool names = middle != s.iMiddleMode || showId != s.bShowId;
    if (names) {
        write("Setup", "nf", std::to_string(middle));
        write("Setup", "ai", flag(showId));
        s.iMiddleMode = middle;
        s.bShowId = showId;
    }
    syncChartSettings();
    if (names && gApp->collection) resizeBoxes();

    s.bSurnameFirst = isChecked(hDlg, IDC_CFG_SURNAMEFIRST);
    write("Setup", "bs", flag(s.bSurnameFirst));
    s.bShowGettingStarted = isChecked(hDlg, IDC_CFG_GETTINGSTARTED);
    write("Setup", "gs", flag(s.bShowGettingStarted));
    if (gApp->hWndMain)
        ShowWindow(GetDlgItem(gApp->hWndMain, ID_GETTINGSTARTED), s.bShowGettingStarted ? SW_SHOW : SW_HIDE);

    if (!saveLivingChoice(hDlg)) failed = true;
    if (failed) MessageBoxA(hDlg, strings().get(IDS_SETTINGSWRITE).c_str(), "Kinhaven", MB_OK | MB_ICONEXCLAMATION);
    EndDialog(hDlg, 1);
}

}  // namespace

INT_PTR CALLBACK CFGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            initDialog(hDlg);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_CFG_USER1ON: {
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
        case WM_DESTROY:
            leaveDialog();
            return FALSE;
    }
    return FALSE;
}

}  // namespace kh::win
