// The settings of the section "Printing" of kinhaven.ini: page type,
// orientation, margins and what the printouts show.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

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

// One key of the section: its default and the largest value it takes
// (the smallest is 0 for all).
struct PrintSettingKey {
    const char* key;
    int iDefault;
    int iMax;
};
// In the order the page set-up dialog writes them, margins first.
inline constexpr PrintSettingKey kPrintSettingKeys[] = {
    {"tm", 0, kMaxMargin}, {"bm", 0, kMaxMargin}, {"lm", 0, kMaxMargin}, {"rm", 0, kMaxMargin},
    {"pp", 1, 1},          {"pt", 0, 2},          {"pb", 1, 1},          {"sp", 0, 1},
    {"fn", 0, 1},          {"cd", 0, 1},          {"ct", 0, 1},          {"tt", 0, 1},
};

// The value of a key as stored, or nothing for an unknown key.
std::optional<int> getPrintSetting(const PrintSettings& s, std::string_view key);
// Stores a value read from the settings file; a value outside the key's
// range gives the key's default. False for an unknown key.
bool setPrintSetting(PrintSettings& s, std::string_view key, int value);

// A margin as typed in the page set-up dialog: its leading decimal number,
// accepted when it lies in 0..99.
std::optional<int> parseMargin(std::string_view text);

}  // namespace kh
