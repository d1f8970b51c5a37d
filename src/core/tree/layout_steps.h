// The steps the pedigree and descendants layouts share.
#pragma once
#include "core/port/progress.h"
#include "core/tree/chart.h"

namespace kh {

// Takes every live entry off the chart (position 0, 0) and clears its
// search marks; deleted entries keep theirs.
void clearLayoutMarks(Collection& c);

// Marks root and its descendants (iVisited 1, PF_PLACED, iGeneration: root
// 1, a child one more than the father found before it, else the mother) as
// passes over the whole table in id order would until one finds nobody,
// and leaves their last pass number and id in panes 2 and 3. A live root
// has its marks set already.
void findDescendants(Collection& c, ProgressPanes& progress, int root);

// Empties the toolbar person list and lists, in id order, every live entry
// that is not placed; onListed(id) follows each listing.
template <class OnListed>
void listUnplaced(Collection& c, Ui& ui, const PersonListLineFn& listLine, OnListed onListed) {
    ui.clearPersonList();
    ui.setButtonState(ID_BTN_LST, BtnDisabled);
    bool any = false;
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        if (e.deleted() || e.placed()) continue;
        ui.addToPersonList(listLine(c, i), i);
        if (!any) ui.setButtonState(ID_BTN_LST, BtnUp);
        any = true;
        onListed(i);
    }
}

}  // namespace kh
