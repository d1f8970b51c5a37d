#include "core/shell/toolbar.h"

#include "core/dates/date.h"

namespace kh {

std::array<int, kToolbarButtons + 1> toolbarPositions(int w, int wl) {
    std::array<int, kToolbarButtons + 1> x{};
    int next = kToolbarLeft;
    for (size_t i = 0; i < kToolbar.size(); ++i) {
        if (kToolbar[i].gapBefore) next += kToolbarGap;
        x[i] = next;
        next += kToolbar[i].id == ID_BTN_LST ? wl : w;
    }
    x[kToolbarButtons] = next + kToolbarGap;
    return x;
}

std::string addtolstText(const Collection& c, int id, bool bSurnameFirst, int iMiddleMode,
                         const DateSettings& dates, const Strings& strings) {
    if (!c.validId(id) || size_t(id) >= c.table.size()) return {};
    const PersonTableEntry& e = c.entry(id);
    std::string text = getname(c, id, bSurnameFirst, iMiddleMode, true) + "    ";
    if (datePresent(e.dtBirth))
        text += "b. " + FormatDate(e.dtBirth, Numeric, dates, strings) + "  ";
    else if (datePresent(e.dtBaptism))
        text += "bap. " + FormatDate(e.dtBaptism, Numeric, dates, strings) + "  ";
    if (datePresent(e.dtDeath))
        text += "d. " + FormatDate(e.dtDeath, Numeric, dates, strings);
    else if (datePresent(e.dtBurial))
        text += std::string((e.wFlags & PF_BURIED) ? "bur. " : "cre. ") + FormatDate(e.dtBurial, Numeric, dates, strings);
    return text;
}

}  // namespace kh
