// FormatDate: the one way a DateValue becomes text.
#include <cstdio>

#include "core/dates/date.h"

namespace kh {
namespace {

// The n-th name (1-based) of a month list "Jan /Feb /...": names are split at
// "/", a run of separators counts as one and a leading one is skipped. Each
// name keeps its own trailing space. A month the list does not hold gives "".
std::string monthName(const std::string& list, int n) {
    size_t pos = 0;
    for (int i = 1; pos < list.size(); ++i) {
        while (pos < list.size() && list[pos] == '/') ++pos;
        // Only separators were left, so a "/" at the end of the list does not count as one more,
        // empty name.
        if (pos >= list.size()) break;
        size_t end = list.find('/', pos);
        if (end == std::string::npos) end = list.size();
        if (i == n) return list.substr(pos, end - pos);
        pos = end;
    }
    return {};
}

std::string printf1(const char* format, int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// Order 0 puts the month first, 1 the day, 2 the year; any other gives "". A part that is 0 drops
// out together with its separator: March 1850 in order 0 is "03/1850".
std::string numericDate(int order, char sep, int day, int month, int year) {
    std::string out;
    auto part = [&](int n) {
        if (n != 0) {
            out += printf1("%02i", n);
            out += sep;
        }
    };
    switch (order) {
        case 0:
            part(month);
            part(day);
            return out + printf1("%04i", year);
        case 1:
            part(day);
            part(month);
            return out + printf1("%04i", year);
        case 2:
            out = printf1("%02i", year);
            if (month != 0) out += sep + printf1("%02i", month);
            if (day != 0) out += sep + printf1("%02i", day);
            return out;
        default: return {};
    }
}

}  // namespace

// FormatDate and the typed-date parser both take the separator from here, so a date is read back
// with the character it was shown with.
char DateSeparatorChar(const DateSettings& settings) {
    std::string sep = settings.dateSeparator();
    if (sep.empty() || sep[0] == '\0' || (sep[0] >= '0' && sep[0] <= '9')) return '/';
    return sep[0];
}

std::string FormatDate(DateValue v, DateStyle style, const DateSettings& settings, const Strings& strings) {
    const int order = settings.dateOrder();
    const char sep = DateSeparatorChar(settings);
    const int code = dateDay(v), month = dateMonth(v), year = dateYear(v);
    const bool gedcom = style == Gedcom;

    // These codes sit where the day would be, so they must be caught before the styles below,
    // which would print DateAfter as day 97. The month is ignored.
    switch (code) {
        case DateAfter: return (gedcom ? "AFT " : "aft ") + printf1("%04i", year);
        case DateBefore: return (gedcom ? "BEF " : "bef ") + printf1("%04i", year);
        case DateCirca: return (gedcom ? "ABT " : "c") + printf1("%04i", year);
        default: break;
    }
    // Tested before the quarter, so a quarter in this style shows its year alone: "1861", not "Q1
    // 1861".
    if (style == YearOnly) return printf1("%04i", year);
    // A quarter keeps its number, 1 to 4, in the month byte.
    if (code == DateQuarter) return "Q" + std::to_string(month) + " " + printf1("%04i", year);

    switch (style) {
        case Numeric: return numericDate(order, sep, code, month, year);
        case LongMonth:
        case ShortMonth: {
            std::string out;
            // No space is added after the month: the name brings its own, as in "Jan " + "5, " +
            // "1850".
            if (month != 0) out = monthName(strings.get(style == LongMonth ? IDS_MONTHSLONG : IDS_MONTHSSHORT), month);
            if (code != 0) out += std::to_string(code) + ", ";
            return out + std::to_string(year);
        }
        case DayMonthYear:
        case Gedcom: {
            std::string out;
            if (code != 0) out = std::to_string(code) + " ";
            if (month != 0) out += monthName(strings.get(IDS_MONTHSSHORT), month);
            return out + std::to_string(year);
        }
        default: return {};
    }
}

// Unlike FormatDate this does not pad the year, so 850 gives "850". A quarter or a full date gives
// just its year.
std::string yearText(DateValue v) {
    if (!datePresent(v)) return {};
    std::string prefix;
    switch (dateDay(v)) {
        case DateAfter: prefix = "aft "; break;
        case DateBefore: prefix = "bef "; break;
        case DateCirca: prefix = "c"; break;
        default: break;
    }
    return prefix + std::to_string(dateYear(v));
}

}  // namespace kh
