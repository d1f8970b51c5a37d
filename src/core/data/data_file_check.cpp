/*
 * Tests the parts of a data file, from its first bytes through its index to the single records,
 * before their contents are relied on. decodeIndex only unpacks the stored entries, so checkIndex
 * has to pass them before an offset or length is used to fetch a record. checkRecord then compares
 * the fetched record with its index length and its position. The routines share no state; both
 * checks return 0 or a message id and leave the reporting to the caller.
 */
#include "core/data/data_file_check.h"

#include <cstring>

#include "core/data/data_file_layout.h"

namespace kh::kdf {

// The probe must hold kProbeBytes bytes. The version is set even when the result is false, and
// means something only when it is true.
bool hasSignature(const uint8_t* probe, int16_t& version) {
    ByteReader r(probe, kProbeBytes);
    version = r.i16(kVersionOffset);
    return std::memcmp(probe, kSignature, sizeof kSignature) == 0;  // includes the terminator
}

namespace {

// Bytes past the buffer read as zero, so a field that runs past it ends there.
bool terminated(const ByteReader& r, size_t off, size_t width) {
    if (width == 0) return false;
    if (!r.has(off, width)) return true;
    return std::memchr(r.bytes(off, width).data(), 0, width) != nullptr;
}

// 0 stands for no link. With maxId 40, 0 and 40 pass while -1 and 41 fail; whether the linked
// record is in use is not tested.
bool linkOk(int16_t v, int maxId) { return v >= 0 && v <= maxId; }

}  // namespace

int checkRecord(const RecordBuffer& b, int id, int len, int maxId) {
    ByteReader r = b.reader();
    // The signed comparison comes first and refuses a negative len, which the cast to size_t would
    // turn into a huge number.
    if (len < int(fixedSize(id)) || size_t(len) > kRecordBufferSize) return IDS_NOTDATAFILE;
    if (recordLength(b, id) != len) return IDS_NOTDATAFILE;
    size_t notes;
    if (id == 0) {
        if (!terminated(r, famrec::szFamily, famrec::kFamilyWidth) ||
            !terminated(r, famrec::szPicture, rec::kPictureWidth) ||
            !terminated(r, famrec::szText1, famrec::kTextWidth) || !terminated(r, famrec::szText2, famrec::kTextWidth))
            return IDS_NOTDATAFILE;
        notes = famrec::szNotes;
    } else {
        // A person's number is its place in the index, so the id stored in the record must agree.
        if (r.i16(rec::iId) != id) return IDS_NOTDATAFILE;
        if (!linkOk(r.i16(rec::iMother), maxId) || !linkOk(r.i16(rec::iFather), maxId) ||
            !linkOk(r.i16(rec::iHusband), maxId))
            return IDS_NOTDATAFILE;
        static constexpr struct {
            size_t off, width;
        } kTexts[] = {{rec::szSurname, rec::kNameWidth},    {rec::szForename, rec::kNameWidth},
                      {rec::szMiddle, rec::kNameWidth},     {rec::szOccupation, rec::kNameWidth},
                      {rec::szPicture, rec::kPictureWidth}, {rec::szUser1, rec::kUser1Width},
                      {rec::szUser2, rec::kNameWidth}};
        for (const auto& t : kTexts)
            if (!terminated(r, t.off, t.width)) return IDS_NOTDATAFILE;
        for (int e = 0; e < kEventCount; ++e) {
            size_t slot = rec::kEventOffsets[e];
            // The death slot keeps its source text at an offset of its own; the place sits at the
            // same offset in every slot.
            size_t source = slot + (Event(e) == Event::Death ? rec::deathSource : rec::slotSource);
            if (!terminated(r, slot + rec::slotPlace, rec::kPlaceWidth) || !terminated(r, source, rec::kSourceWidth))
                return IDS_NOTDATAFILE;
        }
        notes = rec::szNotes;
    }
    // The buffer is zero beyond the record, so the notes always end; they
    // must end within the longest notes text a record can hold.
    size_t n = r.terminatedLength(notes);
    if (n == std::string::npos || n > kMaxNotesLength) return IDS_NOTDATAFILE;
    return 0;
}

int checkIndex(const IndexEntry* entries, size_t count, int64_t areaSize, size_t fixedFamily, size_t fixedPerson) {
    int64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        const IndexEntry& e = entries[i];
        // Length 0 marks a number without a record; its offset is not tested and must not be used.
        if (e.iLength == 0) continue;
        size_t fixed = i == 0 ? fixedFamily : fixedPerson;
        if (e.iLength < int(fixed) || size_t(e.iLength) > kRecordBufferSize) return IDS_NOTDATAFILE;
        total += e.iLength;
    }
    // A file that claims more records than it holds (a cut-off file).
    if (total > areaSize) return IDS_DATAFILEREAD;
    // Offsets wait until the sum is known, so that a cut-off file gets its own message. With an
    // area of 1000, fixed sizes of 500 and two records of 600 at 0 and 600, the sum 1200 returns
    // IDS_DATAFILEREAD before the second offset can return IDS_NOTDATAFILE.
    for (size_t i = 0; i < count; ++i) {
        const IndexEntry& e = entries[i];
        // Widened before adding, since an offset near the 32-bit maximum plus a length would
        // overflow.
        if (e.iLength != 0 && (e.lOffset < 0 || int64_t(e.lOffset) + e.iLength > areaSize)) return IDS_NOTDATAFILE;
    }
    return 0;
}

std::vector<IndexEntry> decodeIndex(const std::vector<uint8_t>& raw, size_t count) {
    std::vector<IndexEntry> index(count);
    ByteReader ir(raw.data(), raw.size());
    for (size_t i = 0; i < count; ++i) {
        // Fields are read at their stored offsets because the struct in memory may be padded
        // differently.
        index[i].lOffset = ir.i32(i * kIndexEntryBytes + idx::lOffset);
        index[i].iLength = ir.i16(i * kIndexEntryBytes + idx::iLength);
    }
    return index;
}

}  // namespace kh::kdf
