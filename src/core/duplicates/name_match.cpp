/*
 * Reduces names to forms that can be compared, so that different spellings of one name meet.
 * foldName strips case, accents and punctuation and is the first step of the other two: soundex
 * turns the folded name into a letter and three digits by its sound, and canonicalForename
 * replaces a folded short form with the full forename. All three work on Windows-1252 bytes and
 * return an empty string when nothing usable is left.
 */
#include "core/duplicates/name_match.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace kh {

namespace {

// The ASCII form of each Windows-1252 letter from 0x80 up; "" for a mark.
const char* foldedLetter(uint8_t c) {
    switch (c) {
        case 0x8A:
        case 0x9A: return "s";
        case 0x8C:
        case 0x9C: return "oe";
        case 0x8E:
        case 0x9E: return "z";
        case 0x9F:
        case 0xDD:
        case 0xFD:
        case 0xFF: return "y";
        case 0xC6:
        case 0xE6: return "ae";
        case 0xC7:
        case 0xE7: return "c";
        case 0xD0:
        case 0xF0: return "d";
        case 0xD1:
        case 0xF1: return "n";
        case 0xD8:
        case 0xF8: return "o";
        case 0xDE:
        case 0xFE: return "th";
        case 0xDF: return "ss";
        default: break;
    }
    // Accented vowels fold to the bare letter, so u with an umlaut gives "u" and not "ue". The
    // multiplication and division signs, 0xD7 and 0xF7, lie between these ranges and are dropped
    // as marks.
    if ((c >= 0xC0 && c <= 0xC5) || (c >= 0xE0 && c <= 0xE5)) return "a";
    if ((c >= 0xC8 && c <= 0xCB) || (c >= 0xE8 && c <= 0xEB)) return "e";
    if ((c >= 0xCC && c <= 0xCF) || (c >= 0xEC && c <= 0xEF)) return "i";
    if ((c >= 0xD2 && c <= 0xD6) || (c >= 0xF2 && c <= 0xF6)) return "o";
    if ((c >= 0xD9 && c <= 0xDC) || (c >= 0xF9 && c <= 0xFC)) return "u";
    return "";
}

char soundexDigit(char c) {
    switch (c) {
        case 'b':
        case 'f':
        case 'p':
        case 'v': return '1';
        case 'c':
        case 'g':
        case 'j':
        case 'k':
        case 'q':
        case 's':
        case 'x':
        case 'z': return '2';
        case 'd':
        case 't': return '3';
        case 'l': return '4';
        case 'm':
        case 'n': return '5';
        case 'r': return '6';
        case 'h':
        case 'w': return 'h';  // does not separate equal codes
        default: return '0';   // vowels separate equal codes
    }
}

// Short forms and the full forename they stand for, sorted by short form.
constexpr std::array<std::pair<std::string_view, std::string_view>, 58> kShortForms = {{
    {"abby", "abigail"},     {"alf", "alfred"},       {"andy", "andrew"},     {"anne", "ann"},
    {"annie", "ann"},        {"bella", "isabella"},   {"bert", "albert"},     {"bess", "elizabeth"},
    {"bessie", "elizabeth"}, {"beth", "elizabeth"},   {"betsy", "elizabeth"}, {"betty", "elizabeth"},
    {"bill", "william"},     {"billy", "william"},    {"bob", "robert"},      {"bobby", "robert"},
    {"charlie", "charles"},  {"chas", "charles"},     {"dan", "daniel"},      {"dick", "richard"},
    {"dolly", "dorothy"},    {"eliza", "elizabeth"},  {"fanny", "frances"},   {"fred", "frederick"},
    {"hal", "henry"},        {"hannah", "ann"},       {"harry", "henry"},     {"jack", "john"},
    {"jamie", "james"},      {"jas", "james"},        {"jenny", "jane"},      {"jim", "james"},
    {"jno", "john"},         {"joe", "joseph"},       {"johnny", "john"},     {"kate", "catherine"},
    {"kitty", "catherine"},  {"liz", "elizabeth"},    {"maggie", "margaret"}, {"meg", "margaret"},
    {"molly", "mary"},       {"nan", "ann"},          {"nancy", "ann"},       {"ned", "edward"},
    {"nell", "eleanor"},     {"nellie", "eleanor"},   {"patsy", "martha"},    {"peggy", "margaret"},
    {"polly", "mary"},       {"rob", "robert"},       {"sally", "sarah"},     {"sam", "samuel"},
    {"ted", "edward"},       {"tom", "thomas"},       {"tommy", "thomas"},    {"will", "william"},
    {"wm", "william"},       {"xander", "alexander"},
}};

}  // namespace

std::string foldName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char ch : name) {
        // char may be signed, and a byte from 0x80 up would then be negative and fail the last
        // test below.
        uint8_t c = uint8_t(ch);
        // Whatever matches no branch is left out, spaces included: "O'Brien" and "O Brien" both
        // become "obrien".
        if (c >= 'A' && c <= 'Z')
            out += char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += char(c);
        else if (c >= 0x80)
            out += foldedLetter(c);
    }
    return out;
}

std::string soundex(std::string_view name) {
    std::string f = foldName(name);
    std::string code;
    char last = 0;
    for (char c : f) {
        // foldName lets digits through, but they have no sound code.
        if (c < 'a' || c > 'z') continue;
        char d = soundexDigit(c);
        // The first letter is written as itself, yet its code is remembered, so a second letter of
        // the same code adds nothing: "Pfister" gives P236, not P123.
        if (code.empty()) {
            code += char(c - 'a' + 'A');
            last = d;
            continue;
        }
        // Skipped without touching last, so equal codes on both sides of an h or w count once: in
        // "Ashcraft" the s and c give a single 2, and the result is A261.
        if (d == 'h') continue;
        if (d != '0' && d != last) code += d;
        // A vowel leaves '0' here, so the same code after it is written again: "Tatum" gives T350.
        last = d;
        if (code.size() == 4) break;
    }
    // Short codes are filled with zeros, "Lee" to L000; a name without letters stays empty.
    if (!code.empty()) code.resize(4, '0');
    return code;
}

std::string canonicalForename(std::string_view forename) {
    std::string f = foldName(forename);
    // The binary search needs kShortForms sorted by short form; an entry out of order could be
    // missed. The whole folded text is looked up, so "Wm." gives "william", while "Mary Ann"
    // becomes "maryann" and is returned as it is.
    auto it = std::lower_bound(kShortForms.begin(), kShortForms.end(), f,
                               [](const auto& p, const std::string& k) { return p.first < k; });
    if (it != kShortForms.end() && it->first == f) return std::string(it->second);
    return f;
}

}  // namespace kh
