#include "core/printing/print_settings.h"

namespace kh {

namespace {
int margin(int v) { return v >= 0 && v <= kMaxMargin ? v : 0; }
}  // namespace

PrintSettings printSettingsOf(const Settings& s) {
    PrintSettings p;
    p.bPortrait = s.pp != 0;
    p.iPageType = s.pt == 1 || s.pt == 2 ? s.pt : 0;
    p.iMarginTop = margin(s.tm);
    p.iMarginBottom = margin(s.bm);
    p.iMarginLeft = margin(s.lm);
    p.iMarginRight = margin(s.rm);
    p.bPrintPictures = s.pb != 0;
    p.bContinuous = s.sp != 0;
    p.bFootFileName = s.fn != 0;
    p.bFootDate = s.cd != 0;
    p.bFootTime = s.ct != 0;
    p.bChartCaption = s.tt != 0;
    return p;
}

void storePrintSettings(const PrintSettings& p, Settings& s) {
    s.pp = p.bPortrait;
    s.pt = p.iPageType;
    s.tm = p.iMarginTop;
    s.bm = p.iMarginBottom;
    s.lm = p.iMarginLeft;
    s.rm = p.iMarginRight;
    s.pb = p.bPrintPictures;
    s.sp = p.bContinuous;
    s.fn = p.bFootFileName;
    s.cd = p.bFootDate;
    s.ct = p.bFootTime;
    s.tt = p.bChartCaption;
}

std::optional<int> parseMargin(std::string_view text) {
    int v = profileInt(text);
    if (v < 0 || v > kMaxMargin) return std::nullopt;
    return v;
}

}  // namespace kh
