// Window procedures of the tree window and of the toolbar person list, the
// list dialog, and the chart commands of the main window.
#pragma once
#include <windows.h>

#include <string>

#include "core/data/collection.h"
#include "core/port/canvas.h"
#include "core/tree/chart.h"

namespace kh::win {

LRESULT CALLBACK DISPPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Installed over the person list (9013); calls the list's own procedure,
// kept in gApp->personListProc, for everything it does not handle.
LRESULT CALLBACK DRAGPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Invalidates the tree window and paints it at once.
void repaintTree();

// The chart of the tree window, with its client size and snapping brought
// up to date, for the core's layouts and chart rules.
TreeChart& chart();
// Shows the pedigree (or the descendants) of id as the chart commands do
// once the person is chosen.
void runLayout(HWND hWnd, bool pedigreeMode, int id);

// "ListDlg": lParam is the mode; the dialog ends with the chosen PersonId or 0.
INT_PTR CALLBACK LSTPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs "ListDlg" in a mode of ListMode (core/editing/list_dialog.h).
int runListDlg(HWND owner, int mode);

// The tree window's mouse state (one set for the program).
struct TreeMouse {
    bool dragging = false, selecting = false, selectionPresent = false, movingSelection = false;
    int head = 0;
    Point grab, outlinePos, previousOutline, startPos, previousPointer;
    int outlineWidth = 0, outlineHeight = 0;
    Rect selection, startSelection;
    int clickedNameWidth = 0;
};
const TreeMouse& treeMouse();
void resetTreeMouse();

// Registers the chart commands (take off, find, pedigree, descendants,
// rearrange, the display toggles and the fonts) with the main window.
void registerTreeCommands();

}  // namespace kh::win
