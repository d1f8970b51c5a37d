// The packed date value: display, typed entry and GEDCOM dates.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/port/date_settings.h"
#include "core/port/strings.h"

namespace kh {

using DateValue = uint32_t;

// Qualifier codes in the low byte.
enum : uint8_t { DateAfter = 0x61, DateBefore = 0x62, DateCirca = 0x63, DateQuarter = 0x71 };

enum DateStyle : int { LongMonth = 1, ShortMonth = 2, DayMonthYear = 3, Numeric = 4, YearOnly = 5, Gedcom = 6 };

constexpr DateValue makeDate(int year, int month, int day) {
    return (DateValue(uint16_t(year)) << 16) | (DateValue(uint8_t(month)) << 8) | uint8_t(day);
}
constexpr int dateYear(DateValue v) { return int(v >> 16); }
constexpr int dateMonth(DateValue v) { return int((v >> 8) & 0xFF); }
constexpr int dateDay(DateValue v) { return int(v & 0xFF); }
// Present: greater than 0 read as a signed 32-bit number.
constexpr bool datePresent(DateValue v) { return int32_t(v) > 0; }

struct CivilDate {
    int year = 0, month = 0, day = 0;
};
// The local date of the system clock.
CivilDate today();

// The date in a display style; the order and separator are read from
// settings on every call, the month names from strings 89 and 90.
std::string FormatDate(DateValue v, DateStyle style, const DateSettings& settings, const Strings& strings);

// The year of a present date with its qualifier: "aft 1850", "bef 1850",
// "c1850", "1850"; "" for an absent date.
std::string yearText(DateValue v);

// A typed date, or 0 when the text is not accepted. now: today's date (the
// system clock when null); no accepted date lies after it.
DateValue ParseDate(std::string_view text, const DateSettings& settings, const CivilDate* now = nullptr);

bool IsLeapYear(int year);

// The date separator character: the first character of the setting, or "/"
// when the setting is empty or a digit (a date shown with such a separator
// could not be typed back).
char DateSeparatorChar(const DateSettings& settings);

// A GEDCOM DATE value, or 0 when the form is not recognised. The text is
// converted to capitals in place, as the importer expects.
DateValue ParseGedcomDate(std::string& text);
// The same; *julian tells whether the value named the Julian calendar.
DateValue ParseGedcomDate(std::string& text, bool* julian);

// The DATE value the GEDCOM export writes: a text ParseGedcomDate reads
// back to v, or, for a quarter and for a day without a month, to the
// nearest form GEDCOM has (a quarter as BET JAN 1861 AND MAR 1861, read
// back as the quarter; the year alone). "" when GEDCOM holds no such date.
std::string GedcomDateText(DateValue v, const DateSettings& settings, const Strings& strings);
// The same, with the calendar escape of a Julian date.
std::string GedcomDateText(DateValue v, const DateSettings& settings, const Strings& strings, bool julian);

}  // namespace kh
