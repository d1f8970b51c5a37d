/*
 * Prints lists of check findings through prtcheck and looks at the layout: one row per finding
 * with its text wrapped, a row that does not fit moved whole to the next page, and a sentence in
 * place of an empty list.
 */
#include "printing/print_fixture.h"

using namespace kh;
using namespace kh::test;
using namespace kh::test::prt;

namespace {

struct CheckReport : PrintFixture {};

TEST_F(CheckReport, WrappedFindingsStayWholeOnAPage) {
    const std::string s = "Tom Smith (1) is linked to nobody and is not on the chart.";  // three lines here
    std::vector<CheckFinding> found = {{1, 0, CheckRule::Unlinked, CheckSeverity::Warning, 0, s},
                                       {2, 0, CheckRule::Unlinked, CheckSeverity::Warning, 0, s},
                                       {3, 0, CheckRule::BirthAfterDeath, CheckSeverity::Error, 0, s}};
    open(12, 300);
    ASSERT_EQ(prtcheck(*ctx, found), 1);
    EXPECT_EQ(dev.started, 2);
    EXPECT_EQ(dev.ended, 2);
    std::vector<std::string> p1 = pageLines(1), p2 = pageLines(2);
    ASSERT_GE(p1.size(), 5u);
    EXPECT_EQ(p1[0], "0:Family Check");
    EXPECT_EQ(p1[1], "2:Severity");
    EXPECT_NE(std::find(p1.begin(), p1.end(), "4:warning"), p1.end());
    EXPECT_NE(std::find(p1.begin(), p1.end(), "4:Tom Smith (1) is linked"), p1.end());
    EXPECT_NE(std::find(p1.begin(), p1.end(), "7:warning"), p1.end());
    EXPECT_EQ(std::find(p1.begin(), p1.end(), "10:error"), p1.end()) << "the third does not fit in two lines";
    EXPECT_NE(std::find(p2.begin(), p2.end(), "4:error"), p2.end());
    EXPECT_NE(std::find(p2.begin(), p2.end(), "4:3"), p2.end());
    EXPECT_NE(std::find(p2.begin(), p2.end(), "foot:page: 2"), p2.end());
}

TEST_F(CheckReport, NothingFoundIsSaid) {
    open(12);
    ASSERT_EQ(prtcheck(*ctx, {}), 1);
    EXPECT_EQ(dev.started, 1);
    EXPECT_TRUE(find("Nothing to report."));
}

}  // namespace
