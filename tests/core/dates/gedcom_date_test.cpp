#include <gtest/gtest.h>

#include "core/dates/date.h"

using namespace kh;

namespace {

struct GedcomCase {
    const char* text;
    DateValue value;  // 0: not recognised
};

const GedcomCase kCases[] = {
    {"1850", makeDate(1850, 0, 0)},
    {"0850", makeDate(850, 0, 0)},
    {"850", makeDate(850, 0, 0)},
    {"5", makeDate(5, 0, 0)},
    {"185X", 0},
    {"18500", 0},
    {"0", 0},
    {"MAR 1850", makeDate(1850, 3, 0)},
    {"mar 1850", makeDate(1850, 3, 0)},
    {"JAN 1850", makeDate(1850, 1, 0)},
    {"DEC 1850", makeDate(1850, 12, 0)},
    {"MAR 850", makeDate(850, 3, 0)},
    {"5 MAR 1850", makeDate(1850, 3, 5)},
    {"5 MAR 850", makeDate(850, 3, 5)},
    {"5 MAR 85", makeDate(85, 3, 5)},
    {"15 MAR 1850", makeDate(1850, 3, 15)},
    {"15 mAr 1850", makeDate(1850, 3, 15)},
    {"15 MAR 850", makeDate(850, 3, 15)},
    {"31 FEB 1850", makeDate(1850, 2, 31)},  // the form, not the calendar
    {"5 ___ 1850", makeDate(1850, 0, 5)},
    {"5 --- 1850", makeDate(1850, 0, 5)},
    {"___ 1850", makeDate(1850, 0, 0)},
    {"AB MAR 1850", makeDate(1850, 3, 0)},  // a day word without digits
    {"5  MAR 1850", makeDate(1850, 3, 5)},  // runs of spaces count as one
    {"MAR  850", makeDate(850, 3, 0)},
    {"5 MAR 1850 ", makeDate(1850, 3, 5)},
    {" 5 MAR 1850", makeDate(1850, 3, 5)},
    // Days that are no day: before, 97-99 read as the qualifier codes.
    {"0 MAR 1850", 0},
    {"32 MAR 1850", 0},
    {"97 MAR 1850", 0},
    {"98 MAR 1850", 0},
    {"99 MAR 1850", 0},
    {"123 MAR 185", 0},
    {"5 MAY 18A0", 0},
    {"5 XYZ 1850", 0},
    {"5 1850", 0},                         // a day needs a month word
    {"MARCH 1850", makeDate(1850, 3, 0)},  // month names in full, as some programs write them
    {"29 February 1708", makeDate(1708, 2, 29)},
    {"5 Sept 1850", makeDate(1850, 9, 5)},
    {"5 MARC 1850", 0},
    {"1850-03-05", 0},
    {"5/3/1850", 0},
    {"Q1 1850", 0},
    {"c1850", 0},
    {"5 MAR 1850 XYZ", 0},
    {"", 0},
    // Dual years, calendars, years before Christ.
    // A dual year is stored as its second, new-style year.
    {"1 JAN 1699/00", makeDate(1700, 1, 1)},
    {"1699/00", makeDate(1700, 0, 0)},
    {"ABT 1699/00", makeDate(1700, 0, DateCirca)},
    {"1699/0", makeDate(1700, 0, 0)},
    {"1708/9", makeDate(1709, 0, 0)},
    {"16 JAN 1725/26", makeDate(1726, 1, 16)},
    {"1699/1700", makeDate(1700, 0, 0)},
    {"BET 1708/9 AND 1710", makeDate(1709, 0, DateCirca)},
    {"FROM 3 FEB 1725/26 TO 1730", makeDate(1726, 0, DateCirca)},
    {"1708/10", makeDate(1710, 0, 0)},  // one of two years: the later
    {"1056/1060", makeDate(1060, 0, 0)},
    {"1708/", 0},
    {"1708/12345", 0},
    {"1708/09X", 0},
    {"@#DJULIAN@ 1 JAN 1700", makeDate(1700, 1, 1)},
    {"#DJULIAN@ 1 JAN 1700", makeDate(1700, 1, 1)},  // as the line parser leaves it
    {"@#DGREGORIAN@ ABT 1700", makeDate(1700, 0, DateCirca)},
    {"@#DHEBREW@ 1 TSH 5600", 0},
    {"@#DJULIAN@", 0},
    {"JULIAN 1 JAN 1700", makeDate(1700, 1, 1)},
    {"HEBREW 1 TSH 5600", 0},
    {"44 BC", 0},
    {"15 MAR 44 B.C.", 0},
    // Qualifiers keep the year of a full or partial date.
    {"AFT 1850", makeDate(1850, 0, DateAfter)},
    {"aft 1850", makeDate(1850, 0, DateAfter)},
    {"AFTER 1850", makeDate(1850, 0, DateAfter)},
    {"ABT1850", makeDate(1850, 0, DateCirca)},
    {"BEF 1850", makeDate(1850, 0, DateBefore)},
    {"bef 0850", makeDate(850, 0, DateBefore)},
    {"BEF 1850 ", makeDate(1850, 0, DateBefore)},
    {"BEF MAR 1850", makeDate(1850, 0, DateBefore)},
    {"ABT 850", makeDate(850, 0, DateCirca)},
    {"ABT 1850", makeDate(1850, 0, DateCirca)},
    {"abt 1850", makeDate(1850, 0, DateCirca)},
    {"Abt 1850", makeDate(1850, 0, DateCirca)},
    {"ABT 5 MAR 1850", makeDate(1850, 0, DateCirca)},
    {"EST 1850", makeDate(1850, 0, DateCirca)},
    {"CAL 1850", makeDate(1850, 0, DateCirca)},
    {"INT 5 MAR 1850 (on the stone)", makeDate(1850, 3, 5)},
    {"(about Easter)", 0},
    {"AFT", 0},  // no year: no date, not "aft 0000"
    {"ABT  ", 0},
    {"ABT ", 0},
    {"AFT 18X0", 0},
    {"AFT 97 MAR 1850", 0},
    {"ABT 18500", 0},
    // Ranges and periods: about their start.
    {"BET 1840 AND 1845", makeDate(1840, 0, DateCirca)},
    {"BET MAR 1840 AND 5 JUN 1845", makeDate(1840, 0, DateCirca)},
    {"BET 1840", makeDate(1840, 0, DateCirca)},
    {"BET 1840 AND", 0},
    {"BET AND 1845", 0},
    {"FROM 1840 TO 1845", makeDate(1840, 0, DateCirca)},
    {"FROM 1840", makeDate(1840, 0, DateCirca)},
    {"TO 1845", makeDate(1845, 0, DateBefore)},
    // A quarter's range is the quarter.
    {"BET JAN 1861 AND MAR 1861", makeDate(1861, 1, DateQuarter)},
    {"BET OCT 1861 AND DEC 1861", makeDate(1861, 4, DateQuarter)},
    {"BET FEB 1861 AND APR 1861", makeDate(1861, 0, DateCirca)},
    {"BET JAN 1861 AND MAR 1862", makeDate(1861, 0, DateCirca)},
    {"FROM JAN 1861 TO MAR 1861", makeDate(1861, 0, DateCirca)},
};

TEST(ParseGedcomDate, Forms) {
    for (const GedcomCase& c : kCases) {
        std::string text = c.text;
        EXPECT_EQ(ParseGedcomDate(text), c.value) << "'" << c.text << "'";
    }
}

TEST(ParseGedcomDate, ConvertsTheTextToCapitalsInPlace) {
    std::string text = "abt 1850 \xe9z";
    ParseGedcomDate(text);
    EXPECT_EQ(text, "ABT 1850 \xe9Z");  // only a-z change
    text = "not a date";
    EXPECT_EQ(ParseGedcomDate(text), 0u);
    EXPECT_EQ(text, "NOT A DATE");
}

}  // namespace
