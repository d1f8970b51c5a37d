#include "core/tree/nominal_canvas.h"

namespace kh {

namespace {

constexpr int kEm = 13, kSmallEm = 10, kUnitsPerEm = 2048;  // names; dates and details
constexpr int kAscent = 1854, kDescent = 434;  // the font's ascent and descent in design units
constexpr int kAveCharWidth = 1208;

// Advance widths in design units of the Windows-1252 characters 32 to 255
// (the metrics that Arial and its metric-compatible free twin share).
constexpr int kAdvance[224] = {
    569, 569, 727, 1139, 1139, 1821, 1366, 391, 682, 682, 797, 1196, 569, 682, 569, 569,
    1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 569, 569, 1196, 1196, 1196, 1139,
    2079, 1366, 1366, 1479, 1479, 1366, 1251, 1593, 1479, 569, 1024, 1366, 1139, 1706, 1479, 1593,
    1366, 1593, 1479, 1366, 1251, 1479, 1366, 1933, 1366, 1366, 1251, 569, 569, 569, 961, 1139,
    682, 1139, 1139, 1024, 1139, 1139, 569, 1139, 1139, 455, 455, 1024, 455, 1706, 1139, 1139,
    1139, 1139, 682, 1024, 569, 1139, 1024, 1479, 1024, 1024, 1024, 684, 532, 684, 1196, 748,
    1139, 569, 455, 1139, 682, 2048, 1139, 1139, 682, 2048, 1366, 682, 2048, 569, 1251, 569,
    569, 455, 455, 682, 682, 717, 1139, 2048, 682, 2048, 1024, 682, 1933, 569, 1024, 1366,
    569, 682, 1139, 1139, 1139, 1139, 532, 1139, 682, 1509, 758, 1139, 1196, 682, 1509, 1131,
    819, 1124, 682, 682, 682, 1180, 1100, 569, 682, 682, 748, 1139, 1708, 1708, 1708, 1251,
    1366, 1366, 1366, 1366, 1366, 1366, 2048, 1479, 1366, 1366, 1366, 1366, 569, 569, 569, 569,
    1479, 1479, 1593, 1593, 1593, 1593, 1593, 1196, 1593, 1479, 1479, 1479, 1479, 1366, 1366, 1251,
    1139, 1139, 1139, 1139, 1139, 1139, 1821, 1024, 1139, 1139, 1139, 1139, 569, 569, 569, 569,
    1139, 1139, 1139, 1139, 1139, 1139, 1139, 1124, 1251, 1139, 1139, 1139, 1139, 1024, 1139, 1024,
};

int pixels(int units, int em = kEm) { return (units * em + kUnitsPerEm / 2) / kUnitsPerEm; }

}  // namespace

FontMetrics NominalTreeCanvas::fontMetrics() {
    FontMetrics m;
    m.ascent = pixels(kAscent);
    m.descent = pixels(kDescent);
    m.height = m.ascent + m.descent;
    m.aveCharWidth = pixels(kAveCharWidth);
    return m;
}

TextSize NominalTreeCanvas::textExtent(std::string_view text) {
    int cx = 0;
    for (char ch : text) {
        unsigned b = static_cast<unsigned char>(ch);
        cx += pixels(b >= 32 ? kAdvance[b - 32] : kAdvance[0]);
    }
    return {cx, fontMetrics().height};
}

TreeMetrics nominalTreeMetrics() {
    NominalTreeCanvas canvas;
    FontMetrics fm = canvas.fontMetrics();
    TreeMetrics m;
    m.iNameCharWidth = fm.aveCharWidth;
    m.iHGap = 5 * fm.aveCharWidth;
    m.iRowPitch = 5 * fm.height;
    m.iNameLineHt = fm.height;
    m.iDateLineHt = m.iDetailLineHt = pixels(kAscent, kSmallEm) + pixels(kDescent, kSmallEm);
    return m;
}

}  // namespace kh
