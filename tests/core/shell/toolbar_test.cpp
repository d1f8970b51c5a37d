/*
 * Checks the left edges of the toolbar buttons and the text of a line in the person list. The list
 * tests fill the table in memory with seven people of the same name, so the lines differ by id and
 * dates alone.
 */
#include <gtest/gtest.h>

#include "core/dates/date.h"
#include "core/port/date_settings.h"
#include "core/port/std_files.h"
#include "core/shell/toolbar.h"

using namespace kh;

namespace {

TEST(Toolbar, PositionsFromTheBitmapSizes) {
    // The button at index 5 uses the wide bitmap: it starts at 139 and the next one at 139 + 40 =
    // 179. The others advance by 24, with 8 more between groups, as in 83 + 24 + 8 = 115.
    const int w = 24, wl = 40;
    auto x = toolbarPositions(w, wl);
    // NEW OPN SAV PRT | IND LST HID AMD | MAR SEP PAR | INH DEH INV DEV | HLP | Getting Started
    const int expected[] = {11, 35, 59, 83, 115, 139, 179, 203, 235, 259, 283, 315, 339, 363, 387, 419, 451};
    for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(x[i], expected[i]) << i;
    EXPECT_EQ(kToolbar[5].id, 9009);
    EXPECT_EQ(kToolbar[6].id, 9014);
}

class PersonListLine : public ::testing::Test {
protected:
    void SetUp() override {
        // Eight entries for the ids 1 to 7, as slot 0 is unused.
        c.table.resize(8);
        c.iMaxId = 7;
        for (int id = 1; id <= 7; ++id) {
            PersonTableEntry& e = c.entry(id);
            e.iId = int16_t(id);
            std::snprintf(e.szSurname.data(), 26, "Smith");
            std::snprintf(e.szForename.data(), 26, "John");
        }
    }
    StdFileSystem fs;
    RecordingErrors errors;
    Collection c{fs, errors};
    FixedDateSettings dates{0, "/"};
    BuiltinStrings strings;
};

TEST_F(PersonListLine, DatePartsAndBlanks) {
    c.entry(1).dtBirth = makeDate(1850, 3, 5);
    c.entry(1).dtDeath = makeDate(1901, 1, 2);
    c.entry(2).dtBaptism = makeDate(1851, 4, 0);
    c.entry(2).dtBurial = makeDate(1902, 0, 0);
    // The flag selects "bur."; a burial date without it is shown as "cre.".
    c.entry(2).wFlags = PF_BURIED;
    c.entry(3).dtBurial = makeDate(1903, 0, 0);  // cremated
    c.entry(4).dtDeath = makeDate(1904, 6, 7);
    c.entry(6).dtBirth = makeDate(1850, 1, 1);
    c.entry(6).dtBaptism = makeDate(1850, 2, 2);  // birth wins
    c.entry(7).dtBirth = 0x80000000u;             // negative: not present
    // Entry 0 is a filler so that the index equals the id. A day of 0 leaves month and year, and a
    // month of 0 the year alone. The two blanks after a birth stay even when no death follows.
    const char* expected[] = {
        "",
        "Smith, John (1)    b. 03/05/1850  d. 01/02/1901",
        "Smith, John (2)    bap. 04/1851  bur. 1902",
        "Smith, John (3)    cre. 1903",
        "Smith, John (4)    d. 06/07/1904",
        "Smith, John (5)    ",
        "Smith, John (6)    b. 01/01/1850  ",
        "Smith, John (7)    ",
    };
    for (int id = 1; id <= 7; ++id)
        EXPECT_EQ(addtolstText(c, id, true, MiddleNone, dates, strings), expected[id]) << id;
    EXPECT_EQ(addtolstText(c, 1, false, MiddleNone, dates, strings).substr(0, 15), "John Smith (1) ");
    // Id 9 is past iMaxId and the table, and must give empty text.
    EXPECT_EQ(addtolstText(c, 9, true, MiddleNone, dates, strings), "");
}

}  // namespace
