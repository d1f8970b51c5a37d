// loadkdf: opens a data file of any version, converts older records and
// builds the record store and the person table from it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/data/data_file.h"
#include "core/data/data_file_check.h"
#include "core/data/data_file_layout.h"
#include "core/data/data_file_stream.h"
#include "core/dates/date.h"

namespace kh {

// Reads a family file of versions 100 to 140 into a Collection and its work file. loadkdf hands
// the work to Loader::run, which probes the signature, picks the layout by version and checks the
// whole index before it changes the collection. Each record then passes through a Scratch buffer:
// older ones are converted to the version-140 layout, and from there on all of them take the same
// check, work file and person table steps. The two index name helpers serve version 100 alone.
// They cut at a full stop: this one at the first in the whole path, so "a.b/fam.kdf" gives
// "a.KIF".
std::string indexFileName(const std::string& path) {
    size_t dot = path.find('.');
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ".KIF";
}

// Looks for the full stop only after the last slash or backslash, so "a.b/fam.kdf" gives
// "a.b/fam.KIF". A file name with two stops is still cut at the first: "fam.old.kdf" gives
// "fam.KIF".
std::string indexFileBeside(const std::string& path) {
    size_t name = path.find_last_of("/\\");
    name = name == std::string::npos ? 0 : name + 1;
    size_t dot = path.find('.', name);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ".KIF";
}

namespace {

using namespace kdf;

// A record buffer that remembers how far it was written, so that clearing
// it between records touches only those bytes.
struct Scratch {
    RecordBuffer b;
    // Must reach past the last byte written to b. A smaller value would let bytes of one record
    // survive clear() and show up in the next.
    size_t dirty = 0;
    void clear() {
        std::memset(b.bytes.data(), 0, dirty);
        dirty = 0;
    }
};

// Versions 100 to 120 keep a qualifier letter in the month byte.
DateValue convertDate(DateValue v) {
    // The qualifier sits in bits 8 to 15. The result keeps the upper 16 bits, clears the month
    // byte and puts the qualifier in the low byte, so with a qualifier qq 0x076Cqq05 becomes
    // 0x076C00qq. Dates without a qualifier pass unchanged.
    uint32_t q = (v >> 8) & 0xFF;
    if (q == DateAfter || q == DateBefore || q == DateCirca) return (v & 0xFFFF0000u) | q;
    return v;
}

// A text of the old record into a field of the new one: stops at the
// source's terminator and never fills more than the target's width.
void copyText(const ByteReader& from, size_t src, ByteWriter& to, size_t dst, size_t width) {
    // One byte of the width is held back for the terminator: a 26-byte field takes at most 25
    // characters.
    to.text(dst, width, from.text(src, width - 1));
}

// Measures the notes in the new record, after copyText may have cut them, so that the stored
// length matches what was really kept.
int16_t notesLength(const RecordBuffer& b, size_t off) { return int16_t(b.reader().text(off, kMaxNotesLength).size()); }

// Returns the new record's length.
int convertFamily(const ByteReader& a, RecordBuffer& b, size_t name, size_t picture, size_t text, size_t notes) {
    // Versions 100 and 110 to 130 differ here only in where the four texts start, so the caller
    // passes the offsets. The target must be zeroed beforehand, as only these fields and the
    // length are written.
    ByteWriter w = b.writer();
    copyText(a, name, w, famrec::szFamily, famrec::kFamilyWidth);
    copyText(a, picture, w, famrec::szPicture, rec::kPictureWidth);
    copyText(a, text, w, famrec::szText1, famrec::kTextWidth);
    copyText(a, notes, w, famrec::szNotes, kMaxNotesLength + 1);
    int len = kFamilyLengthBase + notesLength(b, famrec::szNotes);
    w.i16(famrec::iLength, int16_t(len));
    return len;
}

int convertPerson100(const ByteReader& a, int id, RecordBuffer& b) {
    ByteWriter w = b.writer();
    w.i16(rec::iId, int16_t(id));
    // No flags are taken from a version 100 record, so every person gets this fixed set.
    w.u16(rec::wFlags, PF_NOSTROKE | PF_SOLIDLINE | PF_BURIED | PF_PLACED);
    w.i16(rec::iPosX, a.i16(p100::iPosX));
    w.i16(rec::iPosY, a.i16(p100::iPosY));
    w.i16(rec::iMother, a.i16(p100::iMother));
    w.i16(rec::iFather, a.i16(p100::iFather));
    w.i16(rec::iHusband, a.i16(p100::iHusband));
    w.i16(rec::iWifeSlot, a.i16(p100::iWifeSlot));
    copyText(a, p100::szSurname, w, rec::szSurname, rec::kNameWidth);
    copyText(a, p100::szForename, w, rec::szForename, rec::kNameWidth);
    copyText(a, p100::szMiddle, w, rec::szMiddle, rec::kNameWidth);
    // k counts the five events of the old record, while the target slot is chosen by the Event
    // value. The divorce slot is therefore never written and stays zero from the cleared buffer,
    // as do the spare and user fields.
    for (int k = 0; k < 5; ++k) {
        size_t slot = rec::kEventOffsets[int(p100::kEvents[k])];
        w.u32(slot + rec::slotDate, convertDate(a.u32(p100::kDates[k])));
        copyText(a, p100::kPlaces[k], w, slot + rec::slotPlace, rec::kPlaceWidth);
    }
    copyText(a, p100::szOccupation, w, rec::szOccupation, rec::kNameWidth);
    w.u8(rec::cSex, a.u8(p100::cSex));
    copyText(a, p100::szPicture, w, rec::szPicture, rec::kPictureWidth);
    copyText(a, p100::szNotes, w, rec::szNotes, kMaxNotesLength + 1);
    int len = kPersonLengthBaseConverted + notesLength(b, rec::szNotes);
    w.i16(rec::iLength, int16_t(len));
    return len;
}

int convertPerson110(const ByteReader& a, int id, int16_t version, RecordBuffer& b) {
    ByteWriter w = b.writer();
    // Only version 130 has its flag word read; versions 110 and 120 start from fixed line flags.
    // The four separate words tested next can add bits but never clear one that came with the flag
    // word.
    uint16_t flags = version == Version130 ? a.u16(p110::wFlags) : uint16_t(PF_NOSTROKE | PF_SOLIDLINE);
    if (a.u16(p110::deleted)) flags |= PF_DELETED;
    if (a.u16(p110::placed)) flags |= PF_PLACED;
    if (a.u16(p110::mark)) flags |= PF_CONVERTED;
    if (a.u16(p110::buried)) flags |= PF_BURIED;
    w.i16(rec::iId, int16_t(id));
    w.u16(rec::wFlags, flags);
    w.i16(rec::iPosX, a.i16(p110::iPosX));
    w.i16(rec::iPosY, a.i16(p110::iPosY));
    w.i16(rec::iSpare1, a.i16(p110::iSpare1));
    w.i16(rec::iSpare2, a.i16(p110::iSpare2));
    w.i16(rec::iMother, a.i16(p110::iMother));
    w.i16(rec::iFather, a.i16(p110::iFather));
    w.i16(rec::iHusband, a.i16(p110::iHusband));
    w.i16(rec::iWifeSlot, a.i16(p110::iWifeSlot));
    copyText(a, p110::szSurname, w, rec::szSurname, rec::kNameWidth);
    copyText(a, p110::szForename, w, rec::szForename, rec::kNameWidth);
    copyText(a, p110::szMiddle, w, rec::szMiddle, rec::kNameWidth);
    // The same e indexes the old offsets and the new slots, so p110::kDates and kPlaces must stay
    // in the order of kEventOffsets.
    for (int e = 0; e < kEventCount; ++e) {
        size_t slot = rec::kEventOffsets[e];
        DateValue d = a.u32(p110::kDates[e]);
        // Version 130 dates are already in the current form and must not go through convertDate.
        w.u32(slot + rec::slotDate, version == Version130 ? d : convertDate(d));
        copyText(a, p110::kPlaces[e], w, slot + rec::slotPlace, rec::kPlaceWidth);
    }
    copyText(a, p110::szOccupation, w, rec::szOccupation, rec::kNameWidth);
    w.u8(rec::cSex, a.u8(p110::cSex));
    copyText(a, p110::szPicture, w, rec::szPicture, rec::kPictureWidth);
    copyText(a, p110::szUser1, w, rec::szUser1, rec::kUser1Width);
    copyText(a, p110::szUser2, w, rec::szUser2, rec::kNameWidth);
    copyText(a, p110::szNotes, w, rec::szNotes, kMaxNotesLength + 1);
    int len = kPersonLengthBaseConverted + notesLength(b, rec::szNotes);
    w.i16(rec::iLength, int16_t(len));
    return len;
}

// Arial of the given size in points, of normal weight.
LogFont arial(int points, int pixelsPerInch) {
    LogFont f;
    // A negative height asks for character height rather than cell height. The division drops the
    // fraction: 10 points at 96 pixels per inch is 960 / 72, stored as -13, and 8 points gives
    // -10.
    f.lfHeight = int16_t(-(points * pixelsPerInch / 72));
    f.lfWeight = 400;
    std::memcpy(f.lfFaceName.data(), "Arial", 6);
    return f;
}

// For versions 110 and 120, from whose header no report font is read.
LogFont reportFontFor(int pixelsPerInch) { return arial(8, pixelsPerInch); }

}  // namespace

// A version 100 file brings no fonts, so whatever is set here before loading stays in force; the
// other versions replace all four.
void setDefaultFonts(DataFileState& st, int pixelsPerInch) {
    // 10-point Arial for names and reports, 8-point for dates and details.
    st.lfName = st.lfReport = arial(10, pixelsPerInch);
    st.lfDate = st.lfDetail = arial(8, pixelsPerInch);
}

namespace {

class Loader {
public:
    Loader(Collection& c, const std::string& path, DataFileState& st) : c_(c), path_(path), st_(st) {}

