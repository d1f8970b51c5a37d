/*
 * Checks two reports by their recorded pages: prtgroup prints a couple with details, parents and
 * children, and prtfamly prints the family record's title, picture, text line and notes. For the
 * first, c.iCurrent picks a person and the links between the records lead to the spouse and
 * children. For the second, record() stores the family record before the report reads it. In both,
 * text that would run past the body lines continues on a new page.
 */
#include "core/dates/date.h"
#include "printing/print_fixture.h"

using namespace kh;
using namespace kh::test;
using namespace kh::test::prt;

namespace {

struct FamilyGroup : PrintFixture {
    void family() {
        person(1, "John", "Smith", 'M', [](PersonRecord& r) {
            r.setIWifeSlot(2);
            r.setIMother(10);
            r.setIFather(11);
            r.setPlace(Event::Birth, "Leeds");
            r.setWAge(45);
            r.setDate(Event::Burial, makeDate(1940, 4, 1));
            r.setWFlags(PF_PLACED);  // cremated
            r.setOccupation("Weaver");
            r.setUser1("b");        // a one-character field
            r.setUser2("St Mary");  // user field 2 is switched off below
        });
        person(2, "Mary", "Jones", 'F', [](PersonRecord& r) {
            r.setIHusband(1);
            r.setIWifeSlot(1);
            r.setDate(Event::Marriage, makeDate(1890, 6, 12));
            r.setPlace(Event::Marriage, "York");
            r.setSource(Event::Marriage, "reg");
            // The high byte holds a unit letter and the low byte the number, so this prints as
            // "aged 2w". John's 45 has a zero high byte and prints as a bare number.
            r.setWAge(uint16_t('w' << 8 | 2));
        });
        person(3, "Ann", "Lee", 'F', [](PersonRecord& r) {
            r.setIHusband(1);
            r.setIWifeSlot(2);
        });
        person(4, "Alice", "Smith", 'F', [](PersonRecord& r) {
            r.setIMother(2);
            r.setIFather(1);
            r.setDate(Event::Birth, makeDate(1891, 3, 5));
        });
        person(5, "Bob", "Smith", 'M', [](PersonRecord& r) {  // by the second wife
            r.setIMother(3);
            r.setIFather(1);
        });
        person(6, "Carl", "Other", 'M', [](PersonRecord& r) {  // the wife's by another man
            r.setIMother(2);
            r.setIFather(7);
        });
        person(7, "Max", "Other", 'M');
        person(10, "Eve", "Smith", 'F');
        person(11, "Adam", "Smith", 'M');
        c.iCurrent = 1;
        // ctx must exist by now, so open has to run before family(), the other way round than in
        // the calendar tests.
        ctx->bUser2On = false;
    }
};

TEST_F(FamilyGroup, AManWithTwoWivesPrintsTheFirstAndAllHisChildren) {
    open(40);
    family();
    ASSERT_EQ(prtgroup(*ctx), 1);
    EXPECT_EQ(pageLines(1), (std::vector<std::string>{
                                "0:Family Group", "2:Husband: John Smith (1)", "4:Born at Leeds.", "5:Died aged 45.",
                                "6:Cremated April 1, 1940.", "7:Mother: Eve Smith (10)", "8:Father: Adam Smith (11)",
                                "9:Occupation: Weaver.", "10:Eyes: b", "12:Wife: Mary Jones (2)",
                                "14:Married June 12, 1890 at York. Source: reg", "15:Died aged 2w.",
                                "17:Children:", "19:Alice Smith (4)", "21:Born March 5, 1891.", "23:Bob Smith (5)",
                                "26:Carl Other (6)", "foot:Kinhaven v1.4", "foot:page: 1"}));
    EXPECT_EQ(find("Born at Leeds.")->x, 100 + 35);  // indented by five average widths
    EXPECT_FALSE(find("Ann Lee (3)"));
}

TEST_F(FamilyGroup, AWomanWithoutHusbandAndAParagraphMovedToTheNextPage) {
    open(6);
    person(8, "Jane", "Doe", 'F', [](PersonRecord& r) { r.setPlace(Event::Birth, "Hull"); });
    person(9, "Kid", "Doe", 'M', [](PersonRecord& r) {
        r.setIMother(8);
        r.setDate(Event::Baptism, makeDate(1900, 0, DateCirca));
    });
    c.iCurrent = 8;
    ASSERT_EQ(prtgroup(*ctx), 1);
    EXPECT_EQ(pageLines(1), (std::vector<std::string>{"0:Family Group", "2:Husband: not known.", "5:Wife: Jane Doe (8)",
                                                      "foot:Kinhaven v1.4", "foot:page: 1"}));
    EXPECT_EQ(pageLines(2), (std::vector<std::string>{"0:Family Group", "2:Born at Hull.", "4:Children:",
                                                      "6:Kid Doe (9)", "foot:Kinhaven v1.4", "foot:page: 2"}));
    EXPECT_EQ(pageLines(3),
              (std::vector<std::string>{"0:Family Group", "2:Baptized c1900.", "foot:Kinhaven v1.4", "foot:page: 3"}));
}

struct FamilyReport : PrintFixture {
    void record(const std::function<void(FamilyRecord&)>& fill) {
        auto b = newRecordBuffer();
        FamilyRecord f(*b);
        fill(f);
        // Has to follow fill, because the length is taken from the notes that fill has set.
        f.setLengthFromNotes(147);
        ASSERT_EQ(writekdf(c, *b, 0), 1);
    }
};

TEST_F(FamilyReport, TitlePictureTextLineAndNotes) {
    record([](FamilyRecord& f) {
        f.setFamily("The Smiths");
        f.setPicture("house.bmp");
        f.setText1("Of Leeds");
        f.setNotes("A\r\nB\n\nlast x");
    });
    // The picture keeps this 2 to 1 shape on paper. Its 250 pixels are 19.2 lines of 13 and count
    // as 20, so the text line lands on 8 + 20 + 2 = 30.
    pictures.sizes["house.bmp"] = {200, 100};
    open(40);
    ASSERT_EQ(prtfamly(*ctx), 1);
    // Title on line 4; the picture 50 mm x 25 mm (500 x 250 px) centred at
    // line 8 takes 20 lines and 2 more; the text line at 30, notes from 34.
    EXPECT_EQ(pageLines(1), (std::vector<std::string>{"4:The Smiths", "30:Of Leeds", "34:A", "35:B", "37:last x",
                                                      "foot:Kinhaven v1.4"}));
    EXPECT_EQ(find("The Smiths")->x, 100 + (1000 - width("The Smiths")) / 2);
    ASSERT_EQ(count("picture"), 1);
    for (const auto& k : cv.calls)
        if (k.op == "picture") {
            EXPECT_EQ(k.x, 350);
            EXPECT_EQ(k.y, lineY(8));
            EXPECT_EQ(k.text, "850," + std::to_string(lineY(8) + 250));
        }
    bool titleFont = false;
    for (const auto& k : cv.calls) titleFont |= k.op == "font" && k.arg == int(FontRole::ReportTitle);
    EXPECT_TRUE(titleFont);
}

TEST_F(FamilyReport, AnEmptyRecordPrintsTitleAndFooterAndNotesBreakPages) {
    record([](FamilyRecord& f) { f.setFamily("Smith"); });
    pictures.sizes.clear();
    settings.iPageType = 1;
    open(8);
    ASSERT_EQ(prtfamly(*ctx), 1);
    EXPECT_EQ(pageLines(1), (std::vector<std::string>{"4:Smith", "foot:Kinhaven v1.4"}));
    EXPECT_EQ(dev.ended, 1);

    // A family name too long for a line wraps inside the title rectangle.
    record([](FamilyRecord& f) {
        f.setFamily("The Smith Family of Leeds");
        f.setText1("x");
    });
    open(20, 100);
    ASSERT_EQ(prtfamly(*ctx), 1);
    EXPECT_EQ(pageLines(1),
              (std::vector<std::string>{"4:The Smith", "5:Family of", "6:Leeds", "10:x", "foot:Kinhaven v1.4"}));

    // Words fill a line while it stays narrower than the text area (300 px,
    // 42 characters); a missing picture is skipped.
    record([](FamilyRecord& f) {
        f.setFamily("Smith");
        f.setPicture("gone.bmp");
        f.setNotes("one two three four five six seven eight nine ten eleven\nL2\nL3\nL4");
    });
    open(8, 300);
    ASSERT_EQ(prtfamly(*ctx), 1);
    // The notes would start on line 8, past the body lines: a new page.
    EXPECT_EQ(pageLines(1), (std::vector<std::string>{"4:Smith", "foot:Kinhaven v1.4"}));
    EXPECT_EQ(pageLines(2), (std::vector<std::string>{"2:one two three four five six seven eight ", "3:nine ten eleven",
                                                      "4:L2", "5:L3", "6:L4", "foot:Kinhaven v1.4"}));
}

}  // namespace
