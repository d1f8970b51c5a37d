/*
 * Checks taking family links apart. unlinkPersons accepts two people in either order: it removes a
 * parent link itself, but for a couple it only names the wife, whose marriage is then ended by
 * separateWife. That second step clears her marriage, renumbers the later wives and closes the
 * space she leaves on the chart. Both work on table and stored records together, so the tests
 * compare the two and also make writes fail to see that nothing is left half changed.
 */
#include "core/editing/unlink.h"

#include "core/editing/separate.h"
#include "editing/family_fixture.h"

using namespace kh;

namespace {

struct Unlink : test::FamilyFixture {
    void SetUp() override {
        FamilyFixture::SetUp();
        add(1, {.surname = "Smith", .forename = "John", .wifeSlot = 1});
        add(2, {.surname = "Brown",
                .forename = "Ann",
                .sex = 'F',
                .death = makeDate(1900, 0, 0),
                .husband = 1,
                .wifeSlot = 1});
        // Tom has both parents, so removing one link can be seen to leave the other. Eve has no
        // links and serves for the pair that is not linked.
        add(3, {.surname = "Smith", .forename = "Tom", .mother = 2, .father = 1});
        add(4, {.surname = "Grey", .forename = "Eve", .sex = 'F'});
    }
};

TEST_F(Unlink, ChoicesThatAreMissingOrNotLinkedAreRefused) {
    EXPECT_EQ(unlinkPersons(c, 0, 2).message, 23);
    EXPECT_EQ(unlinkPersons(c, 3, 0).message, 23);
    EXPECT_EQ(unlinkPersons(c, 3, 3).message, 24) << "the same person twice";
    UnlinkResult r = unlinkPersons(c, 4, 1);
    EXPECT_EQ(r.message, 24);
    EXPECT_EQ(r.result, 0);
}

TEST_F(Unlink, ParentLinksGoInEitherOrderInTableAndRecord) {
    UnlinkResult r = unlinkPersons(c, 2, 3);  // mother first
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.message, 0);
    // 0 tells the caller that no marriage is involved and the work is finished.
    EXPECT_EQ(r.wifeToSeparate, 0);
    EXPECT_EQ(e(3).iMother, 0);
    EXPECT_EQ(e(3).iFather, 1) << "only the chosen pair's link goes";
    EXPECT_EQ(rec(3).iMother(), 0);
    r = unlinkPersons(c, 3, 1);  // child first
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(e(3).iFather, 0);
    EXPECT_EQ(rec(3).iFather(), 0);
}

TEST_F(Unlink, ACoupleIsHandedOnForTheWifeInEitherOrder) {
    // The first round leaves the couple married, so the second starts from the same state.
    for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 1}}) {
        UnlinkResult r = unlinkPersons(c, a, b);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.wifeToSeparate, 2);
        EXPECT_EQ(e(2).iHusband, 1) << "the marriage itself goes through the separate command";
    }
}

TEST_F(Unlink, APersonWhoIsItsOwnParentCanBeFreed) {
    add(5, {.surname = "Loop", .forename = "Lou", .sex = 'F', .mother = 5});
    // The same id twice is refused only when that person is not their own parent; compare the call
    // with 3 and 3 above, which gives message 24.
    UnlinkResult r = unlinkPersons(c, 5, 5);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(e(5).iMother, 0);
    EXPECT_EQ(rec(5).iMother(), 0);
}

TEST_F(Unlink, AFailedWriteChangesNothing) {
    c.pendingLimit = 0;  // nothing kept in memory: the write fails
    // Makes the first write fail. The table may change only once the record has been written, so
    // its link to the mother must still be there.
    files.failWrite = 1;
    UnlinkResult r = unlinkPersons(c, 3, 2);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(e(3).iMother, 2);
    files.failWrite = 0;
    EXPECT_EQ(rec(3).iMother(), 2);
    EXPECT_FALSE(errors.reports.empty());
}

