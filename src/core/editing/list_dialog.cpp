#include "core/editing/list_dialog.h"

namespace kh {

int listDlgCaption(int mode) {
    switch (mode) {
        case ListDelete: return IDS_DELETEPERSON;
        case ListDescendants: return IDS_DESCENDANTSTITLE;
        case ListFind: return IDS_FINDPERSON;
        case ListPedigree: return IDS_PEDIGREETITLE;
        case ListRestore: return IDS_RESTOREPERSON;
        default: return 0;
    }
}

std::vector<int> listDlgPersons(const Collection& c, int mode) {
    std::vector<int> out;
    // Delete mode: who is named as husband, mother or father by a live entry.
    std::vector<bool> named;
    if (mode == ListDelete) {
        named.assign(size_t(c.iMaxId) + 1, false);
        for (int i = 1; i <= c.iMaxId; ++i) {
            const PersonTableEntry& e = c.entry(i);
            if (e.deleted()) continue;
            for (int id : {int(e.iHusband), int(e.iMother), int(e.iFather)})
                if (c.validId(id)) named[size_t(id)] = true;
        }
    }
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        bool listed = false;
        switch (mode) {
            case ListDelete:
                listed = !e.deleted() && e.iWifeSlot <= 0 && e.iMother <= 0 && e.iFather <= 0 && !named[size_t(i)];
                break;
            case ListDescendants:
            case ListPedigree: listed = !e.deleted(); break;
            case ListFind: listed = !e.deleted() && e.placed(); break;
            case ListRestore: listed = e.deleted() && e.szSurname[0] != 0; break;
            default: break;
        }
        if (listed) out.push_back(i);
    }
    return out;
}

}  // namespace kh
