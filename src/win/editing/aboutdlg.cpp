// The About box: the version and the logo.
#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/editing/editing_commands.h"
#include "win/base/app_state.h"
#include "win/base/services.h"
#include "win/base/win_ports.h"

namespace kh::win {

// Runs the About box. enterDialog at the start is paired with leaveDialog in WM_DESTROY, which is
// reached however the dialog ends.
INT_PTR CALLBACK ABTPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            enterDialog(hDlg, IDH_ABOUT, IDS_ABOUT);
            setItemText(hDlg, IDC_ABT_VERSION, gApp->szVersion);
            centerdlg(hDlg);
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hDlg, &ps);
            // The logo is loaded and freed within each paint, so nothing is kept between messages.
            // If it cannot be loaded, the box appears without it.
            if (HBITMAP logo = LoadBitmapA(gApp->hResLib, "LOGO")) {
                BITMAP bm{};
                GetObject(logo, sizeof bm, &bm);
                RECT rc;
                GetClientRect(hDlg, &rc);
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, logo);
                // Centred across the box, 10 pixels from the top: a logo 200 wide in a client area
                // of 300 starts at x 50.
                BitBlt(dc, (rc.right - bm.bmWidth) / 2, 10, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
                // A bitmap cannot be deleted while it is selected into a device context, so the
                // old one goes back first.
                SelectObject(mem, old);
                DeleteDC(mem);
                DeleteObject(logo);
            }
            EndPaint(hDlg, &ps);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(hDlg, 1);
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY: leaveDialog(); return FALSE;
    }
    return FALSE;
}

}  // namespace kh::win
