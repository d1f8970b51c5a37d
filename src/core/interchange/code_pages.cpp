// Code page 437 and Windows-1252, and the conversions between them.
#include <array>

#include "core/interchange/charset.h"

namespace kh {
namespace {

// Converts text between code page 437, Windows-1252 and Unicode, with Unicode as the bridge
// between the two code pages. The arrays give the code points of the upper bytes, and Tables joins
// them once into byte-indexed tables that ansiToOem and oemToAnsi apply to whole strings.
// lineToAnsi picks the decoder for a file's charset, and replacementNote words the counts gathered
// during a conversion.
const uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// 0x80..0x9F of Windows-1252; the five unassigned bytes keep their C1 code.
const uint16_t kCp1252C1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct Tables {
    std::array<char, 256> toAnsi{};
    // For each 1252 byte, its text in code page 437 and what it is.
    enum Kind : uint8_t { Exact, Base, Near, Missing };
    // Strings, not single characters, because a replacement by base letters can be longer than one
    // byte; ansiToOem may therefore lengthen a text, while toAnsi keeps its length.
    std::array<std::string, 256> toOem{};
    // Starts out as Exact throughout, which already holds for the ASCII half that the constructor
    // does not visit again.
    std::array<Kind, 256> oemKind{};
    Tables() {
        for (int b = 0; b < 256; ++b) {
            toOem[size_t(b)] = std::string(1, char(b));
            toAnsi[size_t(b)] = char(b);
        }
        for (int b = 0x80; b < 256; ++b) {
            // For example 0x81 is U+00FC and becomes 0xFC, while the shade block 0xB0 is U+2591,
            // which 1252 lacks, and becomes "?".
            uint8_t a = cp1252FromUnicode(unicodeFromCp437(uint8_t(b)));
            toAnsi[size_t(b)] = char(a ? a : '?');
        }
        for (int a = 0x80; a < 256; ++a) {
            uint32_t cp = unicodeFromCp1252(uint8_t(a));
            char best = 0;
            // A best of 0 can stand for "not found" because a match is at least 0x80. For example
            // 1252 byte 0xE9 is U+00E9 and is found at 0x82.
            for (int o = 0x80; o < 256 && !best; ++o)
                if (unicodeFromCp437(uint8_t(o)) == cp) best = char(o);
            if (best) {
                toOem[size_t(a)] = std::string(1, best);
                oemKind[size_t(a)] = Exact;
                continue;
            }
            if (std::string_view base = baseLetters(cp); !base.empty()) {
                toOem[size_t(a)] = std::string(base);
                oemKind[size_t(a)] = Base;
                continue;
            }
            // Reached only by signs with neither an exact form nor base letters. Byte 0x93, for
            // example, is U+201C and becomes a plain double quote, marked Near.
            switch (cp) {
                case 0x2018:
                case 0x2019:
                case 0x00B4: best = '\''; break;
                case 0x201C:
                case 0x201D:
                case 0x201E: best = '"'; break;
                case 0x201A:
                case 0x00B8: best = ','; break;
                case 0x2013:
                case 0x2014:
                case 0x00AD: best = '-'; break;
                case 0x2039: best = '<'; break;
                case 0x203A: best = '>'; break;
                case 0x02C6: best = '^'; break;
                case 0x02DC: best = '~'; break;
                case 0x00D7: best = 'x'; break;
                default: best = 0;
            }
            toOem[size_t(a)] = std::string(1, best ? best : '?');
            oemKind[size_t(a)] = best ? Near : Missing;
        }
    }
};

// Built on the first call and shared from then on; the language guarantees a single initialisation
// even if threads race for it.
const Tables& tables() {
    static const Tables t;
    return t;
}

struct Composition {
    uint32_t mark;
    const char* pairs;  // base letter, composed 1252 byte, ...
};
// The literals are split after each pair because a hex escape swallows all hex digits that follow:
// written together, \xC0 and the next E would be read as the single escape \xC0E.
const Composition kCompositions[] = {
    {0x0300,
     "A\xC0"
     "E\xC8"
     "I\xCC"
     "O\xD2"
     "U\xD9"
     "a\xE0"
     "e\xE8"
     "i\xEC"
     "o\xF2"
     "u\xF9"},
    {0x0301,
     "A\xC1"
     "E\xC9"
     "I\xCD"
     "O\xD3"
     "U\xDA"
     "Y\xDD"
     "a\xE1"
     "e\xE9"
     "i\xED"
     "o\xF3"
     "u\xFA"
     "y\xFD"},
    {0x0302,
     "A\xC2"
     "E\xCA"
     "I\xCE"
     "O\xD4"
     "U\xDB"
     "a\xE2"
     "e\xEA"
     "i\xEE"
     "o\xF4"
     "u\xFB"},
    {0x0303,
     "A\xC3"
     "N\xD1"
     "O\xD5"
     "a\xE3"
     "n\xF1"
     "o\xF5"},
    {0x0308,
     "A\xC4"
     "E\xCB"
     "I\xCF"
     "O\xD6"
     "U\xDC"
     "a\xE4"
     "e\xEB"
     "i\xEF"
     "o\xF6"
     "u\xFC"
     "y\xFF"
     "Y\x9F"},
    {0x030A,
     "A\xC5"
     "a\xE5"},
    {0x0327,
     "C\xC7"
     "c\xE7"},
    {0x030C,
     "S\x8A"
     "s\x9A"
     "Z\x8E"
     "z\x9E"},
};

}  // namespace

uint32_t unicodeFromCp437(uint8_t b) { return b < 0x80 ? b : kCp437High[b - 0x80]; }

uint32_t unicodeFromCp1252(uint8_t b) { return (b >= 0x80 && b < 0xA0) ? kCp1252C1[b - 0x80] : b; }

// U+0000 also gives 0, so a caller cannot tell it from a missing character. Of the code points
// U+0080 to U+009F only the five kept in kCp1252C1 are found.
uint8_t cp1252FromUnicode(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return uint8_t(cp);
    for (int i = 0; i < 32; ++i)
        if (kCp1252C1[i] == cp) return uint8_t(0x80 + i);
    return 0;
}

// One character for one byte: of a replacement with several letters only the first is returned.
char ansiToOemChar(uint8_t b) { return tables().toOem[b][0]; }

void ansiToOem(std::string& s, Replacements* count) {
    const Tables& t = tables();
    size_t i = 0;
    while (i < s.size() && uint8_t(s[i]) < 0x80) ++i;
    // Plain ASCII is the same in both code pages, so such a text is left untouched and nothing is
    // allocated.
    if (i == s.size()) return;
    std::string out = s.substr(0, i);
    for (; i < s.size(); ++i) {
        uint8_t b = uint8_t(s[i]);
        out += t.toOem[b];
        // Near signs are not counted, so a quote or dash that was merely simplified does not show
        // up in the user's note.
        if (count && t.oemKind[b] == Tables::Base) ++count->base;
        if (count && t.oemKind[b] == Tables::Missing) ++count->missing;
    }
    s = std::move(out);
}

std::string replacementNote(const Replacements& r, bool ofFile) {
    if (!r.any()) return {};
    const char* where = ofFile ? "the file's code page" : "the family's code page (Windows-1252)";
    std::string s;
    if (r.base)
        s = std::to_string(r.base) + (r.base == 1 ? " letter" : " letters") + " had no form in " + where + " and " +
            (r.base == 1 ? "was" : "were") + " replaced by " + (r.base == 1 ? "its" : "their") + " base letter" +
            (r.base == 1 ? "." : "s.");
    if (r.missing)
        s += (s.empty() ? "" : " ") + std::to_string(r.missing) + (r.missing == 1 ? " character" : " characters") +
             " without a base letter had no form in " + where + " and became \"?\".";
    return s;
}

void oemToAnsi(std::string& s) {
    const Tables& t = tables();
    // One byte gives one byte, so the text can be changed in place. Bytes that become "?" are not
    // counted here.
    for (char& ch : s) ch = t.toAnsi[uint8_t(ch)];
}

uint8_t composeAccent(uint32_t mark, uint8_t base) {
    for (const Composition& c : kCompositions) {
        // A mark has one entry in the table, so that entry decides: U+0301 with "e" gives 0xE9,
        // and with a letter not in its pairs gives 0.
        if (c.mark != mark) continue;
        for (const char* p = c.pairs; p[0] && p[1]; p += 2)
            if (uint8_t(p[0]) == base) return uint8_t(p[1]);
        return 0;
    }
    return 0;
}

GedCharset charsetFromName(std::string_view name) {
    std::string up;
    // Only ASCII letters are raised, independent of the locale. The comparisons are exact, so a
    // name with blanks around it falls through to code page 437.
    for (char ch : name) up.push_back((ch >= 'a' && ch <= 'z') ? char(ch - 32) : ch);
    // UNICODE names UTF-16, which the reader recognises by its bytes; a file
    // so named that is not UTF-16 is most likely UTF-8.
    if (up == "UTF-8" || up == "UTF8" || up == "UNICODE") return GedCharset::Utf8;
    if (up == "ANSI" || up == "WINDOWS" || up == "ISO-8859-1" || up == "ISO8859-1") return GedCharset::Windows1252;
    if (up == "ANSEL") return GedCharset::Ansel;
    return GedCharset::Cp437;
}

std::string lineToAnsi(std::string_view line, GedCharset cs, Replacements* count) {
    switch (cs) {
        // count stays unchanged for code page 437, since oemToAnsi keeps no tally.
        case GedCharset::Cp437: {
            std::string s(line);
            oemToAnsi(s);
            return s;
        }
        case GedCharset::Windows1252: return std::string(line);
        case GedCharset::Ansel: return anselToAnsi(line, count);
        case GedCharset::Utf8:
        case GedCharset::Utf16LE:
        case GedCharset::Utf16BE: return utf8ToAnsi(line, count);  // UTF-16 arrives transcoded
    }
    return std::string(line);
}

}  // namespace kh
