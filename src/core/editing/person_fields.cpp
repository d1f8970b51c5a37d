// Field rules of the person dialog.
#include "core/editing/person_fields.h"

#include "core/util/text.h"

namespace kh {

bool showsSecondEvent(DateValue firstDate, std::string_view firstPlace, DateValue secondDate,
                      std::string_view secondPlace) {
    if (datePresent(firstDate) || !firstPlace.empty()) return false;
    return datePresent(secondDate) || !secondPlace.empty();
}

bool showsSecondEvent(std::string_view firstDate, std::string_view firstPlace, std::string_view secondDate,
                      std::string_view secondPlace) {
    if (!firstDate.empty() || !firstPlace.empty()) return false;
    return !secondDate.empty() || !secondPlace.empty();
}

std::string formatAge(uint16_t wAge) {
    // The low byte holds the number and the high byte the unit: 0x6405 is 5 with 'd' (0x64), so
    // the text is "5d". Any other unit byte is left out and the bare number shown.
    int number = wAge & 0xFF;
    if (number == 0) return {};
    std::string out = std::to_string(number);
    char unit = char(wAge >> 8);
    if (unit == 'd' || unit == 'w' || unit == 'm') out += unit;
    return out;
}

std::optional<uint16_t> parseAge(std::string_view text) {
    if (text.empty()) return uint16_t(0);
    // Three characters hold the longest accepted ages, "150" and "12m", and keep the sum below at
    // 999 or less, so it cannot overflow.
    if (text.size() > 3) return std::nullopt;
    char unit = 0;
    // A lone letter is not taken as a unit: it stays in the text and is refused by the digit
    // check.
    if (text.size() >= 2) {
        char last = text.back();
        if (last == 'd' || last == 'w' || last == 'm') {
            unit = last;
            text.remove_suffix(1);
        }
    }
    if (!allDigits(text)) return std::nullopt;
    int number = 0;
    for (char ch : text) number = number * 10 + (ch - '0');
    if (number > kMaxAge) return std::nullopt;
    // "12m" is packed as 0x6D0C: 'm' is 0x6D and 12 is 0x0C.
    return uint16_t((uint16_t(uint8_t(unit)) << 8) | uint16_t(number));
}

std::optional<DateValue> readDateField(std::string_view text, const DateSettings& settings, const CivilDate* now) {
    if (text.empty()) return DateValue(0);
    DateValue v = ParseDate(text, settings, now);
    // ParseDate's 0 counts as a refusal here, so the empty field, which also stores 0, has to be
    // answered before the call.
    if (v == 0) return std::nullopt;
    return v;
}

std::string dateFieldText(DateValue v, const DateSettings& settings, const Strings& strings) {
    return datePresent(v) ? FormatDate(v, Numeric, settings, strings) : std::string();
}

}  // namespace kh
