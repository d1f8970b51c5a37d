/*
 * Checks how a child is tied to its parents on the chart, and which boxes move when that happens.
 * Every test starts from the same five people, makes its links through the link() helper and then
 * compares two copies of the result: the table entry from e() and the stored record from rec().
 * Both copies matter because a link has to reach each of them. Later links in a test build on
 * earlier ones, so the order of calls inside a test counts.
 */
#include "core/editing/parent_link.h"

#include "editing/family_fixture.h"

using namespace kh;

namespace {

// John (70 wide) at 100 with his wife Mary (70) beside him at 205; their
// daughter Ann (63) far away, married to Bob (63), who stands left of her.
struct Parents : test::FamilyFixture {
    TreeChart t;
    void SetUp() override {
        FamilyFixture::SetUp();
        // The gap of 35 and row pitch of 65 are the figures behind the expected positions below,
        // so changing them here means recalculating those.
        t.metrics.iHGap = 35;
        t.metrics.iRowPitch = 65;
        add(1, {.surname = "Smith", .forename = "John", .x = 100, .y = 50, .wifeSlot = 1});
        add(2, {.surname = "Smith", .forename = "Mary", .sex = 'F', .x = 205, .y = 50, .husband = 1, .wifeSlot = 1});
        add(3, {.surname = "Smith", .forename = "Ann", .sex = 'F', .x = 600, .y = 400, .husband = 4, .wifeSlot = 1});
        add(4, {.surname = "Brown", .forename = "Bob", .x = 502, .y = 400, .wifeSlot = 1});
        add(5, {.surname = "Smith", .forename = "Tom", .x = 300, .y = 300});  // 63 wide
        // A husband's width spans himself, the gap and his wife: 70 + 35 + 70 = 175. A father-only
        // link centres the child under this whole span.
        e(1).iBoxWidth = 70 + 35 + 70;
        e(4).iBoxWidth = 63 + 35 + 63;
    }
    // By default the child moves and the parents stay. The line settings are fixed to drawn and
    // solid, which is why the tests expect PF_SOLIDLINE without PF_NOSTROKE.
    LinkResult link(int child, int mother, int father, bool moveChild = true, bool moveParents = false) {
        ParentInput in;
        in.child = child;
        in.mother = mother;
        in.father = father;
        in.bNoStroke = false;
        in.bSolidLine = true;
        in.bMoveChild = moveChild;
        in.bMoveParents = moveParents;
        return linkParents(c, t, in, true);
    }
};

TEST_F(Parents, ChildUnderItsMotherInRecordAndTable) {
    LinkResult r = link(5, 2, 1);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(e(5).iMother, 2);
    EXPECT_EQ(e(5).iFather, 1);
    // Halves are integer divisions: 205 + 35 - 31 = 209.
    EXPECT_EQ(e(5).iPosX, 205 + 70 / 2 - 63 / 2) << "centred under the mother";
    EXPECT_EQ(e(5).iPosY, 50 + 65);
    EXPECT_EQ(c.iCurrent, 5);
    PersonRecord k = rec(5);
    EXPECT_EQ(k.iMother(), 2);
    EXPECT_EQ(k.iFather(), 1);
    EXPECT_EQ(k.wFlags() & (PF_NOSTROKE | PF_SOLIDLINE), PF_SOLIDLINE);
    EXPECT_EQ(e(5).wFlags & (PF_NOSTROKE | PF_SOLIDLINE), PF_SOLIDLINE);
}

TEST_F(Parents, FatherOnlyCentresUnderHisWholeSpanAndClearsTheMother) {
    ASSERT_EQ(link(5, 2, 1).result, 1);
    // A parent id of 0 means no such parent and erases the mother set by the first link, unlike
    // kKeepParent, which leaves her in place.
    ASSERT_EQ(link(5, 0, 1).result, 1);
    EXPECT_EQ(e(5).iMother, 0);
    EXPECT_EQ(rec(5).iMother(), 0);
    // His span is 175 wide, so the child lands at 100 + 87 - 31 = 156.
    EXPECT_EQ(e(5).iPosX, 100 + 175 / 2 - 63 / 2);
}

TEST_F(Parents, AMarriedDaughterTakesHerHusbandAlong) {
    ASSERT_EQ(link(3, 2, 1).result, 1);
    int x = 205 + 70 / 2 - 63 / 2;  // 209
    EXPECT_EQ(e(3).iPosX, x);
    EXPECT_EQ(e(3).iPosY, 115);
    // Ann moves by 209 - 600 = -391, which takes Bob to 111. His right edge is then 174, still one
    // gap of 35 left of her.
    EXPECT_EQ(e(4).iPosX, 502 + (x - 600)) << "moved by the distance she moved";
    EXPECT_EQ(e(4).iPosY, 115);
    EXPECT_EQ(e(4).iBoxWidth, 63 + 35 + 63);
}

TEST_F(Parents, ParentsOverTheChildBringTheMothersHusband) {
    ASSERT_EQ(link(5, 2, 1, false, true).result, 1);
    EXPECT_EQ(e(5).iPosX, 300) << "the child stays";
    // Parents brought to the child share its left edge and are not centred over it; only the row
    // differs, by one pitch.
    EXPECT_EQ(e(2).iPosX, 300);
    EXPECT_EQ(e(2).iPosY, 300 - 65);
    // John shifts by the same 95 as Mary, to 195, so the couple keep their distance.
    EXPECT_EQ(e(1).iPosX, 100 + (300 - 205));
    EXPECT_EQ(e(1).iPosY, 235);
    EXPECT_EQ(c.iCurrent, 0) << "setparnt leaves the current person";
}

TEST_F(Parents, FatherOnlyOverTheChildLinesUpHisWives) {
    ASSERT_EQ(link(5, 0, 1, false, true).result, 1);
    EXPECT_EQ(e(1).iPosX, 300);
    EXPECT_EQ(e(1).iPosY, 235);
    EXPECT_EQ(e(2).iPosX, 300 + 70 + 35);
    EXPECT_EQ(e(2).iPosY, 235);
}

TEST_F(Parents, RefusedChoices) {
    EXPECT_EQ(link(0, 2, 1).message, 20);
    EXPECT_EQ(link(5, 0, 0).message, 21);
    EXPECT_EQ(link(5, 2, 5).message, 22) << "the child as its own father";
    EXPECT_EQ(link(2, 2, 0).message, 22);
    // The call naming 5 as its own father also had a valid mother, so the refusal has to come
    // before anything is stored.
    EXPECT_EQ(e(5).iFather, 0);
    EXPECT_EQ(rec(5).iFather(), 0);
}

TEST_F(Parents, ChoosingAChildShowsItsParentsAndLines) {
    ParentChoice pc = parentChoiceFor(c, 5);
    EXPECT_TRUE(pc.bNoStroke) << "no parents yet";
    EXPECT_TRUE(pc.bSolidLine);
    ASSERT_EQ(link(5, 2, 1).result, 1);  // stroke drawn, solid
    pc = parentChoiceFor(c, 5);
    EXPECT_EQ(pc.mother, 2);
    EXPECT_EQ(pc.father, 1);
    EXPECT_TRUE(pc.motherListed);
    EXPECT_FALSE(pc.bNoStroke);
    EXPECT_TRUE(pc.bSolidLine);
}

TEST_F(Parents, AParentOffTheChartIsKeptNotLost) {
    ASSERT_EQ(link(5, 2, 1).result, 1);
    // Without PF_PLACED Mary is off the chart, but the child's link to her remains in table and
    // record.
    e(2).wFlags &= uint16_t(~PF_PLACED);
    ParentChoice pc = parentChoiceFor(c, 5);
    EXPECT_FALSE(pc.motherListed);
    EXPECT_TRUE(pc.fatherListed);
    ASSERT_EQ(link(5, kKeepParent, 1).result, 1);
    EXPECT_EQ(e(5).iMother, 2);
    EXPECT_EQ(rec(5).iMother(), 2);
    EXPECT_EQ(e(5).iPosX, 100 + 175 / 2 - 63 / 2) << "placed under the parent on the chart";
}

TEST_F(Parents, TheTableKeepsItsPlacedFlagWhateverTheRecordSays) {
    // Placed by a layout since the file was opened: the record does not know.
    e(5).wFlags |= PF_PLACED;
    // The record is overwritten with flags that lack PF_PLACED while the table entry has it, so
    // the two disagree before the link is made.
    auto b = record(5);
    PersonRecord(*b).setWFlags(PF_BURIED);
    ASSERT_EQ(writekdf(c, *b, 5), 1);
    ASSERT_EQ(link(5, 2, 1).result, 1);
    EXPECT_TRUE(e(5).placed());
    // The record keeps its own flags and gains the line flag; the table's PF_PLACED is not copied
    // into it.
    EXPECT_EQ(rec(5).wFlags(), PF_BURIED | PF_SOLIDLINE);
}

}  // namespace
