/*
 * Checks the printed family timeline: which events are taken, how exact and vague dates are
 * ordered, where the columns stand, and how the report ends when it is empty or cancelled. The
 * fixture fills seven persons whose dates crowd into 1850, so that nearly every ordering rule is
 * met within one year. One command prints the events of all persons who are not deleted, the other
 * only those of persons placed on the chart. Both draw into a recorded job, whose texts, positions
 * and page counts the tests compare.
 */
#include "core/dates/date.h"
#include "printing/print_fixture.h"

using namespace kh;
using namespace kh::test;
using namespace kh::test::prt;

namespace {

struct Timeline : PrintFixture {
    void family() {
        person(1, "John", "Smith", 'M', [](PersonRecord& r) {
            r.setDate(Event::Birth, makeDate(1850, 1, 5));
            r.setDate(Event::Burial, makeDate(1900, 0, 0));
            r.setWFlags(PF_PLACED);  // PF_BURIED clear: a cremation
        });
        person(2, "Mary", "Jones", 'F', [](PersonRecord& r) {
            // Setting the flags replaces those the fixture gives a person, so without PF_PLACED
            // Mary drops out of the placed scope. Persons added without flags count as placed.
            r.setWFlags(PF_BURIED);  // not on the chart
            // For a quarter the month place holds the quarter's number, so this is the second
            // quarter of 1850 and prints as Q2.
            r.setDate(Event::Birth, makeDate(1850, 2, DateQuarter));
            r.setDate(Event::Marriage, makeDate(1870, 6, 12));
            r.setDate(Event::Divorce, makeDate(1880, 0, 0));
            r.setIHusband(1);
            r.setIWifeSlot(1);
        });
        person(3, "Ann", "Old", 'F', [](PersonRecord& r) {
            r.setDate(Event::Birth, makeDate(1850, 4, 30));
            r.setDate(Event::Baptism, makeDate(1850, 0, DateBefore));
            r.setDate(Event::Death, makeDate(1850, 0, DateAfter));
        });
        person(4, "Tom", "Year", 'M', [](PersonRecord& r) {
            r.setDate(Event::Birth, makeDate(1850, 0, 0));
            r.setDate(Event::Baptism, makeDate(1850, 0, DateCirca));
            r.setDate(Event::Death, makeDate(1850, 5, 0));
        });
        person(5, "Gone", "Away", 'M', [](PersonRecord& r) {
            // He is placed and dated, so the deletion flag alone must keep his birth out of the
            // list.
            r.setWFlags(PF_DELETED | PF_PLACED);
            r.setDate(Event::Birth, makeDate(1850, 1, 5));
        });
        person(6, "Ed", "Ancient", 'M', [](PersonRecord& r) {
            r.setDate(Event::Birth, makeDate(850, 0, 0));
            r.setDate(Event::Baptism, makeDate(850, 0, DateBefore));
        });
        person(7, "Kim", "Twin", 'F', [](PersonRecord& r) {
            // The baptism is set before the birth on purpose of the same day; the report must
            // still list the birth first.
            r.setDate(Event::Baptism, makeDate(1850, 1, 5));
            r.setDate(Event::Birth, makeDate(1850, 1, 5));
        });
    }
};

TEST_F(Timeline, DateOrderColumnsAndWrappedSentences) {
    family();
    // "divorce of Mary Jones (2)" has exactly 25 characters and stays on one line. "marriage of
    // Mary Jones (2)" has 26, so its id moves to the next line. With three wrapped sentences the
    // 15 events fill the 18 lines from 4 to 21.
    open(30, 400);  // the sentence column holds 25 characters
    ASSERT_EQ(prttimel(*ctx, IDM_TIMELINE1), 1);
    // Within 1850 the order is before, circa, year alone, dated months, after. Q2 stands after
    // April 30 and ahead of a May without a day, so it does not sort as month 2. On January 5 John
    // comes before Kim by id. The year, month and day are drawn as separate texts, and a missing
    // part draws nothing.
    EXPECT_EQ(pageLines(1), (std::vector<std::string>{"0:Family Timeline",
                                                      "2:------ Date ------",
                                                      "2:Event",
                                                      "4:bef 850",
                                                      "4:baptism of Ed Ancient (6)",
                                                      "5:850",
                                                      "5:birth of Ed Ancient (6)",
                                                      "6:bef 1850",
                                                      "6:baptism of Ann Old (3)",
                                                      "7:c1850",
                                                      "7:baptism of Tom Year (4)",
                                                      "8:1850",
                                                      "8:birth of Tom Year (4)",
                                                      "9:1850",
                                                      "9:Jan ",
                                                      "9:5",
                                                      "9:birth of John Smith (1)",
                                                      "10:1850",
                                                      "10:Jan ",
                                                      "10:5",
                                                      "10:birth of Kim Twin (7)",
                                                      "11:1850",
                                                      "11:Jan ",
                                                      "11:5",
                                                      "11:baptism of Kim Twin (7)",
                                                      "12:1850",
                                                      "12:Apr ",
                                                      "12:30",
                                                      "12:birth of Ann Old (3)",
                                                      "13:1850",
                                                      "13:Q2 ",
                                                      "13:birth of Mary Jones (2)",
                                                      "14:1850",
                                                      "14:May ",
                                                      "14:death of Tom Year (4)",
                                                      "15:aft 1850",
                                                      "15:death of Ann Old (3)",
                                                      "16:1870",
                                                      "16:Jun ",
                                                      "16:12",
                                                      "16:marriage of Mary Jones",
                                                      "17:(2) and John Smith (1)",
                                                      "18:1880",
                                                      "18:divorce of Mary Jones (2)",
                                                      "19:and John Smith (1)",
                                                      "20:1900",
                                                      "20:cremation of John Smith",
                                                      "21:(1)",
                                                      "foot:Kinhaven v1.4",
                                                      "foot:page: 1"}));
    // Year right at 156, month at 170, day right at 219, sentence at 219 + 10 mm.
    EXPECT_EQ(find("bef 850")->x, 156 - width("bef 850"));
    // Years and days are set flush right, so their left edge depends on the width of the text;
    // months and sentences start at a fixed position.
    EXPECT_EQ(find("Apr ")->x, 170);
    EXPECT_EQ(find("30")->x, 219 - width("30"));
    EXPECT_EQ(find("birth of Ann Old (3)")->x, 319);
}

TEST_F(Timeline, PlacedScopeSmallPageGapAndPageBreaks) {
    family();
    settings.iPageType = 1;  // a 5 mm gap before the sentences
    open(6);
    ASSERT_EQ(prttimel(*ctx, IDM_TIMELINE2), 1);
    // 12 events of placed persons, two a page (lines 4 and 5).
    EXPECT_EQ(dev.started, 6);
    EXPECT_EQ(dev.ended, 6);
    EXPECT_FALSE(find("birth of Mary Jones (2)"));
    // The marriage belongs to Mary's record, so it goes with her although John is placed. Her
    // birth, marriage and divorce take the 15 events down to 12.
    EXPECT_FALSE(find("marriage of Mary Jones (2) and John Smith (1)"));
    // The gap of 5 mm is 50 pixels here, half of the 100 in the test before.
    EXPECT_EQ(find("birth of Tom Year (4)")->x, 219 + 50);
    EXPECT_EQ(find("page: 6", 6)->y, footY());
    // The twelfth and last event falls on the second line of page 6, which shows that no event was
    // lost or added on the way.
    EXPECT_EQ(find("cremation of John Smith (1)", 6)->y, lineY(5));
}

TEST_F(Timeline, NothingDatedShowsTheBoxAndPrintsNoPage) {
    person(1, "John", "Smith", 'M');  // placed, no dates
    person(2, "Mary", "Jones", 'F', [](PersonRecord& r) {
        // Mary has a date but is not placed, and John is placed but has no date, so the placed
        // scope finds no event at all.
        r.setWFlags(0);
        r.setDate(Event::Birth, makeDate(1850, 1, 1));
    });
    open(10);
    EXPECT_EQ(prttimel(*ctx, IDM_TIMELINE2), 0);
    // The recorded box holds the message and the caption, joined by a bar. The check for events
    // has to come before the first page is started, or the count below would be 1.
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"There are no dated events|Kinhaven Timeline"});
    EXPECT_EQ(dev.started, 0);
}

TEST_F(Timeline, CancelStopsBeforeTheNextLine) {
    family();
    open(6);
    // The cancel arrives as the first page ends. With 15 events at two a page there is more to
    // print, so the report must return 0 without starting page 2.
    dev.abortAtEnd = 1;
    EXPECT_EQ(prttimel(*ctx, IDM_TIMELINE1), 0);
    EXPECT_EQ(dev.started, 1);
}

}  // namespace
