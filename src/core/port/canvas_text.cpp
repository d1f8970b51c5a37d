// Line breaking for the word-wrapped text output of every canvas.
#include "core/port/canvas.h"

namespace kh {

std::vector<std::string> wrapTextLines(Canvas& canvas, int width, std::string_view text) {
    std::vector<std::string> lines;
    size_t i = 0, n = text.size();
    while (i <= n) {
        // One paragraph up to the next line break.
        size_t end = i;
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        std::string line;
        size_t p = i;
        while (p < end) {
            size_t w = p;
            while (w < end && text[w] == ' ') ++w;
            size_t e = w;
            while (e < end && text[e] != ' ') ++e;
            if (e == w) {  // trailing blanks
                if (line.empty()) line.append(text.substr(p, e - p));
                break;
            }
            std::string candidate = line + std::string(text.substr(p, e - p));
            if (!line.empty() && canvas.textExtent(candidate).cx > width) {
                lines.push_back(line);
                line.assign(text.substr(w, e - w));
            } else {
                line = candidate;
            }
            p = e;
        }
        lines.push_back(line);
        if (end >= n) break;
        // CR LF is one break.
        i = end + ((text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1);
        if (i == n) break;  // a final break adds no empty line
    }
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    return lines;
}

}  // namespace kh
