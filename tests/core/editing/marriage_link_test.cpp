/*
 * Checks what linking a husband and a wife does to the records, the table entries and the places
 * of boxes on the chart. Most tests go through link(), which fills in a MarriageInput and calls
 * linkMarriage(); the last one calls setwife() directly. Expected positions are worked out from
 * name widths and the gap, so they hold for the metrics set in SetUp(). Refused or failed links
 * must leave both partners as they were.
 */
#include "core/editing/marriage_link.h"

#include "core/editing/spouse_placement.h"
#include "editing/family_fixture.h"

using namespace kh;

namespace {

// Gives the date check a fixed today, so that a date in 2025 counts as future whenever the tests
// run.
constexpr CivilDate kNow{2024, 6, 15};

// Names are 7 pixels a character and 13 high; the gap is 35.
struct Marriage : test::FamilyFixture {
    TreeChart t;
    FixedDateSettings dates{1, "/"};
    void SetUp() override {
        // The store and the canvas must exist before John is added below. The base class sets up
        // both.
        FamilyFixture::SetUp();
        t.metrics.iHGap = 35;
        t.metrics.iRowPitch = 65;
        add(1, {.surname = "Smith", .forename = "John", .x = 100, .y = 50});  // 70 wide
    }
    // The widths in the tests count on a three-letter forename: "Ann Abel" has 8 characters, which
    // makes 56 pixels.
    int woman(int id, const char* forename, int x, int y) {
        return add(id, {.surname = "Abel", .forename = forename, .sex = 'F', .x = x, .y = y});  // 8 chars: 56
    }
    // Dates are typed with the day first: "5/3/1870" is 5 March. With beside true the wife moves
    // to her husband; with false he moves to her.
    LinkResult link(int h, int w, bool beside = true, std::string mdate = "", std::string ddate = "") {
        MarriageInput in;
        in.husband = h;
        in.wife = w;
        in.marriageDate = mdate;
        in.marriagePlace = "St Mary";
        in.marriageSource = "register";
        in.divorceDate = ddate;
        in.bWifeBeside = beside;
        return linkMarriage(c, t, in, dates, true, &kNow);
    }
};

TEST_F(Marriage, WifeBesideHusbandInRecordsAndTable) {
    woman(2, "Ann", 500, 300);
    LinkResult r = link(1, 2, true, "5/3/1870");
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.message, 0);
    // John's 100, his width of 70 and the gap of 35 give 205.
    EXPECT_EQ(e(2).iPosX, 205);
    EXPECT_EQ(e(2).iPosY, 50);
    EXPECT_EQ(e(1).iPosX, 100) << "the husband keeps his place";
    // The husband's box grows to cover the couple, names and gap together, 161 pixels.
    EXPECT_EQ(e(1).iBoxWidth, 70 + 56 + 35);
    // The partner who was moved becomes the current person; when the husband moves instead, it is
    // he.
    EXPECT_EQ(c.iCurrent, 2);
    EXPECT_EQ(e(1).iWifeSlot, 1);
    EXPECT_EQ(e(2).iHusband, 1);
    EXPECT_EQ(e(2).iWifeSlot, 1);
    EXPECT_EQ(e(2).dtMarriage, makeDate(1870, 3, 5));
    EXPECT_EQ(e(2).dtDivorce, 0u);
    EXPECT_EQ(rec(1).iWifeSlot(), 1);
    PersonRecord w = rec(2);
    EXPECT_EQ(w.iHusband(), 1);
    EXPECT_EQ(w.iWifeSlot(), 1);
    EXPECT_EQ(w.date(Event::Marriage), makeDate(1870, 3, 5));
    EXPECT_EQ(w.place(Event::Marriage), "St Mary");
    EXPECT_EQ(w.source(Event::Marriage), "register");
    EXPECT_EQ(w.date(Event::Divorce), 0u);
    EXPECT_EQ(rec(1).date(Event::Marriage), 0u) << "the husband's own slots stay empty";
}

// A man's wife slot counts his wives and a woman's gives her place, so after the third link both
// he and Cat hold 3.
TEST_F(Marriage, ThreeWivesInTurnAndMarriedWomenDropOut) {
    woman(2, "Ann", 500, 300);
    woman(3, "Bea", 600, 300);
    woman(4, "Cat", 700, 300);
    for (int w : {2, 3, 4}) {
        EXPECT_TRUE(offeredForMarriage(e(w)));
        ASSERT_EQ(link(1, w).result, 1);
        EXPECT_FALSE(offeredForMarriage(e(w)));
        EXPECT_TRUE(offeredForMarriage(e(1))) << "a man can be linked again";
    }
    EXPECT_EQ(e(2).iPosX, 205);
    // Each further wife stands one name and one gap after the last: 205 + 56 + 35 = 296, and then
    // 387.
    EXPECT_EQ(e(3).iPosX, 296);
    EXPECT_EQ(e(4).iPosX, 387);
    EXPECT_EQ(e(4).iWifeSlot, 3);
    EXPECT_EQ(rec(4).iWifeSlot(), 3);
    EXPECT_EQ(rec(1).iWifeSlot(), 3);
    EXPECT_EQ(link(1, 3).message, 52) << "a wife is not linked a second time";
}

