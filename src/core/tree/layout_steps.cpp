#include "core/tree/layout_steps.h"

namespace kh {

void clearLayoutMarks(Collection& c) {
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        if (e.deleted()) continue;
        e.wFlags &= uint16_t(~PF_PLACED);
        e.iVisited = 0;
        e.lAhnenNo = 0;
        e.iGeneration = 0;
        e.iPosX = e.iPosY = 0;
    }
}

}  // namespace kh
