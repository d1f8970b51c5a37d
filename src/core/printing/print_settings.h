// The printing settings ("Printing" section of kinhaven.ini) in the form the
// page geometry and the reports use. The shell's Settings reads and writes
// the keys; this is the typed view of them.
#pragma once
#include <optional>
#include <string_view>

#include "core/shell/settings.h"

namespace kh {

struct PrintSettings {
    bool bPortrait = true;       // pp
    int iPageType = 0;           // pt: 0 whole printable area, 1 organiser, 2 A5
    int iMarginTop = 0;          // tm, millimetres
    int iMarginBottom = 0;       // bm
    int iMarginLeft = 0;         // lm
    int iMarginRight = 0;        // rm
    bool bPrintPictures = true;  // pb
    bool bContinuous = false;    // sp
    bool bFootFileName = false;  // fn
    bool bFootDate = false;      // cd
    bool bFootTime = false;      // ct
    bool bChartCaption = false;  // tt
};

constexpr int kMaxMargin = 99;

// The typed view of the keys as read. A margin outside 0..99 (only a
// hand-edited file has one) is held to the nearer end of the range; a page
// type other than 1 and 2 is the whole page.
PrintSettings printSettingsOf(const Settings& s);
// Stores the page set-up dialog's values back into the keys.
void storePrintSettings(const PrintSettings& p, Settings& s);

// A margin as typed in the page set-up dialog: its leading number (read as
// the profile reads integers), accepted when it lies in 0..99.
std::optional<int> parseMargin(std::string_view text);

// The least text width and height the margins must leave, in millimetres.
constexpr int kMinTextMm = 25;

struct SizeMm {
    int width = 0, height = 0;
};
// A sheet of the device mode's paper size in the orientation given; a
// paper other than Letter counts as A4.
SizeMm paperSizeMm(int iPaperSize, bool portrait);
// The page frame the margins lie in: the printable area, or the organiser
// or A5 page of the page type (the left half of an A4 sheet in landscape).
SizeMm pageFrameMm(SizeMm printable, int iPageType, bool a4Landscape);
// The text the margins leave on that frame; enough when both ways hold
// kMinTextMm.
struct TextAreaMm {
    int width = 0, height = 0;
    bool enough() const { return width >= kMinTextMm && height >= kMinTextMm; }
};
TextAreaMm textAreaMm(SizeMm frame, const PrintSettings& margins);

}  // namespace kh
