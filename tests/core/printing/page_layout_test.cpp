/*
 * Checks how printer capabilities, paper, page type and margins become the rectangles and scales
 * of a page. Expected pixels are worked out by hand, so a wrong axis or rounding shows as a
 * different number. The print settings are also followed from stored keys and back, through the
 * parsing of a typed margin, and to the text area in millimetres that the margins leave.
 */
#include <gtest/gtest.h>

#include "core/printing/page_layout.h"

using namespace kh;

namespace {

struct LayoutCase {
    const char* what;
    PrinterCaps caps;
    DeviceModeInfo dm;
    int pageType;
    Rect frame;
    bool rule;
};

// 10 px/mm across and 20 px/mm down (254 x 508 dpi) shows that vertical
// distances follow the vertical scale; the 300-dpi A4 sheet shows the
// truncation of every millimetre product.
const PrinterCaps kUneven{2000, 5600, 200, 280, 254, 508};
// The scale is pixels over millimetres, not the dpi: 180 mm down is 3508 / 297 x 180 = 2126.06,
// while 300 / 25.4 x 180 = 2125.98 would be cut to 2125.
const PrinterCaps kA4at300{2480, 3508, 210, 297, 300, 300};

// Page type 1 is a frame of 110 x 180 mm and type 2 one of 148 x 210 mm, both 5 mm in and 10 mm
// down: on kUneven type 2 ends at 50 + 1480 = 1530 and 200 + 4200 = 4400. On A4 landscape type 2
// instead takes half the width, 2000 / 2 = 1000, at full height.
const LayoutCase kCases[] = {
    {"whole area", kUneven, {1, kPaperA4}, 0, {0, 0, 2000, 5600}, false},
    {"organiser", kUneven, {1, kPaperA4}, 1, {50, 200, 1150, 3800}, true},
    {"A5 on A4 portrait", kUneven, {1, kPaperA4}, 2, {50, 200, 1530, 4400}, true},
    {"A5 as the left half of A4 landscape", kUneven, {2, kPaperA4}, 2, {0, 0, 1000, 5600}, false},
    {"A5 on letter landscape", kUneven, {2, 1}, 2, {50, 200, 1530, 4400}, true},
    // 5 mm = 59.05, 110 mm = 1299.05, 10 mm = 118.11, 180 mm = 2126.06
    {"organiser at 300 dpi", kA4at300, {1, kPaperA4}, 1, {59, 118, 59 + 1299, 118 + 2126}, true},
};

TEST(PageLayout, FrameByPageTypePaperAndOrientation) {
    for (const LayoutCase& lc : kCases) {
        SCOPED_TRACE(lc.what);
        PageGeometry g;
        PrintSettings s;
        s.iPageType = lc.pageType;
        ASSERT_EQ(bPrtLayout(g, lc.caps, &lc.dm, s, 96, 96), 1);
        EXPECT_EQ(g.rcPrtFrame.left, lc.frame.left);
        EXPECT_EQ(g.rcPrtFrame.top, lc.frame.top);
        EXPECT_EQ(g.rcPrtFrame.right, lc.frame.right);
        EXPECT_EQ(g.rcPrtFrame.bottom, lc.frame.bottom);
        EXPECT_EQ(g.bPrtFrameRule, lc.rule);
        // Without margins the text area is the frame.
        EXPECT_EQ(g.rcPrtText.left, lc.frame.left);
        EXPECT_EQ(g.rcPrtText.bottom, lc.frame.bottom);
    }
}

TEST(PageLayout, MarginsAndScreenPageOnAnUnevenPrinter) {
    PageGeometry g;
    PrintSettings s;
    s.iPageType = 1;
    s.iMarginTop = 5;
    s.iMarginBottom = 10;
    s.iMarginLeft = 3;
    s.iMarginRight = 4;
    DeviceModeInfo dm{1, kPaperA4};
    ASSERT_EQ(bPrtLayout(g, kUneven, &dm, s, 96, 120), 1);
    EXPECT_DOUBLE_EQ(g.fPrtPxPerMmX, 10.0);
    EXPECT_DOUBLE_EQ(g.fPrtPxPerMmY, 20.0);
    // Margins are measured from the frame, not from the sheet, each with the scale of its own
    // axis: 5 mm down is 100 pixels, 3 mm across is 30.
    EXPECT_EQ(g.rcPrtText.top, 200 + 100);
    EXPECT_EQ(g.rcPrtText.bottom, 3800 - 200);
    EXPECT_EQ(g.rcPrtText.left, 50 + 30);
    EXPECT_EQ(g.rcPrtText.right, 1150 - 40);
    EXPECT_EQ(g.iScrDpiX, 96);
    EXPECT_EQ(g.iScrDpiY, 120);
    // Screen offsets count the margin alone, without the 200 and 50 where the frame begins, and
    // drop fractions: 23.6 gives 23.
    EXPECT_EQ(g.iScrPageTop, 23);   // 100 px / 508 dpi x 120
    EXPECT_EQ(g.iScrPageHt, 1322);  // 5600 / 508 x 120
    EXPECT_EQ(g.iScrPageLeft, 11);  // 30 / 254 x 96
    EXPECT_EQ(g.iScrPageWd, 718);   // (2000 - 10 mm) / 254 x 96
}

// The layout still returns 1. With 99 mm = 1980 pixels, the text area starts at 200 + 1980 = 2180
// and ends at 3800 - 1980 = 1820, so users of the rectangle can't take its order for granted.
TEST(PageLayout, MarginsWiderThanThePageGiveAnInvertedTextArea) {
    PageGeometry g;
    PrintSettings s;
    s.iPageType = 1;
    s.iMarginTop = 99;
    s.iMarginBottom = 99;
    DeviceModeInfo dm{1, kPaperA4};
    ASSERT_EQ(bPrtLayout(g, kUneven, &dm, s, 96, 96), 1);
    EXPECT_LT(g.rcPrtText.bottom, g.rcPrtText.top);
}

// A null device mode gives 0, but the printer resolutions and scales are set all the same. The old
// rectangles stay, and the screen resolution stays 0 although 96 was passed.
TEST(PageLayout, WithoutADeviceModeOnlyTheResolutionsChange) {
    PageGeometry g;
    g.rcPrtFrame = {1, 2, 3, 4};
    g.rcPrtText = {5, 6, 7, 8};
    PrintSettings s;
    EXPECT_EQ(bPrtLayout(g, kUneven, nullptr, s, 96, 96), 0);
    EXPECT_EQ(g.iPrtDpiX, 254);
    EXPECT_EQ(g.iPrtDpiY, 508);
    EXPECT_DOUBLE_EQ(g.fPrtPxPerMmY, 20.0);
    EXPECT_EQ(g.rcPrtFrame.right, 3);
    EXPECT_EQ(g.rcPrtText.bottom, 8);
    EXPECT_EQ(g.iScrDpiX, 0);
}

TEST(PageLayout, PageMarksStartOnePageInLessTheMargins) {
    PageGeometry g;
    g.iScrPageWd = 700;
    g.iScrPageHt = 1000;
    g.iScrPageLeft = 10;
    g.iScrPageTop = 20;
    // Scrolled 750: 50 into the second page, the mark 650 on, less the left margin.
    PageMarks x = pageMarksX(g, 750);
    EXPECT_EQ(x.first, 640);
    EXPECT_EQ(x.step, 700);
    // Not scrolled: one page down, less a name line and the top margin.
    PageMarks y = pageMarksY(g, 0, 16);
    EXPECT_EQ(y.first, 964);
    // No printer known yet: no marks rather than a division by zero.
    EXPECT_FALSE(pageMarksX(PageGeometry{}, 5).any());
    EXPECT_FALSE(pageMarksY(PageGeometry{}, 5, 16).any());
}

TEST(PrintSettingsKeys, TypedViewOfTheKeysAndTypedMargins) {
    Settings raw;
    PrintSettings p = printSettingsOf(raw);  // the defaults of the section
    EXPECT_TRUE(p.bPortrait);
    EXPECT_TRUE(p.bPrintPictures);
    EXPECT_FALSE(p.bContinuous);
    EXPECT_EQ(p.iPageType, 0);
    EXPECT_FALSE(p.bFootFileName || p.bFootDate || p.bFootTime || p.bChartCaption);

    raw.iPageType = 2;
    raw.iMarginLeft = 99;
    raw.iMarginRight = -5;  // hand-edited file
    raw.iMarginTop = 250;
    raw.iMarginBottom = 99999999;
    raw.bContinuous = 1;
    raw.bFootTime = 1;
    p = printSettingsOf(raw);
    EXPECT_EQ(p.iPageType, 2);
    EXPECT_EQ(p.iMarginLeft, 99);
    // Held to the range, not taken as 0: a margin too large stays large.
    EXPECT_EQ(p.iMarginRight, 0);
    EXPECT_EQ(p.iMarginTop, 99);
    EXPECT_EQ(p.iMarginBottom, 99);
    EXPECT_TRUE(p.bContinuous);
    EXPECT_TRUE(p.bFootTime);
    raw.iPageType = 7;
    // An unknown page type falls back to 0, not to the nearest valid one as margins do. The result
    // isn't kept in p, so the store below still writes type 2.
    EXPECT_EQ(printSettingsOf(raw).iPageType, 0);

    Settings back;
    p.bPortrait = false;
    storePrintSettings(p, back);
    EXPECT_EQ(back.bPortrait, 0);
    EXPECT_EQ(back.iPageType, 2);
    EXPECT_EQ(back.iMarginLeft, 99);
    EXPECT_EQ(back.bContinuous, 1);
    EXPECT_EQ(back.bFootTime, 1);

    // Typed margins outside 0 to 99 are refused, not clamped: 120 gives nullopt, while the stored
    // 250 became 99 above. Text after the leading digits is ignored, and an empty field means 0.
    EXPECT_EQ(parseMargin("99"), 99);
    EXPECT_EQ(parseMargin("120"), std::nullopt);
    EXPECT_EQ(parseMargin("12mm"), 12);
    EXPECT_EQ(parseMargin(""), 0);
    EXPECT_EQ(parseMargin("-3"), std::nullopt);
    EXPECT_EQ(parseMargin("99999999999999999999"), std::nullopt);
}

struct AreaCase {
    const char* what;
    int paper;
    bool portrait;
    int pageType;
    int left, right, top, bottom;
    int width, height;
    bool enough;
};

// Both sides need at least 25 mm to be enough: 210 - 185 = 25 passes, 297 - 273 = 24 does not.
// Margins come off the page frame, not the paper, so the organiser page leaves 110 - 90 = 20
// across and the left half of A4 landscape 148 - 120 = 28.
const AreaCase kAreas[] = {
    {"99 + 99 across A4", kPaperA4, true, 0, 99, 99, 0, 0, 12, 297, false},
    {"exactly 25 mm left", kPaperA4, true, 0, 92, 93, 136, 136, 25, 25, true},
    {"24 mm down", kPaperA4, true, 0, 0, 0, 137, 136, 210, 24, false},
    {"letter in landscape", kPaperLetter, false, 0, 10, 10, 99, 99, 259, 18, false},
    {"a paper not known counts as A4", 0, true, 0, 0, 0, 0, 0, 210, 297, true},
    {"organiser page", kPaperA4, true, 1, 45, 45, 0, 0, 20, 180, false},
    {"A5 page on A4 portrait", kPaperA4, true, 2, 50, 50, 90, 90, 48, 30, true},
    {"A5 as the left half of A4 landscape", kPaperA4, false, 2, 60, 60, 0, 0, 28, 210, true},
};

TEST(PrintSettingsKeys, TextAreaTheMarginsLeaveOnThePage) {
    for (const AreaCase& a : kAreas) {
        SCOPED_TRACE(a.what);
        PrintSettings m;
        m.iMarginLeft = a.left;
        m.iMarginRight = a.right;
        m.iMarginTop = a.top;
        m.iMarginBottom = a.bottom;
        const bool a4Landscape = a.paper == kPaperA4 && !a.portrait;
        TextAreaMm t = textAreaMm(pageFrameMm(paperSizeMm(a.paper, a.portrait), a.pageType, a4Landscape), m);
        EXPECT_EQ(t.width, a.width);
        EXPECT_EQ(t.height, a.height);
        EXPECT_EQ(t.enough(), a.enough);
    }
}

}  // namespace
