/*
 * Works out text widths, font metrics and chart spacings from fixed advance tables, with no
 * drawing device asked. A logical font is reduced to an em size in pixels and a bold flag; the
 * face name is not consulted. Design units are scaled to whole pixels by one rounding helper, so
 * sizes agree wherever they are computed. nominalTreeMetrics puts the name font through a canvas
 * but takes just line heights from the date and detail fonts.
 */
#include "core/tree/nominal_canvas.h"

#include <cstdlib>

namespace kh {

namespace {

constexpr int kUnitsPerEm = 2048;
constexpr int kAscent = 1854, kDescent = 434;   // the face's ascent and descent in design units
constexpr int kAveCharWidth[2] = {1208, 1255};  // regular, bold

// Advance widths in design units of the Windows-1252 characters 32 to 255
// (the metrics that Arial and its metric-compatible free twin share).
constexpr int kRegular[224] = {
    569,  569,  727,  1139, 1139, 1821, 1366, 391,  682,  682,  797,  1196, 569,  682,  569,  569,  1139, 1139, 1139,
    1139, 1139, 1139, 1139, 1139, 1139, 1139, 569,  569,  1196, 1196, 1196, 1139, 2079, 1366, 1366, 1479, 1479, 1366,
    1251, 1593, 1479, 569,  1024, 1366, 1139, 1706, 1479, 1593, 1366, 1593, 1479, 1366, 1251, 1479, 1366, 1933, 1366,
    1366, 1251, 569,  569,  569,  961,  1139, 682,  1139, 1139, 1024, 1139, 1139, 569,  1139, 1139, 455,  455,  1024,
    455,  1706, 1139, 1139, 1139, 1139, 682,  1024, 569,  1139, 1024, 1479, 1024, 1024, 1024, 684,  532,  684,  1196,
    748,  1139, 569,  455,  1139, 682,  2048, 1139, 1139, 682,  2048, 1366, 682,  2048, 569,  1251, 569,  569,  455,
    455,  682,  682,  717,  1139, 2048, 682,  2048, 1024, 682,  1933, 569,  1024, 1366, 569,  682,  1139, 1139, 1139,
    1139, 532,  1139, 682,  1509, 758,  1139, 1196, 682,  1509, 1131, 819,  1124, 682,  682,  682,  1180, 1100, 569,
    682,  682,  748,  1139, 1708, 1708, 1708, 1251, 1366, 1366, 1366, 1366, 1366, 1366, 2048, 1479, 1366, 1366, 1366,
    1366, 569,  569,  569,  569,  1479, 1479, 1593, 1593, 1593, 1593, 1593, 1196, 1593, 1479, 1479, 1479, 1479, 1366,
    1366, 1251, 1139, 1139, 1139, 1139, 1139, 1139, 1821, 1024, 1139, 1139, 1139, 1139, 569,  569,  569,  569,  1139,
    1139, 1139, 1139, 1139, 1139, 1139, 1124, 1251, 1139, 1139, 1139, 1139, 1024, 1139, 1024,
};
// Same order as kRegular, one entry for each byte from 32 to 255. A row left short would still
// compile, with the missing tail as zero widths.
constexpr int kBold[224] = {
    569,  682,  971,  1139, 1139, 1821, 1479, 487,  682,  682,  797,  1196, 569,  682,  569,  569,  1139, 1139, 1139,
    1139, 1139, 1139, 1139, 1139, 1139, 1139, 682,  682,  1196, 1196, 1196, 1251, 1997, 1479, 1479, 1479, 1479, 1366,
    1251, 1593, 1479, 569,  1139, 1479, 1251, 1706, 1479, 1593, 1366, 1593, 1479, 1366, 1251, 1479, 1366, 1933, 1366,
    1366, 1251, 682,  569,  682,  1196, 1139, 682,  1139, 1251, 1139, 1251, 1139, 682,  1251, 1251, 569,  569,  1139,
    569,  1821, 1251, 1251, 1251, 1251, 797,  1139, 682,  1251, 1139, 1593, 1139, 1139, 1024, 797,  573,  797,  1196,
    748,  1139, 569,  569,  1139, 1024, 2048, 1139, 1139, 682,  2048, 1366, 682,  2048, 569,  1251, 569,  569,  569,
    569,  1024, 1024, 717,  1139, 2048, 682,  2048, 1139, 682,  1933, 569,  1024, 1366, 569,  682,  1139, 1139, 1139,
    1139, 573,  1139, 682,  1509, 758,  1139, 1196, 682,  1509, 1131, 819,  1124, 682,  682,  682,  1180, 1139, 569,
    682,  682,  748,  1139, 1708, 1708, 1708, 1251, 1479, 1479, 1479, 1479, 1479, 1479, 2048, 1479, 1366, 1366, 1366,
    1366, 569,  569,  569,  569,  1479, 1479, 1593, 1593, 1593, 1593, 1593, 1196, 1593, 1479, 1479, 1479, 1479, 1366,
    1366, 1251, 1139, 1139, 1139, 1139, 1139, 1139, 1821, 1139, 1139, 1139, 1139, 1139, 569,  569,  569,  569,  1251,
    1251, 1251, 1251, 1251, 1251, 1251, 1124, 1251, 1251, 1251, 1251, 1251, 1139, 1251, 1139,
};

// Adding half an em before the division rounds to the nearest pixel: 1139 units at em 13 give
// (14807 + 1024) / 2048 = 7.
int pixels(int units, int em) { return (units * em + kUnitsPerEm / 2) / kUnitsPerEm; }

// The character height (em) of a logical font height.
int emOf(int lfHeight) {
    // A negative height is the em itself, while a positive one is the whole line, ascent plus
    // descent, and has to be scaled down below: 16 gives em 14, whose line height is 16 again.
    if (lfHeight < 0) return -lfHeight;
    if (lfHeight == 0) return 13;
    return (lfHeight * kUnitsPerEm + (kAscent + kDescent) / 2) / (kAscent + kDescent);
}

// Rounds the two parts separately, as fontMetrics does. At em 12 that gives 11 + 3 = 14, where
// rounding their sum would give 13.
int lineHeight(int em) { return pixels(kAscent, em) + pixels(kDescent, em); }

}  // namespace

NominalTreeCanvas::NominalTreeCanvas(const LogFont& name) : em_(emOf(name.lfHeight)), bold_(name.lfWeight >= 600) {}

FontMetrics NominalTreeCanvas::fontMetrics() {
    FontMetrics m;
    m.ascent = pixels(kAscent, em_);
    m.descent = pixels(kDescent, em_);
    m.height = m.ascent + m.descent;
    m.aveCharWidth = pixels(kAveCharWidth[bold_ ? 1 : 0], em_);
    return m;
}

// Each character is rounded before it is added, so "111" in regular at em 13 is 3 * 7 = 21 wide,
// not the 22 of a rounded total. Text must be single-byte Windows-1252, since every byte counts as
// one character.
TextSize NominalTreeCanvas::textExtent(std::string_view text) {
    const int* advance = bold_ ? kBold : kRegular;
    int cx = 0;
    for (char ch : text) {
        // Where char is signed, bytes above 127 would be negative without this cast and miss their
        // table entry.
        unsigned b = static_cast<unsigned char>(ch);
        // Control characters lie below the table's start and take the width of a space.
        cx += pixels(b >= 32 ? advance[b - 32] : advance[0], em_);
    }
    // Empty text has width 0 but still a full line's height.
    return {cx, fontMetrics().height};
}

TreeMetrics nominalTreeMetrics(const DataFileState& fonts) {
    NominalTreeCanvas canvas(fonts.lfName);
    FontMetrics fm = canvas.fontMetrics();
    TreeMetrics m;
    m.iNameCharWidth = fm.aveCharWidth;
    // Multiplies the already rounded pixel width: regular at em 13 averages 8, so the gap is 40.
    m.iHGap = 5 * fm.aveCharWidth;
    m.iRowPitch = 5 * fm.height;
    m.iNameLineHt = fm.height;
    m.iDateLineHt = lineHeight(emOf(fonts.lfDate.lfHeight));
    m.iDetailLineHt = lineHeight(emOf(fonts.lfDetail.lfHeight));
    return m;
}

}  // namespace kh
