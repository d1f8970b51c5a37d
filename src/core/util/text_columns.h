// Columns of a list whose lines are tab-separated cells: each column as
// wide as its widest cell, so that no cell runs into the next.
#pragma once
#include <algorithm>
#include <vector>

namespace kh {

struct TextColumns {
    std::vector<int> stops;  // where the second, third … column begins
    int extent = 0;          // the width of the widest line
};

// cells[line][k]: the width of line's k-th cell; gap: the space after a
// column's widest cell.
inline TextColumns layoutColumns(const std::vector<std::vector<int>>& cells, int gap) {
    std::vector<int> widest;
    for (const std::vector<int>& line : cells) {
        if (widest.size() < line.size()) widest.resize(line.size(), 0);
        for (size_t k = 0; k < line.size(); ++k) widest[k] = std::max(widest[k], line[k]);
    }
    TextColumns t;
    for (size_t k = 0; k + 1 < widest.size(); ++k) t.stops.push_back((k ? t.stops.back() : 0) + widest[k] + gap);
    for (const std::vector<int>& line : cells)
        if (!line.empty()) {
            const size_t last = line.size() - 1;
            t.extent = std::max(t.extent, (last ? t.stops[last - 1] : 0) + line[last]);
        }
    return t;
}

}  // namespace kh
