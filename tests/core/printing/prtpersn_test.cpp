/*
 * Checks the printed report of single persons and of an id range: wording, line positions, page
 * breaks, the picture frame and the closing of pages. It also checks the range numbers entered as
 * text. The print job carries the state from one person to the next, such as the next free line,
 * whether a page is open and the last id of the range. The tests read that state along with the
 * recorded text.
 */
#include "core/dates/date.h"
#include "printing/print_fixture.h"

using namespace kh;
using namespace kh::test;
using namespace kh::test::prt;

namespace {

struct PersonReport : PrintFixture {
    void family() {
        person(1, "John", "Smith", 'M', [](PersonRecord& r) {
            r.setMiddle("William");
            r.setPlace(Event::Birth, "Leeds");
            r.setDate(Event::Birth, makeDate(1850, 3, 5));
            r.setSource(Event::Birth, "parish register");
            r.setNotes("Weaver");
        });
        person(2, "Mary", "Jones", 'F');  // no data at all
        person(3, "Tom", "Brown", 'M', [](PersonRecord& r) {
            r.setIMother(2);
            // The qualifier takes the place of the day, with month 0; this date prints as c1850.
            r.setDate(Event::Baptism, makeDate(1850, 0, DateCirca));
            // The high byte holds the unit letter and the low byte the number, so 'm' and 12 print
            // as "aged 12m".
            r.setWAge(uint16_t('m' << 8 | 12));
            r.setDate(Event::Burial, makeDate(1900, 0, 0));
        });
    }
};

TEST_F(PersonReport, ContinuousModeSharesPagesWhileSevenLinesAreLeft) {
    settings.bContinuous = true;
    open(22);
    family();
    ASSERT_EQ(prtPersonRange(*ctx, 1, 3), 1);
    EXPECT_EQ(pageLines(1),
              (std::vector<std::string>{"0:Smith, John William", "0:1",
                                        "3:Born at Leeds March 5, 1850. Source: parish register.", "5:Weaver",
                                        // three lines below the previous text
                                        "10:Jones, Mary ", "10:2", "16:Brown, Tom ", "16:3",
                                        "19:Mother: Mary Jones (2)", "21:Baptised c1850.", "foot:Kinhaven v1.4"}));
    // The death paragraph no longer fits: it moves whole to a new page
    // that repeats the person heading; the range's end closes the page.
    EXPECT_EQ(pageLines(2), (std::vector<std::string>{"0:Brown, Tom ", "0:3", "3:Died aged 12m.", "5:Buried 1900.",
                                                      "foot:Kinhaven v1.4"}));
    EXPECT_EQ(dev.started, 2);
    EXPECT_EQ(dev.ended, 2);
    EXPECT_FALSE(job->gbPrtFirst);
}

TEST_F(PersonReport, WithoutContinuousModeEveryPersonStartsAPage) {
    open(22);
    family();
    ASSERT_EQ(prtPersonRange(*ctx, 1, 3), 1);
    EXPECT_EQ(dev.started, 3);
    EXPECT_EQ(dev.ended, 3);
    // A person without data still takes a whole page, with heading and foot.
    EXPECT_EQ(pageLines(2), (std::vector<std::string>{"0:Jones, Mary ", "0:2", "foot:Kinhaven v1.4"}));
}

TEST_F(PersonReport, ARangeEndingOnADeletedPersonStillClosesItsPage) {
    open(22);
    family();
    // The page is normally closed by the person whose id ends the range. Person 3 is skipped here,
    // so the range itself has to close the page that person 2 left open.
    c.entry(3).wFlags |= PF_DELETED;
    ASSERT_EQ(prtPersonRange(*ctx, 1, 3), 1);
    EXPECT_EQ(dev.started, 2);
    EXPECT_EQ(dev.ended, 2);
    EXPECT_FALSE(job->bPageOpen);
}

TEST_F(PersonReport, PictureFrameNarrowsTheTextBesideIt) {
    settings.bPrintPictures = true;
    open(60);
    person(1, "John", "Smith", 'M', [](PersonRecord& r) {
        r.setPicture("john.bmp");
        r.setPlace(Event::Birth, "Great Snoring by the Sea");
        r.setDate(Event::Birth, makeDate(1850, 3, 5));
        r.setSource(Event::Birth, "parish register");
        r.setNotes("A\nB");
    });
    // Only pictures listed here can be read; the size is width by height, and it decides how the
    // picture is fitted into its frame.
    pictures.sizes["john.bmp"] = {100, 200};
    ASSERT_EQ(prtpersn(*ctx, 1), 1);
    // Frame 50 x 50 mm at the right edge, 2 pixels wider; the tall picture
    // takes the inner height (494) and half of it across, centred.
    std::vector<std::string> shapes;
    for (const auto& k : cv.calls)
        if (k.op == "rect" || k.op == "picture")
            shapes.push_back(k.op + " " + std::to_string(k.x) + "," + std::to_string(k.y) + " " +
                             (k.op == "rect" ? std::to_string(k.arg) : k.text));
    EXPECT_EQ(shapes, (std::vector<std::string>{"rect 598,89 1100", "picture 725,92 972,586"}));
    // Beside the frame the text ends 55 mm (550 px) short of the right edge:
    // 64 characters a line.
    EXPECT_EQ(pageLines(1),
              (std::vector<std::string>{"0:Smith, John ", "0:1",
                                        "3:Born at Great Snoring by the Sea March 5, 1850. Source: parish",
                                        "4:register.", "44:A", "45:B"}));
    EXPECT_EQ(job->giPrtHeadEnd, 3 + 39 + 2);
    EXPECT_EQ(job->giPrtLine, 47);
    EXPECT_TRUE(job->bPageOpen);  // not the last of a range
}

TEST_F(PersonReport, AnUnreadablePictureLeavesItsFrameEmpty) {
    settings.bPrintPictures = true;
    settings.iPageType = 2;  // a 30 x 30 mm frame
    open(60);
    // No size is registered for this name, so the picture cannot be read. The frame is still drawn
    // and still takes up its lines.
    person(1, "John", "Smith", 'M', [](PersonRecord& r) { r.setPicture("gone.bmp"); });
    ASSERT_EQ(prtpersn(*ctx, 1), 1);
    EXPECT_EQ(count("rect"), 1);
    EXPECT_EQ(count("picture"), 0);
    EXPECT_EQ(pageLines(1), (std::vector<std::string>{"0:Smith, John ", "0:1"}));
    EXPECT_EQ(job->giPrtHeadEnd, 3 + 24 + 2);  // 300 px frame: 24 lines
    EXPECT_EQ(job->giPrtLine, 3 + 24 + 2);
}

TEST_F(PersonReport, AManMarriedTwiceNamesHisWivesInTheirOrder) {
    open(40);
    // John's number covers both his wives, while each wife's number is her place among them. The
    // ids run against that order, so a report that went by id would name Ann first.
    person(1, "John", "Smith", 'M', [](PersonRecord& r) { r.setIWifeSlot(2); });
    person(2, "Ann", "Second", 'F', [](PersonRecord& r) {
        r.setIHusband(1);
        r.setIWifeSlot(2);
        r.setPlace(Event::Marriage, "York");
    });
    person(3, "Mary", "First", 'F', [](PersonRecord& r) {
        r.setIHusband(1);
        r.setIWifeSlot(1);
        r.setDate(Event::Marriage, makeDate(1870, 6, 12));
        r.setDate(Event::Divorce, makeDate(1875, 0, 0));
    });
    // prtpersn is called without a range here, so the test names person 1 as the last one itself;
    // that closes the page and prints the foot.
    job->iPrtRangeLast = 1;
    ASSERT_EQ(prtpersn(*ctx, 1), 1);
    // The marriage and divorce data stand in the wives' records only, so John's report has to
    // fetch them from there.
    EXPECT_EQ(pageLines(1),
              (std::vector<std::string>{"0:Smith, John ", "0:1", "3:Married Mary First (3) June 12, 1870.",
                                        "5:Divorced Mary First (3) 1875.", "7:Married Ann Second (2) at York.",
                                        "foot:Kinhaven v1.4"}));
    cv.calls.clear();
    ASSERT_EQ(prtpersn(*ctx, 3), 1);
    EXPECT_EQ(pageLines(1)[2], "3:Married John Smith (1) June 12, 1870.");
    // A marriage slot whose husband link is lost names nobody.
    person(4, "Lone", "Wife", 'F', [](PersonRecord& r) {
        r.setIWifeSlot(1);
        r.setPlace(Event::Marriage, "Leeds");
    });
    // Dropping the recorded calls makes the next print read as page 1 again. Its first two texts
    // are the name and the id, so index 2 is the first paragraph.
    cv.calls.clear();
    ASSERT_EQ(prtpersn(*ctx, 4), 1);
    EXPECT_EQ(pageLines(1)[2], "3:Married at Leeds.");
}

TEST_F(PersonReport, AFailedPageEndStopsTheRange) {
    open(22);
    family();
    // The first page end is John's. Its failure must come back as 0 before Mary's page is started.
    dev.failEndAt = 1;
    EXPECT_EQ(prtPersonRange(*ctx, 1, 3), 0);
    EXPECT_EQ(dev.started, 1);
}

TEST(PrintRangeDialog, ChecksBothNumbers) {
    struct Case {
        const char* first;
        const char* last;
        int iFirst, iLast, bad;
    };
    // The highest id is 20. A last number above it is cut to 20, but a first number above it is
    // refused; a first number of 0 becomes 1. Empty text, trailing letters and a last number below
    // the first are refused, and the result names the field at fault.
    const Case cases[] = {
        {"3", "9999", 3, 20, 0},           {"0", "5", 1, 5, 0},
        {"", "5", 0, 0, IDC_FROM_FIRST},   {"21", "25", 0, 0, IDC_FROM_FIRST},
        {"3a", "5", 0, 0, IDC_FROM_FIRST}, {"5", "0", 0, 0, IDC_FROM_LAST},
        {"5", "4", 0, 0, IDC_FROM_LAST},   {"5", "", 0, 0, IDC_FROM_LAST},
        {"20", "20", 20, 20, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.first) + ".." + k.last);
        PrintRange r = checkPrintRange(k.first, k.last, 20);
        EXPECT_EQ(r.iBadField, k.bad);
        // The two numbers are compared only for an accepted range; for a refused one the zeros in
        // the table are mere fillers.
        if (!k.bad) {
            EXPECT_EQ(r.iFirst, k.iFirst);
            EXPECT_EQ(r.iLast, k.iLast);
        }
    }
}

}  // namespace
