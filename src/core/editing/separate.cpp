// Separating a wife from her husband.
#include "core/editing/separate.h"

#include <vector>

#include "core/editing/record_batch.h"

namespace kh {

int16_t separateWife(Collection& c, int wife, int iHGap) {
    if (!c.validId(wife)) return 0;
    int husband = c.entry(wife).iHusband;
    if (!c.validId(husband) || husband == wife) return 0;
    int place = c.entry(wife).iWifeSlot;

    std::vector<int> later;
    for (int i = 1; i <= c.iMaxId; ++i)
        if (i != wife && c.entry(i).iHusband == husband && c.entry(i).iWifeSlot > place) later.push_back(i);

    // Every record is read before anything changes.
    RecordBatch batch(c);
    std::vector<PersonRecord*> laterRecs;
    for (int id : later) {
        PersonRecord* r = batch.read(id);
        if (!r) return 0;
        laterRecs.push_back(r);
    }
    PersonRecord* h = batch.read(husband);
    PersonRecord* w = h ? batch.read(wife) : nullptr;
    if (!w) return 0;

    for (PersonRecord* r : laterRecs) r->setIWifeSlot(int16_t(r->iWifeSlot() - 1));
    if (h->iWifeSlot() > 0) h->setIWifeSlot(int16_t(h->iWifeSlot() - 1));
    w->setIHusband(0);
    w->setIWifeSlot(0);
    for (Event e : {Event::Marriage, Event::Divorce}) {
        w->setDate(e, 0);
        w->setPlace(e, "");
        w->setSource(e, "");
    }
    if (!batch.commit()) return 0;

    PersonTableEntry& H = c.entry(husband);
    PersonTableEntry& W = c.entry(wife);
    // Her box takes space in his span only when both are on the chart: a wife
    // off the chart was left out when his wives were lined up.
    bool inSpan = H.placed() && W.placed();
    int shift = W.iBoxWidth + iHGap;
    for (int id : later) {
        PersonTableEntry& e = c.entry(id);
        e.iWifeSlot = int16_t(e.iWifeSlot - 1);
        if (inSpan) e.iPosX = clampChart(e.iPosX - shift);
    }
    if (H.iWifeSlot > 0) H.iWifeSlot = int16_t(H.iWifeSlot - 1);
    if (inSpan) H.iBoxWidth = int16_t(H.iBoxWidth - shift);
    W.iHusband = 0;
    W.iWifeSlot = 0;
    W.dtMarriage = 0;
    W.dtDivorce = 0;
    if (H.placed()) W.iPosX = clampChart(H.iPosX + H.iBoxWidth + iHGap);
    return 1;
}

}  // namespace kh