// A placed husband at x 100 with three wives laid out beside him. Names are
// 7 pixels a character; the gap is 35.
struct Separate : test::FamilyFixture {
    static constexpr int kGap = 35;
    void SetUp() override {
        FamilyFixture::SetUp();
        add(1, {.surname = "Smith", .forename = "John", .x = 100, .y = 50, .wifeSlot = 3});       // 70 wide
        add(2, {.surname = "Abel", .forename = "Ann", .sex = 'F', .husband = 1, .wifeSlot = 1});  // 56
        add(3, {.surname = "Bell", .forename = "Bea", .sex = 'F', .husband = 1, .wifeSlot = 2});
        add(4, {.surname = "Cole", .forename = "Cat", .sex = 'F', .husband = 1, .wifeSlot = 3});
        for (int id : {2, 3, 4}) {
            auto b = record(id);
            PersonRecord r(*b);
            // The years differ, 1872 to 1874, so a test can tell whose marriage a record holds.
            r.setDate(Event::Marriage, makeDate(1870 + id, 0, 0));
            r.setPlace(Event::Marriage, "Church");
            r.setSource(Event::Divorce, "court");
            r.setDate(Event::Death, makeDate(1910, 0, 0));
            r.setPlace(Event::Death, "Leeds");
            ASSERT_EQ(writekdf(c, *b, id), 1);
            // The table has its own copy of some of these fields, such as the death date, and must
            // be brought in line with the record just written.
            ASSERT_EQ(settabid(c, *b, id, true), 1);
        }
        // As the tree lines them up.
        int x = 100 + 70;
        for (int id : {2, 3, 4}) {
            e(id).iPosX = int16_t(x + kGap);
            e(id).iPosY = 50;
            x += kGap + 56;
        }
        // 70 + 3 * 91 = 343, the span that shrinks by 91 for a placed wife who leaves.
        e(1).iBoxWidth = int16_t(70 + 3 * (56 + kGap));
    }
};

TEST_F(Separate, FirstOfThreeWivesOfAPlacedHusband) {
    ASSERT_EQ(separateWife(c, 2, kGap), 1);
    EXPECT_EQ(e(3).iWifeSlot, 1);
    EXPECT_EQ(e(4).iWifeSlot, 2);
    // Bea moves from 296 to 205 and Cat from 387 to 296, 91 each.
    EXPECT_EQ(e(3).iPosX, 205) << "moved left by her width and the gap";
    EXPECT_EQ(e(4).iPosX, 296);
    // The husband's slot is his number of wives, so it drops from 3 to 2.
    EXPECT_EQ(e(1).iWifeSlot, 2);
    EXPECT_EQ(e(1).iBoxWidth, 70 + 2 * 91);
    // The new span of 252 has to be used here: 100 + 252 + 35 = 387, clear of the two wives who
    // remain.
    EXPECT_EQ(e(2).iPosX, 100 + 252 + kGap) << "right of his remaining span";
    EXPECT_EQ(e(2).iHusband, 0);
    EXPECT_EQ(e(2).iWifeSlot, 0);
    // Whatever belongs to the marriage or divorce is cleared; her death stays.
    EXPECT_EQ(e(2).dtMarriage, 0u);
    EXPECT_EQ(e(2).dtDeath, makeDate(1910, 0, 0));

    // The records say the same, so a saved and reopened file agrees.
    EXPECT_EQ(rec(1).iWifeSlot(), 2);
    EXPECT_EQ(rec(3).iWifeSlot(), 1);
    EXPECT_EQ(rec(4).iWifeSlot(), 2);
    PersonRecord w = rec(2);
    EXPECT_EQ(w.iHusband(), 0);
    EXPECT_EQ(w.iWifeSlot(), 0);
    EXPECT_EQ(w.date(Event::Marriage), 0u);
    EXPECT_EQ(w.place(Event::Marriage), "");
    EXPECT_EQ(w.source(Event::Divorce), "");
    EXPECT_EQ(w.date(Event::Death), makeDate(1910, 0, 0));
    EXPECT_EQ(w.place(Event::Death), "Leeds");
    EXPECT_EQ(rec(3).date(Event::Marriage), makeDate(1873, 0, 0)) << "the others keep their marriages";
}

