// The toolbar: its buttons in order, where each stands, and the lines of
// the toolbar person list.
#pragma once
#include <array>
#include <string>

#include "core/data/collection.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"
#include "core/port/ui.h"
#include "reslib/resource_ids.h"

namespace kh {

struct ToolbarButton {
    int id;
    const char* code;  // bitmap names: code + "UP" / "DN" / "DIS"
    bool gapBefore;    // 8 pixels of space before this button
    int initialState;
    int command;    // posted on release; 0 for LST and the latching space buttons
    bool latching;  // INH, DEH, INV, DEV
};

constexpr int kToolbarButtons = 16;
constexpr int kToolbarY = 3;
constexpr int kToolbarLeft = 11;
constexpr int kToolbarGap = 8;

constexpr std::array<ToolbarButton, kToolbarButtons> kToolbar{{
    {ID_BTN_NEW, "NEW", false, BtnUp, IDM_NEW, false},
    {ID_BTN_OPN, "OPN", false, BtnUp, IDM_OPEN, false},
    {ID_BTN_SAV, "SAV", false, BtnDisabled, IDM_SAVE, false},
    {ID_BTN_PRT, "PRT", false, BtnDisabled, IDM_PRINTCHART, false},
    {ID_BTN_IND, "IND", true, BtnDisabled, IDM_ADDPERSON, false},
    {ID_BTN_LST, "LST", false, BtnDisabled, 0, false},
    {ID_BTN_HID, "HID", false, BtnDisabled, IDM_TAKEOFF, false},
    {ID_BTN_AMD, "AMD", false, BtnDisabled, IDM_EDITPERSON, false},
    {ID_BTN_MAR, "MAR", true, BtnDisabled, IDM_LINKMARRIAGE, false},
    {ID_BTN_SEP, "SEP", false, BtnDisabled, IDM_SEPARATE, false},
    {ID_BTN_PAR, "PAR", false, BtnDisabled, IDM_LINKPARENTS, false},
    {ID_BTN_INH, "INH", true, BtnDisabled, 0, true},
    {ID_BTN_DEH, "DEH", false, BtnDisabled, 0, true},
    {ID_BTN_INV, "INV", false, BtnDisabled, 0, true},
    {ID_BTN_DEV, "DEV", false, BtnDisabled, 0, true},
    {ID_BTN_HLP, "HLP", true, BtnUp, IDM_HELPCONTENTS, false},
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
std::string addtolstText(const Collection& c, int id, bool bSurnameFirst, int iMiddleMode, const DateSettings& dates,
                         const Strings& strings);

}  // namespace kh
