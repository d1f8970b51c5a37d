// Field rules of the person dialog: which event of a pair is shown, the age
// at death as text, and typed dates.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dates/date.h"

namespace kh {

// The first event of a pair is shown when its date is present or its place
// is not empty, else the second when it has either, else the first. The
// source is not considered.
bool showsSecondEvent(DateValue firstDate, std::string_view firstPlace, DateValue secondDate,
                      std::string_view secondPlace);
// The same rule over texts (a man's view of his wives' marriages).
bool showsSecondEvent(std::string_view firstDate, std::string_view firstPlace, std::string_view secondDate,
                      std::string_view secondPlace);

// wAge: number in the low byte, unit in the high byte (0 years, 'd', 'w',
// 'm'). "5d", "12m", "150"; empty when the number is 0.
std::string formatAge(uint16_t wAge);
// The typed age, or nothing when the text is refused. Empty gives 0.
std::optional<uint16_t> parseAge(std::string_view text);
constexpr int kMaxAge = 150;

// A date field's text: empty stores 0; anything else must be accepted by
// ParseDate. Nothing when the text is refused.
std::optional<DateValue> readDateField(std::string_view text, const DateSettings& settings,
                                       const CivilDate* now = nullptr);
// What a date field shows: style Numeric, empty when the date is not present.
std::string dateFieldText(DateValue v, const DateSettings& settings, const Strings& strings);

}  // namespace kh
