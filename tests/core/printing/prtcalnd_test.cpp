/*
 * Runs the calendar report over a small set of persons and compares the recorded pages with the
 * expected ones. The report takes birthdays and wedding anniversaries from complete dates, leaves
 * out the dead and the divorced, groups the rest by month and day and prints one sentence per
 * event. A test fills the records, calls open for the page size and then prtcalnd. Records that
 * must give no event are mixed in, so one accepted by mistake shows up as an extra line.
 */
#include "core/dates/date.h"
#include "printing/print_fixture.h"

using namespace kh;
using namespace kh::test;
using namespace kh::test::prt;

namespace {

struct Calendar : PrintFixture {
    void family() {
        person(1, "John", "Smith", 'M', [](PersonRecord& r) {
            r.setMiddle("William");
            r.setDate(Event::Birth, makeDate(1850, 1, 5));
            r.setIWifeSlot(2);
        });
        person(2, "Mary", "Jones", 'F', [](PersonRecord& r) {
            r.setDate(Event::Birth, makeDate(1860, 6, 12));
            // The wedding date is kept on the wife's record, and her link to the husband supplies
            // the second name in the anniversary sentence.
            r.setDate(Event::Marriage, makeDate(1890, 6, 12));
            r.setIHusband(1);
            r.setIWifeSlot(1);
        });
        // Divorced: no anniversary.
        person(3, "Ann", "Lee", 'F', [](PersonRecord& r) {
            r.setDate(Event::Birth, makeDate(1862, 6, 12));
            r.setDate(Event::Marriage, makeDate(1880, 3, 1));
            // A year alone is enough to count as divorced; otherwise March 1 would appear between
            // January and June.
            r.setDate(Event::Divorce, makeDate(1885, 0, 0));
            r.setIHusband(1);
            r.setIWifeSlot(2);
        });
        // Buried, never died: no birthday.
        person(4, "Old", "Gone", 'M', [](PersonRecord& r) {
            r.setDate(Event::Birth, makeDate(1800, 1, 5));
            // The burial alone marks him as dead. Without that he would be listed on January 5,
            // beside John.
            r.setDate(Event::Burial, makeDate(1870, 0, 0));
        });
        // Incomplete or qualified dates give nothing.
        person(5, "Year", "Only", 'F', [](PersonRecord& r) { r.setDate(Event::Birth, makeDate(1850, 0, 0)); });
        person(6, "Month", "Only", 'F', [](PersonRecord& r) { r.setDate(Event::Birth, makeDate(1850, 3, 0)); });
        person(7, "About", "Then", 'F', [](PersonRecord& r) { r.setDate(Event::Birth, makeDate(1850, 0, DateCirca)); });
        // Married to a man who died: no anniversary, but her birthday.
        person(8, "Widow", "Brown", 'F', [](PersonRecord& r) {
            r.setDate(Event::Birth, makeDate(1855, 12, 24));
            r.setDate(Event::Marriage, makeDate(1875, 5, 5));
            // Husband 4 has a burial date but no death date, and that already ends the
            // anniversary: no May heading is expected.
            r.setIHusband(4);
            r.setIWifeSlot(1);
        });
        person(9, "Deleted", "Twin", 'F', [](PersonRecord& r) {
            r.setWFlags(PF_DELETED);
            r.setDate(Event::Birth, makeDate(1850, 1, 5));
        });
        person(10, "Second", "Twin", 'F', [](PersonRecord& r) { r.setDate(Event::Birth, makeDate(1901, 1, 5)); });
    }
};

TEST_F(Calendar, MonthsDaysAndSentences) {
    family();
    open(30);
    ASSERT_EQ(prtcalnd(*ctx), 1);
    EXPECT_EQ(pageLines(1),
              (std::vector<std::string>{"0:Family Calendar", "2:----- Date -----", "2:Event", "4:Jan ", "4:5",
                                        "4:John William Smith's birthday.", "5:Second Twin's birthday.", "7:Jun ",
                                        "7:12", "7:Mary Jones's birthday.", "8:Ann Lee's birthday.",
                                        "9:Mary Jones and John William Smith's wedding anniversary.", "11:Dec ",
                                        "11:24", "11:Widow Brown's birthday.", "foot:Kinhaven v1.4", "foot:page: 1"}));
    // Month at 100, day right at 100 + 21 + 14 + 14 = 149, sentences 10 mm on.
    EXPECT_EQ(find("12")->x, 149 - width("12"));
    EXPECT_EQ(find("Ann Lee's birthday.")->x, 249);
    // The date heading is wider than its columns: it stays inside the text area.
    EXPECT_EQ(find("----- Date -----")->x, kLeft);
}

TEST_F(Calendar, EachPageRepeatsItsMonthAndDay) {
    family();
    open(6);  // body lines 3..5 after the heading
    ASSERT_EQ(prtcalnd(*ctx), 1);
    EXPECT_EQ(pageLines(2), (std::vector<std::string>{"0:Family Calendar", "2:----- Date -----", "2:Event", "4:Jun ",
                                                      "4:12", "4:Mary Jones's birthday.", "5:Ann Lee's birthday.",
                                                      "foot:Kinhaven v1.4", "foot:page: 2"}));
    // Entries 0 to 2 are the page headings.
    EXPECT_EQ(pageLines(3)[3], "4:Jun ");
    EXPECT_EQ(pageLines(3)[4], "4:12");
}

TEST_F(Calendar, NoLivingFullDatesShowsTheDiaryBox) {
    person(1, "Old", "Gone", 'M', [](PersonRecord& r) {
        r.setDate(Event::Birth, makeDate(1800, 1, 5));
        r.setDate(Event::Death, makeDate(1870, 0, 0));
    });
    person(2, "Year", "Only", 'F', [](PersonRecord& r) { r.setDate(Event::Birth, makeDate(1850, 0, 0)); });
    open(10);
    // With no event to print the report returns 0 and starts no page; the box is all the user
    // gets.
    EXPECT_EQ(prtcalnd(*ctx), 0);
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"There are no dated events|Kinhaven Diary"});
    EXPECT_EQ(dev.started, 0);
}

}  // namespace
