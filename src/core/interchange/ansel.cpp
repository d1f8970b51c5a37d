// ANSEL (ANSI Z39.47), the character set of many older GEDCOM files:
// ASCII below 0x80, spacing letters and signs above, and combining
// diacritics (0xE0..0xFE) written before the letter they belong to.
#include "core/interchange/charset.h"

namespace kh {
namespace {

// Spacing characters 0xA1..0xCF as Unicode; 0 where ANSEL has none.
const uint16_t kAnselSpacing[0xD0 - 0xA1] = {
    0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9, 0x00B7, 0x266D, 0x00AE, 0x00B1, 0x01A0,
    0x01AF, 0x02BC, 0,      0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE, 0x00E6, 0x0153, 0x02BA, 0x0131,
    0x00A3, 0x00F0, 0,      0x01A1, 0x01B0, 0x25A1, 0x25A0, 0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F,
    0x00BF, 0x00A1, 0x00DF, 0x20AC, 0,      0,      0,      0,      0x212E, 0,      0x00DF};

// Combining marks 0xE0..0xFE as Unicode combining code points.
const uint16_t kAnselMarks[0xFF - 0xE0] = {0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307,
                                           0x0308, 0x030C, 0x030A, 0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310,
                                           0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333, 0x0332, 0x0326,
                                           0x031C, 0x032E, 0xFE22, 0xFE23, 0,      0,      0x0313};

}  // namespace

std::string anselToAnsi(std::string_view s, Replacements* count) {
    std::string out;
    out.reserve(s.size());
    uint32_t mark = 0;  // the first pending diacritic
    for (size_t i = 0; i < s.size(); ++i) {
        uint8_t b = uint8_t(s[i]);
        if (b >= 0xE0 && b <= 0xFE) {
            if (!mark) mark = kAnselMarks[b - 0xE0] ? kAnselMarks[b - 0xE0] : 1;
            continue;
        }
        uint8_t ch;
        std::string_view base;
        if (b < 0x80) {
            ch = b;
        } else if (b >= 0xA1 && b < 0xD0 && kAnselSpacing[b - 0xA1]) {
            ch = cp1252FromUnicode(kAnselSpacing[b - 0xA1]);
            if (!ch) base = baseLetters(kAnselSpacing[b - 0xA1]);
            if (!ch && base.empty()) {
                ch = '?';
                if (count) ++count->missing;
            }
        } else {
            ch = '?';
            if (count) ++count->missing;
        }
        if (!base.empty()) {
            // A letter 1252 lacks (L with stroke): its base letter.
            out += base;
            if (count) ++count->base;
            mark = 0;
            continue;
        }
        if (mark) {
            uint8_t composed = composeAccent(mark, ch);
            if (composed)
                ch = composed;
            else if (count && mark != 1)
                ++count->base;  // the bare letter
            mark = 0;
        }
        out.push_back(char(ch));
    }
    return out;
}

}  // namespace kh
