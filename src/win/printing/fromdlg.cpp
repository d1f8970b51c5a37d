// The range dialog of the person report ("FromDlg"): the first and last
// person number, checked before the job starts.
#include <string>

#include "core/printing/reports.h"
#include "reslib/resource_ids.h"
#include "win/base/boundary.h"
#include "win/base/dialog_util.h"
#include "win/printing/printing.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/services.h"

namespace kh::win {

namespace {
// Serves both as the typing limit of the two edit fields and as the length given when they are
// read back, so it caps a person number at 9999.
constexpr int kRangeDigits = 4;
}  // namespace

// lParam: the caller's PrintRange, set on OK.
INT_PTR CALLBACK FROMPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            attachDialogState(hDlg, reinterpret_cast<PrintRange*>(lParam));
            enterDialog(hDlg, IDH_PRINT_RANGE, IDS_RANGETITLE);
            SendDlgItemMessageA(hDlg, IDC_FROM_FIRST, EM_LIMITTEXT, kRangeDigits, 0);
            SendDlgItemMessageA(hDlg, IDC_FROM_LAST, EM_LIMITTEXT, kRangeDigits, 0);
            const int iMaxId = gApp->collection ? gApp->collection->iMaxId : 0;
            setItemText(hDlg, IDC_FROM_FIRST, "1");
            setItemText(hDlg, IDC_FROM_LAST, std::to_string(iMaxId));
            centerdlg(hDlg);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: {
                    const int iMaxId = gApp->collection ? gApp->collection->iMaxId : 0;
                    // A refusal comes back in iBadField, the id of the control the user is sent
                    // back to; zero means that the range can be used. The caller's range is
                    // written only after that test, so a refused entry keeps the dialog open and
                    // changes nothing.
                    PrintRange r = checkPrintRange(itemText(hDlg, IDC_FROM_FIRST, kRangeDigits),
                                                   itemText(hDlg, IDC_FROM_LAST, kRangeDigits), iMaxId);
                    if (r.iBadField) {
                        rejectField(hDlg, r.iBadField);
                        return TRUE;
                    }
                    if (PrintRange* out = dialogState<PrintRange>(hDlg)) *out = r;
                    EndDialog(hDlg, 1);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
                default: return FALSE;
            }
        case WM_DESTROY: leaveDialog(); return TRUE;
        default: return FALSE;
    }
}

// Fills first and last and returns 1 only after OK. Cancel ends the dialog with 0 and a dialog
// that cannot be created gives -1; both return 0 here and leave the caller's numbers alone. The
// range can live on this stack frame because the modal call returns only when the dialog is gone.
int runFromDlg(HWND owner, int& first, int& last) {
    DialogStatus status;
    PrintRange range;
    if (DialogBoxParamA(gApp->hResLib, "FromDlg", owner, guardedDialog<FROMPROC>, reinterpret_cast<LPARAM>(&range)) !=
        1)
        return 0;
    first = range.iFirst;
    last = range.iLast;
    return 1;
}

}  // namespace kh::win
