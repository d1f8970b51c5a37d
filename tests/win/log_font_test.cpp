// The data files' logical font against the real LOGFONTA and GDI.
#include <gtest/gtest.h>

#include <cstring>

#include "win/base/log_font.h"

using namespace kh;

namespace {

// Both directions of the conversion and the GDI test start from this font, so the values expected
// in the tests below must change along with it.
LogFont sample() {
    LogFont f;
    // A negative height asks GDI for character height instead of cell height, so the sign has to
    // survive the conversion.
    f.lfHeight = -13;
    f.lfWidth = 5;
    f.lfEscapement = 900;
    f.lfOrientation = 900;
    f.lfWeight = 700;
    f.lfItalic = 1;
    f.lfUnderline = 1;
    f.lfStrikeOut = 0;
    f.lfCharSet = ANSI_CHARSET;
    f.lfOutPrecision = OUT_TT_PRECIS;
    f.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    f.lfQuality = PROOF_QUALITY;
    f.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // Six bytes are the five letters and the terminator.
    std::memcpy(f.lfFaceName.data(), "Arial", 6);
    return f;
}

TEST(LogFontA, EveryFieldCrossesBothWays) {
    LogFont f = sample();
    LOGFONTA lf = win::toLogFontA(f);
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWidth, 5);
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfOrientation, 900);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_PRECIS);
    EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
    EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    LogFont back = win::fromLogFontA(lf);
    // The byte comparison also covers strikeout, clip precision and the name bytes after the
    // terminator, which the checks above leave out.
    EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0);
}

TEST(LogFontA, WideValuesAreHeldAndFaceNamesStayTerminated) {
    LOGFONTA lf{};
    // Both values exceed 16 bits and must be clamped: plain truncation would turn -100000 into
    // 31072 and 70000 into 4464.
    lf.lfHeight = -100000;
    lf.lfWeight = 70000;
    std::memset(lf.lfFaceName, 'A', sizeof lf.lfFaceName);  // no terminator
    LogFont f = win::fromLogFontA(lf);
    EXPECT_EQ(f.lfHeight, INT16_MIN);
    EXPECT_EQ(f.lfWeight, INT16_MAX);
    // The name field holds 32 bytes, so 31 letters remain once the last byte is the terminator.
    EXPECT_EQ(std::strlen(f.lfFaceName.data()), 31u);
    LogFont g = sample();
    std::memset(g.lfFaceName.data(), 'B', g.lfFaceName.size());
    EXPECT_EQ(std::strlen(win::toLogFontA(g).lfFaceName), 31u);
}

TEST(LogFontA, GdiCreatesTheFontDescribed) {
    LOGFONTA lf = win::toLogFontA(sample());
    HFONT font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    LOGFONTA got{};
    ASSERT_EQ(GetObjectA(font, sizeof got, &got), int(sizeof got));
    EXPECT_EQ(got.lfHeight, -13);
    EXPECT_EQ(got.lfWeight, 700);
    // GetObjectA reports the name requested, not the face GDI substitutes, so Arial need not be
    // installed.
    EXPECT_STREQ(got.lfFaceName, "Arial");
    DeleteObject(font);
}

}  // namespace
