// What the import reads of GEDCOM 7.0 beyond GEDCOM 5: notes written in
// HTML, and the ages with more than one unit.
#include <cstring>

#include "core/interchange/gedcom_import.h"

namespace kh {

namespace {

// Turns HTML notes into plain Windows-1252 text, gives identifier tags a label and packs an age of
// several units into one 16-bit value. htmlToText walks the note once, skipping comments and tags
// and resolving entities through entityCode. Visible characters go through its put helper, which
// holds blanks back until a character follows, while lineBreak discards them. The character tests
// cover ASCII only and so do not depend on the locale.
char lower(char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; }
bool isLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool isSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f'; }

// low has to be in lower case already, since only s is folded.
bool equalsLower(std::string_view s, std::string_view low) {
    if (s.size() != low.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (lower(s[i]) != low[i]) return false;
    return true;
}

// Elements that stand on lines of their own.
bool breaksLine(std::string_view name) {
    static const char* const kBlocks[] = {"p",  "div", "li", "tr",    "h1",         "h2", "h3", "h4", "h5",
                                          "h6", "ul",  "ol", "table", "blockquote", "hr", "dd", "dt", "pre"};
    for (const char* b : kBlocks)
        if (equalsLower(name, b)) return true;
    return false;
}

// The code point of an entity's name (without & and ;), 0 when unknown.
uint32_t entityCode(std::string_view e) {
    if (e.size() >= 2 && e[0] == '#') {
        const bool hex = e[1] == 'x' || e[1] == 'X';
        std::string_view digits = e.substr(hex ? 2 : 1);
        // Seven digits are enough for the highest code point, 1114111 in decimal, and keep cp far
        // from overflowing 32 bits.
        if (digits.empty() || digits.size() > 7) return 0;
        uint32_t cp = 0;
        for (char ch : digits) {
            int d = ch >= '0' && ch <= '9'                        ? ch - '0'
                    : hex && lower(ch) >= 'a' && lower(ch) <= 'f' ? lower(ch) - 'a' + 10
                                                                  : -1;
            if (d < 0) return 0;
            // For "#233" cp runs through 2, 23 and 233, which is U+00E9.
            cp = cp * (hex ? 16 : 10) + uint32_t(d);
        }
        return cp <= 0x10FFFF ? cp : 0;
    }
    static const struct {
        const char* name;
        uint32_t cp;
    } kNamed[] = {{"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
                  {"euro", 0x20AC},   {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
                  {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"hellip", 0x2026},
                  {"bull", 0x2022},   {"trade", 0x2122},  {"dagger", 0x2020}, {"Dagger", 0x2021}, {"permil", 0x2030},
                  {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},
                  {"scaron", 0x161},  {"Yuml", 0x178},    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC}};
    // Names are compared with their case, because "dagger" and "Dagger" are different signs.
    for (const auto& n : kNamed)
        if (e == n.name) return n.cp;
    // The Latin-1 entities, U+00A0 to U+00FF in order.
    static const char* const kLatin1[96] = {
        "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
        "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
        "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
        "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
        "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
        "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
        "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
        "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
        "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    // The position gives the code, so the order of the list must not change: "eacute" is at index
    // 73 and yields 0xA0 + 73 = 0xE9.
    for (uint32_t i = 0; i < 96; ++i)
        if (e == kLatin1[i]) return 0xA0 + i;
    return 0;
}

}  // namespace

bool isHtmlMediaType(std::string_view v) {
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    if (v.size() < 9 || !equalsLower(v.substr(0, 9), "text/html")) return false;
    // The type must end here or go on with a parameter, so "text/html;charset=utf-8" passes and
    // "text/html5" does not.
    return v.size() == 9 || v[9] == ';' || v[9] == ' ';
}

std::string htmlToText(std::string_view html, Replacements* count) {
    std::string out;
    out.reserve(html.size());
    bool blank = false;  // a blank is due before the next letter
    auto lineBreak = [&] {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += "\r\n";
        blank = false;
    };
    auto atLineStart = [&] { return out.empty() || out.back() == '\n'; };
    auto put = [&](uint32_t cp) {
        if (cp == '\n') return lineBreak();
        // Control characters, blanks and no-break blanks are only remembered, so a run of them
        // becomes one blank, and none at the start of a line.
        if (cp < 32 || cp == ' ' || cp == 0xA0) {
            blank = true;
            return;
        }
        if (blank && !atLineStart()) out += ' ';
        blank = false;
        if (cp < 0x80) {
            out += char(cp);
        } else if (uint8_t b = cp1252FromUnicode(cp)) {
            out += char(b);
        } else if (std::string_view base = baseLetters(cp); !base.empty()) {
            out += base;
            if (count) ++count->base;
        } else {
            out += '?';
            if (count) ++count->missing;
        }
    };
    for (size_t i = 0; i < html.size();) {
        const char ch = html[i];
        if (ch == '<' && html.compare(i, 4, "<!--") == 0) {
            size_t e = html.find("-->", i + 4);
            // A comment that is never closed swallows the rest of the note.
            i = e == std::string_view::npos ? html.size() : e + 3;
            continue;
        }
        const bool closing = ch == '<' && i + 1 < html.size() && html[i + 1] == '/';
        const size_t nameAt = i + (closing ? 2 : 1);
        // Only a letter or "!" after the "<" or "</" makes a tag, so the sign in "a < b" stays in
        // the text.
        if (ch == '<' && nameAt < html.size() && (isLetter(html[nameAt]) || html[nameAt] == '!')) {
            size_t e = html.find('>', nameAt);
            if (e == std::string_view::npos) {  // not a tag after all
                put('<');
                ++i;
                continue;
            }
            // Digits belong to the name for the sake of h1 to h6. For a declaration such as
            // "<!DOCTYPE html>" the name is empty, matches no element, and the tag is just
            // dropped.
            size_t n = nameAt;
            while (n < e && (isLetter(html[n]) || (html[n] >= '0' && html[n] <= '9'))) ++n;
            std::string_view name = html.substr(nameAt, n - nameAt);
            i = e + 1;
            if (!closing && (equalsLower(name, "script") || equalsLower(name, "style"))) {
                // Their text is no text of the note.
                std::string end = "</" + std::string(name);
                size_t k = i;
                while (k < html.size() && !(html[k] == '<' && equalsLower(html.substr(k, end.size()), end))) ++k;
                // When no end tag is found, k is at the end, the search fails and the rest of the
                // note is skipped.
                size_t close = html.find('>', k);
                i = close == std::string_view::npos ? html.size() : close + 1;
            } else if (equalsLower(name, "br")) {
                // br breaks every time, so two of them leave an empty line. Block elements break
                // only when the line has text: "<p>a</p><p>b</p>" gives a and b on two adjacent
                // lines, with no empty one between.
                lineBreak();
            } else if (breaksLine(name) && !atLineStart()) {
                lineBreak();
            }
            continue;
        }
        if (ch == '&') {
            size_t e = html.find(';', i + 1);
            // The distance of 10 leaves room for nine characters, just enough for "#x" and seven
            // digits. An unknown entity gives 0, and its "&" is then written like other text.
            uint32_t cp = e != std::string_view::npos && e - i <= 10 ? entityCode(html.substr(i + 1, e - i - 1)) : 0;
            if (cp) {
                // A line feed given as an entity counts as a blank too, like one in the source.
                put(cp == '\n' ? ' ' : cp);
                i = e + 1;
                continue;
            }
        }
        // The text is Windows-1252 already; source line breaks are blanks.
        const uint8_t b = uint8_t(ch);
        // put expects code points, so upper bytes pass through Unicode: 0x80 becomes U+20AC and is
        // turned back into 0x80.
        put(isSpace(ch) ? ' ' : b < 0x80 ? b : unicodeFromCp1252(b));
        ++i;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

const char* identifierLabel(std::string_view tag) {
    if (tag == "UID") return "Unique ID: ";
    if (tag == "EXID") return "External ID: ";
    return nullptr;
}

// The number goes into the low byte and the unit letter into the high byte, which is 0 for years:
// 20 years are 0x0014 and 6 months 0x6D06. age is written only when true is returned.
bool readAgeParts(std::string_view v, uint16_t& age) {
    // [< | >] [Ny] [Nm] [Nw] [Nd], each number with its unit.
    if (!v.empty() && (v[0] == '<' || v[0] == '>')) v.remove_prefix(1);
    long y = 0, m = 0, w = 0, d = 0;
    bool any = false;
    size_t k = 0;
    while (k < v.size()) {
        if (v[k] == ' ') {
            ++k;
            continue;
        }
        long n = 0;
        size_t start = k;
        while (k < v.size() && v[k] >= '0' && v[k] <= '9' && n < 100000) n = n * 10 + (v[k++] - '0');
        // A number needs its unit directly behind it. The digit loop stops once n reaches 100000,
        // so a further digit is taken for the unit and refused, which also keeps the sums below
        // small.
        if (k == start || k >= v.size()) return false;
        switch (lower(v[k++])) {
            case 'y': y = n; break;
            case 'm': m = n; break;
            case 'w': w = n; break;
            case 'd': d = n; break;
            default: return false;
        }
        any = true;
    }
    if (!any) return false;
    // Years and months add up in months, weeks and days in days; a value
    // too large for its unit is given in the next larger one.
    auto set = [&age](long n, char unit) {
        // The number has a single byte, hence at most 255; an age of zero, such as "0d", is
        // refused.
        if (n < 1 || n > 255) return false;
        age = uint16_t(n | (unit == 'y' ? 0 : (uint16_t(uint8_t(unit)) << 8)));
        return true;
    };
    // Once years or months are given, weeks and days are ignored.
    if (y || m) {
        long months = y * 12 + m;
        // "1y 6m" is 18 months and stays in months, "24m" becomes 2 years, and "25y 3m" is 303
        // months, too many for a byte, so it is cut to 25 years.
        if (months % 12 == 0) return set(months / 12, 'y');
        return months <= 255 ? set(months, 'm') : set(months / 12, 'y');
    }
    long days = w * 7 + d;
    // Likewise "2w 3d" gives 17 days, "14d" gives 2 weeks, and "300d" is cut to 42 weeks.
    if (days % 7 == 0) return set(days / 7, 'w');
    return days <= 255 ? set(days, 'd') : set(days / 7, 'w');
}

}  // namespace kh
