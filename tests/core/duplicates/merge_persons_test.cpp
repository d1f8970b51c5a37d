// Merging two persons: every link moves to the one kept, every field and
// note survives, and a merge that cannot be made changes nothing.
#include <gtest/gtest.h>

#include "core/dates/date.h"
#include "core/duplicates/merge_persons.h"
#include "editing/family_fixture.h"

namespace kh::test {
namespace {

// The tests look at links in two places, the stored record through rec() and the table entry
// through e(), because a merge has to change both alike. The chart and the user interface are
// there because mergePersons() takes them.
struct MergePersons : FamilyFixture {
    TreeChart t;
    NullUi ui;

    // Reads the stored record, changes it through a view and writes it back, so the fields that
    // add() wrote stay as they were.
    void setNotes(int id, const std::string& notes) {
        auto b = record(id);
        PersonRecord r(*b);
        r.setNotes(notes);
        // Comes after setNotes(), since the length is worked out from the notes now in the record.
        r.setLengthFromNotes(464);
        ASSERT_EQ(writekdf(c, *b, id), 1);
    }

    // Every stored record and entry except those of the persons named.
    std::string snapshot(std::initializer_list<int> except = {}) {
        std::string out;
        for (int id = 1; id <= c.iMaxId; ++id) {
            if (std::find(except.begin(), except.end(), id) != except.end()) continue;
            auto b = record(id);
            // The bytes compared end with the notes, 462 plus their length. Whatever follows in
            // the buffer is left out, so leftovers there cannot make equal records look different.
            out.append(reinterpret_cast<const char*>(b->bytes.data()), 462 + PersonRecord(*b).notes().size());
            const PersonTableEntry& e = c.entry(id);
            // The commas keep neighbouring numbers apart: without them mother 1 with father 23
            // would read like mother 12 with father 3. Of the entry, the flags and links are
            // compared, but not names, dates or positions.
            out += std::to_string(e.wFlags) + "," + std::to_string(e.iMother) + "," + std::to_string(e.iFather) + "," +
                   std::to_string(e.iHusband) + "," + std::to_string(e.iWifeSlot) + ";";
        }
        return out;
    }

