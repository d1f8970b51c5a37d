// The one filter every output runs the family through: the living shown by
// name only, or left out with every link to them.
#include <algorithm>

#include "core/privacy/privacy.h"
#include "core/tree/chart.h"

namespace kh {

namespace {

constexpr Event kAllEvents[] = {Event::Birth,   Event::Baptism, Event::Marriage,
                                Event::Divorce, Event::Death,   Event::Burial};

// Zeroes a whole event slot: a shorter text written over a longer one
// would leave the rest of the old one in the record's bytes.
void clearEvent(PersonRecord& r, Event e) {
    r.setDate(e, 0);
    r.setPlace(e, std::string(rec::kPlaceWidth - 1, '\0'));
    r.setSource(e, std::string(rec::kSourceWidth - 1, '\0'));
}

void setField(NameField& f, std::string_view text) {
    f.fill(0);
    std::copy_n(text.data(), std::min(text.size(), f.size() - 1), f.data());
}

// Reads, changes and writes back one record; false after a reported failure.
template <class Change>
bool rewrite(Collection& c, RecordBuffer& buf, int id, const Change& change) {
    buf.clear();
    if (!readkdf(c, buf, id)) return false;
    PersonRecord r(buf);
    change(r);
    return writekdf(c, buf, id) == 1;
}

// New box sizes for the persons whose names or wives changed: the width of
// the name, as loading a file measures it.
void remeasure(Collection& c, const std::vector<bool>& touched) {
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!touched[size_t(i)] || !c.livePerson(i)) continue;
        PersonTableEntry& e = c.entry(i);
        uint32_t ext = getnamext(c, treeName(c, i));
        e.iBoxWidth = int16_t(ext & 0xFFFF);
        e.iBoxHeight = int16_t(ext >> 16);
    }
}

int nameOnly(Collection& c, const std::vector<bool>& living) {
    auto buf = newRecordBuffer();
    std::vector<bool> touched(living.size(), false);
    int hidden = 0;
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!living[size_t(i)]) continue;
        // A new record of what is kept, so that no byte of the rest stays.
        buf->clear();
        if (!readkdf(c, *buf, i)) return -1;
        auto kept = newRecordBuffer();
        {
            PersonRecord from(*buf), to(*kept);
            to.setIId(from.iId());
            to.setWFlags(from.wFlags());
            to.setIPosX(from.iPosX());
            to.setIPosY(from.iPosY());
            to.setISpare1(from.iSpare1());
            to.setISpare2(from.iSpare2());
            to.setIMother(from.iMother());
            to.setIFather(from.iFather());
            to.setIHusband(from.iHusband());
            to.setIWifeSlot(from.iWifeSlot());
            to.setSurname(from.surname());
            to.setForename(kLivingName);
            to.setCSex(from.cSex());
            to.setLengthFromNotes(464);
        }
        bool ok = writekdf(c, *kept, i) == 1;
        if (!ok) return -1;
        PersonTableEntry& e = c.entry(i);
        setField(e.szForename, kLivingName);
        setField(e.szMiddle, "");
        for (Event ev : kAllEvents) e.setDate(ev, 0);
        setField(e.szOccupation, "");
        setField(e.szUser2, "");
        touched[size_t(i)] = true;
        ++hidden;
    }
    // A couple's marriage and divorce live in the wife's record.
    for (int w = 1; w <= c.iMaxId; ++w) {
        if (!c.livePerson(w) || living[size_t(w)]) continue;
        PersonTableEntry& e = c.entry(w);
        if (!c.livePerson(e.iHusband) || !living[size_t(e.iHusband)]) continue;
        bool ok = rewrite(c, *buf, w, [](PersonRecord& r) {
            clearEvent(r, Event::Marriage);
            clearEvent(r, Event::Divorce);
        });
        if (!ok) return -1;
        e.dtMarriage = e.dtDivorce = 0;
    }
    remeasure(c, touched);
    return hidden;
}