    // Returns 0, a message id for loadkdf to report, or ErrReported when the message has already
    // been given.
    int run() {
        std::unique_ptr<File> f = c_.files.openRead(path_);
        if (!f) return cannotOpen(path_, IDS_CANNOTOPEN);
        int64_t size = f->size();
        if (size < 0) return IDS_DATAFILEREAD;
        // The smallest file let through has 111 bytes, just enough for a version 100 header.
        if (size <= kTooShort) return IDS_NOTDATAFILE;
        auto a = std::make_unique<Scratch>();
        auto b = std::make_unique<Scratch>();

        uint8_t header[h140::kSize] = {};
        int16_t version = 0;
        // Only the first 12 bytes are read at this point, because the header's size is not known
        // until the version is.
        if (!f->readExact(header, kProbeBytes) || !hasSignature(header, version)) return IDS_NOTDATAFILE;
        size_t headerSize;
        switch (version) {
            case Version100: headerSize = h100::kSize; break;
            case Version110:
            case Version120:
            case Version130: headerSize = h110::kSize; break;
            case Version140: headerSize = h140::kSize; break;
            default: return IDS_NOTDATAFILE;
        }
        if (!f->seek(0) || !f->readExact(header, headerSize)) return IDS_DATAFILEREAD;
        ByteReader h(header, headerSize);
        // Versions 110 to 130 keep this number at the same offset as 140, so two cases are enough.
        // It is the highest id, not a count: record 0 is the family, hence the one added below.
        int m = h.i16(version == Version100 ? h100::iMaxId : h140::iMaxId);
        if (m < 0) return IDS_NOTDATAFILE;
        size_t count = size_t(m) + 1;

        // The index, checked against the record area before anything is built.
        std::vector<uint8_t> raw(count * kIndexEntryBytes);
        int64_t areaStart;
        if (version == Version100) {
            // Beside the file first: a folder name with a full stop would
            // otherwise send the search to a name that never holds it.
            std::unique_ptr<File> kif = c_.files.openRead(indexFileBeside(path_));
            if (!kif) kif = c_.files.openRead(indexFileName(path_));
            if (!kif) return cannotOpen(indexFileBeside(path_), IDS_INDEXFILEOPEN);
            if (!kif->readExact(raw.data(), raw.size())) return IDS_DATAFILEREAD;
            // Record 0 overlaps the header in version 100, so the record area is the whole file.
            areaStart = 0;
        } else {
            // With a highest id of 2 the index takes 3 * 8 = 24 bytes, so the records start at 222
            // + 24 = 246 in version 140 and at 200 in versions 110 to 130. The file already stands
            // behind the header, so the index is read without a seek.
            areaStart = int64_t(headerSize) + int64_t(raw.size());
            if (areaStart > size || !f->readExact(raw.data(), raw.size())) return IDS_DATAFILEREAD;
        }
        std::vector<IndexEntry> index = decodeIndex(raw, count);
        size_t fixedFamily = version == Version100   ? f100::kFixedSize
                             : version == Version140 ? kFamilyFixedSize
                                                     : f110::kFixedSize;
        size_t fixedPerson = version == Version100   ? p100::kFixedSize
                             : version == Version140 ? kPersonFixedSize
                                                     : p110::kFixedSize;
        // A file refused up to this point has changed neither the collection's tables nor the
        // state. Nothing after it is rolled back on failure.
        if (int err = checkIndex(index.data(), count, size - areaStart, fixedFamily, fixedPerson)) return err;

        takeHeader(h, version, m);

        if (!c_.workFile || !c_.workFile->truncate(0)) return IDS_WORKFILEWRITE;
        c_.index.assign(count, RecordIndexEntry{});
        c_.table.assign(count, PersonTableEntry{});
        for (size_t i = 0; i < count; ++i) {
            c_.index[i].iId = int16_t(i);
            c_.table[i].iId = int16_t(i);
            // Every number starts as a free entry, so an id without a record stays marked deleted.
            c_.table[i].wFlags = PF_DELETED;
        }
        c_.iMaxId = int16_t(m);
        // Needed for version 100 above all, where the header read has left the file 111 bytes into
        // record 0.
        if (!f->seek(areaStart)) return IDS_DATAFILEREAD;
        SequentialReader in(*f, areaStart, size);
        SequentialWriter work(*c_.workFile);
        int64_t workEnd = 0;

        // Records are taken one after another in id order and lOffset is not consulted, so the
        // lengths alone decide where each one begins.
        for (size_t i = 0; i < count; ++i) {
            int len = index[i].iLength;
            if (len == 0) continue;
            // A version 140 record is read straight into b; an older one goes into a and is
            // converted into b. Everything after the conversion looks at b only.
            Scratch& to = version == Version140 ? *b : *a;
            to.clear();
            if (!in.readExact(to.b.bytes.data(), size_t(len))) return IDS_DATAFILEREAD;
            to.dirty = size_t(len);
            if (version != Version140) {
                b->clear();
                len = convert(a->b, int(i), version, b->b);
                b->dirty = std::max(size_t(len), kPersonFixedSize);  // the converters write nothing beyond
            }
            // Runs after the conversion, with the converted length, so old and current records
            // face the same test.
            if (int err = checkRecord(b->b, int(i), len, m)) return err;
            // What writekdf does for a record new to an empty work file, in
            // one sequential stream: the work file is rebuilt densely in id order.
            if (workEnd > INT32_MAX - len || !work.write(b->b.bytes.data(), size_t(len))) return IDS_WORKFILEWRITE;
            // With lengths 400, 0 and 600, record 0 lands at 0 and record 2 at 400, while record 1
            // keeps its empty entry. The limit tested above keeps workEnd within 32 bits.
            c_.index[i] = {int16_t(i), int32_t(workEnd), int16_t(len)};
            workEnd += len;
            // Record 0 is the family and gets no person entry. iPersons is counted here rather
            // than taken from the header, and includes persons whose record is flagged deleted.
            if (i > 0) {
                if (!settabid(c_, b->b, int(i), true)) return ErrReported;
                ++c_.iPersons;
            }
        }
        // Writes still held in the block can fail here, so the state is marked as loaded only
        // afterwards.
        if (!work.flush()) return IDS_WORKFILEWRITE;
        st_.bConverted = version != Version140;
        st_.iVersion = version;
        return 0;
    }

private:
    // The report names the file that could not be opened.
    int cannotOpen(const std::string& file, int code) {
        c_.errors.ReportAbout(code, file, 0);
        return ErrReported;
    }

