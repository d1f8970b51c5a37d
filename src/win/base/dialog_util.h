// What the editing dialogs share: reading and rejecting fields, becoming the
// active dialog, and the owner-drawn person lists of the linking dialogs.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kh::win {

// The text of a control, at most max characters.
std::string itemText(HWND hDlg, int id, int max);
void setItemText(HWND hDlg, int id, std::string_view text);
bool isChecked(HWND hDlg, int id);
void showItem(HWND hDlg, int id, bool show);
void enableItem(HWND hDlg, int id, bool enable);

// Invalid input: the field's text is selected, it gets the focus, and the
// default beep sounds.
void rejectField(HWND hDlg, int id);

// The dialog becomes the active one for F1 with its help context and takes
// its caption from the string table (none for 0); leaveDialog gives F1 back
// to the dialog that opened it, or to none.
void enterDialog(HWND hDlg, DWORD helpContext, int captionString);
void leaveDialog();

// While a system dialog (file, font, print) that owner opens is up, F1
// opens the given help topic.
class HelpTopicScope {
public:
    HelpTopicScope(HWND owner, DWORD helpContext) { enterDialog(owner, helpContext, 0); }
    ~HelpTopicScope() { leaveDialog(); }
    HelpTopicScope(const HelpTopicScope&) = delete;
    HelpTopicScope& operator=(const HelpTopicScope&) = delete;
};

// A message box of a linking dialog with its own caption and an OK button.
void linkMessage(HWND hDlg, int stringId, const char* caption);

// Owner-drawn person lists (combo boxes or list boxes): the item text
// (name/birth/death/) is kept as the item's string and the PersonId as its
// data.
void addPersonItem(HWND list, std::string_view text, int id);
// The PersonId of the selected item, 0 when nothing is selected.
int selectedPerson(HWND list);
// Selects the item carrying id; false (and no selection) when none does.
bool selectPerson(HWND list, int id);
std::string listItemText(HWND list, int index);

// Fills an owner-drawn person list in one go, in the order of the calls to
// add: storage reserved for the lines and no drawing until the last is in
// (a list redrawn for every line of a large family took most of the time
// its dialog needed to open).
class PersonItemFill {
public:
    PersonItemFill(HWND list, size_t lines);
    ~PersonItemFill();
    PersonItemFill(const PersonItemFill&) = delete;
    PersonItemFill& operator=(const PersonItemFill&) = delete;
    void add(const std::string& text, int id);

private:
    HWND list_;
    bool combo_;
};

// Widths of texts in a window's own font, through one device context for
// all of them.
class TextMeasure {
public:
    explicit TextMeasure(HWND wnd);
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;
    int width(std::string_view text) const;

private:
    HWND wnd_;
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// Width of a text in a window's own font.
int textWidth(HWND wnd, std::string_view text);
// Height of a text line in a window's own font.
int lineHeight(HWND wnd);

// A list box of tab-separated lines (LBS_USETABSTOPS) whose columns are as
// wide as their widest cells, so that a long name never runs into the next
// column, and which scrolls as far as its widest line. lines[i] are the
// cells of line i, set before the lines are added.
void setTabColumns(HWND list, const std::vector<std::vector<std::string>>& lines);
// The cells joined by tabs, as a line of such a list.
std::string tabLine(const std::vector<std::string>& cells);

// Draws one item: the name 2 pixels in, the birth and death parts
// right-aligned at the given x (relative to the item's left edge), a
// selected item inverted, the focused item with the focus rectangle. A
// token is left out when draw(token) is false.
struct ColumnEnds {
    int birthRight = 0, deathRight = 0;  // item-relative right edges
    bool fromRightEdge = false;          // true: the values are subtracted from the item's right edge
    bool linkTokens = true;              // a token beginning with "0" is not drawn
};
void drawPersonItem(const DRAWITEMSTRUCT& d, const ColumnEnds& cols);

// Widens the given controls and the dialog by dx pixels; drop-down lists
// get a dropped height of five times their closed height.
void widenLists(HWND hDlg, const int* ids, int count, int dx);

// A dialog's state in its DWLP_USER from WM_INITDIALOG on, instead of a
// file global: the caller's (passed as lParam) or the dialog's own (made at
// WM_INITDIALOG, deleted by dropDialogState at WM_DESTROY). Null before.
template <class T>
T* dialogState(HWND hDlg) {
    return reinterpret_cast<T*>(GetWindowLongPtrA(hDlg, DWLP_USER));
}
template <class T>
T& attachDialogState(HWND hDlg, T* state) {
    SetWindowLongPtrA(hDlg, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    return *state;
}
template <class T>
void dropDialogState(HWND hDlg) {
    delete dialogState<T>(hDlg);
    SetWindowLongPtrA(hDlg, DWLP_USER, 0);
}

}  // namespace kh::win
