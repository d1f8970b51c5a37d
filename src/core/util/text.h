// Small text tests shared by the parsers and the dialogs' checks.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace kh {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True when s is one or more decimal digits.
inline bool allDigits(std::string_view s) {
    for (char c : s)
        if (!isDigit(c)) return false;
    return !s.empty();
}

// Equal but for the case of ASCII letters (face names, file names).
inline bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The extension of a path with its full stop, in capitals (".KDF"); empty
// when the last path element has none.
inline std::string extensionOf(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(path.substr(dot));
    for (char& ch : ext)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    return ext;
}

// A message of the string table with %1, %2 … replaced by the values.
inline std::string fillIn(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t k = i + 1 < text.size() ? size_t(text[i + 1] - '1') : values.size();
        if (text[i] == '%' && k < values.size()) {
            out += values.begin()[k];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace kh
