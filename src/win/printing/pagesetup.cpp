// The page set-up dialog ("PAGESETUPDLG"): orientation, page type, the four
// margins with their spin controls and the report and footer options, kept
// in step between the program and the "Printing" section of kinhaven.ini.
#include <string>
#include <utility>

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
#include "core/util/text.h"

namespace kh::win {

namespace {

// Ties one margin's two controls to its two members: field names the stored setting, from which
// printingKey also gets the key in the ini file, and checked names the value shown when the dialog
// opens.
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
// A box in the indeterminate state counts as on, which a comparison with BST_CHECKED would not
// give.
bool notClear(HWND hDlg, int id) { return IsDlgButtonChecked(hDlg, id) != BST_UNCHECKED; }

void initDialog(HWND hDlg) {
    enterDialog(hDlg, IDH_CONFIG, IDS_PAGESETUPTITLE);
    const PrintSettings p = printSettingsOf(gApp->settings);
    // CheckRadioButton clears the other buttons between the first and the last id, so the ids of
    // each group must stay next to each other in the resources.
    CheckRadioButton(hDlg, IDC_PGS_LANDSCAPE, IDC_PGS_PORTRAIT, p.bPortrait ? IDC_PGS_PORTRAIT : IDC_PGS_LANDSCAPE);
    CheckRadioButton(hDlg, IDC_PGS_ORGANISER, IDC_PGS_WHOLE,
                     p.iPageType == 1   ? IDC_PGS_ORGANISER
                     : p.iPageType == 2 ? IDC_PGS_A5
                                        : IDC_PGS_WHOLE);
    for (const Margin& m : kMargins) {
        // The value printing uses: a margin out of range in the settings file is 0 there.
        int value = p.*m.checked;
        // Packs three bytes: 0 in the lowest, kMaxMargin in the next and the current value in the
        // third. A margin of 25 is 0x19 and lands as 0x190000.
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

// The printable area of the printer's paper in millimetres, turned to the
// orientation chosen; A4, as kinhaven-cli assumes, while no printer is known.
SizeMm printableMm(bool portrait) {
    const PageGeometry& g = printerGeometry();
    // These figures are divided by or measured below, so one that is zero or negative sends the
    // whole calculation to the A4 fallback.
    if (g.iPrtHorzRes <= 0 || g.iPrtVertRes <= 0 || g.fPrtPxPerMmX <= 0 || g.fPrtPxPerMmY <= 0)
        return paperSizeMm(kPaperA4, portrait);
    // Pixels over pixels per millimetre, with the fraction cut off: 4800 pixels at 24 to the
    // millimetre give 200 mm.
    SizeMm s{int(g.iPrtHorzRes / g.fPrtPxPerMmX), int(g.iPrtVertRes / g.fPrtPxPerMmY)};
    // The printer's figures may be for the other orientation. An area of 200 by 287 counts as
    // portrait, so a landscape request swaps it to 287 by 200, while a portrait request leaves it.
    if ((s.width < s.height) != portrait) std::swap(s.width, s.height);
    return s;
}

// Works in two halves: first everything that can be refused is read and tested, with an early
// return that leaves the dialog open, then the settings in memory and in the file are changed. A
// new check belongs in the first half, or a refusal would leave the settings partly written.
void pressOk(HWND hDlg) {
    Settings& s = gApp->settings;
    bool failed = false;
    // Nothing is written before all four margins are known to leave a page.
    std::string texts[4];
    // Same index as kMargins: 0 top, 1 bottom, 2 left, 3 right. The assignments to p below rely on
    // that order.
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const Margin& m = kMargins[i];
        texts[i] = itemText(hDlg, m.edit, 127);
        HWND spin = GetDlgItem(hDlg, m.spin);
        // The limits are read from the spin control itself, so typed text is held to the range
        // that the control carries.
        int lo = GetWindowWord(spin, kSpinMin), hi = GetWindowWord(spin, kSpinMax);
        std::optional<int> v = parseMargin(texts[i]);
        if (!v || *v < lo || *v > hi) {
            rejectField(hDlg, m.edit);
            return;
        }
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
    const PageGeometry& g = printerGeometry();
    // A horizontal resolution of zero or less counts as A4 here because printableMm has fallen
    // back to A4 in that case.
    const bool a4Landscape = !p.bPortrait && (g.iPaperSize == kPaperA4 || g.iPrtHorzRes <= 0);
    const TextAreaMm text = textAreaMm(pageFrameMm(printableMm(p.bPortrait), p.iPageType, a4Landscape), p);
    if (!text.enough()) {
        const std::string why = fillIn(strings().get(IDS_MARGINSTOOLARGE),
                                       {std::to_string(text.width), std::to_string(text.height)});
        MessageBoxA(hDlg, why.c_str(), kAppCaption, MB_OK | MB_ICONEXCLAMATION);
        // Only one field can get the focus: too little width points to the left margin, otherwise
        // the height was short and the top margin is chosen. When both are short, the width wins.
        rejectField(hDlg, text.width < kMinTextMm ? IDC_PGS_LEFT : IDC_PGS_TOP);
        return;
    }
    // One failed write does not stop the others; it is remembered and handed to endSettingsDialog
    // at the end.
    for (int i = 0; i < 4; ++i)
        if (!writeSetting("Printing", printingKey(kMargins[i].field), texts[i])) failed = true;
    p.bPrintPictures = notClear(hDlg, IDC_PGS_PICTURES);
    p.bContinuous = IsDlgButtonChecked(hDlg, IDC_PGS_CONTINUOUS) == BST_CHECKED;
    p.bFootFileName = notClear(hDlg, IDC_PGS_FILENAME);
    p.bFootDate = notClear(hDlg, IDC_PGS_DATE);
    p.bFootTime = notClear(hDlg, IDC_PGS_TIME);
    p.bChartCaption = notClear(hDlg, IDC_PGS_CAPTION);
    // Must come before the loop below, which takes the values to write from s and not from p.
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

// Cancel gives 0, and pageSetup announces changed settings only for a result other than 0.
int runPageSetup(HWND owner) {
    DialogStatus status;
    return int(DialogBoxParamA(gApp->hResLib, "PAGESETUPDLG", owner, guardedDialog<PAGEPROC>, 0));
}

}  // namespace kh::win
