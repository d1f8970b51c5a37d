// The person table: newtabid, settabid and the name helpers.
#include <cstring>
#include <new>

#include "core/data/collection.h"

namespace kh {

DateValue PersonTableEntry::date(Event e) const {
    switch (e) {
        case Event::Birth: return dtBirth;
        case Event::Baptism: return dtBaptism;
        case Event::Marriage: return dtMarriage;
        case Event::Divorce: return dtDivorce;
        case Event::Death: return dtDeath;
        case Event::Burial: return dtBurial;
    }
    return 0;
}

void PersonTableEntry::setDate(Event e, DateValue v) {
    switch (e) {
        case Event::Birth: dtBirth = v; break;
        case Event::Baptism: dtBaptism = v; break;
        case Event::Marriage: dtMarriage = v; break;
        case Event::Divorce: dtDivorce = v; break;
        case Event::Death: dtDeath = v; break;
        case Event::Burial: dtBurial = v; break;
    }
}

// The text runs to the first zero byte. A field filled to its last byte has none, so the search
// stays within the field and the whole width is the text.
std::string fieldText(const NameField& f) {
    const void* end = std::memchr(f.data(), 0, f.size());
    return std::string(f.data(), end ? size_t(static_cast<const char*>(end) - f.data()) : f.size());
}

// Resizing may move the entries, so a reference to one must be taken after this call, as settabid
// does. From 1 entry, id 300 takes two steps: 257, then 513. The id must not be negative, since it
// is compared as a size_t.
bool growTable(Collection& c, int id, const char* /*module*/, int /*line*/) {
    // The block grows 256 entries at a time once it is no longer larger
    // than the entries up to id.
    while (c.table.size() <= size_t(id)) c.table.resize(c.table.size() + kTableGrowEntries);
    return true;
}

// Gives the lowest reusable id, else the one after iMaxId, and 0 on failure. iMaxId stays as it is
// until settabid raises it, so two calls with no settabid between them return the same id.
int16_t newtabid(Collection& c) {
    for (int i = 1; i <= c.iMaxId; ++i) {
        const PersonTableEntry& e = c.entry(i);
        // A deleted person whose surname is still in the table keeps the id.
        if (e.deleted() && e.szSurname[0] == 0) return e.iId;
    }
    int id = c.iMaxId + 1;
    if (id > kMaxPersonId) {
        c.errors.FatalError(IDS_NOMOREPERSONS, "newtabid", 40, false);
        return 0;
    }
    if (!growTable(c, id, "newtabid", 45)) return 0;
    c.entry(id).iId = int16_t(id);
    c.entry(id).wFlags = 0;
    return int16_t(id);
}

// Takes the full width, bytes after the terminator included; fieldText cuts the text later.
static void copyField(NameField& to, const ByteReader& r, size_t off) {
    if (r.has(off, to.size())) {
        std::memcpy(to.data(), r.bytes(off, to.size()).data(), to.size());
        return;
    }
    for (size_t i = 0; i < to.size(); ++i) to[i] = char(r.u8(off + i));
}

int16_t settabid(Collection& c, const RecordBuffer& buf, int id, bool bAll) {
    if (id < 1 || id > kMaxPersonId) {
        c.errors.FatalError(IDS_NOMEMORY, "settabid", 30, false);
        return 0;
    }
    if (id > c.iMaxId) {
        if (!growTable(c, id, "settabid", 36)) return 0;
        // Ids skipped over need entries too. With iMaxId 5 and id 8, entries 6, 7 and 8 are reset
        // and flagged deleted; 8 then gets its real flags from the record below.
        for (int i = c.iMaxId + 1; i <= id; ++i) {
            PersonTableEntry& e = c.entry(i);
            e = PersonTableEntry{};
            e.iId = int16_t(i);
            e.wFlags = PF_DELETED;
        }
        c.iMaxId = int16_t(id);
    }
    ByteReader r = buf.reader();
    PersonTableEntry& e = c.entry(id);
    // Without bAll the positions and family links already in the table stay, whatever the record
    // holds.
    if (bAll) {
        e.iPosX = r.i16(rec::iPosX);
        e.iPosY = r.i16(rec::iPosY);
        e.iSpare1 = r.i16(rec::iSpare1);
        e.iSpare2 = r.i16(rec::iSpare2);
        e.iMother = r.i16(rec::iMother);
        e.iFather = r.i16(rec::iFather);
        e.iHusband = r.i16(rec::iHusband);
        e.iWifeSlot = r.i16(rec::iWifeSlot);
    }
    e.wFlags = r.u16(rec::wFlags);
    for (int ev = 0; ev < kEventCount; ++ev) e.setDate(Event(ev), r.u32(rec::kEventOffsets[ev]));
    // The names go in before the box is measured, since getname reads them from the table and not
    // from the record.
    copyField(e.szForename, r, rec::szForename);
    copyField(e.szMiddle, r, rec::szMiddle);
    copyField(e.szSurname, r, rec::szSurname);
    // Without a canvas no name is measured (the box stays 0 by 0).
    uint32_t ext = c.treeCanvas ? getnamext(c, getname(c, id, false, c.iMiddleMode, c.bShowId)) : 0;
    // Low half width, high half height: 0x00100078 is a box 120 wide and 16 high.
    e.iBoxWidth = int16_t(ext & 0xFFFF);
    e.iBoxHeight = int16_t(ext >> 16);
    e.cSex = char(r.u8(rec::cSex));
    copyField(e.szOccupation, r, rec::szOccupation);
    copyField(e.szUser2, r, rec::szUser2);
    return 1;
}

static bool isAsciiLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

std::string getname(const Collection& c, int id, bool bSurnameFirst, int iMiddleMode, bool bShowId) {
    if (id < 0 || size_t(id) >= c.table.size()) return {};
    const PersonTableEntry& e = c.entry(id);
    std::string sur = fieldText(e.szSurname), fore = fieldText(e.szForename), mid = fieldText(e.szMiddle);
    std::string out;
    if (bSurnameFirst) {
        out = sur + ", " + fore;
        // A middle name that starts with anything but an ASCII letter is left out in this mode,
        // not written in full.
        if (iMiddleMode == MiddleInitial && !mid.empty() && isAsciiLetter(mid[0])) {
            out += ' ';
            out += mid[0];
            out += '.';
        } else if (iMiddleMode == MiddleFull && !mid.empty()) {
            out += ' ' + mid;
        }
    } else {
        out = fore + ' ';
        if (iMiddleMode == MiddleInitial && !mid.empty() && isAsciiLetter(mid[0])) {
            out += mid[0];
            out += ". ";
        } else if (iMiddleMode == MiddleFull && !mid.empty()) {
            out += mid + ' ';
        }
        out += sur;
    }
    if (bShowId) out += " (" + std::to_string(id) + ")";
    // The cut comes last and counts bytes, so the id is the first to suffer. Three names of 25
    // characters, surname first, with " (32767)" make exactly 86.
    if (out.size() > 86) out.resize(86);
    return out;
}

std::string getoccpn(const Collection& c, int id) {
    if (id < 0 || size_t(id) >= c.table.size()) return {};
    return fieldText(c.entry(id).szOccupation);
}

std::string getuser2(const Collection& c, int id) {
    if (id < 0 || size_t(id) >= c.table.size()) return {};
    return fieldText(c.entry(id).szUser2);
}

// Leaves the tree name font selected on the canvas. Each extent is narrowed to 16 bits first, so
// that a large width cannot spill into the height.
uint32_t getnamext(const Collection& c, std::string_view szName) {
    if (!c.treeCanvas) return 0;
    c.treeCanvas->selectFont(FontRole::TreeName);
    TextSize s = c.treeCanvas->textExtent(szName);
    return (uint32_t(uint16_t(s.cy)) << 16) | uint16_t(s.cx);
}

}  // namespace kh
