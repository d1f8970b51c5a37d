// The main window: layout, menu and command dispatch.
#include "reslib/resource_ids.h"
#include "win/shell/app_state.h"
#include "win/shell/startup.h"

namespace kh::win {

LRESULT CALLBACK MAINPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDM_EXIT) {
                DestroyWindow(hWnd);
                return 0;
            }
            break;
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace kh::win
