// ParseDate: typed dates from the person and marriage dialogs.
#include <ctime>

#include "core/dates/date.h"
#include "core/util/text.h"

namespace kh {
namespace {

// The value of the leading digits; large enough values saturate, so that
// they fail the range checks rather than wrap into them.
int leadingNumber(std::string_view s) {
    long n = 0;
    for (char c : s) {
        if (!isDigit(c)) break;
        n = n * 10 + (c - '0');
        // Capping after each digit keeps the next step at 999999999 or less, which fits a 32-bit
        // long.
        if (n > 99999999) n = 99999999;
    }
    return int(n);
}

// The lower limit refuses years typed with two digits: "50" is not taken for 1850.
bool yearInRange(int year, const CivilDate& now) { return year >= 100 && year <= now.year; }

// "aft 1850", "c1850": spaces after the opening, then 3 or 4 digits.
DateValue qualifiedYear(std::string_view rest, uint8_t code, const CivilDate& now) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // The length is measured after the spaces are gone, so "c 850" passes and "c 85" does not.
    if (rest.size() < 3 || rest.size() > 4 || !allDigits(rest)) return 0;
    int year = leadingNumber(rest);
    if (!yearInRange(year, now)) return 0;
    return makeDate(year, 0, code);
}

DateValue quarter(std::string_view text, const CivilDate& now) {
    // "Q1 850" has six characters and "Q1 1850" seven; the length check also makes the fixed
    // positions below valid to read.
    if (text.size() < 6 || text.size() > 7) return 0;
    if (text[1] < '1' || text[1] > '4' || text[2] != ' ') return 0;
    std::string_view digits = text.substr(3);
    if (!allDigits(digits)) return 0;
    int year = leadingNumber(digits);
    if (!yearInRange(year, now)) return 0;
    return makeDate(year, text[1] - '0', DateQuarter);
}

// Expects a month of 1 to 12; the caller refuses a day without a month before asking.
int monthLength(int month, int year) {
    switch (month) {
        case 2: return IsLeapYear(year) ? 29 : 28;
        case 4:
        case 6:
        case 9:
        case 11: return 30;
        default: return 31;
    }
}

DateValue numeric(std::string_view text, const DateSettings& settings, const CivilDate& now) {
    const int order = settings.dateOrder();
    const char sep = DateSeparatorChar(settings);
    // "?" and "c" may stand for an unknown part: "?/?/1850" gives the year 1850 with no month or
    // day.
    for (char c : text)
        if (!isDigit(c) && c != sep && c != '?' && c != 'c') return 0;

    // Up to three fields; a field exists when a character follows the
    // separator before it, and the third runs to the end.
    std::string_view fields[3];
    int count = 1;
    size_t cut = text.find(sep);
    fields[0] = text.substr(0, cut);
    // A separator at the very end opens no new field, so "1850/" is still one field, the year.
    if (cut != std::string_view::npos && cut + 1 < text.size()) {
        std::string_view rest = text.substr(cut + 1);
        size_t cut2 = rest.find(sep);
        fields[1] = rest.substr(0, cut2);
        count = 2;
        if (cut2 != std::string_view::npos && cut2 + 1 < rest.size()) {
            fields[2] = rest.substr(cut2 + 1);
            count = 3;
        }
    }
    int n[3];
    for (int i = 0; i < 3; ++i) n[i] = leadingNumber(fields[i]);  // "" "?" "c" read as 0

    int day = 0, month = 0, year = 0;
    // With orders 0 and 1 two fields are month and year alike; only three fields tell them apart:
    // "3/4/1850" is 4 March in order 0 and 3 April in order 1.
    switch (order) {
        case 0:
            if (count == 1)
                year = n[0];
            else if (count == 2)
                month = n[0], year = n[1];
            else
                month = n[0], day = n[1], year = n[2];
            break;
        case 1:
            if (count == 1)
                year = n[0];
            else if (count == 2)
                month = n[0], year = n[1];
            else
                day = n[0], month = n[1], year = n[2];
            break;
        case 2:
            year = n[0];
            if (count >= 2) month = n[1];
            if (count == 3) day = n[2];
            break;
        default: return 0;
    }

    if (!yearInRange(year, now)) return 0;
    // No test for negative numbers is needed, since leadingNumber stops at a minus sign and gives
    // 0.
    if (month > 12) return 0;
    if (day != 0 && month == 0) return 0;
    if (day != 0 && day > monthLength(month, year)) return 0;
    // Later years were refused above, so only the current year needs its month and day compared.
    // If today is 15 June, 16 June is refused and 31 May passes.
    if (year == now.year) {
        if (month > now.month) return 0;
        if (month == now.month && day > now.day) return 0;
    }
    return makeDate(year, month, day);
}

}  // namespace

CivilDate today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    // The C library counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// Before 1582 every fourth year is a leap year, as in the Julian calendar; from then on the
// Gregorian rule holds. So 1500 has a 29 February and 1700 has none.
bool IsLeapYear(int year) {
    if (year < 1582) return year % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

DateValue ParseDate(std::string_view text, const DateSettings& settings, const CivilDate* now) {
    // The shortest text is a year of three digits, the longest a full date such as "10/12/1850".
    if (text.size() < 3 || text.size() > 10) return 0;
    const CivilDate date = now ? *now : today();
    std::string_view head = text.substr(0, 3);
    if (head == "aft" || head == "AFT") return qualifiedYear(text.substr(3), DateAfter, date);
    if (head == "bef" || head == "BEF") return qualifiedYear(text.substr(3), DateBefore, date);
    // Tested before numeric(), so a "c" for an unknown part cannot open the text: "c/1850" is
    // refused here.
    if (text[0] == 'c') return qualifiedYear(text.substr(1), DateCirca, date);
    if (text[0] == 'q' || text[0] == 'Q') return quarter(text, date);
    return numeric(text, settings, date);
}

}  // namespace kh
