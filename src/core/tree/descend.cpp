// descend: the root's descendants, one row per generation.
#include <algorithm>

#include "core/tree/chart.h"
#include "core/tree/layout_steps.h"

namespace kh {

int16_t descend(Collection& c, TreeChart& t, Ui& ui, int root, const PersonListLineFn& listLine) {
    ProgressPanes progress(ui);
    ui.setBusy(true);
    progress.phase("Finding descendants");

    clearLayoutMarks(c);
    ui.repaintMain();

    int largest = 1;
    if (c.livePerson(root)) {
        PersonTableEntry& r = c.entry(root);
        r.wFlags |= PF_PLACED;
        r.iVisited = 1;
        r.iGeneration = 1;
        r.lAhnenNo = 1;
    }
    // A deleted parent keeps whatever marks it had; it never passes them on.
    auto found = [&](int id) { return id > 0 && c.livePerson(id) && c.entry(id).iVisited == 1; };
    for (int pass = 1;; ++pass) {
        progress.number(2, pass);
        bool any = false;
        for (int i = 1; i <= c.iMaxId; ++i) {
            PersonTableEntry& e = c.entry(i);
            if (e.deleted() || e.iVisited) continue;
            progress.number(3, i);
            if (found(e.iMother)) e.iGeneration = int16_t(c.entry(e.iMother).iGeneration + 1);
            if (found(e.iFather)) e.iGeneration = int16_t(c.entry(e.iFather).iGeneration + 1);
            if (e.iGeneration > 0) {
                e.iVisited = 1;
                e.wFlags |= PF_PLACED;
                largest = std::max<int>(largest, e.iGeneration);
                any = true;
            }
        }
        if (!any) break;
    }

    progress.phase("Calculating positions");
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        if (!e.iVisited || e.deleted()) continue;
        progress.number(3, i);
        e.iPosY = int16_t(std::clamp<long>(long(e.iGeneration) * t.metrics.iRowPitch, -32768, 32767));
    }

    progress.phase("Adding remaining persons to toolbar list");
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        e.iVisited = 0;
        e.iGeneration = 0;
        e.lAhnenNo = 0;
    }
    listUnplaced(c, ui, listLine, [&](int i) { progress.number(3, i); });
    progress.phase("");
    ui.setBusy(false);
    setscrol(c, t, true);
    return 1;
}

}  // namespace kh
