// Dates under Wine: the [intl] settings of the Windows profile and the month
// lists of the resource library.
#include <gtest/gtest.h>

#include <string>

#include "core/dates/date.h"
#include "win/base/win_ports.h"
#include "win/harness.h"

using namespace kh;

namespace {

constexpr CivilDate kNow{2024, 6, 15};
constexpr DateValue kMar5 = makeDate(1850, 3, 5);
const char kMissing[] = "\x01missing";

// One [intl] key, saved at the start and put back (or deleted again) at the
// end. Under this Wine WriteProfileString of "intl" writes
// HKCU\Control Panel\International and deleting the key really removes the
// value, which each change below checks by reading it back.
class IntlKey {
public:
    explicit IntlKey(const char* key) : key_(key) {
        char buf[64];
        GetProfileStringA("intl", key_, kMissing, buf, sizeof buf);
        old_ = buf;
    }
    ~IntlKey() {
        WriteProfileStringA("intl", key_, old_ == kMissing ? nullptr : old_.c_str());
        EXPECT_EQ(read(), old_) << key_ << " not restored";
    }
    std::string read() const {
        char buf[64];
        GetProfileStringA("intl", key_, kMissing, buf, sizeof buf);
        return buf;
    }
    // value null: delete the key.
    bool set(const char* value) {
        WriteProfileStringA("intl", key_, value);
        return read() == (value ? value : kMissing);
    }

private:
    const char* key_;
    std::string old_;
};

class IntlProfile : public kh::test::LibraryTest {
protected:
    IntlKey iDate{"iDate"}, sDate{"sDate"};
    win::ProfileDateSettings settings;
};

TEST_F(IntlProfile, NumericDatesFollowOrderAndSeparator) {
    win::LibraryStrings strings(lib);
    const struct {
        const char* order;
        const char* sep;
        const char* full;
        const char* monthYear;
    } cases[] = {
        {"0", "/", "03/05/1850", "03/1850"}, {"1", "-", "05-03-1850", "03-1850"},  {"2", ".", "1850.03.05", "1850.03"},
        {"1", " ", "05 03 1850", "03 1850"}, {"0", "-/", "03-05-1850", "03-1850"},  // only the first character counts
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(iDate.set(c.order));
        ASSERT_TRUE(sDate.set(c.sep));
        SCOPED_TRACE(std::string("iDate ") + c.order + " sDate '" + c.sep + "'");
        EXPECT_EQ(FormatDate(kMar5, Numeric, settings, strings), c.full);
        EXPECT_EQ(FormatDate(makeDate(1850, 3, 0), Numeric, settings, strings), c.monthYear);
        EXPECT_EQ(ParseDate(c.full, settings, &kNow), kMar5);
        EXPECT_EQ(ParseDate(c.monthYear, settings, &kNow), makeDate(1850, 3, 0));
    }
    // A change shows at the next call.
    ASSERT_TRUE(iDate.set("1"));
    ASSERT_TRUE(sDate.set("/"));
    EXPECT_EQ(ParseDate("3/5/1850", settings, &kNow), makeDate(1850, 5, 3));
    ASSERT_TRUE(iDate.set("0"));
    EXPECT_EQ(ParseDate("3/5/1850", settings, &kNow), kMar5);
    EXPECT_EQ(ParseDate("3-5-1850", settings, &kNow), 0u);
}

TEST_F(IntlProfile, MissingKeysMeanDayMonthYearAndSlash) {
    ASSERT_TRUE(iDate.set(nullptr));
    ASSERT_TRUE(sDate.set(nullptr));
    EXPECT_EQ(settings.dateOrder(), 1);
    EXPECT_EQ(settings.dateSeparator(), "/");
    EXPECT_EQ(FormatDate(kMar5, Numeric, settings, win::LibraryStrings(lib)), "05/03/1850");
    EXPECT_EQ(ParseDate("05/03/1850", settings, &kNow), kMar5);
}

TEST_F(IntlProfile, MonthNamesComeFromTheLibrary) {
    win::LibraryStrings strings(lib);
    ASSERT_TRUE(iDate.set("1"));
    EXPECT_EQ(FormatDate(kMar5, LongMonth, settings, strings), "March 5, 1850");
    EXPECT_EQ(FormatDate(kMar5, ShortMonth, settings, strings), "Mar 5, 1850");
    EXPECT_EQ(FormatDate(kMar5, DayMonthYear, settings, strings), "5 Mar 1850");
    EXPECT_EQ(FormatDate(makeDate(1850, 12, 0), LongMonth, settings, strings), "December 1850");
    EXPECT_EQ(FormatDate(makeDate(1850, 0, DateCirca), Gedcom, settings, strings), "ABT 1850");
    BuiltinStrings builtin;
    for (int month = 1; month <= 12; ++month)
        for (DateStyle style : {LongMonth, ShortMonth, Gedcom})
            EXPECT_EQ(FormatDate(makeDate(1850, month, 9), style, settings, strings),
                      FormatDate(makeDate(1850, month, 9), style, settings, builtin))
                << month << " " << style;
}

}  // namespace
