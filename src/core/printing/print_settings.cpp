#include "core/printing/print_settings.h"

namespace kh {

namespace {
int* field(PrintSettings& s, std::string_view key, bool*& flag) {
    flag = nullptr;
    if (key == "tm") return &s.iMarginTop;
    if (key == "bm") return &s.iMarginBottom;
    if (key == "lm") return &s.iMarginLeft;
    if (key == "rm") return &s.iMarginRight;
    if (key == "pt") return &s.iPageType;
    if (key == "pp") flag = &s.bPortrait;
    else if (key == "pb") flag = &s.bPrintPictures;
    else if (key == "sp") flag = &s.bContinuous;
    else if (key == "fn") flag = &s.bFootFileName;
    else if (key == "cd") flag = &s.bFootDate;
    else if (key == "ct") flag = &s.bFootTime;
    else if (key == "tt") flag = &s.bChartCaption;
    return nullptr;
}
const PrintSettingKey* findKey(std::string_view key) {
    for (const PrintSettingKey& k : kPrintSettingKeys)
        if (key == k.key) return &k;
    return nullptr;
}
}  // namespace

std::optional<int> getPrintSetting(const PrintSettings& s, std::string_view key) {
    bool* flag;
    PrintSettings copy = s;
    int* v = field(copy, key, flag);
    if (v) return *v;
    if (flag) return *flag ? 1 : 0;
    return std::nullopt;
}

bool setPrintSetting(PrintSettings& s, std::string_view key, int value) {
    const PrintSettingKey* k = findKey(key);
    if (!k) return false;
    if (value < 0 || value > k->iMax) value = k->iDefault;
    bool* flag;
    if (int* v = field(s, key, flag)) *v = value;
    else if (flag) *flag = value != 0;
    return true;
}

std::optional<int> parseMargin(std::string_view text) {
    // The leading number as the C library reads it: blanks, a sign, digits;
    // no digits at all reads as 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (v <= kMaxMargin) v = v * 10 + (text[i] - '0');
        ++i;
    }
    if (negative && v != 0) return std::nullopt;
    if (v > kMaxMargin) return std::nullopt;
    return int(v);
}

}  // namespace kh
