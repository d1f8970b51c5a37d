#include <gtest/gtest.h>

#include "core/dates/date.h"

using namespace kh;

namespace {

struct FormatCase {
    DateValue v;
    DateStyle style;
    int order;
    const char* sep;
    const char* text;
};

constexpr DateValue kMar5 = makeDate(1850, 3, 5);
constexpr DateValue kMar = makeDate(1850, 3, 0);
constexpr DateValue kYear = makeDate(1850, 0, 0);

const FormatCase kCases[] = {
    // A full date in the six styles.
    {kMar5, LongMonth, 1, "/", "March 5, 1850"},
    {kMar5, ShortMonth, 1, "/", "Mar 5, 1850"},
    {kMar5, DayMonthYear, 1, "/", "5 Mar 1850"},
    {kMar5, Numeric, 1, "/", "05/03/1850"},
    {kMar5, YearOnly, 1, "/", "1850"},
    {kMar5, Gedcom, 1, "/", "5 Mar 1850"},
    {makeDate(1850, 12, 25), LongMonth, 1, "/", "December 25, 1850"},
    {makeDate(1850, 1, 1), DayMonthYear, 1, "/", "1 Jan 1850"},
    // Month and year; year alone.
    {kMar, LongMonth, 1, "/", "March 1850"},
    {kMar, ShortMonth, 1, "/", "Mar 1850"},
    {kMar, DayMonthYear, 1, "/", "Mar 1850"},
    {kMar, Gedcom, 1, "/", "Mar 1850"},
    {kMar, YearOnly, 1, "/", "1850"},
    {kYear, LongMonth, 1, "/", "1850"},
    {kYear, ShortMonth, 1, "/", "1850"},
    {kYear, DayMonthYear, 1, "/", "1850"},
    {kYear, Numeric, 1, "/", "1850"},
    {kYear, Numeric, 2, "/", "1850"},
    // Qualifiers come before every style; only Gedcom differs.
    {makeDate(1850, 0, DateAfter), LongMonth, 1, "/", "aft 1850"},
    {makeDate(1850, 0, DateAfter), ShortMonth, 1, "/", "aft 1850"},
    {makeDate(1850, 0, DateAfter), DayMonthYear, 1, "/", "aft 1850"},
    {makeDate(1850, 0, DateAfter), Numeric, 2, "/", "aft 1850"},
    {makeDate(1850, 0, DateAfter), YearOnly, 1, "/", "aft 1850"},
    {makeDate(1850, 0, DateAfter), Gedcom, 1, "/", "AFT 1850"},
    {makeDate(1850, 0, DateBefore), Numeric, 1, "/", "bef 1850"},
    {makeDate(1850, 0, DateBefore), Gedcom, 1, "/", "BEF 1850"},
    {makeDate(1850, 0, DateCirca), DayMonthYear, 1, "/", "c1850"},
    {makeDate(1850, 0, DateCirca), YearOnly, 1, "/", "c1850"},
    {makeDate(1850, 0, DateCirca), Gedcom, 1, "/", "ABT 1850"},
    // Quarters: the year alone in YearOnly, "Qn yyyy" everywhere else.
    {makeDate(1850, 3, DateQuarter), YearOnly, 1, "/", "1850"},
    {makeDate(1850, 3, DateQuarter), Numeric, 0, "/", "Q3 1850"},
    {makeDate(1850, 3, DateQuarter), LongMonth, 1, "/", "Q3 1850"},
    {makeDate(1850, 2, DateQuarter), Gedcom, 1, "/", "Q2 1850"},
    // Years below 1000: four digits where the form says so.
    {makeDate(850, 0, DateAfter), ShortMonth, 1, "/", "aft 0850"},
    {makeDate(850, 0, DateCirca), Gedcom, 1, "/", "ABT 0850"},
    {makeDate(850, 2, DateQuarter), Numeric, 1, "/", "Q2 0850"},
    {makeDate(850, 3, 5), YearOnly, 1, "/", "0850"},
    {makeDate(850, 3, 5), Numeric, 0, "/", "03/05/0850"},
    {makeDate(850, 3, 5), Numeric, 1, "/", "05/03/0850"},
    {makeDate(850, 3, 5), Numeric, 2, "/", "850/03/05"},
    {makeDate(850, 3, 5), LongMonth, 1, "/", "March 5, 850"},
    {makeDate(850, 3, 5), DayMonthYear, 1, "/", "5 Mar 850"},
    {makeDate(850, 0, 0), Numeric, 1, "/", "0850"},
    {makeDate(850, 0, 0), Numeric, 2, "/", "850"},
    // The numeric orders and separators.
    {kMar5, Numeric, 0, "/", "03/05/1850"},
    {kMar5, Numeric, 2, "/", "1850/03/05"},
    {kMar, Numeric, 0, "/", "03/1850"},
    {kMar, Numeric, 2, "/", "1850/03"},
    {kMar5, Numeric, 1, "-", "05-03-1850"},
    {kMar5, Numeric, 1, "-/", "05-03-1850"},  // only the first character
    {kMar5, Numeric, 2, ".", "1850.03.05"},
    {kMar5, Numeric, 0, " ", "03 05 1850"},
    {kMar5, Numeric, 1, "", "05/03/1850"},   // an empty setting falls back to "/"
    {kMar5, Numeric, 0, "0", "03/05/1850"},  // and so does a digit
    {kMar5, Numeric, 2, "?", "1850?03?05"},
    {kMar5, Numeric, 3, "/", ""},  // an unknown order shows nothing
    {kMar5, Numeric, -1, "/", ""},
    // A day without a month (only GEDCOM import makes one).
    {makeDate(1850, 0, 5), Numeric, 0, "/", "05/1850"},
    {makeDate(1850, 0, 5), Numeric, 1, "/", "05/1850"},
    {makeDate(1850, 0, 5), Numeric, 2, "/", "1850/05"},
    {makeDate(1850, 0, 5), DayMonthYear, 1, "/", "5 1850"},
    {makeDate(1850, 0, 5), LongMonth, 1, "/", "5, 1850"},
    // A month the lists do not hold (a damaged file) shows no name.
    {makeDate(1850, 13, 5), LongMonth, 1, "/", "5, 1850"},
    {makeDate(1850, 200, 0), DayMonthYear, 1, "/", "1850"},
    {makeDate(1850, 13, 5), Numeric, 1, "/", "05/13/1850"},
};

TEST(FormatDate, StylesOrdersAndSeparators) {
    BuiltinStrings strings;
    for (const FormatCase& c : kCases) {
        FixedDateSettings settings(c.order, c.sep);
        EXPECT_EQ(FormatDate(c.v, c.style, settings, strings), c.text)
            << std::hex << c.v << std::dec << " style " << c.style << " order " << c.order << " sep '" << c.sep << "'";
    }
}

// Settings whose answers change between calls: nothing may be cached.
class CountingSettings : public DateSettings {
public:
    int dateOrder() const override {
        ++reads;
        return order;
    }
    std::string dateSeparator() const override { return sep; }
    int order = 1;
    std::string sep = "/";
    mutable int reads = 0;
};

TEST(FormatDate, ReadsTheSettingsOnEveryCall) {
    BuiltinStrings strings;
    CountingSettings settings;
    EXPECT_EQ(FormatDate(kMar5, Numeric, settings, strings), "05/03/1850");
    settings.order = 0;
    settings.sep = ".";
    EXPECT_EQ(FormatDate(kMar5, Numeric, settings, strings), "03.05.1850");
    EXPECT_EQ(settings.reads, 2);
}

class ListStrings : public Strings {
public:
    std::string get(int id) const override { return id == 89 ? shortList : id == 90 ? longList : ""; }
    std::string shortList, longList;
};

TEST(FormatDate, MonthListsSplitAtRunsOfSeparators) {
    ListStrings strings;
    strings.shortList = "//ja //fe/mr /ap/my/jn/jl/au/se/oc/no/de";
    strings.longList = "/Jan. /Feb. /Mar. /Apr. /May /June /July /Aug. /Sept. /Oct. /Nov. /Dec. ";
    FixedDateSettings settings(1, "/");
    EXPECT_EQ(FormatDate(makeDate(1850, 1, 5), DayMonthYear, settings, strings), "5 ja 1850");
    EXPECT_EQ(FormatDate(makeDate(1850, 2, 5), ShortMonth, settings, strings), "fe5, 1850");  // no space added
    EXPECT_EQ(FormatDate(makeDate(1850, 12, 0), Gedcom, settings, strings), "de1850");
    EXPECT_EQ(FormatDate(makeDate(1850, 9, 30), LongMonth, settings, strings), "Sept. 30, 1850");
    // A shorter list than the month asked for: no name rather than a stray read.
    strings.longList = "A /B ";
    EXPECT_EQ(FormatDate(makeDate(1850, 3, 1), LongMonth, settings, strings), "1, 1850");
}

// The resource library's month lists fit the form the styles rely on, and
// the short names are the three-letter words GEDCOM import reads back.
TEST(FormatDate, BuiltinMonthListsFitTheirForm) {
    BuiltinStrings strings;
    for (int id : {89, 90}) {
        std::string list = strings.get(id);
        EXPECT_LE(list.size(), 127u) << id;
        int names = 0;
        size_t pos = 0;
        while (pos < list.size()) {
            size_t end = list.find('/', pos);
            if (end == std::string::npos) end = list.size();
            std::string name = list.substr(pos, end - pos);
            ASSERT_GE(name.size(), 2u) << id;
            EXPECT_EQ(name.back(), ' ') << id << " " << name;
            if (id == 89) {
                EXPECT_EQ(name.size(), 4u) << name;
            }
            ++names;
            pos = end + 1;
        }
        EXPECT_EQ(names, 12) << id;
    }
    FixedDateSettings settings(1, "/");
    for (int month = 1; month <= 12; ++month) {
        for (DateStyle style : {DayMonthYear, Gedcom}) {
            std::string text = FormatDate(makeDate(1850, month, 15), style, settings, strings);
            EXPECT_EQ(ParseGedcomDate(text), makeDate(1850, month, 15)) << text;
        }
    }
}

}  // namespace
