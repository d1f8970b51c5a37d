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
    {"850", 0},
    {"185X", 0},
    {"18500", 0},
    {"MAR 1850", makeDate(1850, 3, 0)},
    {"mar 1850", makeDate(1850, 3, 0)},
    {"JAN 1850", makeDate(1850, 1, 0)},
    {"DEC 1850", makeDate(1850, 12, 0)},
    {"5 MAR 1850", makeDate(1850, 3, 5)},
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
    {"123 MAR 185", 0},  // a day word of three characters
    {"5 MAY 18A0", 0},
    {"5 XYZ 1850", 0},
    {"MARCH 1850", 0},
    {"1850-03-05", 0},
    {"5/3/1850", 0},
    {"Q1 1850", 0},
    {"c1850", 0},
    {"5 MAR 1850 ", makeDate(1850, 3, 5)},  // a trailing space only ends the year word
    {"", 0},
    // Qualifiers.
    {"AFT 1850", makeDate(1850, 0, DateAfter)},
    {"aft 1850", makeDate(1850, 0, DateAfter)},
    {"AFTER 1850", makeDate(1850, 0, DateAfter)},
    {"BEF 1850", makeDate(1850, 0, DateBefore)},
    {"bef 0850", makeDate(850, 0, DateBefore)},
    {"ABT 1850", makeDate(1850, 0, DateCirca)},
    {"abt 1850", makeDate(1850, 0, DateCirca)},
    {"Abt 1850", makeDate(1850, 0, DateCirca)},
    {"EST 1850", makeDate(1850, 0, DateCirca)},
    {"AFT", makeDate(0, 0, DateAfter)},
    {"ABT  ", makeDate(0, 0, DateCirca)},
    {"ABT ", 0},  // four characters: only a year alone
    {"AFT 18X0", 0},
    {"ABT 5 MAR 1850", 0},
    {"BEF 1850 ", 0},
    // A year that the value cannot carry is not wrapped into another one.
    {"AFT 32767", makeDate(32767, 0, DateAfter)},
    {"AFT 32768", 0},
    {"AFT 99999999999999999999", 0},
    {"_ MAR 99999", 0},
    {"_ MAR 32767", makeDate(32767, 3, 0)},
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
