#include "core/dates/date.h"
#include "printing/print_fixture.h"

using namespace kh;
using namespace kh::test;
using namespace kh::test::prt;

namespace {

struct Ahnentafel : PrintFixture {
    void family() {
        person(1, "John", "Smith", 'M', [](PersonRecord& r) {
            r.setIFather(2);
            r.setIMother(3);
            r.setDate(Event::Birth, makeDate(1900, 3, 5));
        });
        person(2, "William", "Smith", 'M', [](PersonRecord& r) {
            r.setIFather(4);
            r.setIMother(5);
            r.setDate(Event::Baptism, makeDate(1870, 1, 2));
            r.setDate(Event::Burial, makeDate(1940, 6, 0));
        });
        person(3, "Mary", "Jones", 'F', [](PersonRecord& r) { r.setIFather(6); });
        // No parents, and the widest name: the date columns make room for it.
        person(4, "George Alexander", "Smithsonianfield", 'M');
        person(5, "Ann", "Brown", 'F');
        person(6, "Peter", "Jones", 'M');
        c.iCurrent = 1;
    }
};

TEST_F(Ahnentafel, GenerationsAcrossPageBreaksWithTheirSuffixes) {
    family();
    open(10);
    ASSERT_EQ(prtahnen(*ctx), 1);
    // Line 7 is exactly giPrtLines - 3: the heading stays and the person
    // under it falls on line 10, one below the last body line.
    EXPECT_EQ(pageLines(1),
              (std::vector<std::string>{"0:Ahnentafel", "2:No.", "2:Name", "2:b./bap.", "2:d./bur.",
                                        "4:------ 1st generation ------", "6:1", "6:Smith, John (1)", "6:Mar 5, 1900",
                                        "8:------ 2nd generation ------", "10:2", "10:Smith, William (2)",
                                        "10:Jan 2, 1870", "10:Jun 1940", "foot:Kinhaven v1.4", "foot:page: 1"}));
    // Every page begins with a generation heading, also when it continues.
    EXPECT_EQ(pageLines(2),
              (std::vector<std::string>{
                  "0:Ahnentafel", "2:No.", "2:Name", "2:b./bap.", "2:d./bur.", "4:------ 2nd generation ------", "6:3",
                  "6:Jones, Mary (3)", "8:------ 3rd generation ------", "10:4",
                  "10:Smithsonianfield, George Alexander (4)", "foot:Kinhaven v1.4", "foot:page: 2"}));
    EXPECT_EQ(pageLines(3),
              (std::vector<std::string>{"0:Ahnentafel", "2:No.", "2:Name", "2:b./bap.", "2:d./bur.",
                                        "4:------ 3rd generation ------", "6:5", "6:Brown, Ann (5)", "7:6",
                                        "7:Jones, Peter (6)", "foot:Kinhaven v1.4", "foot:page: 3"}));
    EXPECT_EQ(dev.started, 3);
    EXPECT_EQ(dev.ended, 3);

    // Columns: W0 = 7, W1 = 77; the widest printed name is
    // "Smithsonianfield, George Alexander (4)" (266), so the slack
    // 911 - 156 - 35 - 266 = 454 pulls the date columns left.
    EXPECT_EQ(find("1")->x, 135 - 7);
    EXPECT_EQ(find("Smith, John (1)")->x, 156);
    EXPECT_EQ(find("Mar 5, 1900")->x, 988 - 454 - width("Mar 5, 1900"));
    EXPECT_EQ(find("Jun 1940")->x, 1100 - 454 - width("Jun 1940"));
    EXPECT_EQ(find("d./bur.")->x, 1100 - 454 - width("d./bur."));
    // Headings centred between W0 and column 7.
    std::string h1 = "------ 1st generation ------";
    EXPECT_EQ(find(h1)->x, (646 - width(h1) - 7) / 2 + 7);
}

TEST_F(Ahnentafel, AHeadingPastThreeLinesFromTheEndMovesToTheNextPage) {
    family();
    open(9);  // gen 2 heading would come at line 7 > 9 - 3
    ASSERT_EQ(prtahnen(*ctx), 1);
    std::vector<std::string> p1 = pageLines(1);
    EXPECT_EQ(p1[6], "6:1");
    EXPECT_EQ(p1[9], "foot:Kinhaven v1.4");
    EXPECT_EQ(pageLines(2)[5], "4:------ 2nd generation ------");
}

TEST_F(Ahnentafel, MissingAncestorsLeaveNoLinesAndNamesWiderThanTheRoomKeepTheColumns) {
    person(1, std::string(150, 'x').substr(0, 25).c_str(), "Smith", 'M', [](PersonRecord& r) { r.setIMother(3); });
    person(3, "Mary", "Jones", 'F', [](PersonRecord& r) { r.setIMother(7); });
    person(7, "Ruth", "Old", 'F', [](PersonRecord& r) { r.setDate(Event::Death, makeDate(1800, 0, 0)); });
    c.iCurrent = 1;
    open(30, 300);
    ASSERT_EQ(prtahnen(*ctx), 1);
    std::vector<std::string> numbers;
    for (const Drawn& d : texts())
        if (d.x + width(d.text) == 135) numbers.push_back(d.text);
    EXPECT_EQ(numbers, (std::vector<std::string>{"No.", "1", "3", "7"}));
    // No positive slack: the death column stays at the right edge.
    EXPECT_EQ(find("1800")->x, 400 - width("1800"));
}

TEST_F(Ahnentafel, NumbersBeyondTheListingAndBeyond64BitsAreLeftOut) {
    // A line of 70 fathers; at the top a mother. In 32 bits the number of
    // generation 33 would wrap to 0 and her number 2 x 0 + 1 to 1.
    const int kChain = 70;
    for (int id = 1; id <= kChain; ++id)
        person(id, "F", ("Gen" + std::to_string(id)).c_str(), 'M', [&](PersonRecord& r) {
            if (id < kChain)
                r.setIFather(int16_t(id + 1));
            else
                r.setIMother(kChain + 1);
        });
    person(kChain + 1, "Top", "Mother", 'F');
    c.iCurrent = 1;
    open(200);
    ASSERT_EQ(prtahnen(*ctx), 1);
    std::vector<std::string> listed, headings;
    for (const Drawn& d : texts()) {
        if (d.x == 156 && d.text != "Name") listed.push_back(d.text);
        if (d.text.find("generation") != std::string::npos) headings.push_back(d.text);
    }
    // Generations 1..15 (numbers up to 16384); 32768 and beyond are numbered
    // but not listed.
    ASSERT_EQ(listed.size(), 15u);
    EXPECT_EQ(listed.front(), "Gen1, F (1)");
    EXPECT_EQ(listed.back(), "Gen15, F (15)");
    EXPECT_EQ(headings[10], "------ 11th generation ------");
    EXPECT_EQ(headings[11], "------ 12th generation ------");
    EXPECT_EQ(headings[12], "------ 13th generation ------");
    EXPECT_FALSE(find("Mother, Top (71)"));
    // The table's scratch fields are not overwritten by the report.
    EXPECT_EQ(c.entry(2).lAhnenNo, 0);
}

TEST_F(Ahnentafel, AnAncestorThroughTwoLinesIsListedOnceUnderTheLastNumber) {
    person(1, "Kid", "Smith", 'M', [](PersonRecord& r) {
        r.setIFather(2);
        r.setIMother(3);
    });
    person(2, "Dad", "Smith", 'M', [](PersonRecord& r) { r.setIFather(4); });
    person(3, "Mum", "Smith", 'F', [](PersonRecord& r) { r.setIFather(4); });
    person(4, "Grandad", "Smith", 'M');
    // A deleted entry is never listed, even as a recorded parent.
    person(5, "Gone", "Smith", 'F', [](PersonRecord& r) { r.setWFlags(PF_DELETED); });
    c.entry(2).iMother = 5;
    c.iCurrent = 1;
    open(30);
    ASSERT_EQ(prtahnen(*ctx), 1);
    std::vector<std::string> numbers;
    for (const Drawn& d : texts())
        if (d.x + width(d.text) == 135 && d.text != "No.") numbers.push_back(d.text);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "6"}));
    EXPECT_EQ(find("Smith, Grandad (4)")->y, find("6")->y);
}

TEST_F(Ahnentafel, EachCopyNumbersItsOwnPages) {
    family();
    open(10);
    ASSERT_EQ(runCopies(2, [&] { return prtahnen(*ctx); }), 1);
    EXPECT_EQ(dev.started, 6);
    EXPECT_EQ(find("page: 1", 4)->y, footY());
}

TEST_F(Ahnentafel, CancelStopsWithoutAFooter) {
    family();
    open(10);
    dev.abortAtEnd = 1;
    EXPECT_EQ(prtahnen(*ctx), 0);
    EXPECT_EQ(dev.started, 1);
    EXPECT_EQ(dev.ended, 1);
    EXPECT_FALSE(find("Jones, Mary (3)"));
}

}  // namespace
