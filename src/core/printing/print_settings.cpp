/*
 * Converts between the stored integer settings and the typed PrintSettings, and does the
 * millimetre arithmetic for checking margins. Values are held to their ranges on the way in by
 * printSettingsOf, while storePrintSettings writes them back unchanged. paperSizeMm, pageFrameMm
 * and textAreaMm narrow a sheet step by step to the room left for text.
 */
#include "core/printing/print_settings.h"

#include <utility>

#include "core/printing/page_layout.h"

namespace kh {

namespace {
// Clamps, so -5 becomes 0 and 120 becomes 99; parseMargin rejects such values instead.
int margin(int v) { return v < 0 ? 0 : v > kMaxMargin ? kMaxMargin : v; }
}  // namespace

PrintSettings printSettingsOf(const Settings& s) {
    PrintSettings p;
    p.bPortrait = s.bPortrait != 0;
    p.iPageType = s.iPageType == 1 || s.iPageType == 2 ? s.iPageType : 0;
    p.iMarginTop = margin(s.iMarginTop);
    p.iMarginBottom = margin(s.iMarginBottom);
    p.iMarginLeft = margin(s.iMarginLeft);
    p.iMarginRight = margin(s.iMarginRight);
    p.bPrintPictures = s.bPrintPictures != 0;
    p.bContinuous = s.bContinuous != 0;
    p.bFootFileName = s.bFootFileName != 0;
    p.bFootDate = s.bFootDate != 0;
    p.bFootTime = s.bFootTime != 0;
    p.bChartCaption = s.bChartCaption != 0;
    return p;
}

void storePrintSettings(const PrintSettings& p, Settings& s) {
    s.bPortrait = p.bPortrait;
    s.iPageType = p.iPageType;
    s.iMarginTop = p.iMarginTop;
    s.iMarginBottom = p.iMarginBottom;
    s.iMarginLeft = p.iMarginLeft;
    s.iMarginRight = p.iMarginRight;
    s.bPrintPictures = p.bPrintPictures;
    s.bContinuous = p.bContinuous;
    s.bFootFileName = p.bFootFileName;
    s.bFootDate = p.bFootDate;
    s.bFootTime = p.bFootTime;
    s.bChartCaption = p.bChartCaption;
}

std::optional<int> parseMargin(std::string_view text) {
    int v = profileInt(text);
    if (v < 0 || v > kMaxMargin) return std::nullopt;
    return v;
}

SizeMm paperSizeMm(int iPaperSize, bool portrait) {
    SizeMm s = iPaperSize == kPaperLetter ? SizeMm{216, 279} : SizeMm{210, 297};
    if (!portrait) std::swap(s.width, s.height);
    return s;
}

SizeMm pageFrameMm(SizeMm printable, int iPageType, bool a4Landscape) {
    if (iPageType == 1) return {110, 180};
    // Integer division drops the odd millimetre: a width of 297 gives a half page of 148.
    if (iPageType == 2) return a4Landscape ? SizeMm{printable.width / 2, printable.height} : SizeMm{148, 210};
    return printable;
}

TextAreaMm textAreaMm(SizeMm frame, const PrintSettings& m) {
    // The result can be small or even negative: 110 wide with margins of 60 and 60 gives -10,
    // which enough() refuses.
    return {frame.width - m.iMarginLeft - m.iMarginRight, frame.height - m.iMarginTop - m.iMarginBottom};
}

}  // namespace kh
