// The page set-up dialog ("PAGESETUPDLG"): orientation, page type, the four
// margins with their spin controls and the report and footer options, kept
// in step between the program and the "Printing" section of kinhaven.ini.
#include <string>

#include "core/printing/print_settings.h"
#include "reslib/resource_ids.h"
#include "win/base/boundary.h"
#include "win/base/dialog_util.h"
#include "win/printing/printing.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/base/services.h"
#include "win/base/settings_file.h"
#include "win/base/win_ports.h"
#include "core/shell/messages.h"

namespace kh::win {

namespace {

struct Margin {
    int spin, edit;
    int Settings::*field;
    int PrintSettings::*checked;
};
// In the order the OK button takes them.
constexpr Margin kMargins[] = {
    {IDC_PGS_TOPSPIN, IDC_PGS_TOP, &Settings::iMarginTop, &PrintSettings::iMarginTop},
    {IDC_PGS_BOTTOMSPIN, IDC_PGS_BOTTOM, &Settings::iMarginBottom, &PrintSettings::iMarginBottom},
    {IDC_PGS_LEFTSPIN, IDC_PGS_LEFT, &Settings::iMarginLeft, &PrintSettings::iMarginLeft},
    {IDC_PGS_RIGHTSPIN, IDC_PGS_RIGHT, &Settings::iMarginRight, &PrintSettings::iMarginRight},
};

void check(HWND hDlg, int id, bool on) { CheckDlgButton(hDlg, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool notClear(HWND hDlg, int id) { return IsDlgButtonChecked(hDlg, id) != BST_UNCHECKED; }

void initDialog(HWND hDlg) {
    enterDialog(hDlg, IDH_CONFIG, IDS_PAGESETUPTITLE);
    const PrintSettings p = printSettingsOf(gApp->settings);
    CheckRadioButton(hDlg, IDC_PGS_LANDSCAPE, IDC_PGS_PORTRAIT, p.bPortrait ? IDC_PGS_PORTRAIT : IDC_PGS_LANDSCAPE);
    CheckRadioButton(hDlg, IDC_PGS_ORGANISER, IDC_PGS_WHOLE,
                     p.iPageType == 1   ? IDC_PGS_ORGANISER
                     : p.iPageType == 2 ? IDC_PGS_A5
                                        : IDC_PGS_WHOLE);
    for (const Margin& m : kMargins) {
        // The value printing uses: a margin out of range in the settings file is 0 there.
        int value = p.*m.checked;
        LPARAM packed = LPARAM(0 | (kMaxMargin << 8) | ((value & 0xFF) << 16));
        SendDlgItemMessageA(hDlg, m.spin, WM_SPINATTACH, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, m.edit)), packed);
    }
    check(hDlg, IDC_PGS_PICTURES, p.bPrintPictures);
    check(hDlg, IDC_PGS_CONTINUOUS, p.bContinuous);
    check(hDlg, IDC_PGS_FILENAME, p.bFootFileName);
    check(hDlg, IDC_PGS_DATE, p.bFootDate);
    check(hDlg, IDC_PGS_TIME, p.bFootTime);
    check(hDlg, IDC_PGS_CAPTION, p.bChartCaption);
    centerdlg(hDlg);
}

void pressOk(HWND hDlg) {
    Settings& s = gApp->settings;
    bool failed = false;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const Margin& m = kMargins[i];
        std::string text = itemText(hDlg, m.edit, 127);
        HWND spin = GetDlgItem(hDlg, m.spin);
        int lo = GetWindowWord(spin, kSpinMin), hi = GetWindowWord(spin, kSpinMax);
        std::optional<int> v = parseMargin(text);
        if (!v || *v < lo || *v > hi) {
            rejectField(hDlg, m.edit);
            return;
        }
        if (!writeSetting("Printing", printingKey(m.field), text)) failed = true;
        values[i] = *v;
    }
    PrintSettings p;
    p.iMarginTop = values[0];
    p.iMarginBottom = values[1];
    p.iMarginLeft = values[2];
    p.iMarginRight = values[3];
    p.bPortrait = IsDlgButtonChecked(hDlg, IDC_PGS_PORTRAIT) == BST_CHECKED;
    p.iPageType = IsDlgButtonChecked(hDlg, IDC_PGS_ORGANISER) == BST_CHECKED ? 1
                  : IsDlgButtonChecked(hDlg, IDC_PGS_A5) == BST_CHECKED      ? 2
                                                                             : 0;
    p.bPrintPictures = notClear(hDlg, IDC_PGS_PICTURES);
    p.bContinuous = IsDlgButtonChecked(hDlg, IDC_PGS_CONTINUOUS) == BST_CHECKED;
    p.bFootFileName = notClear(hDlg, IDC_PGS_FILENAME);
    p.bFootDate = notClear(hDlg, IDC_PGS_DATE);
    p.bFootTime = notClear(hDlg, IDC_PGS_TIME);
    p.bChartCaption = notClear(hDlg, IDC_PGS_CAPTION);
    storePrintSettings(p, s);
    // The margins went to the file as typed, above.
    for (int Settings::*field :
         {&Settings::bPortrait, &Settings::iPageType, &Settings::bPrintPictures, &Settings::bContinuous,
          &Settings::bFootFileName, &Settings::bFootDate, &Settings::bFootTime, &Settings::bChartCaption})
        if (!writeSetting("Printing", printingKey(field), std::to_string(s.*field))) failed = true;
    endSettingsDialog(hDlg, failed);
}

}  // namespace

INT_PTR CALLBACK PAGEPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: initDialog(hDlg); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: pressOk(hDlg); return TRUE;
                case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
                default: return FALSE;
            }
        case WM_DESTROY: leaveDialog(); return TRUE;
        default: return FALSE;
    }
}

int runPageSetup(HWND owner) {
    DialogStatus status;
    return int(DialogBoxParamA(gApp->hResLib, "PAGESETUPDLG", owner, guardedDialog<PAGEPROC>, 0));
}

}  // namespace kh::win
