/*
 * Computes button positions in one left-to-right pass and builds single lines for the toolbar
 * person list.
 */
#include "core/shell/toolbar.h"

#include "core/editing/list_items.h"

namespace kh {

std::array<int, kToolbarButtons + 1> toolbarPositions(int w, int wl) {
    std::array<int, kToolbarButtons + 1> x{};
    int next = kToolbarLeft;
    for (size_t i = 0; i < kToolbar.size(); ++i) {
        // With w 24 the first four buttons stand at 11, 35, 59 and 83, and IND, after its gap, at
        // 115.
        if (kToolbar[i].gapBefore) next += kToolbarGap;
        x[i] = next;
        next += kToolbar[i].id == ID_BTN_LST ? wl : w;
    }
    x[kToolbarButtons] = next + kToolbarGap;
    return x;
}

std::string addtolstText(const Collection& c, int id, bool bSurnameFirst, int iMiddleMode, const DateSettings& dates,
                         const Strings& strings) {
    if (!c.validId(id)) return {};
    return personListLine(c, id, bSurnameFirst, iMiddleMode, true, dates, strings, Numeric);
}

}  // namespace kh