TEST_F(Marriage, HusbandBesideWifeKeepsHerBox) {
    woman(2, "Ann", 500, 300);
    ASSERT_EQ(link(1, 2, false).result, 1);
    EXPECT_EQ(e(1).iPosX, 500 - 70 - 35);
    EXPECT_EQ(e(1).iPosY, 300);
    EXPECT_EQ(e(2).iPosX, 500);
    EXPECT_EQ(e(1).iBoxWidth, 70 + 56 + 35);
    EXPECT_EQ(c.iCurrent, 1);
}

TEST_F(Marriage, PushedBoxesPushTheNextInTheSameDirection) {
    woman(2, "Ann", 500, 300);
    // Names are 13 high, so John's row covers y 50 to 62. Boxes at 55 and 60 are therefore in the
    // way, while the one at 200 is not.
    add(3, {.surname = "Yo", .forename = "Xe", .x = 250, .y = 60});   // 35 wide, covered by the new wife
    add(4, {.surname = "Yo", .forename = "Ze", .x = 320, .y = 55});   // covered once 3 has moved
    add(5, {.surname = "Yo", .forename = "Al", .x = 400, .y = 50});   // touches 4 after its move
    add(8, {.surname = "Yo", .forename = "Ed", .x = 471, .y = 50});   // one pixel clear of 5
    add(6, {.surname = "Yo", .forename = "Bo", .x = 320, .y = 200});  // another row
    add(7, {.surname = "Yo", .forename = "Cy", .x = 900, .y = 50});   // far right
    ASSERT_EQ(link(1, 2).result, 1);
    // The husband spans 100..260.
    EXPECT_EQ(e(3).iPosX, 100 + 161 + 35);  // 296, spans to 330
    EXPECT_EQ(e(4).iPosX, 296 + 35 + 35);   // 366, spans to 400
    // Person 4 now ends at 400, the very pixel where person 5 begins, and one shared pixel is
    // enough for a push. Person 5 then ends at 470, just short of person 8 at 471.
    EXPECT_EQ(e(5).iPosX, 366 + 35 + 35);   // 436, spans to 470
    EXPECT_EQ(e(8).iPosX, 471);
    EXPECT_EQ(e(6).iPosX, 320);
    EXPECT_EQ(e(7).iPosX, 900);
    EXPECT_EQ(e(3).iPosY, 60) << "y stays";
    EXPECT_EQ(e(4).iPosY, 55);
}

TEST_F(Marriage, AMovedHusbandTakesHisWivesAlong) {
    woman(2, "Ann", 500, 300);
    // Starts inside John's new span of 100 to 260, so the link has to push him.
    add(3, {.surname = "Yo", .forename = "Xe", .x = 230, .y = 50, .wifeSlot = 1});  // a man with a wife
    add(4, {.surname = "Yo", .forename = "Di", .sex = 'F', .x = 300, .y = 50, .husband = 3, .wifeSlot = 1});
    ASSERT_EQ(link(1, 2).result, 1);
    EXPECT_EQ(e(3).iPosX, 296);
    // His wife is placed anew from his position, 296 + 35 + 35 = 366, and not shifted by the
    // distance he moved.
    EXPECT_EQ(e(4).iPosX, 296 + 35 + 35) << "lined up beside her moved husband";
    EXPECT_EQ(e(3).iBoxWidth, 35 + 35 + 35);
}

TEST_F(Marriage, HusbandBesideWifePushesLeft) {
    woman(2, "Ann", 500, 300);
    add(3, {.surname = "Yo", .forename = "Xe", .x = 380, .y = 300});  // under the husband's new box
    add(4, {.surname = "Yo", .forename = "Ze", .x = 320, .y = 300});
    ASSERT_EQ(link(1, 2, false).result, 1);
    // Going left, a pushed box needs its own width and the gap before the box that pushes it: 395
    // - 35 - 35 = 325.
    EXPECT_EQ(e(3).iPosX, 395 - 35 - 35);  // 325, spans to 359
    EXPECT_EQ(e(4).iPosX, 325 - 35 - 35);  // 255
    EXPECT_EQ(e(2).iPosX, 500);
}

TEST_F(Marriage, PushesStopAtTheEdgeOfTheChart) {
    // Near the largest 16-bit value, 32767. A push past John's box would need 32600 + 161 + 35 =
    // 32796, which would turn negative when stored in 16 bits.
    e(1).iPosX = 32600;
    woman(2, "Ann", 500, 300);
    for (int id = 3; id <= 6; ++id) add(id, {.surname = "Yo", .forename = "Xe", .x = 32650, .y = 50});
    // Clamped pushes no longer clear each other; the walk still ends, and
    // no box wraps round to the far left.
    ASSERT_EQ(link(1, 2).result, 1);
    // A wrapped position would be negative and fail here. Equal positions are allowed, since boxes
    // stopped at the edge may lie on each other.
    for (int id = 1; id <= 6; ++id) EXPECT_GE(e(id).iPosX, 32600) << id;
}

