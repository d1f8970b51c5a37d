// descend: the root's descendants, one row per generation.
#include <algorithm>

#include "core/tree/chart.h"

namespace kh {

int16_t descend(Collection& c, TreeChart& t, Ui& ui, int root, const PersonListLineFn& listLine) {
    ui.setBusy(true);
    ui.setInfo(1, "Finding descendants");
    ui.setInfo(2, "");
    ui.setInfo(3, "");

    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        if (e.deleted()) continue;
        e.wFlags &= uint16_t(~PF_PLACED);
        e.iVisited = 0;
        e.lAhnenNo = 0;
        e.iGeneration = 0;
        e.iPosX = e.iPosY = 0;
    }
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
        ui.setInfo(2, std::to_string(pass));
        bool any = false;
        for (int i = 1; i <= c.iMaxId; ++i) {
            PersonTableEntry& e = c.entry(i);
            if (e.deleted() || e.iVisited) continue;
            ui.setInfo(3, std::to_string(i));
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

    ui.setInfo(1, "Calculating positions");
    ui.setInfo(2, "");
    ui.setInfo(3, "");
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        if (!e.iVisited || e.deleted()) continue;
        ui.setInfo(3, std::to_string(i));
        e.iPosY = int16_t(std::clamp<long>(long(e.iGeneration) * t.metrics.iRowPitch, -32768, 32767));
    }

    ui.setInfo(1, "Adding remaining persons to toolbar list");
    ui.setInfo(2, "");
    ui.setInfo(3, "");
    ui.clearPersonList();
    ui.setButtonState(ID_BTN_LST, BtnDisabled);
    for (int i = 1; i <= c.iMaxId; ++i) {
        PersonTableEntry& e = c.entry(i);
        e.iVisited = 0;
        e.iGeneration = 0;
        e.lAhnenNo = 0;
        if (e.deleted() || e.placed()) continue;
        ui.addToPersonList(listLine(c, i), i);
        ui.setButtonState(ID_BTN_LST, BtnUp);
        ui.setInfo(3, std::to_string(i));
    }
    ui.setInfo(1, "");
    ui.setInfo(2, "");
    ui.setInfo(3, "");
    ui.setBusy(false);
    setscrol(c, t, true);
    return 1;
}

}  // namespace kh