    static int convert(const RecordBuffer& a, int id, int16_t version, RecordBuffer& b) {
        ByteReader r = a.reader();
        if (version == Version100) {
            if (id == 0) return convertFamily(r, b, f100::szFamily, f100::szPicture, f100::szText, f100::szNotes);
            return convertPerson100(r, id, b);
        }
        if (id == 0) return convertFamily(r, b, f110::szFamily, f110::szPicture, f110::szText, f110::szNotes);
        return convertPerson110(r, id, version, b);
    }

    // Sets iPersons to zero for run to count up, so it has to come before the record loop.
    void takeHeader(const ByteReader& h, int16_t version, int m) {
        c_.iMaxId = int16_t(m);
        c_.iCurrent = 0;
        c_.iPersons = 0;
        switch (version) {
            case Version100:
                c_.lCreated = 0;
                st_.bFileFlag10 = true;
                st_.bPortrait = true;
                break;
            case Version110:
            case Version120:
                c_.lCreated = h.i32(h110::lCreated);
                st_.bFileFlag10 = true;
                st_.bPortrait = true;
                st_.lfName = readLogFont(h, h110::kFonts[0]);
                st_.lfDate = st_.lfName;
                // Only the name font is read for these versions; dates and details get three
                // quarters of its height. The result is cut towards zero: -16 gives -12 and -13
                // gives -9.
                st_.lfDate.lfHeight = int16_t(st_.lfName.lfHeight * 3 / 4);
                st_.lfDetail = st_.lfDate;
                st_.lfReport = reportFontFor(st_.screenPixelsPerInch);
                break;
            case Version130:
                c_.lCreated = h.i32(h110::lCreated);
                st_.bFileFlag10 = true;
                st_.bPortrait = true;
                st_.lfName = readLogFont(h, h110::kFonts[0]);
                st_.lfDate = readLogFont(h, h110::kFonts[1]);
                st_.lfDetail = st_.lfDate;
                st_.lfReport = readLogFont(h, h110::kFonts[2]);
                break;
            default: {
                c_.lCreated = h.i32(h140::lCreated);
                uint16_t flags = h.u16(h140::wFlags);
                // The bits can only switch these on. A clear bit leaves the value the caller
                // passed in.
                if (flags & h140::kFlag10) st_.bFileFlag10 = true;
                if (flags & h140::kFlagPortrait) st_.bPortrait = true;
                st_.lfName = readLogFont(h, h140::kFonts[0]);
                st_.lfDate = readLogFont(h, h140::kFonts[1]);
                st_.lfDetail = readLogFont(h, h140::kFonts[2]);
                st_.lfReport = readLogFont(h, h140::kFonts[3]);
                break;
            }
        }
    }

    Collection& c_;
    // Refers to the caller's string, which must outlive the Loader.
    const std::string& path_;
    DataFileState& st_;
};

}  // namespace

// Returns 1 on success and 0 on failure. The collection needs an open work file beforehand;
// completeDataFile, for one, calls initkdf first. A failed allocation is not caught here and
// reaches the caller as std::bad_alloc.
int16_t loadkdf(Collection& c, const std::string& path, DataFileState& state) {
    int err = Loader(c, path, state).run();
    if (err == 0) return 1;
    if (err != ErrReported) c.errors.FatalError(err, nullptr, 0, false);
    return 0;
}

}  // namespace kh
