/*
 * Checks the printed list of a person's relatives and the printed sheet that tells how two persons
 * are related. A shared fixture fills a small family and picks the current person. Each test then
 * opens a print job of a chosen size, runs a report and compares the recorded texts, written as
 * line number, colon and text.
 */
#include "core/dates/date.h"
#include "printing/print_fixture.h"

using namespace kh;
using namespace kh::test;
using namespace kh::test::prt;

namespace {

// John (1) = Mary (2); their children William (3) and Ann (4); Ann's
// husband Peter (5); Zoe (6) is nobody's kin.
struct Kinship : PrintFixture {
    // Only parent, husband and wife links are set; the kinship words expected below have to be
    // derived from them. William is current, so Peter is two steps away, sister and then her
    // husband, and comes out as brother-in-law.
    void family() {
        person(1, "John", "Smith", 'M', [](PersonRecord& r) {
            r.setIWifeSlot(1);
            r.setDate(Event::Birth, makeDate(1850, 3, 5));
            r.setDate(Event::Death, makeDate(1920, 1, 2));
        });
        person(2, "Mary", "Jones", 'F', [](PersonRecord& r) {
            r.setIHusband(1);
            r.setIWifeSlot(1);
        });
        person(3, "William", "Smith", 'M', [](PersonRecord& r) {
            r.setIFather(1);
            r.setIMother(2);
            r.setDate(Event::Baptism, makeDate(1880, 6, 7));
        });
        person(4, "Ann", "Smith", 'F', [](PersonRecord& r) {
            r.setIFather(1);
            r.setIMother(2);
            r.setIHusband(5);
            r.setIWifeSlot(1);
        });
        person(5, "Peter", "Brown", 'M', [](PersonRecord& r) { r.setIWifeSlot(1); });
        person(6, "Zoe", "Black", 'F');
        c.iCurrent = 3;
    }
};

TEST_F(Kinship, RelativesGroupedNearestFirstAcrossPages) {
    family();
    open(12);
    ASSERT_EQ(prtkinsh(*ctx), 1);
    const std::vector<std::string> head{"0:Kinship", "2:ID", "2:Name", "2:b./bap.", "2:d./bur."};
    auto page = [&](std::vector<std::string> body, int n) {
        std::vector<std::string> all = head;
        all.insert(all.end(), body.begin(), body.end());
        all.insert(all.end(), {"foot:Kinhaven v1.4", "foot:page: " + std::to_string(n)});
        return all;
    };
    // A group heading with no room for its first line under it starts the
    // next page.
    std::vector<std::string> p1 = page({"4:Relatives of Smith, William (3)", "6:------ father ------", "8:1",
                                        "8:Smith, John (1)", "8:Mar 5, 1850", "8:Jan 2, 1920"},
                                       1);
    EXPECT_EQ(pageLines(1), p1);
    std::vector<std::string> p2 = page(
        {"5:------ mother ------", "7:2", "7:Jones, Mary (2)", "9:------ sister ------", "11:4", "11:Smith, Ann (4)"},
        2);
    EXPECT_EQ(pageLines(2), p2);
    std::vector<std::string> p3 = page({"5:------ brother-in-law ------", "7:5", "7:Brown, Peter (5)"}, 3);
    EXPECT_EQ(pageLines(3), p3);
    EXPECT_EQ(dev.started, 3);
    EXPECT_EQ(dev.ended, 3);
    EXPECT_FALSE(find("Black, Zoe (6)"));
}

TEST_F(Kinship, APersonWithoutRelativesAndNoCurrentPerson) {
    family();
    c.iCurrent = 6;
    open(20);
    ASSERT_EQ(prtkinsh(*ctx), 1);
    EXPECT_TRUE(find("No relatives are recorded."));
    c.iCurrent = 0;
    // This open has to leave the recording empty, or the text of Zoe's page would still be counted
    // below.
    open(20);
    EXPECT_EQ(prtkinsh(*ctx), 0);
    EXPECT_EQ(count("text"), 0);
}

TEST_F(Kinship, RelationshipPageWithPathsAndWhatDoesNotFit) {
    family();
    open(20, 300);
    // The first id is the subject of the sentence, and the path runs the same way: from Peter over
    // his wife Ann to her father John.
    ASSERT_EQ(prtrelat(*ctx, 5, 1), 1);
    // The sentence and the path wrap inside the 300-pixel text area.
    EXPECT_EQ(pageLines(1), (std::vector<std::string>{"0:Relationship", "2:Peter Brown (5) is the son-in-law of John",
                                                      "3:Smith (1)", "4:Peter Brown (5) - Ann Smith (4) -",
                                                      "5:John Smith (1)", "foot:Kinhaven v1.4", "foot:page: 1"}));
    open(20);
    ASSERT_EQ(prtrelat(*ctx, 6, 1), 1);
    EXPECT_TRUE(find("Zoe Black (6) is not related to John Smith (1)"));
    // Two lines of room for three: the last says the rest is left out.
    open(4);
    ASSERT_EQ(prtrelat(*ctx, 3, 4), 1);
    EXPECT_EQ(pageLines(1), (std::vector<std::string>{
                                "0:Relationship", "2:William Smith (3) is the brother of Ann Smith (4)",
                                "3:(more relationships than fit on one page)", "foot:Kinhaven v1.4", "foot:page: 1"}));
    // The device's page count runs on across the three opens, while pageLines(1) above sees the
    // latest print only.
    EXPECT_EQ(dev.started, 3);  // one page for each of the three
}

}  // namespace
