// ParseGedcomDate: the DATE values of GEDCOM import, and GedcomDateText,
// the DATE values of the export. The form is checked, not the calendar.
#include <optional>
#include <string_view>
#include <vector>

#include "core/dates/date.h"
#include "core/util/text.h"

namespace kh {
namespace {

const char* const kMonthWords[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Month names in full, as some programs write them ("29 February 1708").
const char* const kMonthNames[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                   "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// 1-12, 0 for a month left open, -1 for anything else.
int monthNumber(std::string_view word) {
    for (int i = 0; i < 12; ++i)
        if (word == kMonthWords[i] || word == kMonthNames[i]) return i + 1;
    if (word == "SEPT") return 9;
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

using Words = std::vector<std::string_view>;

struct Ymd {
    int year = 0, month = 0, day = 0;
};

// A year of one to four digits, optionally a dual year ("1699/00",
// "1708/9", "1725/26"), which counts as its second, new-style year.
std::optional<int> yearWord(std::string_view w) {
    size_t n = 0;
    while (n < w.size() && isDigit(w[n])) ++n;
    if (n == 0 || n > 4) return std::nullopt;
    int year = 0;
    for (size_t i = 0; i < n; ++i) year = year * 10 + (w[i] - '0');
    if (year == 0) return std::nullopt;
    if (n < w.size()) {
        std::string_view dual = w.substr(n + 1);
        if (w[n] != '/' || dual.empty() || dual.size() > n) return std::nullopt;
        int tail = 0, scale = 1;
        for (char ch : dual) {
            if (!isDigit(ch)) return std::nullopt;
            tail = tail * 10 + (ch - '0');
            scale *= 10;
        }
        // The second year's last digits replace the first year's; a later
        // year than the next ("1056/1060", one of two years) is taken too,
        // as other programs take it.
        int second = year - year % scale + tail;
        if (second <= year) second += scale;
        if (second > 9999) return std::nullopt;
        return second;
    }
    return year;
}

// [day] [month] year; a day needs a month word beside it (which may be
// "___" for a month left open). A year before Christ is not one we store.
std::optional<Ymd> plainDate(const Words& w, size_t from, size_t to) {
    size_t n = to - from;
    if (n < 1 || n > 3) return std::nullopt;
    std::optional<int> year = yearWord(w[to - 1]);
    if (!year) return std::nullopt;
    Ymd d;
    d.year = *year;
    if (n >= 2) {
        d.month = monthNumber(w[to - 2]);
        if (d.month < 0) return std::nullopt;
    }
    if (n == 3) {
        std::string_view day = w[from];
        if (day.size() > 2) return std::nullopt;
        int value = 0;
        size_t k = 0;
        while (k < day.size() && isDigit(day[k])) value = value * 10 + (day[k++] - '0');
        // A day word without digits ("_") leaves the day open.
        if (k > 0 && (value < 1 || value > 31)) return std::nullopt;
        d.day = value;
    }
    return d;
}

size_t find(const Words& w, size_t from, std::string_view word) {
    for (size_t i = from; i < w.size(); ++i)
        if (w[i] == word) return i;
    return w.size();
}

// A quarter as the exporter writes it: BET JAN 1861 AND MAR 1861.
int quarterOf(const Ymd& a, const Ymd& b) {
    if (a.day || b.day || a.year != b.year || a.month < 1 || (a.month - 1) % 3 != 0 || b.month != a.month + 2) return 0;
    return (a.month - 1) / 3 + 1;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

DateValue ParseGedcomDate(std::string& text) { return ParseGedcomDate(text, nullptr); }

DateValue ParseGedcomDate(std::string& text, bool* julian) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (julian) *julian = false;
    Words w;
    // Calendar escapes stand before each date of a range or after its
    // qualifier ("ABT @#DJULIAN@ 1650"); the line parser has already taken
    // the "@" of one that opens the value. GEDCOM 7 names the calendar
    // without the escape.
    for (std::string_view word : words(text)) {
        std::string_view cal;
        if (startsWith(word, "@#D"))
            cal = word.substr(3);
        else if (startsWith(word, "#D"))
            cal = word.substr(2);
        else if (word == "GREGORIAN" || word == "JULIAN")
            cal = word;
        else if (word == "FRENCH_R" || word == "HEBREW")
            return 0;
        else {
            w.push_back(word);
            continue;
        }
        if (!cal.empty() && cal.back() == '@') cal.remove_suffix(1);
        if (cal == "JULIAN") {
            if (julian) *julian = true;
        } else if (cal != "GREGORIAN") {
            return 0;  // another calendar's years are not ours
        }
    }
    size_t first = 0;
    if (first >= w.size()) return 0;

    // "ABT1850", "AFTER 1850": a qualifier is its first three letters, and
    // the rest of its word up to the first digit is skipped.
    std::string_view head = w[first];
    static const struct {
        const char* word;
        uint8_t code;
    } kQualifiers[] = {
        {"AFT", DateAfter}, {"BEF", DateBefore}, {"ABT", DateCirca}, {"EST", DateCirca}, {"CAL", DateCirca}};
    for (const auto& q : kQualifiers) {
        if (!startsWith(head, q.word)) continue;
        size_t k = 3;
        while (k < head.size() && !isDigit(head[k])) ++k;
        Words rest;
        if (k < head.size()) rest.push_back(head.substr(k));
        rest.insert(rest.end(), w.begin() + long(first) + 1, w.end());
        std::optional<Ymd> d = plainDate(rest, 0, rest.size());
        return d ? makeDate(d->year, 0, q.code) : 0;
    }

    if (head == "BET" || head == "FROM") {
        // A range or a period reads as about its start; our quarter's range
        // is the quarter again.
        size_t sep = find(w, first + 1, head == "BET" ? "AND" : "TO");
        std::optional<Ymd> a = plainDate(w, first + 1, sep);
        if (!a) return 0;
        if (sep < w.size()) {
            std::optional<Ymd> b = plainDate(w, sep + 1, w.size());
            if (!b) return 0;
            if (int q = head == "BET" ? quarterOf(*a, *b) : 0) return makeDate(a->year, q, DateQuarter);
        }
        return makeDate(a->year, 0, DateCirca);
    }
    if (head == "TO") {
        std::optional<Ymd> d = plainDate(w, first + 1, w.size());
        return d ? makeDate(d->year, 0, DateBefore) : 0;
    }
    size_t end = w.size();
    if (head == "INT") {
        // An interpreted date: the date, then its phrase in parentheses.
        ++first;
        end = first;
        while (end < w.size() && w[end][0] != '(') ++end;
    }
    std::optional<Ymd> d = plainDate(w, first, end);
    return d ? makeDate(d->year, d->month, d->day) : 0;
}

std::string GedcomDateText(DateValue v, const DateSettings& settings, const Strings& strings) {
    const int code = dateDay(v), month = dateMonth(v), year = dateYear(v);
    if (!datePresent(v) || year < 1 || year > 9999) return {};
    switch (code) {
        case DateAfter:
        case DateBefore:
        case DateCirca: return FormatDate(makeDate(year, 0, code), Gedcom, settings, strings);
        case DateQuarter: {
            if (month < 1 || month > 4) return {};
            std::string y = std::to_string(year);
            return std::string("BET ") + kMonthWords[3 * month - 3] + " " + y + " AND " + kMonthWords[3 * month - 1] +
                   " " + y;
        }
        default: break;
    }
    if (code > 31 || month > 12) return {};
    // A day without a month has no GEDCOM form: the year alone is the
    // nearest one.
    DateValue plain = month == 0 ? makeDate(year, 0, 0) : v;
    std::string text = FormatDate(plain, Gedcom, settings, strings);
    std::string probe = text;
    if (ParseGedcomDate(probe) == plain) return text;
    // Month names the import does not read: the GEDCOM words.
    text = code ? std::to_string(code) + " " : std::string();
    return text + kMonthWords[month - 1] + " " + std::to_string(year);
}

std::string GedcomDateText(DateValue v, const DateSettings& settings, const Strings& strings, bool julian) {
    std::string text = GedcomDateText(v, settings, strings);
    if (!julian || text.empty()) return text;
    // The escape before every date of the value, after its qualifier.
    static const std::string_view kKeywords[] = {"ABT", "AFT", "BEF", "BET", "AND", "CAL", "EST", "FROM", "TO"};
    auto keyword = [](std::string_view w) {
        for (std::string_view k : kKeywords)
            if (w == k) return true;
        return false;
    };
    std::string out;
    Words w = words(text);
    for (size_t i = 0; i < w.size(); ++i) {
        if (!out.empty()) out += ' ';
        if (!keyword(w[i]) && (i == 0 || keyword(w[i - 1]))) out += "@#DJULIAN@ ";
        out += w[i];
    }
    return out;
}

}  // namespace kh
