/*
 * Runs ParseDate over a table of typed date texts and compares each result with the packed
 * DateValue that makeDate builds, or with 0 for a rejected text. The field order and separator
 * come from a FixedDateSettings made for the case, and today's date is passed in, so the table
 * does not depend on the system clock. Separate tests cover the limit of the current day, the
 * default clock, the caller's string and the leap-year rule behind the 29 February cases.
 */
#include <gtest/gtest.h>

#include "core/dates/date.h"

using namespace kh;

namespace {

// Mid-month and mid-year on purpose: the limit tests need days, months and quarters on both sides
// of today within one year.
constexpr CivilDate kNow{2024, 6, 15};

struct ParseCase {
    const char* text;
    // 0 is month-day-year, 1 day-month-year, 2 year-month-day; other numbers turn numeric texts
    // off.
    int order;
    // The separator setting as a string, which may be empty or longer than one character.
    const char* sep;
    DateValue value;  // 0: rejected
};

// Rows that differ in one detail mark a boundary. "01/01/1850" has ten characters and passes,
// while "001/01/1850" has eleven and fails. "5/3/18c0" fails because its year field reads as 18,
// below the smallest accepted year, 100; "3/1850c" still reads as 1850. "5//1850" fails because
// the empty month counts as 0 and a day needs a month.
const ParseCase kCases[] = {
    // Day-month-year with "/".
    {"5/3/1850", 1, "/", makeDate(1850, 3, 5)},
    {"05/03/1850", 1, "/", makeDate(1850, 3, 5)},
    {"3/1850", 1, "/", makeDate(1850, 3, 0)},
    {"1850", 1, "/", makeDate(1850, 0, 0)},
    {"850", 1, "/", makeDate(850, 0, 0)},
    {"0850", 1, "/", makeDate(850, 0, 0)},
    {"?/3/1850", 1, "/", makeDate(1850, 3, 0)},
    {"c/3/1850", 1, "/", 0},  // a leading c opens the about form
    {"/3/1850", 1, "/", makeDate(1850, 3, 0)},
    {"?/?/1850", 1, "/", makeDate(1850, 0, 0)},
    {"5/?/1850", 1, "/", 0},  // a day needs a month
    {"5//1850", 1, "/", 0},
    {"31/4/1850", 1, "/", 0},
    {"30/4/1850", 1, "/", makeDate(1850, 4, 30)},
    {"31/12/1850", 1, "/", makeDate(1850, 12, 31)},
    {"32/1/1850", 1, "/", 0},
    {"29/2/1900", 1, "/", 0},
    {"28/2/1900", 1, "/", makeDate(1900, 2, 28)},
    {"29/2/1600", 1, "/", makeDate(1600, 2, 29)},
    {"29/2/1500", 1, "/", makeDate(1500, 2, 29)},
    {"29/2/2000", 1, "/", makeDate(2000, 2, 29)},
    {"29/2/1851", 1, "/", 0},
    {"1/13/1850", 1, "/", 0},
    {"0/0/1850", 1, "/", makeDate(1850, 0, 0)},
    {"5/3/99", 1, "/", 0},
    {"5/3/0099", 1, "/", 0},
    {"5/3/100", 1, "/", makeDate(100, 3, 5)},
    {"5/3/1850/7", 1, "/", makeDate(1850, 3, 5)},  // text after a third separator is ignored
    {"5/3/18c0", 1, "/", 0},                       // a field reads only its leading digits
    {"3/1850c", 1, "/", makeDate(1850, 3, 0)},
    {"5/3/", 1, "/", 0},  // two fields: month 5 of the year 3
    {"3/1850/", 1, "/", makeDate(1850, 3, 0)},
    {"5-3-1850", 1, "/", 0},  // not the separator
    {"5 3 1850", 1, "/", 0},
    {"5/3/1850 ", 1, "/", 0},
    {"5.3.1850", 1, ".", makeDate(1850, 3, 5)},
    {"5-3-1850", 1, "-/", makeDate(1850, 3, 5)},  // only the first character of the setting
    {"5 3 1850", 1, " ", makeDate(1850, 3, 5)},
    {"5/3/1850", 1, "", makeDate(1850, 3, 5)},   // an empty setting falls back to "/"
    {"5/3/1850", 1, "7", makeDate(1850, 3, 5)},  // and so does a digit
    {"5?3?1850", 1, "?", makeDate(1850, 3, 5)},  // the separator splits before "?" reads as 0
    {"1850c3c5", 2, "c", makeDate(1850, 3, 5)},
    {"9999999999", 1, "/", 0},
    {"1/1/999999", 1, "/", 0},
    // Month-day-year.
    {"3/5/1850", 0, "/", makeDate(1850, 3, 5)},
    {"3/1850", 0, "/", makeDate(1850, 3, 0)},
    {"4/31/1850", 0, "/", 0},
    {"?/5/1850", 0, "/", 0},  // a day without a month
    // Year-month-day.
    {"1850/3/5", 2, "/", makeDate(1850, 3, 5)},
    {"1850/3", 2, "/", makeDate(1850, 3, 0)},
    {"850/03/05", 2, "/", makeDate(850, 3, 5)},
    {"1850/?/5", 2, "/", 0},
    {"1850/3/?", 2, "/", makeDate(1850, 3, 0)},
    // Any other order rejects every numeric text, but not the qualifier forms.
    {"1850", 3, "/", 0},
    {"5/3/1850", -1, "/", 0},
    {"aft 1850", 3, "/", makeDate(1850, 0, DateAfter)},
    // Length limits.
    {"18", 1, "/", 0},
    {"", 1, "/", 0},
    {"100", 1, "/", makeDate(100, 0, 0)},
    {"01/01/1850", 1, "/", makeDate(1850, 1, 1)},
    {"001/01/1850", 1, "/", 0},
    // After, before, about.
    {"aft 1850", 1, "/", makeDate(1850, 0, DateAfter)},
    {"aft1850", 1, "/", makeDate(1850, 0, DateAfter)},
    {"AFT  1850", 1, "/", makeDate(1850, 0, DateAfter)},
    {"aft 0850", 1, "/", makeDate(850, 0, DateAfter)},
    {"bef 850", 1, "/", makeDate(850, 0, DateBefore)},
    {"BEF 1850", 1, "/", makeDate(1850, 0, DateBefore)},
    {"Aft 1850", 1, "/", 0},
    {"aFT 1850", 1, "/", 0},
    {"Bef 1850", 1, "/", 0},
    {"after 1850", 1, "/", 0},
    {"aft 18", 1, "/", 0},
    {"aft 18500", 1, "/", 0},
    {"aft 099", 1, "/", 0},
    {"aft 1850 ", 1, "/", 0},
    {"aft 18x0", 1, "/", 0},
    {"c1850", 1, "/", makeDate(1850, 0, DateCirca)},
    {"c 1850", 1, "/", makeDate(1850, 0, DateCirca)},
    {"c   0850", 1, "/", makeDate(850, 0, DateCirca)},
    {"C1850", 1, "/", 0},
    {"C 1850", 1, "/", 0},
    {"ca 1850", 1, "/", 0},
    // Quarters.
    {"Q1 1850", 1, "/", makeDate(1850, 1, DateQuarter)},
    {"q4 850", 1, "/", makeDate(850, 4, DateQuarter)},
    {"Q2 0850", 1, "/", makeDate(850, 2, DateQuarter)},
    {"Q5 1850", 1, "/", 0},
    {"Q0 1850", 1, "/", 0},
    {"Q1  1850", 1, "/", 0},
    {"Q11850", 1, "/", 0},
    {"Q1 99", 1, "/", 0},
    {"Q1 18500", 1, "/", 0},
    {"Q1-1850", 1, "/", 0},
    {"Q1 18x0", 1, "/", 0},
};

TEST(ParseDate, FormsAndRejections) {
    for (const ParseCase& c : kCases) {
        FixedDateSettings settings(c.order, c.sep);
        // The message repeats order and separator because the same text occurs under several
        // settings: "5/3/1850" is a date with order 1 and rejected with order -1.
        EXPECT_EQ(ParseDate(c.text, settings, &kNow), c.value)
            << "'" << c.text << "' order " << c.order << " sep '" << c.sep << "'";
    }
}

// A date is compared with today only as finely as it is given. "30/5/2024" passes although 30 is
// more than 15, because its month is earlier, and "6/2024" passes as the current month. Qualifiers
// and quarters are held to the year alone: "Q4 2024" passes in June, and "bef 2025" fails.
TEST(ParseDate, NothingAfterToday) {
    FixedDateSettings settings(1, "/");
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"15/6/2024", true}, {"16/6/2024", false}, {"30/5/2024", true}, {"1/7/2024", false},
        {"6/2024", true},    {"7/2024", false},    {"?/6/2024", true},  {"2024", true},
        {"2025", false},     {"31/12/2023", true}, {"aft 2024", true},  {"aft 2025", false},
        {"bef 2025", false}, {"c2025", false},     {"Q4 2024", true},   {"Q1 2025", false},
    };
    // Only acceptance matters here, so any value other than 0 counts as accepted.
    for (const auto& c : cases) EXPECT_EQ(ParseDate(c.text, settings, &kNow) != 0, c.accepted) << c.text;

    // Without a given date the system clock decides.
    CivilDate now = today();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    // Leaving out the third argument makes ParseDate use the current date. Next year must fail and
    // this year must pass, which pins the limit from both sides whatever year the test runs in.
    EXPECT_EQ(ParseDate("aft " + std::to_string(now.year + 1), settings), 0u);
    EXPECT_EQ(ParseDate("aft " + std::to_string(now.year), settings), makeDate(now.year, 0, DateAfter));
}

// ParseGedcomDate capitalises its argument in place; ParseDate must not, so the lower-case
// qualifier has to survive the call.
TEST(ParseDate, LeavesTheCallersTextAlone) {
    FixedDateSettings settings(1, "/");
    std::string text = "aft 1850";
    ParseDate(text, settings, &kNow);
    EXPECT_EQ(text, "aft 1850");
}

TEST(IsLeapYear, JulianBefore1582GregorianFrom) {
    // 100, 1000 and 1500 are leap years only by the Julian rule of every fourth year; 1600 and
    // 2000 pass the Gregorian rule because 400 divides them.
    for (int y : {4, 100, 1000, 1500, 1580, 1584, 1600, 1996, 2000, 2024}) EXPECT_TRUE(IsLeapYear(y)) << y;
    // 1700, 1800, 1900 and 2100 divide by 4 but are century years not divisible by 400, so they
    // would wrongly pass if the Julian rule ran on after 1582.
    for (int y : {1, 1501, 1581, 1582, 1700, 1800, 1900, 2001, 2100}) EXPECT_FALSE(IsLeapYear(y)) << y;
}

}  // namespace
