// The work file: a heap of record images with an in-memory index.
#include <new>
#include <utility>

#include "core/data/collection.h"
#include "core/data/data_file_stream.h"

namespace kh {

Collection::~Collection() { closekdf(*this); }

void closekdf(Collection& c) {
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
    const RecordIndexEntry& e = c.index[size_t(id)];
    if (e.iLength <= 0) return 1;  // no record: nothing read
    if (size_t(e.iLength) > kRecordBufferSize || !c.workFile->seek(e.lOffset) ||
        !c.workFile->readExact(rec.bytes.data(), size_t(e.iLength))) {
        c.errors.FatalError(IDS_DATAFILEREAD, "readkdf", 44, false);
        return 0;
    }
    return 1;
}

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
    // Grown from the index's own size, so that writing a lower id before
    // settabid has raised iMaxId never cuts off entries written before.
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
    if (!ok || !c.workFile->write(rec.bytes.data(), size_t(len))) {
        // The index still names the previous image, which an append leaves intact.
        c.errors.FatalError(IDS_WORKFILEWRITE, "writekdf", 58, false);
        return 0;
    }
    e.iId = int16_t(id);
    e.lOffset = int32_t(offset);
    e.iLength = len;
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
