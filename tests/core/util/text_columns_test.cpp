#include "core/util/text_columns.h"

#include <gtest/gtest.h>

namespace kh {
namespace {

TEST(TextColumns, EachColumnTakesItsWidestCell) {
    const struct {
        const char* what;
        std::vector<std::vector<int>> cells;
        std::vector<int> stops;
        int extent;
    } cases[] = {
        {"no lines", {}, {}, 0},
        {"one cell", {{30}}, {}, 30},
        {"one line", {{30, 50, 200}}, {35, 90}, 290},
        // A long name in the second line moves the third column for all.
        {"a long middle cell", {{30, 50, 200}, {20, 400, 10}}, {35, 440}, 640},
        // The longest line is not the one with the widest last cell.
        {"the widest line", {{30, 50, 200}, {30, 100, 180}}, {35, 140}, 340},
        {"a shorter line", {{30, 50, 200}, {40, 60}}, {45, 110}, 310},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TextColumns t = layoutColumns(k.cells, 5);
        EXPECT_EQ(t.stops, k.stops);
        EXPECT_EQ(t.extent, k.extent);
    }
}

}  // namespace
}  // namespace kh
