/*
 * Checks the groundwork for printed reports: page measures, headings, footers, frame rules,
 * repeated copies, dialog and file name texts, and word wrapping. The job has to begin before a
 * page is drawn, since that sets the line height and line count; from then on giPrtLine carries
 * the position from the heading to the footer. The canvas records its calls instead of printing,
 * and expected strings read "line:text", with "foot:" for the footer line.
 */
#include "printing/print_fixture.h"

using namespace kh;
using namespace kh::test;
using namespace kh::test::prt;

namespace {

struct PrintFramework : PrintFixture {};

TEST_F(PrintFramework, BeginComputesLineHeightFooterLineAndBodyLines) {
    open(10);
    EXPECT_EQ(job->giPrtLineHt, 13);
    EXPECT_EQ(job->giPrtFootY, 50 + 13 * 12 - 13);
    EXPECT_EQ(job->giPrtLines, 10);
    EXPECT_EQ(job->gszPrtDate, "Jan 5, 1995");
    EXPECT_EQ(job->gszPrtTime, "09:05");
    EXPECT_EQ(jobTimeText({2026, 12, 22, 14, 30}), "14:30");
    EXPECT_EQ(jobDateText({2026, 12, 22, 14, 30}), "Dec 22, 2026");
}

TEST_F(PrintFramework, ATextAreaBelowTwoLinesHasNoBodyLines) {
    job = std::make_unique<PrintJob>(cv, dev, testGeometry(0), settings);
    job->begin({});
    EXPECT_LE(job->giPrtLines, 0);
    PageGeometry g = testGeometry(0);
    g.rcPrtText.bottom = g.rcPrtText.top - 40;  // margins larger than the page
    job = std::make_unique<PrintJob>(cv, dev, g, settings);
    job->begin({});
    EXPECT_LT(job->giPrtLines, 0);
}

TEST_F(PrintFramework, FontHeightsScaleToThePrinter) {
    EXPECT_EQ(scaledFontHeight(-13, 300, 96), -40);  // -40.6 toward zero
    EXPECT_EQ(headFontHeight(-40, 300), -48);        // 2 x 300 / 72 = 8
    // Each step cuts its own fraction: 8.33 gives 8 and 16.67 gives 16, hence -64. Adding 25 in
    // one step would give -65.
    EXPECT_EQ(titleFontHeight(-40, 300), -64);       // and 4 x 300 / 72 = 16 more
}

TEST_F(PrintFramework, ColumnHeadingsOfEachReport) {
    open(10);
    // The 0 in entry 3 puts the calendar's right bound left of column 0: centring 112 pixels there
    // gives -6, so the heading is held at 100. The timeline uses entry 5: 100 + (300 - 126) / 2 =
    // 187.
    std::vector<int> cols = {100, 135, 156, 0, 300, 400, 500, 600, 650, 700, 750, 800, 850, 900};
    struct Case {
        int code;
        std::vector<std::string> lines;
        int endLine;
    };
    const Case cases[] = {
        {HeadAhnentafel, {"0:Ahnentafel", "2:No.", "2:Name", "2:b./bap.", "2:d./bur."}, 3},
        {HeadIndex, {"0:Family Index", "2:ID", "2:Name", "2:b./bap.", "2:d./bur.", "2:Mthr", "2:Fthr", "2:Husb"}, 4},
        {HeadCalendar, {"0:Family Calendar", "2:----- Date -----", "2:Event"}, 3},
        {HeadTimeline, {"0:Family Timeline", "2:------ Date ------", "2:Event"}, 4},
        {HeadFamilyGroup, {"0:Family Group"}, 2},
        {HeadSkipTwo, {}, 2},
        {-3, {}, 0},
    };
    int page = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        ASSERT_EQ(job->bPrtPageHead(true, k.code, {}, cols), 1);
        ++page;
        EXPECT_EQ(pageLines(page), k.lines);
        EXPECT_EQ(job->giPrtLine, k.endLine);
        EXPECT_EQ(job->giPrtHeadEnd, k.endLine);
    }
    // Right-aligned headings end at their column; centred ones sit between.
    EXPECT_EQ(find("No.", 1)->x, 135 - width("No."));
    EXPECT_EQ(find("Name", 1)->x, 156);
    EXPECT_EQ(find("Husb", 2)->x, 900 - width("Husb"));
    // Centred between columns 0 and 3, but never left of the text area.
    EXPECT_EQ(find("----- Date -----", 3)->x, 100);
    EXPECT_EQ(find("------ Date ------", 4)->x, 100 + (400 - 100 - width("------ Date ------")) / 2);
    EXPECT_EQ(find("Event", 4)->x, 500);
    EXPECT_EQ(find("Family Index")->y, 50);
}

TEST_F(PrintFramework, PersonHeadingOnANewPageAndThreeLinesLowerOnAPageInUse) {
    open(20);
    ASSERT_EQ(job->bPrtPageHead(true, 12, "Smith, John William"), 1);
    EXPECT_EQ(job->giPrtLine, 3);
    EXPECT_EQ(cv.font, FontRole::ReportBold);
    job->giPrtLine = 8;
    ASSERT_EQ(job->bPrtPageHead(false, 13, "Smith, Mary "), 1);
    EXPECT_EQ(job->giPrtLine, 14);
    EXPECT_EQ(job->giPrtHeadEnd, 14);
    EXPECT_EQ(dev.started, 1);
    EXPECT_EQ(pageLines(1), (std::vector<std::string>{"0:Smith, John William", "0:12", "11:Smith, Mary ", "11:13"}));
    EXPECT_EQ(find("12")->x, 1100 - width("12"));
}

