/*
 * Turns the texts a ProfileReader returns into Settings, a window position and the list of recent
 * files, and forms the texts for the latter two. The number readers all rest on profileInt;
 * readSettings adds the range or list check where a key has one and takes the privacy part from
 * readPrivacySettings. The functions for recent files work on one array whose order is the menu
 * order, and recentPath undoes the escaping that recentItems applies.
 */
#include "core/shell/settings.h"

#include <algorithm>
#include <iterator>

#include "core/privacy/privacy_settings.h"

namespace kh {

int profileInt(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    // Clamping after each digit keeps the next multiplication far inside long long, however many
    // digits follow: "-99999999999" gives -2147483647.
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > 2147483647LL) v = 2147483647LL;  // saturate rather than wrap
    }
    return int(neg ? -v : v);
}

namespace {

// The default stands in for a missing key only. A text without digits reads as 0, so "gh=abc"
// becomes 0 here and gets its default 1 from the range check in readKey.
int readInt(const ProfileReader& read, std::string_view section, std::string_view key, int def) {
    auto v = read(section, key);
    return v ? profileInt(*v) : def;
}

// A number key of the tables: its default when missing or out of range.
int readKey(const ProfileReader& read, const char* section, const IniKey& k) {
    const int v = readInt(read, section, k.name, k.def);
    return k.inRange(v) ? v : k.def;
}
// A nonzero number of either sign means true.
bool readFlag(const ProfileReader& read, const char* section, const IniKey& k) {
    return readInt(read, section, k.name, k.def) != 0;
}

std::string readText(const ProfileReader& read, std::string_view section, std::string_view key, size_t max) {
    auto v = read(section, key);
    if (!v) return {};
    std::string s = *v;
    if (s.size() > max) s.resize(max);
    return s;
}

// The keys of section "Printing"; a missing key keeps the field's default.
struct PrintingKey {
    const char* key;
    int Settings::*field;
};
// Pointers to members let one loop fill the fields and printingKey search the same pairs the other
// way.
constexpr PrintingKey kPrintingKeys[] = {
    {"pb", &Settings::bPrintPictures}, {"sp", &Settings::bContinuous},   {"pp", &Settings::bPortrait},
    {"pt", &Settings::iPageType},      {"lm", &Settings::iMarginLeft},   {"rm", &Settings::iMarginRight},
    {"tm", &Settings::iMarginTop},     {"bm", &Settings::iMarginBottom}, {"fn", &Settings::bFootFileName},
    {"cd", &Settings::bFootDate},      {"ct", &Settings::bFootTime},     {"tt", &Settings::bChartCaption},
};

}  // namespace

Settings readSettings(const ProfileReader& read) {
    Settings s;
    const SetupSection& su = kSetup;
    // The ids are checked against a list rather than a range, so a number that is not a
    // box-content id falls back to the default.
    const int df = readInt(read, su.name, su.boxStyle.name, su.boxStyle.def);
    s.iBoxStyle =
        std::find(std::begin(kBoxStyles), std::end(kBoxStyles), df) != std::end(kBoxStyles) ? df : su.boxStyle.def;
    s.iMiddleMode = readKey(read, su.name, su.middleMode);
    s.bShowId = readFlag(read, su.name, su.showId);
    s.bShowGettingStarted = readFlag(read, su.name, su.showGettingStarted);
    s.iGridRows = readKey(read, su.name, su.gridRows);
    s.iGridCols = readKey(read, su.name, su.gridCols);
    s.iBendPercent = readKey(read, su.name, su.bendPercent);
    s.bAddToList = readFlag(read, su.name, su.addToList);
    s.bSurnameFirst = readFlag(read, su.name, su.surnameFirst);

    const UserFieldsSection& uf = kUserFields;
    s.bUser1On = readFlag(read, uf.name, uf.user1On);
    s.szUser1Label = readText(read, uf.name, uf.user1Label.name, uf.labelMax);
    s.bUser2On = readFlag(read, uf.name, uf.user2On);
    s.szUser2Label = readText(read, uf.name, uf.user2Label.name, uf.labelMax);

    // Each field's own initializer serves as its default, so s must not have been given other
    // printing values before this loop.
    for (const PrintingKey& k : kPrintingKeys) s.*k.field = readInt(read, kPrintingSection, k.key, s.*k.field);
    s.privacy = readPrivacySettings(read);
    return s;
}