TEST_F(Marriage, LifeDatesThatExcludeAMarriage) {
    struct Case {
        DateValue hBirth, hDeath, wBirth, wDeath;
        bool excluded;
    } cases[] = {
        {makeDate(1850, 0, 0), 0, 0, makeDate(1840, 0, 0), true},
        {makeDate(1850, 0, 0), 0, 0, makeDate(1850, 0, 0), true},  // the same value
        {0, makeDate(1890, 0, 0), makeDate(1900, 0, 0), 0, true},
        {makeDate(1850, 0, 0), makeDate(1900, 0, 0), makeDate(1855, 0, 0), makeDate(1910, 0, 0), false},
        {0, makeDate(1890, 0, 0), 0, makeDate(1840, 0, 0), false},  // missing dates never block
        {makeDate(1850, 0, 0), 0, makeDate(1900, 0, 0), 0, false},
    };
    for (const Case& k : cases) {
        PersonTableEntry h, w;
        h.dtBirth = k.hBirth;
        h.dtDeath = k.hDeath;
        w.dtBirth = k.wBirth;
        w.dtDeath = k.wDeath;
        EXPECT_EQ(datesExcludeMarriage(h, w), k.excluded) << k.hBirth << " " << k.wDeath;
    }
    add(2, {.surname = "Abel", .forename = "Ann", .sex = 'F', .death = makeDate(1840, 0, 0), .x = 500});
    // The birth is set in the table entry alone and not in the record, so the refusal shows that
    // the check reads the table.
    e(1).dtBirth = makeDate(1850, 0, 0);
    LinkResult r = link(1, 2);
    EXPECT_EQ(r.message, 41);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(e(2).iHusband, 0);
    EXPECT_EQ(rec(1).iWifeSlot(), 0);
}

TEST_F(Marriage, RefusedChoicesAndDatesChangeNothing) {
    woman(2, "Ann", 500, 300);
    add(3, {.surname = "Off", .forename = "Chart", .sex = 'F', .flags = PF_BURIED});
    // Id 0 stands for no person chosen and gets the same message as a woman who is not offered.
    EXPECT_EQ(link(0, 2).message, 52);
    EXPECT_EQ(link(1, 0).message, 52);
    EXPECT_EQ(link(1, 3).message, 52) << "not on the chart: not offered";
    EXPECT_FALSE(offeredForMarriage(e(3)));
    // April has 30 days, so the date cannot be read, and the result names the field to correct.
    LinkResult r = link(1, 2, true, "31/4/1870");
    EXPECT_EQ(r.invalidControl, IDC_MAR_MARDATE);
    // The marriage date is good here; the divorce is refused because it lies after kNow.
    r = link(1, 2, true, "1870", "1/1/2025");
    EXPECT_EQ(r.invalidControl, IDC_MAR_DIVDATE);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(e(1).iWifeSlot, 0);
    EXPECT_EQ(e(2).iPosX, 500);
    EXPECT_EQ(rec(2).iHusband(), 0);
}

TEST_F(Marriage, AFailedWifeWriteLeavesTheHusbandUncounted) {
    woman(2, "Ann", 500, 300);
    c.pendingLimit = 0;  // nothing kept in memory: the write fails
    // Set after the woman is stored, so that the failure meets the link and not the preparation.
    files.failWrite = 2;
    EXPECT_EQ(link(1, 2).result, 0);
    files.failWrite = 0;
    // Had the husband been counted before his wife's record was written, he would now have a wife
    // that no record names.
    EXPECT_EQ(rec(1).iWifeSlot(), 0);
    EXPECT_EQ(rec(2).iHusband(), 0);
    EXPECT_EQ(e(1).iWifeSlot, 0);
    EXPECT_EQ(e(2).iPosX, 500);
}

TEST_F(Marriage, OnlyANotBusyLinkRefreshesTheScrollRanges) {
    woman(2, "Ann", 500, 300);
    woman(3, "Bea", 600, 300);
    t.view.iClientWidth = 10;
    t.view.iClientHeight = 10;
    // The last argument says that the caller is busy. The scroll maximum then stays 0, although
    // the woman is linked and takes her place.
    EXPECT_FALSE(setwife(c, t, 1, 2, true));
    EXPECT_EQ(t.view.iHScrollMax, 0);
    EXPECT_TRUE(setwife(c, t, 1, 3, false));
    // The second wife stands at 296 because the first was counted. The integer division 10 / 8
    // gives 1, so the maximum is 295.
    EXPECT_EQ(t.view.iHScrollMax, 296 - 10 / 8) << "the largest x is the second wife's";
}

}  // namespace
