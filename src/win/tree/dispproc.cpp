// The tree window. (Painting, scrolling and mouse editing come with the chart.)
#include "win/tree/tree_procs.h"

namespace kh::win {

LRESULT CALLBACK DISPPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace kh::win
