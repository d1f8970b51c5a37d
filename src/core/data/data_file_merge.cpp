// mergekdf: adds the persons of a second version-140 data file to the open
// family under new ids, off the chart.
#include <cstring>
#include <new>
#include <vector>

#include "core/data/data_file.h"
#include "core/data/data_file_check.h"
#include "core/data/data_file_layout.h"

namespace kh {
namespace {

using namespace kdf;

int merge(Collection& c, const std::string& path, Ui& ui, const PersonListText& listText) {
    std::unique_ptr<File> f = c.files.openRead(path);
    if (!f) {
        c.errors.ReportAbout(IDS_CANNOTOPEN, path, 0);
        return ErrReported;
    }
    int64_t size = f->size();
    if (size < 0) return IDS_DATAFILEREAD;
    if (size < int64_t(h140::kSize)) return IDS_NOTDATAFILE;
    auto buf = std::make_unique<RecordBuffer>();

    uint8_t header[h140::kSize] = {};
    int16_t version = 0;
    if (!f->readExact(header, kProbeBytes) || !hasSignature(header, version)) return IDS_NOTDATAFILE;
    if (version != Version140) return IDS_OTHERVERSION;
    if (!f->seek(0) || !f->readExact(header, h140::kSize)) return IDS_DATAFILEREAD;
    int m = ByteReader(header, sizeof header).i16(h140::iMaxId);
    if (m < 0) return IDS_NOTDATAFILE;
    int s = c.iMaxId;
    size_t count = size_t(m) + 1;
    int64_t areaStart = int64_t(h140::kSize) + int64_t(count * kIndexEntryBytes);
    // A header that claims more persons than the file has room for their
    // index is damaged: that, and not the family's size, is what to say.
    if (areaStart > size) return IDS_NOTDATAFILE;
    // The merged ids s+1 .. s+m must stay person numbers.
    if (s + m > kMaxPersonId) return IDS_NOMOREPERSONS;

    std::vector<uint8_t> raw(count * kIndexEntryBytes);
    if (areaStart > size || !f->readExact(raw.data(), raw.size())) return IDS_DATAFILEREAD;
    std::vector<IndexEntry> index = decodeIndex(raw, count);
    if (int err = checkIndex(index.data(), count, size - areaStart, kFamilyFixedSize, kPersonFixedSize)) return err;

    // All the new ids exist from the start, as free entries until their
    // person arrives: a merged person's links stay within iMaxId even when
    // they name a number without a record or the merge stops midway.
    if (s + m > c.iMaxId) {
        int to = s + m;
        if (!growTable(c, to, "mergekdf", 52)) return ErrReported;
        for (int id = c.iMaxId + 1; id <= to; ++id) {
            PersonTableEntry& e = c.entry(id);
            e = PersonTableEntry{};
            e.iId = int16_t(id);
            e.wFlags = PF_DELETED;
        }
        size_t old = c.index.size();
        if (old < size_t(to) + 1) {
            c.index.resize(size_t(to) + 1);
            for (size_t id = old; id < c.index.size(); ++id) c.index[id] = {int16_t(id), 0, 0};
        }
        c.iMaxId = int16_t(to);
    }

    size_t dirty = 0;
    for (size_t i = 1; i < count; ++i) {
        int len = index[i].iLength;
        if (len == 0) continue;  // its new id stays a free entry
        std::memset(buf->bytes.data(), 0, dirty);
        dirty = size_t(len);
        if (!f->seek(areaStart + index[i].lOffset) || !f->readExact(buf->bytes.data(), size_t(len)))
            return IDS_DATAFILEREAD;
        if (int err = checkRecord(*buf, int(i), len, m)) return err;

        int id = int(i) + s;
        PersonRecord r(*buf);
        r.setWFlags(uint16_t(r.wFlags() & ~PF_PLACED));
        r.setIPosX(0);
        r.setIPosY(0);
        r.setIId(int16_t(id));
        if (r.iMother() > 0) r.setIMother(int16_t(r.iMother() + s));
        if (r.iFather() > 0) r.setIFather(int16_t(r.iFather() + s));
        if (r.iHusband() > 0) r.setIHusband(int16_t(r.iHusband() + s));
        if (!writekdf(c, *buf, id) || !settabid(c, *buf, id, true)) return ErrReported;
        if (!c.entry(id).deleted())
            ui.addToPersonList(listText ? listText(c, id) : getname(c, id, false, c.iMiddleMode, true), id);
        ++c.iPersons;
    }
    return 0;
}

}  // namespace

int16_t mergekdf(Collection& c, const std::string& path, Ui& ui, const PersonListText& listText) {
    int err = merge(c, path, ui, listText);
    if (err == 0) return 1;
    if (err != ErrReported) c.errors.FatalError(err, nullptr, 0, false);
    return 0;
}

}  // namespace kh
