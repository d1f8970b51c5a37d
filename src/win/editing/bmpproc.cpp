// The picture window: a person's picture as large as the screen allows.
#include "core/editing/picture.h"
#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/base/boundary.h"
#include "win/editing/family_dialog.h"
#include "win/base/picture_win.h"
#include "win/base/app_state.h"
#include "win/base/services.h"

namespace kh::win {

namespace {
// State of one open picture window. The picture belongs to the caller; the palette is made in
// WM_INITDIALOG and deleted in WM_DESTROY.
struct PictureWindow {
    const PictureBlock* picture = nullptr;
    HPALETTE palette = nullptr;
};
PictureWindow* stateOf(HWND h) { return reinterpret_cast<PictureWindow*>(GetWindowLongPtrA(h, DWLP_USER)); }
// Height in pixels of the strip below the picture that holds the OK button.
constexpr int kButtonArea = 50;
}  // namespace

INT_PTR CALLBACK BMPPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            auto* s = reinterpret_cast<PictureWindow*>(lParam);
            // Stored before the window is resized or painted, since WM_PAINT and WM_DESTROY find
            // the state through it.
            SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
            enterDialog(hDlg, IDH_PICTURE, 0);
            int W = PictureWidth(*s->picture), H = PictureHeight(*s->picture);
            s->palette = PicturePalette(*s->picture);
            // The caption takes its height from the window too.
            int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
            int caption = GetSystemMetrics(SM_CYCAPTION);
            int roomW = GetSystemMetrics(SM_CXSCREEN) - 2 * fx;
            // The room is what the frame, caption and button strip leave of the screen. On a
            // screen 768 high with a frame of 4 and a caption of 19, 691 pixels remain for the
            // picture.
            int roomH = GetSystemMetrics(SM_CYSCREEN) - 2 * fy - caption - kButtonArea;
            TextSize size = pictureWindowSize(W, H, roomW, roomH);
            // The same margins are added back to get the outer size. Centring has to come
            // afterwards, because it works from the window's current rectangle.
            SetWindowPos(hDlg, nullptr, 0, 0, size.cx + 2 * fx, size.cy + 2 * fy + caption + kButtonArea, SWP_NOZORDER);
            centerdlg(hDlg);
            return TRUE;
        }
        case WM_SIZE: {
            HWND ok = GetDlgItem(hDlg, IDOK);
            RECT br;
            GetWindowRect(ok, &br);
            int bw = br.right - br.left, bh = br.bottom - br.top;
            int cw = LOWORD(lParam), ch = HIWORD(lParam);
            // 25 is half of the button strip, so the button's middle lies on the middle of the
            // strip. With a client height of 400 and a button 24 high, its top is at 363 and its
            // middle at 375.
            SetWindowPos(ok, nullptr, (cw - bw) / 2, ch - 25 - bh / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            InvalidateRect(hDlg, nullptr, TRUE);
            return TRUE;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hDlg, &ps);
            RECT rc;
            GetClientRect(hDlg, &rc);
            int line = rc.bottom - kButtonArea;
            MoveToEx(dc, 0, line, nullptr);
            LineTo(dc, rc.right, line);
            // The state is null until WM_INITDIALOG has stored it; a paint before that draws only
            // the dividing line.
            if (PictureWindow* s = stateOf(hDlg)) {
                RECT dest{0, 0, rc.right, line};
                // The whole picture is the source and the area above the line is the target, so
                // the picture is fitted to the window.
                RECT src{0, 0, PictureWidth(*s->picture), PictureHeight(*s->picture)};
                DrawPicture(dc, dest, *s->picture, src, s->palette);
            }
            EndPaint(hDlg, &ps);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(hDlg, LOWORD(wParam) == IDOK ? 1 : 0);
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            leaveDialog();
            if (PictureWindow* s = stateOf(hDlg)) {
                if (s->palette) DeleteObject(s->palette);
                s->palette = nullptr;
            }
            return FALSE;
    }
    return FALSE;
}

// The state can live on the stack because DialogBoxParamA returns only after the dialog has
// closed. The picture must stay valid for that long too. OK gives 1 and Cancel 0.
INT_PTR runPictureWindow(HWND owner, const PictureBlock& picture) {
    PictureWindow s;
    s.picture = &picture;
    return DialogBoxParamA(gApp->hResLib, "BmpDlg", owner, guardedDialog<BMPPROC>, reinterpret_cast<LPARAM>(&s));
}

}  // namespace kh::win
