// The mouse-editing rules and the chart commands' table changes. Names are
// 7 pixels a character and 13 high; the view is scrolled by (100, 50).
#include "tree/tree_fixture.h"

using namespace kh;

namespace {

struct Edit : treetest::ChartTest {
    void SetUp() override {
        ChartTest::SetUp();
        t.view.iHScrollPos = 100;
        t.view.iVScrollPos = 50;
        t.metrics.iDateLineHt = 10;
        t.metrics.iDetailLineHt = 11;
        person(1, 'M', "Adam", "Ash");  // 56 wide
        person(2, 'F', "Eve", "Ash");   // 49
        person(3, 'M', "Cain", "Ash");
        person(4, 'F', "Zoe", "Zed");
        person(5, 'M', "Max", "Zed");  // Zoe's husband, off the chart
        marry(1, 2);
        marry(5, 4);
        place(1, 200, 100);
        place(2, 0, 0);
        setwives(c, 1, kGap);  // Eve at 291
        place(3, 230, 105);    // overlaps Adam
        place(4, 400, 300);
    }
};

TEST_F(Edit, HitTestTakesTheLowestIdOfOverlappingNameBoxes) {
    struct Case {
        Point p;
        int want;
    } cases[] = {
        {{100, 50}, 1},                            // Adam's corner, inclusive
        {{135, 56}, 1},                            // Adam and Cain overlap: the lower id
        {{100 + 56, 50}, 0},                       // Adam's right edge is outside
        {{100 + 60, 60}, 3},                       // only Cain
        {{100 + 30, 50 + 13}, 3},                  // Adam's bottom edge is outside, Cain's box goes on
        {{100 + 30, 55 + 13}, 0}, {{191, 50}, 2},  // Eve beside her husband
        {{170, 50}, 0},                            // the gap between husband and wife
        {{300, 250}, 4},
    };
    for (const Case& k : cases) EXPECT_EQ(hitTest(c, t.view, k.p), k.want) << k.p.x << "," << k.p.y;
    c.entry(1).wFlags |= PF_DELETED;
    EXPECT_EQ(hitTest(c, t.view, {135, 56}), 3) << "a deleted box is not hit";
}

TEST_F(Edit, AWifeOfAPlacedHusbandDragsHisWholeGroup) {
    EXPECT_EQ(groupHead(c, 2), 1);
    EXPECT_EQ(groupHead(c, 4), 4) << "her husband is off the chart";
    EXPECT_EQ(groupHead(c, 3), 3);

    // Eve has a baptism and an occupation: the outline of Adam's group covers
    // them; the grab offset is taken from the head.
    c.entry(2).dtBaptism = 0x07000000;
    copy(c.entry(2).szOccupation, "Weaver");
    t.settings.iBoxStyle = kBoxDatesOccupation;
    DragStart d = beginDrag(c, t, 2, {200, 55});
    EXPECT_EQ(d.head, 1);
    EXPECT_EQ(d.clickedNameWidth, 49);
    EXPECT_EQ(d.outline.left, 100);
    EXPECT_EQ(d.outline.top, 50);
    EXPECT_EQ(d.outline.width(), 56 + kGap + 49);
    EXPECT_EQ(d.outline.height(), 13 + 3 + 10 + 11);
    EXPECT_EQ(d.grab.x, 100);
    EXPECT_EQ(d.grab.y, 5);

    // Cain alone, without dates or details: just his name.
    d = beginDrag(c, t, 3, {140, 60});
    EXPECT_EQ(d.outline.height(), 13);
    t.settings.iBoxStyle = kBoxDates;
    copy(c.entry(3).szOccupation, "Farmer");
    EXPECT_EQ(beginDrag(c, t, 3, {140, 60}).outline.height(), 13) << "the style shows no occupation";
}

TEST_F(Edit, DroppingAHusbandLinesUpHisWifeAndSnaps) {
    t.settings.bSnapToGrid = true;
    t.metrics.iGridStepX = 10;
    t.metrics.iGridStepY = 10;
    dropGroup(c, t, 1, {23, 36});  // chart (123, 86) snaps to (120, 90)
    EXPECT_EQ(c.entry(1).iPosX, 120);
    EXPECT_EQ(c.entry(1).iPosY, 90);
    EXPECT_EQ(c.entry(2).iPosX, 120 + 56 + kGap);
    EXPECT_EQ(c.entry(2).iPosY, 90);
    EXPECT_EQ(t.view.iHScrollPos, 100) << "no normalising";

    // Above the origin: the whole chart is normalised.
    t.settings.bSnapToGrid = false;
    dropGroup(c, t, 3, {-120, 0});  // chart x -20
    EXPECT_EQ(c.entry(3).iPosX, 14) << "the smallest x goes to the margin";
    EXPECT_EQ(c.entry(1).iPosX, 120 + 34);
}

TEST_F(Edit, ASelectionMovesEveryBoxItTouches) {
    // A client rectangle touching Cain's left edge (130), below Adam's box
    // (50 .. 63) and left of Zoe's.
    ASSERT_TRUE(moveSelection(c, t, {50, 64, 130, 250}, 5, 7));
    EXPECT_EQ(c.entry(3).iPosX, 235);
    EXPECT_EQ(c.entry(3).iPosY, 112);
    EXPECT_EQ(c.entry(1).iPosX, 200);
    EXPECT_EQ(c.entry(4).iPosX, 400);
    // Touching Zoe's top edge (client 250).
    ASSERT_TRUE(moveSelection(c, t, {290, 240, 310, 250}, 0, -7));
    EXPECT_EQ(c.entry(4).iPosY, 293);
    EXPECT_FALSE(moveSelection(c, t, {1000, 1000, 1010, 1010}, 5, 5));

    // Adam's group moves as one: Eve is not moved by herself but lined up.
    ASSERT_TRUE(moveSelection(c, t, {150, 40, 160, 50}, 10, 0));
    EXPECT_EQ(c.entry(1).iPosX, 210);
    EXPECT_EQ(c.entry(2).iPosX, 210 + 56 + kGap);
}

TEST_F(Edit, SpaceEditingShiftsBoxesRightOfOrBelowTheClick) {
    t.settings.iGridCols = 4;
    t.settings.iGridRows = 9;
    // Click at client x 130: Adam (client 100) stays, Cain's left edge (130)
    // is not right of it, Zoe (300) moves.
    ASSERT_TRUE(editSpace(c, t, {130, 0}, {.inh = true}));
    EXPECT_EQ(c.entry(1).iPosX, 200);
    EXPECT_EQ(c.entry(3).iPosX, 230);
    EXPECT_EQ(c.entry(4).iPosX, 404);
    EXPECT_EQ(c.entry(2).iPosX, 291) << "the wife stays lined up beside her husband";

    ASSERT_TRUE(editSpace(c, t, {0, 52}, {.dev = true}));  // Adam's top is 50, Cain's 55
    EXPECT_EQ(c.entry(1).iPosY, 100);
    EXPECT_EQ(c.entry(3).iPosY, 96);
    EXPECT_EQ(c.entry(2).iPosY, 100);
    EXPECT_FALSE(editSpace(c, t, {0, 0}, {}));
    EXPECT_FALSE(editSpace(c, t, {5000, 5000}, {.deh = true}));
}

TEST_F(Edit, TakingAWifeOffTheChartClosesHerHusbandsBox) {
    auto line = [](const Collection&, int id) { return "line " + std::to_string(id); };
    setcurid(c, ui, 2);
    takeOffChart(c, t, ui, 2, line);
    EXPECT_FALSE(c.entry(2).placed());
    EXPECT_EQ(c.entry(2).iPosX, 0);
    EXPECT_EQ(c.entry(1).iBoxWidth, 56);
    EXPECT_EQ(ui.listedIds(), std::vector<int>{2});
    EXPECT_EQ(ui.list[0].first, "line 2");
    EXPECT_EQ(ui.buttons[ID_BTN_LST], 1);
    EXPECT_EQ(c.iCurrent, 0);
}

TEST_F(Edit, FindCentresTheBoxWithinTheScrollRanges) {
    t.view.iHScrollMax = 1000;
    t.view.iVScrollMax = 1000;
    Point p = findScroll(c, t.view, 4);  // box (400, 300) 49 x 13, client 800 x 600
    EXPECT_EQ(p.x, 400 + 24 - 400);
    EXPECT_EQ(p.y, 300 + 6 - 300);
    p = findScroll(c, t.view, 1);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    c.entry(4).iPosX = 3000;
    c.entry(4).iPosY = 700;
    p = findScroll(c, t.view, 4);
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, 700 + 6 - 300);
}

