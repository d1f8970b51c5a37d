// The work file: a heap of record images with an in-memory index.
#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "core/data/collection.h"
#include "core/data/data_file_stream.h"
#include "core/port/replacing_file.h"

namespace kh {

Collection::~Collection() { closekdf(*this); }

void closekdf(Collection& c) {
    c.pending.clear();
    c.pendingBytes = 0;
    c.bPendingReported = false;
    if (c.workFile) {
        c.workFile.reset();
        c.files.remove(c.workFileName);
        c.workFileName.clear();
    }
}

void swapFamily(Collection& a, Collection& b) {
    std::swap(a.workFile, b.workFile);
    std::swap(a.workFileName, b.workFileName);
    std::swap(a.index, b.index);
    // The records kept in memory belong to the work file they missed.
    std::swap(a.pending, b.pending);
    std::swap(a.pendingBytes, b.pendingBytes);
    std::swap(a.bPendingReported, b.bPendingReported);
    std::swap(a.table, b.table);
    std::swap(a.iMaxId, b.iMaxId);
    std::swap(a.iPersons, b.iPersons);
    std::swap(a.iCurrent, b.iCurrent);
    std::swap(a.lCreated, b.lCreated);
}

int16_t initkdf(Collection& c, bool bNew) {
    if (bNew || !c.workFile) {
        closekdf(c);
        c.workFileName = c.files.createTempFile("qbw");
        if (!c.workFileName.empty()) c.workFile = c.files.openReadWrite(c.workFileName);
        if (!c.workFile) {
            if (!c.workFileName.empty()) c.files.remove(c.workFileName);
            c.workFileName.clear();
            c.errors.FatalError(IDS_WORKFILEWRITE, "initkdf", 38, false);
            return 0;
        }
    } else if (!c.workFile->truncate(0)) {
        c.errors.FatalError(IDS_WORKFILEWRITE, "initkdf", 52, false);
        return 0;
    }
    c.pending.clear();
    c.pendingBytes = 0;
    c.bPendingReported = false;
    c.index.assign(1, RecordIndexEntry{});
    c.table.assign(1, PersonTableEntry{});
    c.iCurrent = 0;
    c.iMaxId = 0;
    c.iPersons = 0;
    return 1;
}

int16_t readkdf(Collection& c, RecordBuffer& rec, int id) {
    if (id < 0 || id > kMaxPersonId || size_t(id) >= c.index.size() || !c.workFile) {
        c.errors.FatalError(IDS_DATAFILEREAD, "readkdf", 31, false);
        return 0;
    }
    if (auto it = c.pending.find(id); it != c.pending.end()) {
        std::copy(it->second.begin(), it->second.end(), rec.bytes.begin());
        return 1;
    }
    const RecordIndexEntry& e = c.index[size_t(id)];
    if (e.iLength <= 0) return 1;  // no record: nothing read
    if (size_t(e.iLength) > kRecordBufferSize || !c.workFile->seek(e.lOffset) ||
        !c.workFile->readExact(rec.bytes.data(), size_t(e.iLength))) {
        c.errors.FatalError(IDS_DATAFILEREAD, "readkdf", 44, false);
        return 0;
    }
    return 1;
}

int16_t readkdfMany(Collection& c, std::vector<int> ids, const std::function<void(int, RecordBuffer&)>& got) {
    auto rec = newRecordBuffer();
    size_t dirty = 0;  // bytes of rec that the last record filled
    auto give = [&](int id, const uint8_t* bytes, size_t n) {
        // Zero-filled beyond the record, as readkdf leaves the caller's
        // buffer: what the record before filled is cleared.
        std::fill_n(rec->bytes.begin(), std::min(dirty, rec->bytes.size()), uint8_t(0));
        if (n) std::copy_n(bytes, n, rec->bytes.begin());
        dirty = n;
        got(id, *rec);
    };
    std::vector<int> stored;
    for (int id : ids) {
        if (id < 0 || id > kMaxPersonId || size_t(id) >= c.index.size() || !c.workFile) {
            c.errors.FatalError(IDS_DATAFILEREAD, "readkdf", 31, false);
            return 0;
        }
        if (auto it = c.pending.find(id); it != c.pending.end())
            give(id, it->second.data(), std::min(it->second.size(), kRecordBufferSize));
        else if (c.index[size_t(id)].iLength <= 0)
            give(id, nullptr, 0);
        else
            stored.push_back(id);
    }
    auto at = [&](int id) { return int64_t(c.index[size_t(id)].lOffset); };
    std::sort(stored.begin(), stored.end(), [&](int a, int b) { return at(a) < at(b); });
    // Records a little apart are read with what lies between them.
    constexpr int64_t kGap = 4096, kMaxRead = int64_t(1) << 20;
    std::vector<uint8_t> chunk;
    for (size_t i = 0; i < stored.size();) {
        const int64_t start = at(stored[i]);
        int64_t end = start;
        size_t j = i;
        for (; j < stored.size(); ++j) {
            const RecordIndexEntry& e = c.index[size_t(stored[j])];
            if (size_t(e.iLength) > kRecordBufferSize) {
                c.errors.FatalError(IDS_DATAFILEREAD, "readkdf", 44, false);
                return 0;
            }
            if (j > i && (e.lOffset > end + kGap || e.lOffset + e.iLength - start > kMaxRead)) break;
            end = std::max(end, int64_t(e.lOffset) + e.iLength);
        }
        chunk.resize(size_t(end - start));
        if (!c.workFile->seek(start) || !c.workFile->readExact(chunk.data(), chunk.size())) {
            c.errors.FatalError(IDS_DATAFILEREAD, "readkdf", 44, false);
            return 0;
        }
        for (; i < j; ++i) {
            const RecordIndexEntry& e = c.index[size_t(stored[i])];
            give(stored[i], chunk.data() + (e.lOffset - start), size_t(e.iLength));
        }
    }
    return 1;
}

namespace {

// Writes one record image to the work file and puts it on the disk, so that
// a full disk is known now and not at some later read; the index entry
// changes only once the image is there.
bool storeImage(Collection& c, const uint8_t* bytes, int16_t len, int id) {
    if (size_t(id) >= c.index.size()) {
        size_t old = c.index.size();
        c.index.resize(size_t(id) + 1);
        for (size_t i = old; i < c.index.size(); ++i) c.index[i] = {int16_t(i), 0, 0};
    }
    RecordIndexEntry& e = c.index[size_t(id)];
    int64_t offset = e.lOffset;
    bool ok;
    if (e.iLength < len) {
        ok = c.workFile->seekEnd();
        offset = c.workFile->tell();
        ok = ok && offset >= 0 && offset <= INT32_MAX - len;
    } else {
        ok = c.workFile->seek(offset);
    }
    // A failed write in place may have changed part of the old image; the
    // record then lives in memory until it is written whole.
    if (!ok || !c.workFile->write(bytes, size_t(len)) || !c.workFile->flush()) return false;
    e.iId = int16_t(id);
    e.lOffset = int32_t(offset);
    e.iLength = len;
    return true;
}

// The records kept in memory, written out now that there may be room.
void writePending(Collection& c) {
    for (auto it = c.pending.begin(); it != c.pending.end();) {
        if (!storeImage(c, it->second.data(), int16_t(it->second.size()), it->first)) return;
        c.pendingBytes -= it->second.size();
        it = c.pending.erase(it);
    }
    c.bPendingReported = false;
}

}  // namespace

int16_t writekdf(Collection& c, const RecordBuffer& rec, int id) {
    if (id < 0 || id > kMaxPersonId || !c.workFile) {
        c.errors.FatalError(IDS_WORKFILEWRITE, "writekdf", 30, false);
        return 0;
    }
    int16_t len = recordLength(rec, id);
    if (len <= 0 || size_t(len) > kRecordBufferSize) {
        c.errors.FatalError(IDS_WORKFILEWRITE, "writekdf", 36, false);
        return 0;
    }
    if (!c.pending.empty()) writePending(c);
    if (c.pending.empty() && storeImage(c, rec.bytes.data(), len, id)) return 1;
    // The change is kept: in memory, reported once, saved from there.
    int e = errno;
    auto kept = c.pending.find(id);
    size_t before = kept == c.pending.end() ? 0 : kept->second.size();
    if (c.pendingBytes - before + size_t(len) > c.pendingLimit) {
        // The index still names the previous image, which an append leaves intact.
        c.errors.FatalError(IDS_WORKFILEWRITE, "writekdf", 58, false);
        return 0;
    }
    c.pending[id].assign(rec.bytes.begin(), rec.bytes.begin() + len);
    c.pendingBytes = c.pendingBytes - before + size_t(len);
    if (size_t(id) >= c.index.size()) {
        size_t old = c.index.size();
        c.index.resize(size_t(id) + 1);
        for (size_t i = old; i < c.index.size(); ++i) c.index[i] = {int16_t(i), 0, 0};
    }
    if (!c.bPendingReported) {
        c.bPendingReported = true;
        c.errors.ReportAbout(IDS_WORKFILEFULL, {},
                             faultOf(e) == FileFault::DiskFull ? IDS_WHYDISKFULL : IDS_WHYWRITEFAILED);
    }
    return 1;
}

int16_t appendkdf(Collection& c, const std::vector<std::vector<uint8_t>>& recs) {
    if (!c.workFile || recs.size() > size_t(kMaxPersonId) + 1) {
        c.errors.FatalError(IDS_WORKFILEWRITE, "appendkdf", 2, false);
        return 0;
    }
    if (recs.size() > c.index.size()) {
        size_t old = c.index.size();
        c.index.resize(recs.size());
        for (size_t i = old; i < c.index.size(); ++i) c.index[i] = {int16_t(i), 0, 0};
    }
    if (!c.workFile->seekEnd()) {
        c.errors.FatalError(IDS_WORKFILEWRITE, "appendkdf", 11, false);
        return 0;
    }
    int64_t offset = c.workFile->tell();
    // The new places are taken only once every record is in the file.
    std::vector<RecordIndexEntry> placed(recs.size());
    kdf::SequentialWriter out(*c.workFile);
    for (size_t id = 1; id < recs.size(); ++id) {
        const std::vector<uint8_t>& r = recs[id];
        if (r.empty()) continue;
        if (r.size() > kRecordBufferSize || offset < 0 || offset > INT32_MAX - int64_t(r.size())) {
            c.errors.FatalError(IDS_WORKFILEWRITE, "appendkdf", 22, false);
            return 0;
        }
        placed[id] = {int16_t(id), int32_t(offset), int16_t(r.size())};
        offset += int64_t(r.size());
        if (!out.write(r.data(), r.size())) break;
    }
    if (!out.flush()) {
        c.errors.FatalError(IDS_WORKFILEWRITE, "appendkdf", 30, false);
        return 0;
    }
    for (size_t id = 1; id < recs.size(); ++id)
        if (!recs[id].empty()) c.index[id] = placed[id];
    return 1;
}

}  // namespace kh
