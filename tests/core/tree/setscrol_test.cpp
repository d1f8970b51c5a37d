/*
 * Checks selecting a person and laying out the tree chart against recording fakes with fixed text
 * sizes, so that positions can be worked out by hand. A typical test builds people, marries or
 * places them, calls one selection or layout function, then reads back the person table, the view
 * or the recorded user interface. Grid snapping, rectangle overlap and the nominal canvas need no
 * person table and are tested on their own. Chart positions rest on characters of 7 by 13 pixels
 * and a client area of 800 by 600.
 */
#include "tree/tree_fixture.h"
#include "core/tree/nominal_canvas.h"

using namespace kh;
using kh::treetest::ChartTest;

namespace {

using Current = ChartTest;

TEST_F(Current, NobodyEmptiesPaneTwoAndDisablesThePersonCommands) {
    person(1, 'M', "John", "Smith");
    // Person 1 is selected first so that the commands are on beforehand; an id the map has not
    // seen would read as false too.
    setcurid(c, ui, 1);
    setcurid(c, ui, 0);
    EXPECT_EQ(c.iCurrent, 0);
    EXPECT_EQ(ui.panes[2], "");
    for (int cmd : {1067, 1109, 1073, 1094}) EXPECT_FALSE(ui.commands[cmd]) << cmd;
    EXPECT_EQ(ui.buttons[ID_BTN_HID], 3);
    EXPECT_EQ(ui.buttons[ID_BTN_SEP], 3);
}

TEST_F(Current, FamilyGroupAndSeparateFollowSexAndMarriage) {
    person(1, 'M', "John", "Smith");
    person(2, 'F', "Mary", "Jones");
    person(3, 'F', "Ann", "Brown");
    person(4, 'M', "Bob", "Smith");
    marry(1, 2);
    marry(1, 3);
    struct Case {
        int id;
        bool familyGroup;
        int sep;
    } cases[] = {{1, false, 3} /* two wives */, {2, true, 1}, {4, true, 3}};
    for (const Case& k : cases) {
        setcurid(c, ui, k.id);
        EXPECT_EQ(c.iCurrent, k.id);
        EXPECT_EQ(ui.panes[2], std::to_string(k.id));
        EXPECT_TRUE(ui.commands[1067] && ui.commands[1073] && ui.commands[1094]);
        EXPECT_EQ(ui.buttons[ID_BTN_HID], 1);
        EXPECT_EQ(ui.commands[1109], k.familyGroup) << k.id;
        EXPECT_EQ(ui.buttons[ID_BTN_SEP], k.sep) << k.id;
    }
}

using Scroll = ChartTest;

TEST_F(Scroll, EmptyChartKeepsTheViewAndGivesTheClientSize) {
    person(1, 'M', "John", "Smith");  // not placed
    // A position other than zero shows that the view is left as it was, not reset.
    t.view.iHScrollPos = 40;
    setscrol(c, t, true);
    EXPECT_EQ(t.view.iHScrollPos, 40);
    EXPECT_EQ(t.view.iHScrollMax, 800);
    EXPECT_EQ(t.view.iVScrollMax, 600);
    EXPECT_EQ(c.entry(1).iPosX, 0);
}

TEST_F(Scroll, NormalisingShiftsToTheMarginAndMovesTheViewAlong) {
    person(1, 'M', "John", "Smith");
    person(2, 'F', "Mary", "Jones");
    person(3, 'F', "Gone", "Away");
    // The smallest x comes from person 1 and the smallest y from person 2, so the shift must use
    // the bounds of both live boxes.
    place(1, -100, 50);
    place(2, 300, -20);
    place(3, -5000, -5000).wFlags |= PF_DELETED;  // deleted boxes neither count nor move
    t.view.iHScrollPos = 30;
    t.view.iVScrollPos = 0;
    setscrol(c, t, true);
    // dx is 114 and dy is 59: person 1 lands on (14, 109), person 2 on (414, 39), and the view
    // follows to (144, 59).
    const int dx = 2 * 7 - (-100), dy = 2 * 13 + 13 - (-20);
    EXPECT_EQ(c.entry(1).iPosX, -100 + dx);
    EXPECT_EQ(c.entry(1).iPosY, 50 + dy);
    EXPECT_EQ(c.entry(2).iPosX, 300 + dx);
    EXPECT_EQ(c.entry(2).iPosY, -20 + dy);
    EXPECT_EQ(c.entry(3).iPosX, -5000);
    EXPECT_EQ(t.view.iHScrollPos, 30 + dx);
    EXPECT_EQ(t.view.iVScrollPos, dy);
    // Narrower and lower than the window: the ranges are the client size.
    EXPECT_EQ(t.view.iHScrollMax, 800);
    EXPECT_EQ(t.view.iVScrollMax, 600);
}

TEST_F(Scroll, ViewShiftedUpIsHeldAtZeroAndWideChartsGetAnEighthLess) {
    person(1, 'M', "John", "Smith");
    person(2, 'M', "Bob", "Smith");
    place(1, 500, 500);
    place(2, 2000, 1500);
    t.view.iHScrollPos = 100;
    setscrol(c, t, true);  // shift (14 - 500, 39 - 500)
    // The shift is (-486, -461); the view would go from 100 to -386 and stops at 0.
    EXPECT_EQ(t.view.iHScrollPos, 0);
    // Person 2 ends at (1514, 1039), which less 100 and 75 gives ranges of 1414 and 964.
    EXPECT_EQ(t.view.iHScrollMax, 2000 + 14 - 500 - 800 / 8);
    EXPECT_EQ(t.view.iVScrollMax, 1500 + 39 - 500 - 600 / 8);
    setscrol(c, t, false);  // nothing moves without normalising
    EXPECT_EQ(c.entry(1).iPosX, 14);
}

TEST_F(Scroll, NormalisingSnapsToTheGridWhenSnappingIsOn) {
    person(1, 'M', "John", "Smith");
    person(2, 'M', "Bob", "Smith");
    place(1, 0, 0);
    place(2, 25, 40);
    t.settings.bSnapToGrid = true;
    // These steps replace the fixture's 7 and 13. The margin stays at 14 and 39, so it does not
    // come from the grid step.
    t.metrics.iGridStepX = 10;
    t.metrics.iGridStepY = 10;
    setscrol(c, t, true);             // shift (14, 39)
    EXPECT_EQ(c.entry(1).iPosX, 10);  // 14: remainder 4 not above 5
    EXPECT_EQ(c.entry(1).iPosY, 40);  // 39: remainder 9
    // Snapping follows the shift: 25 + 14 = 39 goes to 40. Snapped first, 25 would become 20 and
    // end at 34.
    EXPECT_EQ(c.entry(2).iPosX, 40);  // 39
    EXPECT_EQ(c.entry(2).iPosY, 80);  // 79
}

// A remainder rounds up only when above half the step: with step 10, 15 goes to 10 and 16 to 20. A
// step of 0 returns the value unchanged.
TEST(Snap, NearestMultipleWithHalvesDown) {
    struct Case {
        int v, step, want;
    } cases[] = {{0, 7, 0},    {3, 7, 0},     {4, 7, 7},      {10, 10, 10}, {15, 10, 10},
                 {16, 10, 20}, {-4, 10, -10}, {-16, 10, -20}, {5, 0, 5}};
    for (const Case& k : cases) EXPECT_EQ(snapToGrid(k.v, k.step), k.want) << k.v << " step " << k.step;
}

using Wives = ChartTest;

TEST_F(Wives, SlotsLineUpRightOfTheHusbandSkippingAMissingWife) {
    person(1, 'M', "John", "Smith");  // 10 characters
    person(2, 'F', "Ann", "A");
    person(3, 'F', "Beth", "B");
    person(4, 'F', "Cleo", "C");
    marry(1, 2);
    marry(1, 3);
    marry(1, 4);
    place(1, 100, 200);
    place(2, 0, 0);
    place(4, 900, 900);  // slot 2 (Beth) is off the chart
    setwives(c, 1, kGap);
    const int john = width("John Smith"), ann = width("Ann A"), cleo = width("Cleo C");
    // With names 70, 35 and 42 wide and gaps of 35, Ann goes to x 205 and Cleo to 275, whatever
    // positions they had.
    EXPECT_EQ(c.entry(2).iPosX, 100 + john + kGap);
    EXPECT_EQ(c.entry(2).iPosY, 200);
    EXPECT_EQ(c.entry(4).iPosX, 100 + john + kGap + ann + kGap) << "slot 3 follows slot 1";
    EXPECT_EQ(c.entry(4).iPosY, 200);
    EXPECT_FALSE(c.entry(3).placed());
    // The husband's box grows to span the row: 217 wide, from x 100 to 317, where Cleo's name
    // ends.
    EXPECT_EQ(c.entry(1).iBoxWidth, john + ann + cleo + 2 * kGap);

    // A wife numbered by a running pedigree is lined up and placed too.
    c.entry(3).lAhnenNo = 5;
    // His box is already 217 wide here, so the row must start from his measured name; otherwise a
    // repeated call would push the wives further right.
    setwives(c, 1, kGap);
    EXPECT_TRUE(c.entry(3).placed());
    EXPECT_EQ(c.entry(3).iPosX, 100 + john + kGap + ann + kGap);
}

TEST_F(Wives, AnUnplacedHusbandIsLeftAlone) {
    person(1, 'M', "John", "Smith");
    person(2, 'F', "Ann", "A");
    marry(1, 2);
    place(2, 7, 8);
    // His name would measure 70, so a recalculated box would show.
    c.entry(1).iBoxWidth = 1;
    setwives(c, 1, kGap);
    EXPECT_EQ(c.entry(2).iPosX, 7);
    EXPECT_EQ(c.entry(1).iBoxWidth, 1);
}

// Edges are inclusive: next to a right edge of 10, a rectangle starting at 10 overlaps and one
// starting at 11 does not. Each pair is tried both ways round.
TEST(Overlap, TouchingEdgesOverlap) {
    Rect a{0, 0, 10, 10};
    struct Case {
        Rect b;
        int want;
    } cases[] = {{{10, 0, 20, 10}, 1},   {{11, 0, 20, 10}, 0},  {{0, 10, 10, 20}, 1}, {{0, 11, 10, 20}, 0},
                 {{-10, -10, -1, 5}, 0}, {{-10, -10, 0, 0}, 1}, {{2, 2, 3, 3}, 1}};
    for (const Case& k : cases) {
        EXPECT_EQ(RectsOverlap(a, k.b), k.want) << k.b.left << "," << k.b.top;
        EXPECT_EQ(RectsOverlap(k.b, a), k.want);
    }
}

}  // namespace

