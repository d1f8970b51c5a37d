// Small text tests shared by the parsers and the dialogs' checks.
#pragma once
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

}  // namespace kh
