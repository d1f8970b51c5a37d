// Services of the shell that every dialog and command uses: dialog
// placement, common-dialog errors, the F1 help hook, the Program Manager.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "core/data/collection.h"

namespace kh::win {

// KINHAVEN.HLP in the program's own folder. A bare name would be looked
// for in the current folder, which every file dialog moves.
std::string helpFilePath();

// The main window's title: "Kinhaven - [untitled]" or "Kinhaven - " and the path.
void setTitle(const std::string& path);
// An empty family with the open one's display settings and a work file of
// its own: a file is read into it before it replaces the open family. Null
// after a reported failure.
std::unique_ptr<Collection> stagingCollection();
// Centres a dialog over its parent's client area, kept on the screen.
void centerdlg(HWND hDlg);
// The same over a given owner, for the common dialogs: Wine does not place
// them over their owner.
void centerdlgOver(HWND hDlg, HWND owner);
// Reports the extended error of the last common dialog (nothing for 0).
void commdlgerr();

LRESULT CALLBACK MSGHOOKPROC(int code, WPARAM wParam, LPARAM lParam);
void installHelpHook();
void removeHelpHook();

// lParam 1 minimises the Program Manager, 2 restores it.
BOOL CALLBACK ENUMWINPROC(HWND hWnd, LPARAM lParam);

}  // namespace kh::win
