// The toolbar: its buttons in order, where each stands, and the lines of
// the toolbar person list.
#pragma once
#include <array>
#include <string>

#include "core/data/collection.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"

namespace kh {

enum ButtonState : int { BtnUp = 1, BtnDown = 2, BtnDisabled = 3 };

struct ToolbarButton {
    int id;
    const char* code;  // bitmap names: code + "UP" / "DN" / "DIS"
    bool gapBefore;    // 8 pixels of space before this button
    int initialState;
    int command;       // posted on release; 0 for LST and the latching space buttons
    bool latching;     // INH, DEH, INV, DEV
};

constexpr int kToolbarButtons = 16;
constexpr int kToolbarY = 3;
constexpr int kToolbarLeft = 11;
constexpr int kToolbarGap = 8;
constexpr int kLstButtonId = 9009;

constexpr std::array<ToolbarButton, kToolbarButtons> kToolbar{{
    {9004, "NEW", false, BtnUp, 1059, false},
    {9005, "OPN", false, BtnUp, 1060, false},
    {9006, "SAV", false, BtnDisabled, 1061, false},
    {9020, "PRT", false, BtnDisabled, 1072, false},
    {9008, "IND", true, BtnDisabled, 1066, false},
    {9009, "LST", false, BtnDisabled, 0, false},
    {9014, "HID", false, BtnDisabled, 1029, false},
    {9007, "AMD", false, BtnDisabled, 1067, false},
    {9010, "MAR", true, BtnDisabled, 110, false},
    {9019, "SEP", false, BtnDisabled, 1030, false},
    {9011, "PAR", false, BtnDisabled, 109, false},
    {9015, "INH", true, BtnDisabled, 0, true},
    {9017, "DEH", false, BtnDisabled, 0, true},
    {9016, "INV", false, BtnDisabled, 0, true},
    {9018, "DEV", false, BtnDisabled, 0, true},
    {9012, "HLP", true, BtnUp, 1078, false},
}};

// x of every button (w: width of "NEWUP", wl: width of "LSTUP"), and as the
// last element the x of the "Getting Started" button.
std::array<int, kToolbarButtons + 1> toolbarPositions(int w, int wl);

// The text "  Getting Started  " whose width sizes the button.
constexpr const char* kGettingStartedText = "  Getting Started  ";
constexpr const char* kGettingStartedLabel = "Getting Started";

// One line of the toolbar person list: the name (surname first when
// bSurnameFirst) with the id, four blanks, the birth or baptism part and
// two blanks, then the death or burial part; dates in the Numeric style.
std::string addtolstText(const Collection& c, int id, bool bSurnameFirst, int iMiddleMode,
                         const DateSettings& dates, const Strings& strings);

}  // namespace kh
