/*
 * Checks the texts that describe a person in the linking and person lists, the splitting of such a
 * text back into its columns, the width of the list box, and the choice of persons for each
 * dialog. The link and unlink texts have the form name/birth/death/, and splitListItem() depends
 * on that form to find the two date columns. The store tests write persons with add() and then
 * build the texts from the collection, while the splitting and width tests need no collection.
 * Wording differs between the lists, so each builder is compared with literal text.
 */
#include "core/editing/list_items.h"

#include "core/editing/list_dialog.h"
#include "core/editing/parent_link.h"

#include "editing/family_fixture.h"

using namespace kh;

namespace {

struct ListItems : test::FamilyFixture {
    FixedDateSettings dates{1, "/"};
    BuiltinStrings strings;
};

TEST_F(ListItems, LinkTokensCarryQualifiersAndFallBackToBaptismAndBurial) {
    struct Case {
        DateValue birth, baptism, death, burial;
        // PF_BURIED decides the word for a burial date: with the flag it is "bur.", without it
        // "cr.". A death date hides both.
        uint16_t flags;
        const char* text;
    } cases[] = {
        {makeDate(1850, 0, DateCirca), 0, makeDate(1901, 3, 5), 0, PF_BURIED, "Smith, John (1)/b.c1850/d.1901/"},
        {0, makeDate(1851, 0, DateAfter), 0, makeDate(1902, 0, DateBefore), PF_BURIED,
         "Smith, John (1)/bap.aft 1851/bur.bef 1902/"},
        {0, 0, 0, makeDate(1902, 2, DateQuarter), 0, "Smith, John (1)/0/cr.1902/"},
        {0, 0, 0, 0, PF_BURIED, "Smith, John (1)/0/0/"},
        // The birth wins over the baptism, the death over the burial.
        {makeDate(1850, 1, 1), makeDate(1849, 0, 0), makeDate(1900, 0, 0), makeDate(1899, 0, 0), 0,
         "Smith, John (1)/b.1850/d.1900/"},
    };
    for (const Case& k : cases) {
        // Each round writes person 1 again with all four dates and the flags given, so nothing is
        // carried over from the case before.
        add(1, {.surname = "Smith",
                .forename = "John",
                .birth = k.birth,
                .baptism = k.baptism,
                .death = k.death,
                .burial = k.burial,
                .flags = k.flags});
        // A qualifier goes before the year, as in "c1850" or "aft 1851", while day, month and
        // quarter are dropped. A missing date becomes "0", so both columns are still there.
        EXPECT_EQ(linkListItem(c, 1, true, MiddleNone), k.text);
    }
}

TEST_F(ListItems, UnlinkPartsShowYearsOnlyAndStayEmptyWhenMissing) {
    add(1, {.surname = "Smith",
            .forename = "John",
            .baptism = makeDate(1851, 0, DateCirca),
            .burial = makeDate(1902, 4, 1),
            .flags = 0});
    // Here the circa mark is dropped, the baptism reads "bapt.", and the burial reads "bur."
    // although PF_BURIED is not set.
    EXPECT_EQ(unlinkListItem(c, 1, true, MiddleNone), "Smith, John (1)/bapt.1851/bur.1902/");
    add(2, {.surname = "Brown", .forename = "Ann", .death = makeDate(1910, 0, DateAfter)});
    // The missing birth leaves nothing between its two slashes, where the link text would have
    // "0". With false as the third argument the forename comes first.
    EXPECT_EQ(unlinkListItem(c, 2, false, MiddleNone), "Ann Brown (2)//d.1910/");
}

TEST_F(ListItems, PersonListLineUsesShortMonthDates) {
    add(1, {.surname = "Smith", .forename = "John", .birth = makeDate(1850, 3, 5), .death = makeDate(1901, 0, 0)});
    // The fifth argument decides whether the number follows the name; the next call passes true
    // and gets "(2)".
    EXPECT_EQ(personListLine(c, 1, true, MiddleNone, false, dates, strings), "Smith, John    b. Mar 5, 1850  d. 1901");
    add(2, {.surname = "Brown",
            .forename = "Ann",
            .baptism = makeDate(1851, 0, 0),
            .burial = makeDate(1902, 0, 0),
            .flags = 0});
    EXPECT_EQ(personListLine(c, 2, true, MiddleNone, true, dates, strings), "Brown, Ann (2)    bap. 1851  cre. 1902");
    add(3, {.surname = "Grey", .forename = "Tom", .burial = makeDate(1902, 0, 0)});
    // A missing birth leaves out its part and the spaces after it, so the burial follows the name
    // directly.
    EXPECT_EQ(personListLine(c, 3, true, MiddleNone, false, dates, strings), "Grey, Tom    bur. 1902");
}

TEST(ListItemSplit, SplitsFromTheRightAndKeepsTokenlessTextsWhole) {
    // The name itself holds a slash. Counting from the left would cut it after "Smith"; from the
    // right, the last two parts are the dates and the rest is the name.
    ListItemParts p = splitListItem("Smith/Jones, Ann (3)/b.c1850/0/");
    EXPECT_TRUE(p.hasTokens);
    EXPECT_EQ(p.name, "Smith/Jones, Ann (3)");
    EXPECT_EQ(p.birth, "b.c1850");
    EXPECT_EQ(p.death, "0");
    EXPECT_TRUE(linkTokenDrawn(p.birth));
    // Both "0" from the link lists and the empty part from the unlink list mean a missing date,
    // and neither is drawn.
    EXPECT_FALSE(linkTokenDrawn(p.death));

    // A text without slashes comes back whole as the name, with its outer spaces kept.
    p = splitListItem(" --Not Known-- ");
    EXPECT_FALSE(p.hasTokens);
    EXPECT_EQ(p.name, " --Not Known-- ");

    p = splitListItem("Ann Brown (2)//d.1910/");
    EXPECT_EQ(p.birth, "");
    EXPECT_EQ(p.death, "d.1910");
    EXPECT_FALSE(linkTokenDrawn(p.birth));
}

// The list box leaves a margin between the death column and the scroll bar
// whatever the names' width, bar width and frame.
TEST(LinkListBox, TheDeathColumnKeepsAMarginFromTheScrollBar) {
    struct Case {
        int widest, sample, scrollBar, frame, width;
    } cases[] = {
        {0, 0, 0, 0, 8},
        {120, 70, 16, 4, 120 + 140 + 2 + 6 + 16 + 4},
        {300, 84, 17, 2, 300 + 168 + 2 + 6 + 17 + 2},
        {35, 58, 20, 6, 35 + 116 + 2 + 6 + 20 + 6},
    };
    for (const Case& k : cases) {
        const LinkListColumns cols = linkListColumns(k.widest, k.sample);
        const int width = linkListBoxWidth(cols, k.scrollBar, k.frame);
        EXPECT_EQ(width, k.width) << k.widest << " " << k.sample;
        // In the second case the width is 288, less 16 for the scroll bar and 4 for the frame,
        // which leaves 268. The death column must then end at 264 or before.
        const int clientRight = width - k.scrollBar - k.frame;
        EXPECT_GE(clientRight - cols.deathEnd, 4) << k.widest;
    }
}

}  // namespace

