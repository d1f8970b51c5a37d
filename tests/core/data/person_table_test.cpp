/*
 * Checks the in-memory person table against the record store, using a fresh collection for each
 * test. A person goes in through writekdf, which stores the record, and then settabid, which
 * copies what the tree needs from that record into the table entry. newtabid picks the next free
 * id, while getname and the box size are built from the entry. The last test goes below the table
 * and pins the record's byte offsets.
 */
#include <gtest/gtest.h>

#include "core/data/collection.h"
#include "support/fakes.h"

using namespace kh;

namespace {

struct Table : ::testing::Test {
    // These members are declared before the collection because it is built from files and errors,
    // so they must exist first and be destroyed after it.
    StdFileSystem files;
    RecordingErrors errors;
    test::RecordingCanvas canvas;
    Collection c{files, errors};
    void SetUp() override {
        ASSERT_EQ(initkdf(c, true), 1);
        c.treeCanvas = &canvas;
    }
    // Writes a person and refreshes its entry, as every writer does.
    int add(int id, std::string_view sur, std::string_view fore, std::string_view mid = "") {
        auto b = newRecordBuffer();
        PersonRecord r(*b);
        r.setIId(int16_t(id));
        r.setSurname(sur);
        r.setForename(fore);
        r.setMiddle(mid);
        r.setCSex('M');
        // Sets the length that writekdf stores, which is 464 here because the record has no notes.
        r.setLengthFromNotes(464);
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function with
        // a result.
        EXPECT_EQ(writekdf(c, *b, id), 1);
        EXPECT_EQ(settabid(c, *b, id, true), 1);
        return id;
    }
    // Only the flag changes. The names stay in the entry, and they are what keeps newtabid from
    // handing the id out again.
    void remove(int id) { c.entry(id).wFlags |= PF_DELETED; }
};

TEST_F(Table, NewtabidOnAnEmptyFileGivesOneAndGrowsTheTable) {
    EXPECT_EQ(c.table.size(), 1u);
    EXPECT_EQ(newtabid(c), 1);
    EXPECT_EQ(c.table.size(), 257u);  // one block of 256 entries more
    EXPECT_EQ(c.entry(1).iId, 1);
    EXPECT_EQ(c.entry(1).wFlags, 0);
    EXPECT_EQ(c.iMaxId, 0) << "newtabid leaves iMaxId to settabid";
}

TEST_F(Table, DeletedIdsAreReusedOnlyOnceTheirNamesAreGone) {
    for (int i = 1; i <= 9; ++i) add(i, "Smith", "P" + std::to_string(i));
    remove(5);
    EXPECT_EQ(newtabid(c), 10) << "deleted since opening: keeps its names";
    // After save and reopen the entry is a free one (deleted, no names).
    c.entry(5) = PersonTableEntry{};
    c.entry(5).iId = 5;
    c.entry(5).wFlags = PF_DELETED;
    EXPECT_EQ(newtabid(c), 5);
    EXPECT_TRUE(c.entry(5).deleted()) << "a reused entry stays as it was until settabid";
}

TEST_F(Table, SettabidBeyondMaxIdMakesFreeEntriesBetween) {
    add(1, "A", "a");
    add(4, "D", "d");
    EXPECT_EQ(c.iMaxId, 4);
    for (int i : {2, 3}) {
        EXPECT_EQ(c.entry(i).iId, i);
        EXPECT_EQ(c.entry(i).wFlags, PF_DELETED);
        EXPECT_EQ(c.entry(i).szSurname[0], 0);
    }
    // The lowest free id wins, so the gap at 2 is filled before 5 is used.
    EXPECT_EQ(newtabid(c), 2);
}

TEST_F(Table, TableGrowsInBlocksOf256Entries) {
    // Slot 0 plus 256 entries makes 257, so id 256 takes the last slot and id 257 forces the next
    // block, giving 513.
    add(256, "A", "a");
    EXPECT_EQ(c.table.size(), 257u);
    add(257, "B", "b");
    EXPECT_EQ(c.table.size(), 513u);
}

TEST_F(Table, SettabidWithoutAllKeepsLinksAndPosition) {
    add(1, "Smith", "John");
    // The reference is used across both settabid calls. Id 1 already lies inside the table, so
    // neither call needs to grow it.
    PersonTableEntry& e = c.entry(1);
    e.iPosX = 40;
    e.iPosY = 50;
    e.iMother = 7;
    e.iHusband = 3;
    auto b = newRecordBuffer();
    PersonRecord r(*b);
    r.setIId(1);
    r.setSurname("Smyth");
    r.setIMother(9);
    r.setIPosX(1);
    r.setWFlags(PF_PLACED);
    // The high word 0x073A is the year 1850; the month and day bytes are zero.
    r.setDate(Event::Death, 0x073A0000);
    r.setOccupation("Miller");
    r.setILength(464);
    // Without "all", names, flags, dates and occupation come from the record, while links and
    // position keep the values set in the entry.
    ASSERT_EQ(settabid(c, *b, 1, false), 1);
    EXPECT_EQ(e.iPosX, 40);
    EXPECT_EQ(e.iPosY, 50);
    EXPECT_EQ(e.iMother, 7);
    EXPECT_EQ(e.iHusband, 3);
    EXPECT_EQ(fieldText(e.szSurname), "Smyth");
    EXPECT_EQ(e.wFlags, PF_PLACED);
    EXPECT_EQ(e.dtDeath, 0x073A0000u);
    EXPECT_EQ(getoccpn(c, 1), "Miller");
    ASSERT_EQ(settabid(c, *b, 1, true), 1);
    EXPECT_EQ(e.iMother, 9);
    EXPECT_EQ(e.iPosX, 1);
    // The record never set a husband, so a full refresh replaces the entry's 3 with 0.
    EXPECT_EQ(e.iHusband, 0);
}

TEST_F(Table, BoxSizeIsTheDisplayNameMeasuredInTheTreeFont) {
    // The name settings must be in place before add, since the box is measured while the person is
    // being added.
    c.iMiddleMode = MiddleInitial;
    c.bShowId = true;
    add(12, "Smith", "John", "William");
    // "John W. Smith (12)" is 18 characters.
    EXPECT_EQ(c.entry(12).iBoxWidth, 18 * test::RecordingCanvas::kCharWidth);
    EXPECT_EQ(c.entry(12).iBoxHeight, test::RecordingCanvas::kLineHeight);
    EXPECT_EQ(canvas.font, FontRole::TreeName);
}

TEST_F(Table, DisplayNameForms) {
    add(12, "Smith", "John", "William");
    // A middle name starting with a digit gives no initial, yet the full form still shows it.
    add(13, "Jones", "Ann", "9th");
    add(14, "Brown", "Eve", "\xC9lise");  // É: not an ASCII letter
    add(15, "Grey", "Tom", "");
    struct Case {
        int id;
        bool surnameFirst;
        int mode;
        bool showId;
        const char* expected;
    } cases[] = {
        {12, true, MiddleInitial, false, "Smith, John W."}, {12, false, MiddleFull, true, "John William Smith (12)"},
        {12, false, MiddleInitial, false, "John W. Smith"}, {12, true, MiddleFull, false, "Smith, John William"},
        {12, true, MiddleNone, false, "Smith, John"},       {12, false, MiddleNone, false, "John Smith"},
        {13, false, MiddleInitial, false, "Ann Jones"},     {13, false, MiddleFull, false, "Ann 9th Jones"},
        {14, true, MiddleInitial, false, "Brown, Eve"},     {14, true, MiddleFull, false, "Brown, Eve \xC9lise"},
        {15, false, MiddleFull, false, "Tom Grey"},         {15, true, MiddleInitial, true, "Grey, Tom (15)"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(getname(c, k.id, k.surnameFirst, k.mode, k.showId), k.expected)
            << k.id << " " << k.surnameFirst << " " << k.mode;
}

TEST_F(Table, FullLengthNamesEndCorrectly) {
    // 25 characters plus the terminator fill a 26-byte name field exactly.
    std::string f25(25, 'F'), s25(25, 'S');
    add(1, s25, f25, std::string(25, 'M'));
    EXPECT_EQ(getname(c, 1, false, MiddleNone, false), f25 + " " + s25);
    EXPECT_EQ(getname(c, 1, true, MiddleFull, true), s25 + ", " + f25 + " " + std::string(25, 'M') + " (1)");
    // A 26-character field without a terminator is cut at the field's width.
    c.entry(1).szForename.fill('X');
    EXPECT_EQ(getname(c, 1, false, MiddleNone, false), std::string(26, 'X') + " " + s25);
}

TEST_F(Table, ByteLayoutOfThePersonRecord) {
    auto b = newRecordBuffer();
    PersonRecord r(*b);
    r.setIId(0x0102);
    // The surname occupies bytes 22 to 46 with its terminator at 47; byte 48 staying zero shows
    // that the cut text did not spill into the next field.
    r.setSurname(std::string(30, 'S'));  // longer than the field: 25 kept
    // Stored low byte first: day 3, month 5, then 0x0736, which is 1846.
    r.setDate(Event::Birth, 0x07360503);
    r.setPlace(Event::Death, "Leeds");
    r.setSource(Event::Death, "Reg");
    // The age word sits inside the death block, between place and source: the number in its low
    // byte at +30, the unit letter at +31.
    r.setWAge(('m' << 8) | 3);
    r.setCSex('F');
    r.setUser1("Q");
    r.setNotes("n");
    const auto& by = b->bytes;
    EXPECT_EQ(by[0], 0x02);
    EXPECT_EQ(by[1], 0x01);
    EXPECT_EQ(by[22 + 24], 'S');
    EXPECT_EQ(by[22 + 25], 0);
    EXPECT_EQ(by[48], 0);
    EXPECT_EQ(by[100], 0x03);  // day
    EXPECT_EQ(by[101], 0x05);  // month
    EXPECT_EQ(by[102], 0x36);
    EXPECT_EQ(by[103], 0x07);  // year 1846
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&by[284 + 4])), "Leeds");
    EXPECT_EQ(by[284 + 30], 3);
    EXPECT_EQ(by[284 + 31], 'm');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&by[284 + 32])), "Reg");
    EXPECT_EQ(by[404], 'F');
    EXPECT_EQ(by[434], 'Q');
    // Notes begin at 462 and end at their own zero byte, here at 463.
    EXPECT_EQ(by[462], 'n');
    EXPECT_EQ(by[463], 0);
}

}  // namespace