TEST_F(Edit, ScalingMultipliesPositionsAndLinesUpTheWivesAgain) {
    scaleChart(c, t, 1.5);
    EXPECT_EQ(c.entry(1).iPosX, 300);
    EXPECT_EQ(c.entry(3).iPosY, 157);
    EXPECT_EQ(c.entry(2).iPosX, 300 + 56 + kGap);
}

}  // namespace

namespace {

using Drop = treetest::ChartTest;

// Writes a record for an entry made by the fixture, as loading would have.
void store(Collection& c, int id) {
    auto b = newRecordBuffer();
    PersonRecord r(*b);
    const PersonTableEntry& e = c.entry(id);
    r.setIId(int16_t(id));
    r.setForename(fieldText(e.szForename));
    r.setSurname(fieldText(e.szSurname));
    r.setCSex(e.cSex);
    r.setIHusband(e.iHusband);
    r.setIWifeSlot(e.iWifeSlot);
    r.setWFlags(e.wFlags);
    r.setLengthFromNotes(464);
    ASSERT_EQ(writekdf(c, *b, id), 1);
}

TEST_F(Drop, ADroppedPersonIsStoredAtTheChartPosition) {
    person(1, 'M', "Adam", "Ash");
    person(2, 'F', "Eve", "Ash");
    marry(1, 2);
    store(c, 1);
    store(c, 2);
    t.view.iHScrollPos = 40;
    t.view.iVScrollPos = 30;
    ASSERT_EQ(placeFromList(c, t, 1, {10, 20}), 1);
    EXPECT_TRUE(c.entry(1).placed());
    EXPECT_EQ(c.entry(1).iPosX, 50);
    EXPECT_EQ(c.entry(1).iPosY, 50);
    auto b = newRecordBuffer();
    ASSERT_EQ(readkdf(c, *b, 1), 1);
    EXPECT_EQ(PersonRecord(*b).iPosX(), 50) << "the record holds the position too";
    EXPECT_TRUE(PersonRecord(*b).wFlags() & PF_PLACED);

    // A wife dropped anywhere goes beside her placed husband.
    ASSERT_EQ(placeFromList(c, t, 2, {500, 500}), 1);
    EXPECT_EQ(c.entry(2).iPosX, 50 + 56 + kGap);
    EXPECT_EQ(c.entry(2).iPosY, 50);
    EXPECT_EQ(c.entry(1).iBoxWidth, 56 + kGap + 49);
}

}  // namespace