// Who each linking list offers, in table order: one person of each kind.
TEST_F(ListItems, DialogLinesOfferThePersonsEachListTakes) {
    add(1, {.surname = "Smith", .forename = "John"});                                       // placed man
    add(2, {.surname = "Abel", .forename = "Ann", .sex = 'F', .husband = 1, .wifeSlot = 1});  // married woman
    add(3, {.surname = "Free", .forename = "Fay", .sex = 'F'});                              // unmarried woman
    add(4, {.surname = "Gone", .forename = "Gus", .flags = PF_PLACED | PF_DELETED});          // deleted
    add(5, {.surname = "Off", .forename = "Olga", .sex = 'F', .flags = 0});                   // off the chart
    add(6, {.surname = "Doe", .forename = "Sam", .sex = '?'});                                // unknown sex
    // Expected lines come from the same text builders as the dialogs, so these comparisons test
    // who is offered and in which order. The wording is checked by the last line of the test.
    auto lines = [&](std::initializer_list<int> ids, bool unlink = false) {
        PersonLines out;
        for (int id : ids) out.push_back({id, unlink ? unlinkListItem(c, id, true, MiddleNone) : linkListItem(c, id, true, MiddleNone)});
        return out;
    };
    // The entry for an unknown parent has id 0, which no person has, and comes before the persons
    // in both parent lists.
    const PersonLine notKnown{0, kNotKnownItem};
    const ParentDialogLines parents = parentDialogLines(c, true, MiddleNone);
    EXPECT_EQ(parents.children, lines({1, 2, 3, 6}));
    // Sam, whose sex is unknown, can be chosen as a child but as neither parent. A married woman
    // is still offered as a mother.
    PersonLines fathers = lines({1}), mothers = lines({2, 3});
    fathers.insert(fathers.begin(), notKnown);
    mothers.insert(mothers.begin(), notKnown);
    EXPECT_EQ(parents.fathers, fathers);
    EXPECT_EQ(parents.mothers, mothers);
    const MarriageDialogLines marriage = marriageDialogLines(c, true, MiddleNone);
    EXPECT_EQ(marriage.men, lines({1}));
    // Ann already has a husband, so Fay is the one woman left to marry.
    EXPECT_EQ(marriage.women, lines({3}));
    EXPECT_EQ(unlinkDialogLines(c, true, MiddleNone), lines({1, 2, 3, 6}, true));
    EXPECT_EQ(listDialogLines(c, ListFind, true, MiddleNone), lines({1, 2, 3, 6}));
    // The pedigree list also takes Olga, who is not placed on the chart; the deleted person stays
    // out here too.
    EXPECT_EQ(listDialogLines(c, ListPedigree, true, MiddleNone), lines({1, 2, 3, 5, 6}));
    EXPECT_EQ(parents.children[0].text, "Smith, John (1)/0/0/");
}
