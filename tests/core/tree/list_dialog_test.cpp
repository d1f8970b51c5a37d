#include "core/editing/list_dialog.h"
#include "tree/tree_fixture.h"

using namespace kh;

namespace {

using ListDialog = treetest::ChartTest;

TEST_F(ListDialog, EachModeListsItsPersons) {
    person(1, 'M', "Adam", "Ash");    // husband of 2
    person(2, 'F', "Eve", "Ash");     // wife
    person(3, 'M', "Cain", "Ash");    // child of 1 and 2
    person(4, 'M', "Lone", "Wolf");   // no links
    person(5, 'M', "Dead", "Dad");    // deleted father of 6
    person(6, 'F', "Only", "Child");  // her only link is to a deleted person... as a child
    person(7, 'M', "Gone", "Away");   // deleted, with a surname
    person(8, 'M', "", "");           // deleted, a free entry
    person(9, 'M', "Old", "Dad");     // father of the deleted 10
    person(10, 'F', "Lost", "Girl");
    marry(1, 2);
    parents(3, 2, 1);
    parents(6, 0, 5);
    parents(10, 0, 9);
    for (int id : {5, 7, 8, 10}) c.entry(id).wFlags |= PF_DELETED;
    place(1, 0, 0);
    place(4, 0, 0);

    EXPECT_EQ(listDlgPersons(c, ListDelete), (std::vector<int>{4, 9}))
        << "9 is named only by a deleted child; 6 has a father recorded";
    EXPECT_EQ(listDlgPersons(c, ListPedigree), (std::vector<int>{1, 2, 3, 4, 6, 9}));
    EXPECT_EQ(listDlgPersons(c, ListDescendants), listDlgPersons(c, ListPedigree));
    EXPECT_EQ(listDlgPersons(c, ListFind), (std::vector<int>{1, 4}));
    EXPECT_EQ(listDlgPersons(c, ListRestore), (std::vector<int>{5, 7, 10}));
    EXPECT_EQ(listDlgCaption(ListDelete), 9);
    EXPECT_EQ(listDlgCaption(ListDescendants), 55);
    EXPECT_EQ(listDlgCaption(ListFind), 11);
    EXPECT_EQ(listDlgCaption(ListPedigree), 27);
    EXPECT_EQ(listDlgCaption(ListRestore), 10);
}

TEST(TypedPerson, WordsInAnyOrderAndCaseOrTheNumber) {
    const std::vector<std::pair<int, std::string>> items = {
        {5, "Bront\xEB, Charlotte (5)"}, {8, "Bront\xEB, Anne (8)"}, {18, "Nicholls, Arthur (18)"}};
    EXPECT_EQ(matchTypedPerson(items, "anne"), 8);
    EXPECT_EQ(matchTypedPerson(items, "Anne BRONT\xCB"), 8);  // the capital e with diaeresis too
    EXPECT_EQ(matchTypedPerson(items, "  bront  "), 5);       // the first that holds it
    EXPECT_EQ(matchTypedPerson(items, "8"), 8);
    EXPECT_EQ(matchTypedPerson(items, "(18)"), 18);
    EXPECT_EQ(matchTypedPerson(items, "1"), 0) << "a number names a person, not part of one";
    EXPECT_EQ(matchTypedPerson(items, "emily"), 0);
    EXPECT_EQ(matchTypedPerson(items, ""), 0);
}

}  // namespace