const char* printingKey(int Settings::*field) {
    for (const PrintingKey& k : kPrintingKeys)
        if (k.field == field) return k.key;
    // Reached for a field outside the table, such as iGridRows.
    return nullptr;
}

WindowPos parseWindowPos(std::string_view text) {
    WindowPos p;
    int* fields[] = {&p.x, &p.y, &p.width, &p.height};
    size_t start = 0;
    // An empty part still uses up its field: "10,,640" sets x to 10 and width to 640, while y and
    // height keep their defaults. After a trailing comma start equals text.size(), which substr
    // accepts.
    for (int i = 0; i < 4 && start <= text.size(); ++i) {
        size_t comma = text.find(',', start);
        std::string_view part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        if (!part.empty()) *fields[i] = profileInt(part);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return p;
}

WindowPos fitOnWorkArea(WindowPos p, const WorkArea& a) {
    const int w = std::max(0, a.right - a.left), h = std::max(0, a.bottom - a.top);
    // The size comes first because the position limits depend on it: once the width fits a
    // non-empty area, the upper limit for x is not below a.left, as std::clamp requires. On an
    // area from 0 to 1920, x 1800 with width 500 becomes 1420.
    p.width = std::clamp(p.width, 1, std::max(1, w));
    p.height = std::clamp(p.height, 1, std::max(1, h));
    p.x = std::clamp(p.x, a.left, a.left + w - p.width);
    p.y = std::clamp(p.y, a.top, a.top + h - p.height);
    return p;
}

WindowPos firstWindowPos(const WorkArea& a) {
    const int w = a.right - a.left, h = a.bottom - a.top;
    WindowPos p;
    p.width = w * 3 / 4;
    p.height = h * 3 / 4;
    // Half of the space left over goes before the window: an area 1000 wide starting at 100 gives
    // width 750 and x 225.
    p.x = a.left + (w - p.width) / 2;
    p.y = a.top + (h - p.height) / 2;
    return p;
}

std::string formatWindowPos(const WindowPos& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.width) + "," +
           std::to_string(p.height);
}

RecentFiles readRecentFiles(const ProfileReader& read) {
    RecentFiles files;
    for (size_t i = 0; i < files.size(); ++i)
        files[i] = readText(read, "Files", std::string(1, char('1' + i)), kRecentPathMax);
    return files;
}

// path must not refer to an entry of files, since the shift overwrites entries before path is
// copied.
void addRecent(RecentFiles& files, const std::string& path) {
    size_t k = files.size() - 1;  // no match: the last entry is dropped
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i] == path) {
            k = i;
            break;
        }
    // Runs from k downwards so that each entry is copied before it is overwritten. With A, B, C,
    // D, adding C gives C, A, B, D; adding E gives E, A, B, C.
    for (size_t i = k; i > 0; --i) files[i] = files[i - 1];
    files[0] = path;
}

namespace {
// A menu shows "&&" as "&"; a single one would underline the next letter.
std::string menuEscaped(const std::string& text) {
    std::string out;
    for (char ch : text) {
        out += ch;
        if (ch == '&') out += '&';
    }
    return out;
}
}  // namespace

std::array<std::optional<RecentItem>, 4> recentItems(const RecentFiles& files) {
    std::array<std::optional<RecentItem>, 4> out;
    for (size_t i = 0; i < files.size(); ++i)
        if (!files[i].empty())
            out[i] = RecentItem{int(IDM_RECENT1 + i), "&" + std::to_string(i + 1) + ": " + menuEscaped(files[i])};
    return out;
}

std::string recentPath(std::string_view itemText) {
    std::string path;
    // Index 4 is the first character behind "&1: "; a shorter text gives an empty path. Skipping
    // the second "&" of a pair makes "a&&b" into "a&b" and four in a row into two.
    for (size_t i = 4; i < itemText.size(); ++i) {
        path += itemText[i];
        if (itemText[i] == '&' && i + 1 < itemText.size() && itemText[i + 1] == '&') ++i;
    }
    return path;
}

}  // namespace kh