TEST_F(PrintFramework, FooterTextsByTheSettings) {
    struct Case {
        bool name, date, time;
        int page;
        std::vector<std::string> lines;
    };
    // Page number 0 leaves out the page text. The middle text joins the chosen parts with two
    // blanks, without a gap for those switched off, and disappears when none is chosen.
    const Case cases[] = {
        {false, false, false, 3, {"foot:Kinhaven v1.4", "foot:page: 3"}},
        {false, false, false, 0, {"foot:Kinhaven v1.4"}},
        {true, true, true, 1, {"foot:Kinhaven v1.4", "foot:SMITH.KDF  Jan 5, 1995  09:05", "foot:page: 1"}},
        {false, true, true, 0, {"foot:Kinhaven v1.4", "foot:Jan 5, 1995  09:05"}},
        {false, false, true, 2, {"foot:Kinhaven v1.4", "foot:09:05", "foot:page: 2"}},
    };
    int page = 0;
    for (const Case& k : cases) {
        settings.bFootFileName = k.name;
        settings.bFootDate = k.date;
        settings.bFootTime = k.time;
        open(10);
        ASSERT_EQ(job->bPrtPageHead(true, HeadSkipTwo), 1);
        ASSERT_EQ(job->bPrtPageFoot(k.page), 1);
        // The recording starts afresh for each case, so the footer is on page 1 again, and the
        // checks after the loop see the last case.
        page = 1;
        EXPECT_EQ(pageLines(page), k.lines);
        EXPECT_EQ(job->giPrtLine, 0);
    }
    std::optional<Drawn> mid = find("09:05");
    EXPECT_EQ(mid->x, (1000 - width("09:05")) / 2 + 100);
    EXPECT_EQ(find("page: 2")->x, 1100 - width("page: 2"));
}

TEST_F(PrintFramework, FrameRulesOnSmallPagesAndFailedPages) {
    open(10);
    job->geo.bPrtFrameRule = true;
    job->geo.rcPrtFrame = {50, 100, 1150, 1900};
    ASSERT_EQ(job->bPrtPageHead(true, HeadSkipTwo), 1);
    ASSERT_EQ(job->bPrtPageFoot(0), 1);
    std::vector<std::string> lines;
    for (const auto& k : cv.calls)
        if (k.op == "pen" || k.op == "move" || k.op == "line")
            lines.push_back(k.op + " " + std::to_string(k.x) + "," + std::to_string(k.y) + "," + std::to_string(k.arg));
    // The heading draws the upper rule and the footer the lower one, each setting the pen to 1
    // before and back to 0 after.
    EXPECT_EQ(lines, (std::vector<std::string>{"pen 0,0,1", "move 50,100,0", "line 1150,100,0", "pen 0,0,0",
                                               "pen 0,0,1", "move 50,1900,0", "line 1150,1900,0", "pen 0,0,0"}));
    // The first page used up start 1 and end 1, so 2 makes the next start and the next end fail;
    // both come back as 0.
    dev.failStartAt = 2;
    EXPECT_EQ(job->bPrtPageHead(true, HeadSkipTwo), 0);
    dev.failEndAt = 2;
    EXPECT_EQ(job->bPrtPageFoot(1), 0);
}

TEST(PrintCopies, EachCopyRunsUntilTheFirstFailure) {
    int runs = 0;
    EXPECT_EQ(runCopies(2, [&] { return int16_t(++runs > 0); }), 1);
    EXPECT_EQ(runs, 2);
    runs = 0;
    // The second run returns 0, so the third does not happen and the failure becomes the result.
    EXPECT_EQ(runCopies(3, [&] { return int16_t(++runs < 2); }), 0);
    EXPECT_EQ(runs, 2);
    std::string dev = "PDF", port = "CUPS:PDF";
    EXPECT_EQ(abortDialogText(&dev, &port), "\nPrinting to\nPDF\non\nCUPS:PDF");
    EXPECT_EQ(abortDialogText(nullptr, nullptr), "No printer information available");
    EXPECT_EQ(baseFileName("C:\\A\\B.KDF"), "B.KDF");
    EXPECT_EQ(baseFileName("/home/x/b.kdf"), "b.kdf");
    EXPECT_EQ(baseFileName("C:B.KDF"), "B.KDF");
}

TEST(TextWrap, BreaksAtBlanksAndLineBreaks) {
    RecordingCanvas cv;
    // 10 characters fit in 70 pixels.
    EXPECT_EQ(wrapTextLines(cv, 70, "aaa bbb ccc dddd"), (std::vector<std::string>{"aaa bbb", "ccc dddd"}));
    // A word of 98 pixels is wider than the line but stays whole; the break comes at the blank
    // after it.
    EXPECT_EQ(wrapTextLines(cv, 70, "abcdefghijklmn x"), (std::vector<std::string>{"abcdefghijklmn", "x"}));
    EXPECT_EQ(wrapTextLines(cv, 70, "A\r\nB\n\nC"), (std::vector<std::string>{"A", "B", "", "C"}));
    EXPECT_EQ(wrapTextLines(cv, 70, ""), std::vector<std::string>{});
    Rect r{10, 20, 80, 20 + 13};  // one line of room
    // The result is the height of the whole text, 2 x 13, although just the line inside the
    // rectangle is drawn.
    EXPECT_EQ(cv.drawTextWrapped(r, "aaa bbb ccc dddd", true, false), 26);
    ASSERT_EQ(cv.calls.size(), 1u);  // the second line lies below the rectangle
    EXPECT_EQ(cv.calls[0].x, 10 + (70 - 49) / 2);
}

}  // namespace
