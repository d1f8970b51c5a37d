// Every value ParseDate can build, shown in style Numeric (and in the other
// styles for the qualifier and quarter forms), reads back to the same value.
#include <gtest/gtest.h>

#include <vector>

#include "core/dates/date.h"

using namespace kh;

namespace {

// A leap day as today, so the limit of the current year is crossed too.
constexpr CivilDate kNow{2024, 2, 29};

int daysIn(int month, int year) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

bool notAfterNow(int year, int month, int day) {
    if (year != kNow.year) return year < kNow.year;
    return month < kNow.month || (month == kNow.month && day <= kNow.day);
}

// Built independently of ParseDate: every year it accepts, with every month
// and day of the calendar, month-year and year alone, each qualifier and
// each quarter.
std::vector<DateValue> everyBuildableValue() {
    std::vector<DateValue> out;
    for (int year = 100; year <= kNow.year; ++year) {
        out.push_back(makeDate(year, 0, 0));
        for (uint8_t code : {DateAfter, DateBefore, DateCirca}) out.push_back(makeDate(year, 0, code));
        for (int q = 1; q <= 4; ++q) out.push_back(makeDate(year, q, DateQuarter));
        for (int month = 1; month <= 12; ++month) {
            if (!notAfterNow(year, month, 0)) continue;
            out.push_back(makeDate(year, month, 0));
            for (int day = 1; day <= daysIn(month, year); ++day)
                if (notAfterNow(year, month, day)) out.push_back(makeDate(year, month, day));
        }
    }
    return out;
}

TEST(DateRoundTrip, NumericTextReadsBackInEveryOrderAndSeparator) {
    const std::vector<DateValue> values = everyBuildableValue();
    ASSERT_GT(values.size(), 700000u);
    BuiltinStrings strings;
    for (int order : {0, 1, 2}) {
        for (const char* sep : {"/", "-", ".", " ", "-x"}) {
            FixedDateSettings settings(order, sep);
            int failures = 0;
            for (DateValue v : values) {
                std::string text = FormatDate(v, Numeric, settings, strings);
                DateValue back = ParseDate(text, settings, &kNow);
                if (back != v && ++failures <= 5)
                    ADD_FAILURE() << std::hex << v << " -> '" << text << "' -> " << back << std::dec << " order "
                                  << order << " sep '" << sep << "'";
            }
            EXPECT_EQ(failures, 0) << "order " << order << " sep '" << sep << "'";
        }
    }
}

TEST(DateRoundTrip, QualifierAndQuarterTextsReadBackFromEveryStyleButGedcom) {
    BuiltinStrings strings;
    FixedDateSettings settings(1, "/");
    for (int year : {100, 850, 999, 1000, 1850, kNow.year}) {
        std::vector<DateValue> values = {makeDate(year, 0, DateAfter), makeDate(year, 0, DateBefore),
                                         makeDate(year, 0, DateCirca)};
        for (int q = 1; q <= 4; ++q) values.push_back(makeDate(year, q, DateQuarter));
        for (DateValue v : values) {
            for (DateStyle style : {LongMonth, ShortMonth, DayMonthYear, Numeric, YearOnly}) {
                if (style == YearOnly && dateDay(v) == DateQuarter) continue;  // shows the year alone
                std::string text = FormatDate(v, style, settings, strings);
                EXPECT_EQ(ParseDate(text, settings, &kNow), v) << text << " style " << style;
            }
        }
    }
}

}  // namespace
