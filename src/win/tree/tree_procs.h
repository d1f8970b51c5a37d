// Window procedures of the tree window and of the toolbar person list.
#pragma once
#include <windows.h>

namespace kh::win {

LRESULT CALLBACK DISPPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Installed over the person list (9013); calls the list's own procedure,
// kept in gPersonListProc, for everything it does not handle.
LRESULT CALLBACK DRAGPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
extern WNDPROC gPersonListProc;

}  // namespace kh::win
