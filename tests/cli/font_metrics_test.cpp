// Arial (Liberation Sans) measured as the program's printer measures it under
// Wine: text metrics and text widths at printer sizes, the figures read from
// GetTextMetrics and GetTextExtentPoint32 on the PDF printer's context.
#include <gtest/gtest.h>

#include <cstring>

#include "cli/cairo/gdi_font.h"

using namespace kh;

namespace {

struct Case {
    int lfHeight, weight;
    int height, ascent, descent, externalLeading, aveCharWidth;
    int familyIndex, version, pangram;  // widths of three texts below
};

// The report font at 10 points (-13 on the screen, -40 at 300 dpi), the
// heading and title fonts 2 and 6 points larger, the tree fonts on the
// screen, sizes where rounding of the ascent and the average width decides,
// and a cell height.
const Case kCases[] = {
    {-40, 400, 44, 36, 8, 1, 24, 225, 252, 1016},  {-46, 700, 52, 42, 10, 2, 28, 281, 312, 1262},
    {-65, 700, 73, 59, 14, 2, 40, 394, 437, 1772}, {-13, 700, 15, 12, 3, 0, 8, 80, 87, 355},
    {-11, 400, 12, 10, 2, 0, 6, 62, 69, 281},      {-37, 400, 41, 33, 8, 1, 22, 212, 238, 960},
    {-50, 400, 56, 45, 11, 2, 29, 285, 318, 1289}, {-89, 400, 100, 81, 19, 3, 52, 508, 569, 2302},
    {40, 400, 41, 33, 8, 1, 21, 204, 228, 922},
};

TEST(GdiFont, MeasuresAsThePrinterUnderWine) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(std::to_string(k.lfHeight) + "/" + std::to_string(k.weight));
        LogFont lf;
        lf.lfHeight = int16_t(k.lfHeight);
        lf.lfWeight = int16_t(k.weight);
        std::strcpy(lf.lfFaceName.data(), "Arial");
        auto f = cli::GdiFont::create(lf);
        ASSERT_TRUE(f) << "no face for Arial: install fonts-liberation";
        const FontMetrics& m = f->metrics();
        EXPECT_EQ(m.height, k.height);
        EXPECT_EQ(m.ascent, k.ascent);
        EXPECT_EQ(m.descent, k.descent);
        EXPECT_EQ(m.externalLeading, k.externalLeading);
        EXPECT_EQ(m.aveCharWidth, k.aveCharWidth);
        EXPECT_EQ(f->width("Family Index"), k.familyIndex);
        EXPECT_EQ(f->width("Kinhaven v1.4"), k.version);
        EXPECT_EQ(f->width("The quick brown fox jumps over the lazy dog 0123456789"), k.pangram);
        // The glyphs stand where the widths put them.
        auto glyphs = f->layout("Family Index");
        ASSERT_EQ(glyphs.size(), 12u);
        EXPECT_EQ(glyphs[7].x, f->width("Family "));
    }
}

}  // namespace
