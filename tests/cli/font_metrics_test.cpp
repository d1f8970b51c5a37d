// Arial (Liberation Sans) measured as the program's printer measures it under
// Wine: text metrics and text widths at printer sizes, the figures read from
// GetTextMetrics and GetTextExtentPoint32 on the PDF printer's context, one
// table for each version of the font that Debian ships. The Windows test
// Printer.TheCommandLineMeasuresFontsAsWine compares with Wine on the machine
// itself, whatever the version.
#include <gtest/gtest.h>

#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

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
// Liberation Sans 1.07 (fonts-liberation).
const Case kCases107[] = {
    {-40, 400, 44, 36, 8, 1, 24, 225, 252, 1016},  {-46, 700, 52, 42, 10, 2, 28, 281, 312, 1262},
    {-65, 700, 73, 59, 14, 2, 40, 394, 437, 1772}, {-13, 700, 15, 12, 3, 0, 8, 80, 87, 355},
    {-11, 400, 12, 10, 2, 0, 6, 62, 69, 281},      {-37, 400, 41, 33, 8, 1, 22, 212, 238, 960},
    {-50, 400, 56, 45, 11, 2, 29, 285, 318, 1289}, {-89, 400, 100, 81, 19, 3, 52, 508, 569, 2302},
    {40, 400, 41, 33, 8, 1, 21, 204, 228, 922},
};
// Liberation Sans 2.1 (fonts-liberation2): a smaller average width in its
// OS/2 table, the same advances.
const Case kCases21[] = {
    {-40, 400, 44, 36, 8, 1, 23, 225, 252, 1016},  {-46, 700, 52, 42, 10, 2, 28, 281, 312, 1262},
    {-65, 700, 73, 59, 14, 2, 40, 394, 437, 1772}, {-13, 700, 15, 12, 3, 0, 8, 80, 87, 355},
    {-11, 400, 12, 10, 2, 0, 6, 62, 69, 281},      {-37, 400, 41, 33, 8, 1, 21, 212, 238, 960},
    {-50, 400, 56, 45, 11, 2, 29, 285, 318, 1289}, {-89, 400, 100, 81, 19, 3, 52, 508, 569, 2302},
    {40, 400, 41, 33, 8, 1, 21, 204, 228, 922},
};

// The font revision of the face file (head table, 16.16) in hundredths: 107, 210.
int fontRevision(const std::string& file) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return 0;
    int revision = 0;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
        if (auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD)))
            revision = int((head->Font_Revision * 100 + 32768) / 65536);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return revision;
}

LogFont arial(int height, int weight) {
    LogFont lf;
    lf.lfHeight = int16_t(height);
    lf.lfWeight = int16_t(weight);
    std::strcpy(lf.lfFaceName.data(), "Arial");
    return lf;
}

TEST(GdiFont, MeasuresAsThePrinterUnderWine) {
    auto probe = cli::GdiFont::create(arial(-40, 400));
    ASSERT_TRUE(probe) << "no face for Arial: install fonts-liberation";
    const int revision = fontRevision(probe->file());
    const Case* begin = nullptr;
    const Case* end = nullptr;
    if (revision == 107) begin = std::begin(kCases107), end = std::end(kCases107);
    if (revision == 210) begin = std::begin(kCases21), end = std::end(kCases21);
    if (!begin)
        GTEST_SKIP() << probe->file() << " has font revision " << revision / 100 << "." << revision % 100
                     << ", for which no figures are pinned; Printer.TheCommandLineMeasuresFontsAsWine measures it";
    for (const Case* k = begin; k != end; ++k) {
        SCOPED_TRACE(std::to_string(k->lfHeight) + "/" + std::to_string(k->weight) + " of " + probe->file());
        auto f = cli::GdiFont::create(arial(k->lfHeight, k->weight));
        ASSERT_TRUE(f);
        const FontMetrics& m = f->metrics();
        EXPECT_EQ(m.height, k->height);
        EXPECT_EQ(m.ascent, k->ascent);
        EXPECT_EQ(m.descent, k->descent);
        EXPECT_EQ(m.externalLeading, k->externalLeading);
        EXPECT_EQ(m.aveCharWidth, k->aveCharWidth);
        EXPECT_EQ(f->width("Family Index"), k->familyIndex);
        EXPECT_EQ(f->width("Kinhaven v1.4"), k->version);
        EXPECT_EQ(f->width("The quick brown fox jumps over the lazy dog 0123456789"), k->pangram);
    }
}

// The glyphs stand where the widths put them.
TEST(GdiFont, LaysGlyphsOutAtTheirWidths) {
    for (int height : {-13, -40, -89}) {
        auto f = cli::GdiFont::create(arial(height, 400));
        ASSERT_TRUE(f) << "no face for Arial: install fonts-liberation";
        auto glyphs = f->layout("Family Index");
        ASSERT_EQ(glyphs.size(), 12u);
        EXPECT_EQ(glyphs[0].x, 0);
        EXPECT_EQ(glyphs[7].x, f->width("Family "));
        // A tab or control character in a name is a blank, not the missing-glyph box.
        auto tab = f->layout("Ann\tMarie\x01");
        auto blank = f->layout("Ann Marie ");
        ASSERT_EQ(tab.size(), blank.size());
        EXPECT_EQ(tab[3].index, blank[3].index);
        EXPECT_EQ(tab[9].index, blank[9].index);
        EXPECT_EQ(f->width("Ann\tMarie"), f->width("Ann Marie"));
    }
}

}  // namespace
