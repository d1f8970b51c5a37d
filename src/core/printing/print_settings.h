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
// hand-edited file has one) counts as 0, so that no margin reaches outside
// the page; a page type other than 1 and 2 is the whole page.
PrintSettings printSettingsOf(const Settings& s);
// Stores the page set-up dialog's values back into the keys.
void storePrintSettings(const PrintSettings& p, Settings& s);

// A margin as typed in the page set-up dialog: its leading number (read as
// the profile reads integers), accepted when it lies in 0..99.
std::optional<int> parseMargin(std::string_view text);

}  // namespace kh
