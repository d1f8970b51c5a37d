#include "core/util/collate.h"

#include <cstdint>
#include <string>

namespace kh {

namespace {

// The base letters of a Windows-1252 character, lower case ("" for none of
// its own: the character stands for itself).
const char* baseOf(uint8_t ch) {
    switch (ch) {
        case 0x8A:
        case 0x9A: return "s";  // Š š
        case 0x8C:
        case 0x9C: return "oe";  // Œ œ
        case 0x8E:
        case 0x9E: return "z";  // Ž ž
        case 0x9F:
        case 0xFF:
        case 0xDD:
        case 0xFD: return "y";
        case 0xC0:
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0xC4:
        case 0xC5:
        case 0xE0:
        case 0xE1:
        case 0xE2:
        case 0xE3:
        case 0xE4:
        case 0xE5: return "a";
        case 0xC6:
        case 0xE6: return "ae";
        case 0xC7:
        case 0xE7: return "c";
        case 0xC8:
        case 0xC9:
        case 0xCA:
        case 0xCB:
        case 0xE8:
        case 0xE9:
        case 0xEA:
        case 0xEB: return "e";
        case 0xCC:
        case 0xCD:
        case 0xCE:
        case 0xCF:
        case 0xEC:
        case 0xED:
        case 0xEE:
        case 0xEF: return "i";
        case 0xD0:
        case 0xF0: return "d";
        case 0xD1:
        case 0xF1: return "n";
        case 0xD2:
        case 0xD3:
        case 0xD4:
        case 0xD5:
        case 0xD6:
        case 0xD8:
        case 0xF2:
        case 0xF3:
        case 0xF4:
        case 0xF5:
        case 0xF6:
        case 0xF8: return "o";
        case 0xD9:
        case 0xDA:
        case 0xDB:
        case 0xDC:
        case 0xF9:
        case 0xFA:
        case 0xFB:
        case 0xFC: return "u";
        case 0xDE:
        case 0xFE: return "th";
        case 0xDF: return "ss";
        default: return nullptr;
    }
}

bool isUpper(uint8_t ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) || ch == 0x8A || ch == 0x8C ||
           ch == 0x8E || ch == 0x9F;
}

// The three levels of a name: letters without accents or case; which letters
// bore an accent; which were upper case.
struct Keys {
    std::string primary, accents, cases;
};

Keys keysOf(std::string_view s) {
    Keys k;
    k.primary.reserve(s.size());
    for (char c : s) {
        const uint8_t ch = uint8_t(c);
        const char* base = baseOf(ch);
        const char up = isUpper(ch) ? '1' : '0';
        if (base) {
            for (const char* b = base; *b; ++b) {
                k.primary += *b;
                k.accents += '1';
                k.cases += up;
            }
        } else if (ch == ',' || ch == ' ') {
            // The surname's comma, then a blank, before any letter: "Núñez, Ana"
            // before "Núñez Müller, Ana".
            k.primary += ch == ',' ? '\x01' : '\x02';
            k.accents += '0';
            k.cases += '0';
        } else {
            k.primary += ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : char(ch);
            k.accents += '0';
            k.cases += up;
        }
    }
    return k;
}

int compareBytes(const std::string& a, const std::string& b) {
    const int r = a.compare(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Byte order after folding, with ordinary letters after blanks and
// punctuation as in the byte order; characters above 127 without a base
// letter keep their place after z.
int comparePrimary(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return uint8_t(a[i]) < uint8_t(b[i]) ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

NameKey nameKey(std::string_view name) {
    Keys k = keysOf(name);
    return {std::move(k.primary), std::move(k.accents), std::move(k.cases), std::string(name)};
}

int compareNameKeys(const NameKey& a, const NameKey& b) {
    if (int r = comparePrimary(a.primary, b.primary)) return r;
    if (int r = compareBytes(a.accents, b.accents)) return r;
    if (int r = compareBytes(a.cases, b.cases)) return r;
    // Different characters with the same keys (Ä and Á): by the bytes.
    return compareBytes(a.bytes, b.bytes);
}

int compareNames(std::string_view a, std::string_view b) { return compareNameKeys(nameKey(a), nameKey(b)); }

}  // namespace kh