// Without a display names are measured in Arial's own advance widths at
// the font's pixel height (the program's default fonts at 96 dots per inch).
TEST(NominalTreeCanvas, MeasuresArialAtItsPixelHeight) {
    NominalTreeCanvas bold(13, true), regular(13, false);
    EXPECT_EQ(bold.textExtent("Anne").cx, 9 + 8 + 8 + 7);
    EXPECT_EQ(regular.textExtent("Anne").cx, 9 + 7 + 7 + 7);
    EXPECT_EQ(regular.textExtent("Jos\xE9 Mu\xF1oz").cx, regular.textExtent("Jose Munoz").cx)
        << "accents as their letters";
    EXPECT_EQ(regular.textExtent("").cx, 0);
    EXPECT_EQ(regular.textExtent("W").cy, 15);

    DataFileState st;
    setDefaultFonts(st, 96);
    TreeMetrics m = nominalTreeMetrics(st);
    // The same proportions as the fixture's kPitch and kGap: five name lines and five average
    // characters.
    EXPECT_EQ(m.iRowPitch, 5 * 15);
    EXPECT_EQ(m.iHGap, 5 * NominalTreeCanvas(st.lfName).fontMetrics().aveCharWidth);
    EXPECT_EQ(m.iDateLineHt, 11) << "the 8-point date font";
}
