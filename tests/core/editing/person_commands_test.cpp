/*
 * Exercises adding, cancelling, deleting, restoring and editing a person as the window's commands
 * do it. The collection comes from the fixture, and ListUi stands in for the window by remembering
 * what it was told. Adding runs in two steps, a begin that hands out an id and an empty record and
 * a finish that stores it, and cancelling replaces the second step. Tests look at the table, the
 * stored record and the counters, because a command has to keep them in agreement.
 */
#include "core/editing/person_commands.h"

#include <map>

#include "editing/family_fixture.h"

using namespace kh;

namespace {

// Remembers what the commands told the window.
struct ListUi : NullUi {
    // Each map is keyed by id and holds the last value sent, so a test sees the final state and
    // not the number of calls.
    std::map<int, std::string> personList;
    std::map<int, int> buttons;
    std::map<int, bool> commands;
    void addToPersonList(std::string_view line, int id) override { personList[id] = std::string(line); }
    void setButtonState(int id, int state) override { buttons[id] = state; }
    void enableCommand(int id, bool on) override { commands[id] = on; }
};

struct Commands : test::FamilyFixture {
    TreeChart t;
    ListUi ui;
    void SetUp() override {
        FamilyFixture::SetUp();
        t.metrics.iHGap = 35;
        // The scroll position is the visible corner of the chart. A new box is expected 25 further
        // in on both axes: 300 + 25 = 325 and 40 + 25 = 65.
        t.view.iHScrollPos = 300;
        t.view.iVScrollPos = 40;
    }
    // Runs Add Person with the dialog's OK on the given names.
    int addPerson(const char* surname, bool toList) {
        NewPerson np = beginAddPerson(c);
        EXPECT_TRUE(np.rec);
        // Returns 0 when no record was handed out, since the lines below write straight into it.
        if (!np.rec) return 0;
        PersonRecord r(*np.rec);
        EXPECT_EQ(r.wFlags(), PF_BURIED);
        r.setSurname(surname);
        r.setForename("Kim");
        r.setCSex('F');
        // 464 is the length of a record without notes, and the first test expects to read it back
        // as iLength.
        r.setLengthFromNotes(464);
        // The word in front of the name proves that the list shows what this callback returns and
        // not a text made elsewhere.
        auto line = [](const Collection& cc, int id) { return "line " + getname(cc, id, true, MiddleNone, false); };
        EXPECT_EQ(finishAddPerson(c, t, ui, *np.rec, toList, line), 1);
        return np.id;
    }
};

TEST_F(Commands, AddedPersonGoesOnTheVisibleCornerAndBecomesCurrent) {
    int id = addPerson("Lee", false);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(c.iMaxId, 1);
    EXPECT_EQ(c.iPersons, 1);
    EXPECT_TRUE(e(1).placed());
    EXPECT_EQ(e(1).iPosX, 325);
    EXPECT_EQ(e(1).iPosY, 65);
    EXPECT_EQ(c.iCurrent, 1);
    EXPECT_EQ(rec(1).iPosX(), 325);
    EXPECT_EQ(rec(1).iLength(), 464);
    EXPECT_TRUE(ui.personList.empty());
}

TEST_F(Commands, AddedPersonGoesToTheListWhenAsked) {
    int id = addPerson("Lee", true);
    // Someone sent to the list has no place on the chart yet, so the position stays 0 and the
    // person does not become current.
    EXPECT_FALSE(e(id).placed());
    EXPECT_EQ(e(id).iPosX, 0);
    EXPECT_EQ(ui.personList[id], "line Lee, Kim");
    EXPECT_EQ(ui.buttons[ID_BTN_LST], 1);
    EXPECT_EQ(c.iCurrent, 0);
}

TEST_F(Commands, CancelledAddLeavesNoCurrentPersonAndEditDisabled) {
    addPerson("Lee", false);
    NewPerson np = beginAddPerson(c);
    // The id is only proposed at this point. Until the finish step runs, the highest id and the
    // person count stay at 1.
    EXPECT_EQ(np.id, 2);
    cancelAddPerson(c, ui);
    EXPECT_EQ(c.iCurrent, 0);
    EXPECT_FALSE(ui.commands[1067]);
    EXPECT_EQ(c.iMaxId, 1) << "nothing was stored";
    EXPECT_EQ(c.iPersons, 1);
}

TEST_F(Commands, NoAddAbove31998EvenWithFreeIds) {
    add(31998, {.surname = "A", .forename = "B"});
    // The highest id in use decides, not the number of free ones: 31998 still leaves room for one
    // more, 31999 does not.
    EXPECT_TRUE(canAddPerson(c));
    add(31999, {.surname = "A", .forename = "C"});
    EXPECT_FALSE(canAddPerson(c));
    EXPECT_EQ(e(5).wFlags, PF_DELETED) << "ids below are free";
}

TEST_F(Commands, WhoMayBeDeleted) {
    add(1, {.surname = "Smith", .forename = "John", .wifeSlot = 1});
    add(2, {.surname = "Smith", .forename = "Mary", .sex = 'F', .husband = 1, .wifeSlot = 1});
    add(3, {.surname = "Smith", .forename = "Tom", .mother = 2});
    add(4, {.surname = "Grey", .forename = "Eve", .sex = 'F'});
    add(5, {.surname = "Grey", .forename = "Ann", .sex = 'F'});
    add(6, {.surname = "Grey", .forename = "Kid", .father = 5});
    add(7, {.surname = "Grey", .forename = "Bo", .father = 99});  // a damaged link still counts
    // Only Eve has no link in either direction. John and Mary are married, Tom has a mother, Ann
    // is named as a parent by Kid, and Bo points to 99.
    EXPECT_EQ(deletablePersons(c), (std::vector<int>{4}));
    e(6).wFlags |= PF_DELETED;  // linked only to a deleted person
    EXPECT_EQ(deletablePersons(c), (std::vector<int>{4, 5}));
    for (int id = 1; id <= 7; ++id) EXPECT_EQ(mayBeDeleted(c, id), id == 4 || id == 5) << id;
    EXPECT_EQ(deletePerson(c, t, ui, 1), 0) << "a husband is refused";
    EXPECT_FALSE(e(1).deleted());
}

TEST_F(Commands, DeleteAndRestoreKeepEveryField) {
    for (int i = 1; i <= 9; ++i) add(i, {.surname = "Smith", .forename = "P" + std::to_string(i), .x = 10 * i});
    c.iCurrent = 5;
    // A copy and not a reference, so the values from before the deletion are still there to
    // compare with after the restore.
    PersonTableEntry before = e(5);
    EXPECT_TRUE(restorablePersons(c).empty());
    ASSERT_EQ(deletePerson(c, t, ui, 5), 1);
    EXPECT_TRUE(e(5).deleted());
    EXPECT_EQ(c.iCurrent, 0);
    EXPECT_EQ(c.iPersons, 8);
    // Id 5 stays reserved so that the person can be restored under it, and the next new id follows
    // the highest one, 9.
    EXPECT_EQ(newtabid(c), 10) << "a deleted person's id is not handed out before a save";
    EXPECT_EQ(restorablePersons(c), (std::vector<int>{5}));
    ASSERT_EQ(restorePerson(c, t, 5), 1);
    EXPECT_EQ(c.iPersons, 9);
    EXPECT_EQ(e(5).wFlags, before.wFlags);
    EXPECT_EQ(e(5).iPosX, before.iPosX);
    EXPECT_EQ(fieldText(e(5).szForename), "P5");
    EXPECT_EQ(rec(5).forename(), "P5");
    EXPECT_EQ(restorePerson(c, t, 5), 0) << "only deleted persons";
}

TEST_F(Commands, EditKeepsTheChartFlagsAndLinesUpTheWivesAgain) {
    add(1, {.surname = "Smith", .forename = "John", .x = 100, .y = 50, .wifeSlot = 1});
    add(2, {.surname = "Smith", .forename = "Mary", .sex = 'F', .x = 205, .y = 50, .husband = 1, .wifeSlot = 1});
    e(1).iBoxWidth = 70 + 35 + 70;
    // The husband's record was read from the store; the chart placed him since.
    auto b = record(1);
    PersonRecord r(*b);
    r.setWFlags(PF_BURIED);
    r.setForename("Jonathan");  // 14 characters: 98 wide
    e(1).wFlags = PF_PLACED | PF_SOLIDLINE | PF_BURIED;
    r.setWFlags(0);  // the dialog chose cremation
    ASSERT_EQ(finishEditPerson(c, t, *b), 1);
    // Burial or cremation is taken from the edited record, while placement and line style are kept
    // from the table. Copying the record's flags whole would take him off the chart.
    EXPECT_EQ(e(1).wFlags, PF_PLACED | PF_SOLIDLINE);
    // His longer name pushes Mary from 205 to 233 and widens the span from 175 to 203.
    EXPECT_EQ(e(2).iPosX, 100 + 98 + 35);
    EXPECT_EQ(e(1).iBoxWidth, 98 + 35 + 70);
    EXPECT_EQ(rec(1).forename(), "Jonathan");

    // Editing the wife lines up her husband's group.
    auto w = record(2);
    PersonRecord(*w).setForename("Maryanne");  // 14 characters
    ASSERT_EQ(finishEditPerson(c, t, *w), 1);
    // The group now measures 98 + 35 + 98 = 231, although only the wife's record was passed in.
    EXPECT_EQ(e(1).iBoxWidth, 98 + 35 + 98);
}

}  // namespace
