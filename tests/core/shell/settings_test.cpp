/*
 * Checks how the profile text becomes program settings, the list of recent files and window
 * positions. Profile stands in for the settings file: a map from "Section/key" to text, handed to
 * the code under test as a reader function. Missing or unusable values fall back to defaults, so
 * the tests set few keys and look at what the rest becomes. The recent files go from the profile
 * to a list, from there to menu items, and from a menu text back to the path.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/shell/settings.h"

using namespace kh;

namespace {

struct Profile {
    std::map<std::string, std::string> keys;  // "Section/key"
    // The returned function points at this Profile, so it must not be used after the Profile is
    // gone.
    ProfileReader reader() const {
        return [this](std::string_view section, std::string_view key) -> std::optional<std::string> {
            auto it = keys.find(std::string(section) + "/" + std::string(key));
            if (it == keys.end()) return std::nullopt;
            return it->second;
        };
    }
};

TEST(Settings, MissingKeysGiveTheDefaults) {
    // The temporary Profile lives until the end of this statement, which covers the whole
    // readSettings call.
    Settings s = readSettings(Profile{}.reader());
    EXPECT_EQ(s.iBoxStyle, 1160);
    EXPECT_EQ(s.iMiddleMode, 1165);
    EXPECT_FALSE(s.bShowId);
    EXPECT_TRUE(s.bShowGettingStarted);
    EXPECT_EQ(s.iGridRows, 1);
    EXPECT_EQ(s.iGridCols, 1);
    EXPECT_EQ(s.iBendPercent, 50);
    EXPECT_FALSE(s.bAddToList);
    EXPECT_TRUE(s.bSurnameFirst);
    EXPECT_TRUE(s.bUser1On);
    EXPECT_TRUE(s.bUser2On);
    EXPECT_EQ(s.szUser1Label, "");
    EXPECT_EQ(s.bPrintPictures, 1);
    EXPECT_EQ(s.bPortrait, 1);
    EXPECT_EQ(s.bContinuous + s.iPageType + s.iMarginLeft + s.iMarginRight + s.iMarginTop + s.iMarginBottom +
                  s.bFootFileName + s.bFootDate + s.bFootTime + s.bChartCaption,
              0);
}

// Values outside a range are replaced by the default and not clamped: 100 grid rows give 1, not
// 99, and a bend of 19 gives 50, not 20. The limits 20 and 80 themselves are accepted. Number
// parsing skips leading blanks and stops at the first other character, so " 7x" is 7.
TEST(Settings, ValuesAndOutOfRangeReplacements) {
    struct Case {
        const char* key;
        const char* text;
        int Settings::*field;
        int expected;
    } cases[] = {
        {"Setup/df", "9999", &Settings::iBoxStyle, 1160},   {"Setup/df", "1145", &Settings::iBoxStyle, 1145},
        {"Setup/df", "1163", &Settings::iBoxStyle, 1163},   {"Setup/df", "1164", &Settings::iBoxStyle, 1160},
        {"Setup/nf", "1167", &Settings::iMiddleMode, 1167}, {"Setup/nf", "1168", &Settings::iMiddleMode, 1165},
        {"Setup/nf", "abc", &Settings::iMiddleMode, 1165},  {"Setup/gh", "99", &Settings::iGridRows, 99},
        {"Setup/gh", "0", &Settings::iGridRows, 1},         {"Setup/gh", "100", &Settings::iGridRows, 1},
        {"Setup/gw", " 7x", &Settings::iGridCols, 7},       {"Setup/gw", "-3", &Settings::iGridCols, 1},
        {"Setup/bp", "20", &Settings::iBendPercent, 20},    {"Setup/bp", "80", &Settings::iBendPercent, 80},
        {"Setup/bp", "19", &Settings::iBendPercent, 50},    {"Setup/bp", "81", &Settings::iBendPercent, 50},
        {"Printing/lm", "12", &Settings::iMarginLeft, 12},  {"Printing/pb", "0", &Settings::bPrintPictures, 0},
    };
    for (const Case& c : cases) {
        Profile p;
        // A fresh Profile per case, so that one key is set and an earlier case cannot leak into
        // the next.
        p.keys[c.key] = c.text;
        EXPECT_EQ(readSettings(p.reader()).*c.field, c.expected) << c.key << "=" << c.text;
    }
}

TEST(Settings, FlagsAndLabels) {
    Profile p;
    // The flags are set to the opposite of their defaults, so a key that is not read makes the
    // test fail.
    p.keys = {{"Setup/ai", "1"},
              {"Setup/gs", "0"},
              {"Setup/al", "1"},
              {"Setup/bs", "0"},
              {"UserFields/f1", "0"},
              {"UserFields/c1", "Religion"},
              {"UserFields/c2", "A label much longer than twenty-five characters"}};
    Settings s = readSettings(p.reader());
    EXPECT_TRUE(s.bShowId);
    EXPECT_FALSE(s.bShowGettingStarted);
    EXPECT_TRUE(s.bAddToList);
    EXPECT_FALSE(s.bSurnameFirst);
    EXPECT_FALSE(s.bUser1On);
    EXPECT_EQ(s.szUser1Label, "Religion");
    // Labels are cut to 25 characters; here the 25th is the blank after "than".
    EXPECT_EQ(s.szUser2Label, "A label much longer than ");
}

TEST(Settings, WindowPosition) {
    WindowPos d = parseWindowPos(kDefaultWindowPos);
    EXPECT_EQ(formatWindowPos(d), "0,0,500,300");
    WindowPos p = parseWindowPos("10,-20,640,480");
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, -20);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    WindowPos partial = parseWindowPos("5,6");
    // Parts missing at the end keep the values of the default position, here 500 and 300.
    EXPECT_EQ(formatWindowPos(partial), "5,6,500,300");
    // A number too large for an int stops at the largest 32-bit value instead of wrapping round.
    EXPECT_EQ(profileInt("99999999999"), 2147483647);
}

TEST(RecentFiles, OrderingRules) {
    const RecentFiles full{"a", "b", "c", "d"};
    struct Case {
        RecentFiles before;
        const char* path;
        RecentFiles after;
    } cases[] = {
        {full, "c", {"c", "a", "b", "d"}},                                              // entry 3 to the front, 4 stays
        {full, "a", {"a", "b", "c", "d"}},                                              // already first
        {full, "d", {"d", "a", "b", "c"}},          {full, "e", {"e", "a", "b", "c"}},  // new: the fourth is dropped
        {full, "A", {"A", "a", "b", "c"}},                                              // letter case makes a new entry
        {{"", "", "", ""}, "x", {"x", "", "", ""}}, {{"x", "", "", ""}, "y", {"y", "x", "", ""}},
    };
    for (const Case& c : cases) {
        RecentFiles f = c.before;
        // The list is changed in place and keeps its four entries. A path already in it moves to
        // the front, and the entries that stood before it go down by one.
        addRecent(f, c.path);
        EXPECT_EQ(f, c.after) << c.path;
    }
}

TEST(RecentFiles, ReadFromTheFilesSection) {
    Profile p;
    p.keys["Files/1"] = "C:\\a.kdf";
    p.keys["Files/3"] = std::string(300, 'x');
    RecentFiles f = readRecentFiles(p.reader());
    // The key's number fixes the place: the missing second file leaves an empty entry and the
    // third does not move up. Paths are cut to 260 characters.
    EXPECT_EQ(f, (RecentFiles{"C:\\a.kdf", "", std::string(260, 'x'), ""}));
}

TEST(RecentFiles, MenuItems) {
    auto none = recentItems({"", "", "", ""});
    for (auto& i : none) EXPECT_FALSE(i.has_value());
    // An empty entry gives no item but still uses up its number, so the third file keeps id 122
    // (120 + 2) and the digit 3.
    auto items = recentItems({"C:\\a.kdf", "", "C:\\c.kdf", ""});
    ASSERT_TRUE(items[0]);
    EXPECT_EQ(items[0]->id, 120);
    EXPECT_EQ(items[0]->text, "&1: C:\\a.kdf");
    EXPECT_FALSE(items[1]);
    ASSERT_TRUE(items[2]);
    EXPECT_EQ(items[2]->id, 122);
    EXPECT_EQ(items[2]->text, "&3: C:\\c.kdf");
    // The path is recovered from the menu text by dropping the number prefix and halving the
    // doubled ampersands. Text without a path gives an empty string.
    EXPECT_EQ(recentPath(items[2]->text), "C:\\c.kdf");
    EXPECT_EQ(recentPath("&1:"), "");

    // An ampersand shows as itself in the menu and comes back single.
    auto amp = recentItems({"C:\\Tom & Ann\\R&&D.kdf", "", "", ""});
    ASSERT_TRUE(amp[0]);
    EXPECT_EQ(amp[0]->text, "&1: C:\\Tom && Ann\\R&&&&D.kdf");
    EXPECT_EQ(recentPath(amp[0]->text), "C:\\Tom & Ann\\R&&D.kdf");
}

}  // namespace

// A window stored off the screens comes back onto the nearest monitor's
// work area, as little moved as it can; a first window takes three quarters.
TEST(WindowPosition, FitsOnTheWorkArea) {
    // The four numbers are left, top, right and bottom.
    const WorkArea a{0, 0, 1280, 1000};
    const struct {
        WindowPos stored, shown;
    } cases[] = {
        {{20, 30, 640, 400}, {20, 30, 640, 400}},        // on the screen: unchanged
        {{3000, 2500, 800, 600}, {480, 400, 800, 600}},  // far off: into the corner it left by
        {{-500, -40, 800, 600}, {0, 0, 800, 600}},
        {{100, 100, 3000, 2000}, {0, 0, 1280, 1000}},   // larger than the screen
        {{1000, 900, 800, 600}, {480, 400, 800, 600}},  // half off
    };
    for (const auto& k : cases) {
        // The size is first limited to the work area, then the window is moved inside. For 800 by
        // 600 the largest left edge is 1280 - 800 = 480 and the largest top 1000 - 600 = 400.
        const WindowPos p = fitOnWorkArea(k.stored, a);
        EXPECT_EQ(formatWindowPos(p), formatWindowPos(k.shown)) << formatWindowPos(k.stored);
    }
    // On a monitor that starts at 1280 the right edge counts, not the width: 2560 - 800 = 1760.
    EXPECT_EQ(formatWindowPos(fitOnWorkArea({3000, 2500, 800, 600}, {1280, 0, 2560, 1000})), "1760,400,800,600");
    EXPECT_EQ(formatWindowPos(firstWindowPos(a)), "160,125,960,750");
    // Three quarters of 1280 by 960 are 960 by 720. The rest is split evenly and added to the
    // corner: 1280 + 160 and 40 + 120.
    EXPECT_EQ(formatWindowPos(firstWindowPos({1280, 40, 2560, 1000})), "1440,160,960,720");
}
