// The program's own controls: toolbar buttons (BTNPROC) with the toolbar
// person list, the info panes (INFOPROC) and the spin control (SPINPROC).
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/data/collection.h"

namespace kh::win {

constexpr UINT WM_SETSTATE = WM_USER + 2;  // buttons: wParam state; panes: lParam text
constexpr UINT WM_SPINATTACH = WM_USER + 12;
constexpr UINT WM_SPINREAD = WM_USER + 13;
constexpr UINT WM_SPINSTEP = WM_USER + 14;

// Window words. Buttons: state at 0, latch at 2. Panes: the text buffer
// (pointer-sized) at 0, the pane height that MAINPROC sets after it. Spin
// controls: the 16-bit words at their offsets 2..10, the attached edit
// field (pointer-sized) after them.
constexpr int kBtnState = 0, kBtnLatch = 2, kBtnExtra = 4;
constexpr int kPaneBuffer = 0, kPaneHeight = sizeof(void*), kPaneExtra = sizeof(void*) + 2;
constexpr int kSpinUp = 2, kSpinDown = 4, kSpinMin = 6, kSpinMax = 8, kSpinValue = 10, kSpinEdit = 12,
              kSpinExtra = 12 + sizeof(void*);
constexpr UINT kSpinFirstTimer = 127, kSpinRepeatTimer = 128;
constexpr int kPaneTextMax = 127;

LRESULT CALLBACK BTNPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK INFOPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SPINPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A toolbar button's state by its control id (1 up, 2 down, 3 disabled).
void setButtonState(int id, int state);
int buttonState(int id);
int buttonLatch(int id);
void setButtonStates(std::initializer_list<int> ids, int state);
// Info pane 1..3; an empty text clears it.
void setInfo(int pane, std::string_view text);
// The toolbar person list; addtolstLine is the line addtolst writes for a
// person, with the user's name and date settings.
std::string addtolstLine(const Collection& c, int id);
// The person list line of the person and chart commands (Add Person, Take
// Off the Chart ...): the id only when shown, dates with month names.
std::string commandListLine(const Collection& c, int id);
int addtolst(int id);
void emptyPersonList();
void hidePersonList();
// While one lives, the lines added to the toolbar person list are kept and
// go in together, in the list's order, when the last one ends: a sorted
// list box moves every line after the place of each new one.
class PersonListBatch {
public:
    PersonListBatch();
    ~PersonListBatch();
    PersonListBatch(const PersonListBatch&) = delete;
    PersonListBatch& operator=(const PersonListBatch&) = delete;
};

// The core's Ui port (WindowUi, win_ports.h) over the person list: a line
// in the list's order, and a person's line taken out (the list button is
// disabled when the list empties).
void addPersonListLine(std::string_view line, int personId);
void removePersonListLine(int personId);
// The state of the toolbar button with control id or command id.
void setToolbarButtonState(int id, int state);

}  // namespace kh::win