TEST_F(Separate, HusbandOffTheChartRenumbersWithoutMovingBoxes) {
    e(1).wFlags &= uint16_t(~PF_PLACED);
    // Taken before the call, since the point is that it leaves these three values alone when the
    // husband is not on the chart.
    int16_t width = e(1).iBoxWidth, x3 = e(3).iPosX, x2 = e(2).iPosX;
    ASSERT_EQ(separateWife(c, 2, kGap), 1);
    EXPECT_EQ(e(3).iWifeSlot, 1);
    EXPECT_EQ(e(4).iWifeSlot, 2);
    EXPECT_EQ(e(3).iPosX, x3);
    EXPECT_EQ(e(2).iPosX, x2);
    EXPECT_EQ(e(1).iBoxWidth, width);
    EXPECT_EQ(rec(1).iWifeSlot(), 2);
}

TEST_F(Separate, LastWifeMovesNobodyElse) {
    int16_t x2 = e(2).iPosX, x3 = e(3).iPosX;
    ASSERT_EQ(separateWife(c, 4, kGap), 1);
    // There is nobody after Cat to close up, so both earlier wives keep their places and numbers.
    EXPECT_EQ(e(2).iPosX, x2);
    EXPECT_EQ(e(3).iPosX, x3);
    EXPECT_EQ(e(3).iWifeSlot, 2);
    EXPECT_EQ(e(1).iWifeSlot, 2);
}

TEST_F(Separate, AWifeOffTheChartTookNoSpaceInHisSpan) {
    // Taken off the chart: his wives were lined up without her.
    e(2).wFlags &= uint16_t(~PF_PLACED);
    // These are the positions after closing up without Ann. Taking off her 91 a second time would
    // put Bea at 114 and shrink the span to 161.
    e(3).iPosX = 205;
    e(4).iPosX = 296;
    e(1).iBoxWidth = int16_t(70 + 2 * 91);
    ASSERT_EQ(separateWife(c, 2, kGap), 1);
    EXPECT_EQ(e(3).iPosX, 205);
    EXPECT_EQ(e(4).iPosX, 296);
    EXPECT_EQ(e(1).iBoxWidth, 70 + 2 * 91);
    // Her place in the numbering is still given up, even though no box moves.
    EXPECT_EQ(e(3).iWifeSlot, 1);
}

TEST_F(Separate, AWomanWithoutHusbandIsLeftAlone) {
    add(5, {.surname = "Grey", .forename = "Eve", .sex = 'F'});
    EXPECT_EQ(separateWife(c, 5, kGap), 0);
    // Nobody was added under 99; an unknown id gets the same answer as an unmarried woman.
    EXPECT_EQ(separateWife(c, 99, kGap), 0);
}

TEST_F(Separate, AFailedWriteRestoresEveryRecordAndTheTable) {
    int16_t x3 = e(3).iPosX;
    c.pendingLimit = 0;   // nothing kept in memory: the write fails
    // The third write is chosen so that two records are already changed when the failure comes,
    // and these have to be put back.
    files.failWrite = 3;  // later wives 3 and 4 are written, then the husband fails
    EXPECT_EQ(separateWife(c, 2, kGap), 0);
    // Failures are switched off again before the stored records are read back for comparison.
    files.failWrite = 0;
    EXPECT_EQ(e(3).iWifeSlot, 2);
    EXPECT_EQ(e(3).iPosX, x3);
    EXPECT_EQ(e(2).iHusband, 1);
    // Wives 3 and 4 had been written with slots 1 and 2, so reading 2 and 3 here shows that the
    // old records were restored.
    EXPECT_EQ(rec(3).iWifeSlot(), 2);
    EXPECT_EQ(rec(4).iWifeSlot(), 3);
    EXPECT_EQ(rec(1).iWifeSlot(), 3);
    EXPECT_EQ(rec(2).iHusband(), 1);
}

}  // namespace