    MergeResult merge(int keep, int other) {
        return mergePersons(c, t, ui, keep, other, defaultMergeChoices(c, keep, other));
    }
};

// Keep 1 (John, wife 3) and other 2 (John again, wives 4 and 5; father 6).
// Child 7 of 1 and 3; child 8 of 2 and 4; child 9 of 2 and 5.
//
//        6 Adam
//          |
//   1 John = 3 Ann        2 John = 4 Beth, = 5 Cath
//          |                     |         |
//        7 Carl                8 Dora    9 Eve
TEST_F(MergePersons, MovesEveryLinkAndKeepsTheOrderOfWives) {
    add(6, {"Smith", "Adam", 'M'});
    // The last number is the wife slot. For a man it is the count of his wives, here 1; for a
    // woman it is her place among her husband's wives.
    add(1, {"Smith", "John", 'M', makeDate(1850, 0, 0), 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 0, 0, 1});
    add(2, {"Smith", "John", 'M', makeDate(1850, 3, 4), 0, makeDate(1920, 0, DateCirca), 0, PF_BURIED | PF_PLACED, 0, 0,
            0, 6, 0, 2});
    add(3, {"Jones", "Ann", 'F', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 0, 1, 1});
    add(4, {"Brown", "Beth", 'F', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 0, 2, 1});
    add(5, {"Green", "Cath", 'F', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 0, 2, 2});
    add(7, {"Smith", "Carl", 'M', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 3, 1});
    add(8, {"Smith", "Dora", 'F', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 4, 2});
    add(9, {"Smith", "Eve", 'F', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 5, 2});
    setNotes(1, "Farmer at Leeds.");
    setNotes(2, "Emigrated 1880.");
    // Leaves out the two Johns and those whose links must move, wives 4 and 5 and children 8 and
    // 9. Adam, Ann and Carl remain, and none of their links point to person 2.
    const std::string untouched = snapshot({1, 2, 4, 5, 8, 9});

    MergeResult r = merge(1, 2);
    ASSERT_EQ(r.result, 1) << r.message;
    EXPECT_EQ(r.moved.size(), 5u);  // father, two wives, two children

    // The more precise birth, the death only the other had, both notes.
    PersonRecord k = rec(1);
    EXPECT_EQ(k.date(Event::Birth), makeDate(1850, 3, 4));
    EXPECT_EQ(k.date(Event::Death), makeDate(1920, 0, DateCirca));
    EXPECT_EQ(k.notes(), "Farmer at Leeds.\r\n\r\nEmigrated 1880.");
    EXPECT_EQ(k.iFather(), 6);
    // One wife of his own and two brought by the other make three.
    EXPECT_EQ(k.iWifeSlot(), 3);
    // Ann stays first; Beth and Cath follow in their order.
    for (auto [wife, slot] : {std::pair(3, 1), std::pair(4, 2), std::pair(5, 3)}) {
        // The places of the moved wives go on from the kept man's count of 1: Beth goes from 1 to
        // 2, Cath from 2 to 3.
        EXPECT_EQ(rec(wife).iHusband(), 1) << wife;
        EXPECT_EQ(rec(wife).iWifeSlot(), slot) << wife;
        EXPECT_EQ(e(wife).iHusband, 1) << wife;
        EXPECT_EQ(e(wife).iWifeSlot, slot) << wife;
    }
    for (int child : {7, 8, 9}) {
        EXPECT_EQ(rec(child).iFather(), 1) << child;
        EXPECT_EQ(e(child).iFather, 1) << child;
    }
    EXPECT_EQ(e(1).iWifeSlot, 3);
    EXPECT_EQ(e(1).iFather, 6);
    // The other is deleted without links, so that Restore brings back no
    // second husband of the wives.
    EXPECT_TRUE(e(2).deleted());
    EXPECT_EQ(rec(2).iFather(), 0);
    EXPECT_EQ(rec(2).iWifeSlot(), 0);
    // The deleted record loses its links but keeps its own notes, not the merged text.
    EXPECT_EQ(rec(2).notes(), "Emigrated 1880.");
    // Nobody else changed but the links that moved.
    EXPECT_EQ(snapshot({1, 2, 4, 5, 8, 9}), untouched);
}

TEST_F(MergePersons, AWifeMarriedInBothKeepsOnePlaceBesideHerHusband) {
    add(1, {"Smith", "John", 'M', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 0, 0, 3});
    add(2, {"Jones", "Ann", 'F', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 0, 1, 1});
    add(3, {"Jones", "Ann", 'F', makeDate(1852, 0, 0), 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 0, 1, 2});
    add(4, {"Green", "Cath", 'F', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 0, 1, 3});
    // Both women are wives of person 1, in places 1 and 2, so the merge removes one marriage
    // rather than adding one.
    ASSERT_EQ(merge(2, 3).result, 1);
    // The husband's count falls from 3 to 2, and Cath closes the gap by moving from place 3 to 2.
    // A count or place left behind would point to a wife who is gone.
    EXPECT_EQ(rec(1).iWifeSlot(), 2);
    EXPECT_EQ(e(1).iWifeSlot, 2);
    EXPECT_EQ(rec(2).iWifeSlot(), 1);
    EXPECT_EQ(rec(4).iWifeSlot(), 2);
    EXPECT_EQ(e(4).iWifeSlot, 2);
    EXPECT_EQ(rec(2).date(Event::Birth), makeDate(1852, 0, 0));

    // A wife merged into an unmarried woman brings her marriage along.
    add(5, {"Green", "Cath", 'F'});
    // PersonRecord is a view of the buffer, so setDate() changes the bytes that the next statement
    // writes to the store.
    auto b = record(4);
    PersonRecord(*b).setDate(Event::Marriage, makeDate(1875, 6, 1));
    ASSERT_EQ(writekdf(c, *b, 4), 1);
    ASSERT_EQ(merge(5, 4).result, 1);
    EXPECT_EQ(rec(5).iHusband(), 1);
    // She takes over the place that person 4 held, so the husband's order of wives does not
    // change.
    EXPECT_EQ(rec(5).iWifeSlot(), 2);
    EXPECT_EQ(rec(5).date(Event::Marriage), makeDate(1875, 6, 1));
}

TEST_F(MergePersons, RefusesWhatCannotBeOnePersonAndChangesNothing) {
    add(1, {"Smith", "Adam", 'M'});
    add(2, {"Smith", "Abel", 'M'});
    add(3, {"Smith", "John", 'M', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 1});
    add(4, {"Smith", "John", 'M', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 2});
    add(5, {"Smith", "Joan", 'F', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 0, 3, 1});
    add(6, {"Smith", "Joan", 'F', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 0, 4, 1});
    add(7, {"Smith", "John", 'M', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 3});
    // The sex 'U' keeps the pair 7 and 8 clear of the refusal for a man and a woman, so that the
    // marriage between them is what stops the merge.
    add(8, {"Smith", "Jo", 'U', 0, 0, 0, 0, PF_BURIED | PF_PLACED, 0, 0, 0, 0, 7, 1});
    // The wife counts go into the table entries alone, and before the snapshot, so they are part
    // of the state that must stay unchanged.
    e(3).iWifeSlot = 1;
    e(4).iWifeSlot = 1;
    e(7).iWifeSlot = 1;
    // Each text fits by itself, but the two together make 40000 characters, more than the 32034
    // allowed. Persons 1 and 2 are both men without parents or wives, so no other refusal comes
    // first.
    setNotes(1, std::string(20000, 'a'));
    setNotes(2, std::string(20000, 'b'));
    const std::string before = snapshot();
    struct {
        int keep, other;
        const char* says;
    } cases[] = {
        {3, 4, "different fathers (1 Adam Smith and 2 Abel Smith)"},
        {5, 6, "different husbands"},
        {3, 5, "is a man and"},
        {7, 8, "are husband and wife"},
        {3, 7, "ancestor and descendant"},
        {1, 2, "would be longer than 32034 characters"},
        {3, 3, "cannot be merged with himself"},
    };
    // The cases run one after another on the same store, and the snapshot is compared once at the
    // end, so a change made by one of them would still show.
    for (const auto& k : cases) {
        MergeResult r = merge(k.keep, k.other);
        EXPECT_EQ(r.result, 0) << k.keep << "," << k.other;
        EXPECT_NE(r.message.find(k.says), std::string::npos) << r.message;
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MergePersons, ChoicesTakeTheOtherValueWhereAsked) {
    add(1, {"Smith", "John", 'M', makeDate(1850, 3, 4)});
    add(2, {"Smyth", "Jack", 'M', makeDate(1850, 0, 0)});
    MergeChoices ch = defaultMergeChoices(c, 1, 2);
    // The kept person has the full date and the other just the year, so the default stays with the
    // kept one. For surnames that differ, the default is the kept one too.
    EXPECT_FALSE(ch.fromOther[size_t(MergeField::BirthDate)]);
    EXPECT_FALSE(ch.fromOther[size_t(MergeField::Surname)]);
    ch.fromOther[size_t(MergeField::Surname)] = true;
    ASSERT_EQ(mergePersons(c, t, ui, 1, 2, ch).result, 1);
    EXPECT_EQ(rec(1).surname(), "Smyth");
    EXPECT_EQ(rec(1).forename(), "John");
    // The chosen surname has to reach the table entry as well as the record.
    EXPECT_EQ(fieldText(e(1).szSurname), "Smyth");
    // Equal notes are not doubled, and an empty side adds no blank line in front of the other.
    EXPECT_EQ(mergedNotes("a", "a"), "a");
    EXPECT_EQ(mergedNotes("", "b"), "b");
}

}  // namespace
}  // namespace kh::test
