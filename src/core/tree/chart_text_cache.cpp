/*
 * Keeps measured text widths by person id between paints. A paint calls begin first, which makes
 * room for the ids; find then answers only while the saved copy of the source fields equals the
 * person's current entry, and store refills a slot.
 */
#include "core/tree/chart_text_cache.h"

namespace kh {

ChartTextCache::Source ChartTextCache::sourceOf(const PersonTableEntry& e) {
    Source s;
    s.fore = e.szForename;
    s.middle = e.szMiddle;
    s.sur = e.szSurname;
    s.occupation = e.szOccupation;
    s.user2 = e.szUser2;
    s.birth = e.dtBirth;
    s.baptism = e.dtBaptism;
    s.marriage = e.dtMarriage;
    s.divorce = e.dtDivorce;
    s.death = e.dtDeath;
    s.burial = e.dtBurial;
    s.buried = e.wFlags & PF_BURIED;
    s.iId = e.iId;
    return s;
}

void ChartTextCache::begin(const Collection& c, const Setting& s) {
    if (!(s == setting_)) {
        people_.clear();
        setting_ = s;
    }
    // One slot for each id from 0 to iMaxId; kept slots survive the resize, new ones start
    // invalid.
    people_.resize(size_t(std::max<int>(c.iMaxId, 0)) + 1);
}

const ChartTextCache::Widths* ChartTextCache::find(const Collection& c, int id) const {
    if (id < 0 || size_t(id) >= people_.size()) return nullptr;
    const Person& p = people_[size_t(id)];
    if (!p.valid || !(p.source == sourceOf(c.entry(id)))) return nullptr;
    return &p.widths;
}

void ChartTextCache::store(const Collection& c, int id, const Widths& w) {
    if (id < 0 || size_t(id) >= people_.size()) return;
    people_[size_t(id)] = {true, sourceOf(c.entry(id)), w};
}

}  // namespace kh
