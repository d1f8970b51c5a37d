// ParseGedcomDate: the DATE values of GEDCOM import. The form is checked,
// not the calendar.
#include <string_view>
#include <vector>

#include "core/dates/date.h"
#include "core/util/text.h"

namespace kh {
namespace {

// The largest year a present value can carry; a longer number is not a
// year we can store, so the form is not recognised rather than wrapped.
constexpr long kMaxYear = 32767;

long leadingNumber(std::string_view s) {
    long n = 0;
    for (char c : s) {
        if (!isDigit(c)) break;
        n = n * 10 + (c - '0');
        if (n > kMaxYear) return kMaxYear + 1;
    }
    return n;
}

int monthNumber(std::string_view word) {
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int i = 0; i < 12; ++i)
        if (word == kMonths[i]) return i + 1;
    if (word == "___" || word == "---") return 0;
    return -1;
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (pos < s.size()) {
        while (pos < s.size() && s[pos] == ' ') ++pos;
        if (pos >= s.size()) break;
        size_t end = s.find(' ', pos);
        if (end == std::string_view::npos) end = s.size();
        out.push_back(s.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

}  // namespace

DateValue ParseGedcomDate(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    std::string_view s = text;

    if (s.size() == 4) {
        if (!allDigits(s)) return 0;
        return makeDate(int(leadingNumber(s)), 0, 0);
    }

    static const struct {
        const char* word;
        uint8_t code;
    } kQualifiers[] = {{"AFT", DateAfter}, {"BEF", DateBefore}, {"ABT", DateCirca}, {"EST", DateCirca}};
    for (const auto& q : kQualifiers) {
        if (s.substr(0, 3) != q.word) continue;
        size_t first = 0;
        while (first < s.size() && !isDigit(s[first])) ++first;
        std::string_view digits = s.substr(first);
        // A qualifier without a year reads as year 0.
        if (!digits.empty() && !allDigits(digits)) return 0;
        long year = leadingNumber(digits);
        if (year > kMaxYear) return 0;
        return makeDate(int(year), 0, q.code);
    }

    if (s.size() != 8 && s.size() != 10 && s.size() != 11) return 0;
    std::vector<std::string_view> w = words(s);
    size_t next = 0;
    int day = 0;
    if (s.size() != 8) {
        if (w.empty() || w[0].size() > 2) return 0;
        day = int(leadingNumber(w[0]));
        next = 1;
    }
    if (next >= w.size() || w[next].size() != 3) return 0;
    int month = monthNumber(w[next]);
    if (month < 0) return 0;
    ++next;
    if (next >= w.size() || !allDigits(w[next])) return 0;
    long year = leadingNumber(w[next]);
    if (year > kMaxYear) return 0;
    return makeDate(int(year), month, day);
}

}  // namespace kh