int leaveOut(Collection& c, const std::vector<bool>& living) {
    auto buf = newRecordBuffer();
    auto gone = [&](int id) { return id > 0 && size_t(id) < living.size() && living[size_t(id)]; };
    std::vector<bool> touched(living.size(), false);
    // Links to the living from those who stay: parents, and a wife's
    // husband with the marriage she records.
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!c.livePerson(i) || gone(i)) continue;
        PersonTableEntry& e = c.entry(i);
        const bool mother = gone(e.iMother), father = gone(e.iFather), husband = gone(e.iHusband);
        if (!mother && !father && !husband) continue;
        bool ok = rewrite(c, *buf, i, [&](PersonRecord& r) {
            if (mother) r.setIMother(0);
            if (father) r.setIFather(0);
            if (husband) {
                r.setIHusband(0);
                r.setIWifeSlot(0);
                clearEvent(r, Event::Marriage);
                clearEvent(r, Event::Divorce);
            }
        });
        if (!ok) return -1;
        if (mother) e.iMother = 0;
        if (father) e.iFather = 0;
        if (husband) {
            e.iHusband = e.iWifeSlot = 0;
            e.dtMarriage = e.dtDivorce = 0;
        }
    }
    // A man who lost wives numbers the others 1..n again, in their order.
    std::vector<std::vector<int>> wives(living.size());
    std::vector<bool> lostWife(living.size(), false);
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!c.livePerson(i)) continue;
        int h = c.entry(i).iHusband;
        if (!c.livePerson(h) || gone(h)) continue;
        if (gone(i))
            lostWife[size_t(h)] = true;
        else
            wives[size_t(h)].push_back(i);
    }
    for (int h = 1; h <= c.iMaxId; ++h) {
        if (!lostWife[size_t(h)]) continue;
        std::vector<int>& ws = wives[size_t(h)];
        std::stable_sort(ws.begin(), ws.end(),
                         [&](int a, int b) { return c.entry(a).iWifeSlot < c.entry(b).iWifeSlot; });
        for (size_t k = 0; k < ws.size(); ++k) {
            const int16_t slot = int16_t(k + 1);
            if (c.entry(ws[k]).iWifeSlot == slot) continue;
            if (!rewrite(c, *buf, ws[k], [&](PersonRecord& r) { r.setIWifeSlot(slot); })) return -1;
            c.entry(ws[k]).iWifeSlot = slot;
        }
        const int16_t count = int16_t(ws.size());
        if (!rewrite(c, *buf, h, [&](PersonRecord& r) { r.setIWifeSlot(count); })) return -1;
        c.entry(h).iWifeSlot = count;
        touched[size_t(h)] = true;
    }
    // The living themselves: no record, a free entry.
    int hidden = 0;
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!gone(i)) continue;
        PersonTableEntry blank;
        blank.iId = int16_t(i);
        blank.wFlags = PF_DELETED;
        c.entry(i) = blank;
        if (size_t(i) < c.index.size()) c.index[size_t(i)] = RecordIndexEntry{int16_t(i), 0, 0};
        ++hidden;
    }
    c.iPersons = int16_t(std::max(0, c.iPersons - hidden));
    if (gone(c.iCurrent)) c.iCurrent = 0;
    remeasure(c, touched);
    return hidden;
}

}  // namespace

int hideLiving(Collection& c, const PrivacyRequest& request) {
    if (request.mode == LivingMode::Show) return 0;
    std::vector<bool> living = probablyLivingAll(c, request.today, request.settings);
    if (living.empty()) return -1;
    return request.mode == LivingMode::NameOnly ? nameOnly(c, living) : leaveOut(c, living);
}

OutgoingFamily::OutgoingFamily(Collection& c, const PrivacyRequest& request) : source_(c) {
    if (request.mode == LivingMode::Show) return;
    files_ = std::make_unique<MemoryTempFileSystem>(c.files);
    copy_ = std::make_unique<Collection>(*files_, c.errors);
    Collection& d = *copy_;
    ok_ = false;
    if (!initkdf(d, true)) return;
    d.treeCanvas = c.treeCanvas;
    d.iMiddleMode = c.iMiddleMode;
    d.bShowId = c.bShowId;
    d.lCreated = c.lCreated;
    auto buf = newRecordBuffer();
    // The family record, then every person's record in one stream. Persons
    // deleted since the file was opened go no further.
    if (!c.index.empty() && c.index[0].iLength > 0) {
        if (!readkdf(c, *buf, 0) || !writekdf(d, *buf, 0)) return;
    }
    std::vector<std::vector<uint8_t>> recs(size_t(std::max<int>(c.iMaxId, 0)) + 1);
    for (int i = 1; i <= c.iMaxId; ++i) {
        if (!c.livePerson(i) || size_t(i) >= c.index.size() || c.index[size_t(i)].iLength <= 0) continue;
        if (!readkdf(c, *buf, i)) return;
        recs[size_t(i)].assign(buf->bytes.begin(), buf->bytes.begin() + c.index[size_t(i)].iLength);
    }
    if (!appendkdf(d, recs)) return;
    d.table = c.table;
    for (int i = 1; i < int(d.table.size()); ++i)
        if (d.table[size_t(i)].deleted()) {
            PersonTableEntry blank;
            blank.iId = int16_t(i);
            blank.wFlags = PF_DELETED;
            d.table[size_t(i)] = blank;
        }
    d.iMaxId = c.iMaxId;
    d.iPersons = c.iPersons;
    d.iCurrent = c.iCurrent;
    int hidden = hideLiving(d, request);
    if (hidden < 0) return;
    hidden_ = hidden;
    ok_ = true;
}

OutgoingFamily::~OutgoingFamily() = default;

}  // namespace kh
