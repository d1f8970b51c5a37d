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

// Every value a record can hold with a year GEDCOM can write (1-9999): the
// export's DATE text reads back to the same value. A day without a month has
// no GEDCOM form and comes back as its year; a quarter comes back from its
// BET ... AND ... range.
TEST(DateRoundTrip, GedcomTextReadsBackForEveryYear) {
    BuiltinStrings strings;
    FixedDateSettings settings(0, "-");
    int failures = 0;
    auto check = [&](DateValue v, DateValue expected) {
        std::string text = GedcomDateText(v, settings, strings);
        std::string probe = text;
        DateValue back = ParseGedcomDate(probe);
        if (back != expected && ++failures <= 5)
            ADD_FAILURE() << std::hex << v << " -> '" << text << "' -> " << back << std::dec;
    };
    for (int year = 1; year <= 9999; ++year) {
        check(makeDate(year, 0, 0), makeDate(year, 0, 0));
        for (uint8_t code : {DateAfter, DateBefore, DateCirca}) check(makeDate(year, 0, code), makeDate(year, 0, code));
        for (int q = 1; q <= 4; ++q) check(makeDate(year, q, DateQuarter), makeDate(year, q, DateQuarter));
        for (int day : {1, 9, 10, 31}) check(makeDate(year, 0, day), makeDate(year, 0, 0));
        for (int month = 1; month <= 12; ++month) {
            check(makeDate(year, month, 0), makeDate(year, month, 0));
            for (int day : {1, 2 + year % 7, 10 + year % 19, 29, 30, 31})
                check(makeDate(year, month, day), makeDate(year, month, day));
        }
    }
    EXPECT_EQ(failures, 0);
    // What GEDCOM cannot hold is not written at all.
    for (DateValue v : {DateValue(0), makeDate(0, 3, 5), makeDate(10000, 0, 0), makeDate(1850, 13, 1),
                        makeDate(1850, 5, DateQuarter), makeDate(1850, 0, 0x40), DateValue(0x80000000u)})
        EXPECT_EQ(GedcomDateText(v, settings, strings), "") << std::hex << v;
}

// Month names the importer does not read fall back to the GEDCOM words.
TEST(DateRoundTrip, GedcomTextWithOtherMonthNames) {
    struct Names : Strings {
        std::string get(int id) const override {
            return id == 89 ? "ja /fe /mr /ap /my /jn /jl /au /se /oc /no /de " : "";
        }
    } strings;
    FixedDateSettings settings(1, "/");
    EXPECT_EQ(GedcomDateText(makeDate(1850, 3, 5), settings, strings), "5 MAR 1850");
    EXPECT_EQ(GedcomDateText(makeDate(1850, 12, 0), settings, strings), "DEC 1850");
    EXPECT_EQ(GedcomDateText(makeDate(1850, 0, DateCirca), settings, strings), "ABT 1850");
    BuiltinStrings builtin;
    EXPECT_EQ(GedcomDateText(makeDate(850, 3, 5), settings, builtin), "5 Mar 850");
    EXPECT_EQ(GedcomDateText(makeDate(850, 0, DateAfter), settings, builtin), "AFT 0850");
    EXPECT_EQ(GedcomDateText(makeDate(1861, 2, DateQuarter), settings, builtin), "BET APR 1861 AND JUN 1861");
}
