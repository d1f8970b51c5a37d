// UTF-8 text into Windows-1252.
#include "core/interchange/charset.h"

namespace kh {

// Appends cp as one to four bytes, the lead byte carrying the top bits and each later byte six
// more. U+20AC takes the three-byte branch: 0xE2, 0x82, 0xAC.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

std::string ansiToUtf8(std::string_view s) {
    std::string out;
    // The extra eighth leaves room for letters that grow to two or three bytes; it is an estimate,
    // and the string still grows past it.
    out.reserve(s.size() + s.size() / 8);
    for (char ch : s) appendUtf8(out, unicodeFromCp1252(uint8_t(ch)));
    return out;
}

std::string utf8ToAnsi(std::string_view s, Replacements* count) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        uint8_t b = uint8_t(s[i]);
        if (b < 0x80) {
            out.push_back(char(b));
            ++i;
            continue;
        }
        // n is the number of bytes that follow the lead byte. Stray continuation bytes and 0xC0 or
        // 0xC1, which could only start overlong forms, get -1.
        int n = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
        if (b >= 0xF5) n = -1;
        uint32_t cp = n == 3 ? (b & 0x07) : n == 2 ? (b & 0x0F) : (b & 0x1F);
        bool ok = n > 0;
        for (int k = 1; ok && k <= n; ++k) {
            if (i + size_t(k) >= s.size()) {
                ok = false;
                break;
            }
            uint8_t c = uint8_t(s[i + size_t(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Rejects overlong forms, values above U+10FFFF and surrogates: E0 80 AF decodes to 0x2F,
        // below 0x800. Two-byte forms need no check, since a lead of 0xC2 already gives at least
        // 0x80.
        if (ok &&
            ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        // Only one byte is skipped, so decoding resumes at the next possible lead byte. A text cut
        // off after E2 82 gives two question marks, and neither is counted.
        if (!ok) {
            out.push_back('?');
            ++i;
            continue;
        }
        i += size_t(n) + 1;
        if (cp == 0xFEFF) continue;  // a byte-order mark inside the text
        if (cp >= 0x0300 && cp <= 0x036F) {
            // A combining mark follows its letter: fold it in where 1252 can.
            // Otherwise the letter stays without its mark.
            uint8_t composed = out.empty() ? 0 : composeAccent(cp, uint8_t(out.back()));
            if (composed)
                out.back() = char(composed);
            else if (count && !out.empty())
                ++count->base;
            continue;
        }
        // Zero means no equivalent here; a real NUL has already left through the ASCII branch.
        uint8_t a = cp1252FromUnicode(cp);
        if (a) {
            out.push_back(char(a));
        } else if (std::string_view base = baseLetters(cp); !base.empty()) {
            out += base;
            if (count) ++count->base;
        } else {
            out.push_back('?');
            if (count) ++count->missing;
        }
    }
    return out;
}

}  // namespace kh
