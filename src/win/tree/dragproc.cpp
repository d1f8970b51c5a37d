// The toolbar person list. (Dragging onto the chart comes with the chart.)
#include "win/tree/tree_procs.h"

namespace kh::win {

WNDPROC gPersonListProc = nullptr;

LRESULT CALLBACK DRAGPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (gPersonListProc) return CallWindowProcA(gPersonListProc, hWnd, msg, wParam, lParam);
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace kh::win
