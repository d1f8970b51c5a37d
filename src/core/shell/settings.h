// The user settings of "kinhaven.ini": defaults, ranges and the text form of
// each key. The front end reads and writes the file; this module only turns
// its texts into values and back, so every rule is testable without it.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/privacy/privacy_options.h"
#include "reslib/resource_ids.h"

namespace kh {

struct Settings {
    // [Setup]
    int iBoxStyle = IDC_CFG_BOXDATES;      // df: a box-content radio id
    int iMiddleMode = IDC_CFG_MIDDLENONE;  // nf: a middle-name radio id
    bool bShowId = false;                  // ai
    bool bShowGettingStarted = true;       // gs
    int iGridRows = 1;                     // gh, 1..99
    int iGridCols = 1;                     // gw, 1..99
    int iBendPercent = 50;                 // bp, 20..80
    bool bAddToList = false;               // al
    bool bSurnameFirst = true;             // bs
    // [UserFields]
    bool bUser1On = true;      // f1
    std::string szUser1Label;  // c1, up to 25 characters
    bool bUser2On = true;      // f2
    std::string szUser2Label;  // c2
    // [Printing], as the file holds them; printSettingsOf checks them.
    int bPrintPictures = 1;  // pb
    int bContinuous = 0;     // sp
    int bPortrait = 1;       // pp
    int iPageType = 0;       // pt
    int iMarginLeft = 0;     // lm
    int iMarginRight = 0;    // rm
    int iMarginTop = 0;      // tm
    int iMarginBottom = 0;   // bm
    int bFootFileName = 0;   // fn
    int bFootDate = 0;       // cd
    int bFootTime = 0;       // ct
    int bChartCaption = 0;   // tt
    // [Privacy] (core/privacy/privacy_settings.h)
    PrivacyOptions privacy{};
};

// One key of a section of kinhaven.ini: its name, the value a missing key
// reads as, and the range a number must lie in (outside it the default
// applies: the layouts divide by and multiply with these numbers). A key
// with lo > hi takes any number; a text key uses only its name.
struct IniKey {
    const char* name;
    int def = 0;
    int lo = 1, hi = 0;
    bool inRange(int v) const { return lo > hi || (v >= lo && v <= hi); }
};

// Section "Setup": the configuration dialog's keys. wp, sw and mp are read
// where they are used (start-up), not into Settings.
struct SetupSection {
    const char* name = "Setup";
    IniKey boxStyle{"df", IDC_CFG_BOXDATES};  // one of kBoxStyles
    IniKey middleMode{"nf", IDC_CFG_MIDDLENONE, IDC_CFG_MIDDLENONE, IDC_CFG_MIDDLEFULL};
    IniKey showId{"ai", 0};
    IniKey showGettingStarted{"gs", 1};
    IniKey gridRows{"gh", 1, 1, 99};
    IniKey gridCols{"gw", 1, 1, 99};
    IniKey bendPercent{"bp", 50, 20, 80};
    IniKey addToList{"al", 0};
    IniKey surnameFirst{"bs", 1};
    IniKey winPos{"wp"};  // text: left,top,width,height (kDefaultWindowPos)
    IniKey saveWinPos{"sw", 0};
    IniKey minimiseProgMan{"mp", 0};
};
inline constexpr SetupSection kSetup;
// The box-content radio ids that "df" may hold.
inline constexpr int kBoxStyles[] = {IDC_CFG_BOXDATES, IDC_CFG_BOXDATESUSER2OCCUPATION, IDC_CFG_BOXDATESUSER2,
                                     IDC_CFG_BOXDATESOCCUPATION, IDC_CFG_BOXDATESOCCUPATIONUSER2};

// Section "UserFields": the two user-defined fields, each shown or not and
// with its label.
struct UserFieldsSection {
    const char* name = "UserFields";
    IniKey user1On{"f1", 1};
    IniKey user1Label{"c1"};
    IniKey user2On{"f2", 1};
    IniKey user2Label{"c2"};
    size_t labelMax = 25;
};
inline constexpr UserFieldsSection kUserFields;

// Section "Printing": its keys are listed with the Settings fields they
// fill (printingKey).
inline constexpr const char* kPrintingSection = "Printing";

// Reads a key's text; nullopt when the key is missing.
using ProfileReader = std::function<std::optional<std::string>(std::string_view section, std::string_view key)>;

// The leading decimal number of a text, as the profile API reads integers:
// optional blanks and sign, then digits; 0 when there are none.
int profileInt(std::string_view text);

// Every key of "Setup", "UserFields" and "Printing" except sw, wp and mp,
// with the defaults for missing keys and the replacement rules for values
// out of their range.
Settings readSettings(const ProfileReader& read);
// The key of a field of section "Printing" ("pp" for bPortrait).
const char* printingKey(int Settings::*field);

// The window position "wp": left, top, width, height.
struct WindowPos {
    int x = 0, y = 0, width = 500, height = 300;
};
constexpr const char* kDefaultWindowPos = "0,0,500,300";
// Missing numbers keep their defaults; numbers are read like profileInt.
WindowPos parseWindowPos(std::string_view text);
std::string formatWindowPos(const WindowPos& p);
// A monitor's work area (left, top, right, bottom).
struct WorkArea {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The window moved (and if need be shrunk) so that it lies wholly on the
// work area, as little as it takes.
WindowPos fitOnWorkArea(WindowPos p, const WorkArea& a);
// A first window: three quarters of the work area, centred on it.
WindowPos firstWindowPos(const WorkArea& a);

// Section "Files": the four most recently used data files, most recent first.
using RecentFiles = std::array<std::string, 4>;
constexpr size_t kRecentPathMax = 260;
// Keys "1" to "4"; a missing key is an empty entry, a longer text is cut.
RecentFiles readRecentFiles(const ProfileReader& read);
// Records path as entry 1 (exact, case-sensitive comparison): an equal entry
// k moves to the front, entries before it move down; otherwise all move down
// and the fourth is dropped.
void addRecent(RecentFiles& files, const std::string& path);
// The File menu items after Exit: "&1: path" .. "&4: path" for the entries
// that are not empty, with command ids IDM_RECENT1..IDM_RECENT4 by entry
// number; an "&" of a path is doubled so that the menu shows it.
struct RecentItem {
    int id;
    std::string text;
};
std::array<std::optional<RecentItem>, 4> recentItems(const RecentFiles& files);
// The path of a recent-files menu item: the text behind its four-character
// prefix, with "&&" read as "&".
std::string recentPath(std::string_view itemText);

}  // namespace kh
