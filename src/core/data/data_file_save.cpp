// savekdf: writes the open family as a compact version-140 data file.
//
// The records and the index are gathered in two temporary files, then the
// complete data file is assembled beside the target under a temporary name.
// Only then does the previous file become ".BAK" and the new one take its
// name, so a failure at any step leaves the previous file intact.
#include <algorithm>
#include <cstring>
#include <new>

#include "core/data/data_file.h"
#include "core/data/data_file_check.h"
#include "core/data/data_file_layout.h"
#include "core/data/data_file_stream.h"

namespace kh {

std::string backupName(const std::string& path) {
    return (path.size() >= 3 ? path.substr(0, path.size() - 3) : std::string()) + "BAK";
}

namespace {

using namespace kdf;

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

// A temporary file removed again when the save ends, whatever the outcome.
struct TempFile {
    FileSystem& fs;
    std::string name;
    std::unique_ptr<File> file;
    explicit TempFile(FileSystem& fs) : fs(fs) {}
    ~TempFile() { discard(); }
    void discard() {
        file.reset();
        if (!name.empty()) fs.remove(name);
        name.clear();
    }
    // Keeps the file on disk: it has been renamed into place.
    void release() {
        file.reset();
        name.clear();
    }
};

constexpr size_t kCopyBlock = kRecordBufferSize;

class Saver {
public:
    Saver(Collection& c, const std::string& path, const DataFileState& st, bool bBackup)
        : c_(c), fs_(c.files), path_(path), st_(st), bBackup_(bBackup), r_(fs_), x_(fs_), out_(fs_) {}

    // Returns 0, or the error code with the line it was raised at in line_.
    int run() {
        if (!openTemp(r_) || !openTemp(x_)) return fail(IDS_CANNOTOPEN, 65);
        auto buf = std::make_unique<RecordBuffer>();
        uint8_t entry[kIndexEntryBytes];
        int64_t rLength = 0;
        if (!c_.workFile) return fail(IDS_WORKFILEREAD, 69);
        int64_t workSize = c_.workFile->size();
        if (workSize < 0 || !c_.workFile->seek(0)) return fail(IDS_WORKFILEREAD, 71);
        SequentialReader work(*c_.workFile, 0, workSize);
        SequentialWriter records(*r_.file), index(*x_.file);
        size_t dirty = 0;
        for (int i = 0; i <= c_.iMaxId; ++i) {
            std::memset(buf->bytes.data(), 0, dirty);
            dirty = 0;
            bool deleted = i > 0 && (size_t(i) >= c_.table.size() || c_.entry(i).deleted());
            RecordIndexEntry stored = size_t(i) < c_.index.size() ? c_.index[size_t(i)] : RecordIndexEntry{};
            int16_t len = deleted ? 0 : stored.iLength;
            if (len < 0 || size_t(len) > kRecordBufferSize) return fail(IDS_WORKFILEREAD, 81);
            if (len > 0) {
                // After an open the images lie in id order, so this mostly reads on.
                if (!work.seek(stored.lOffset) || !work.readExact(buf->bytes.data(), size_t(len)))
                    return fail(IDS_WORKFILEREAD, 85);
                dirty = size_t(len);
                if (i > 0) {
                    // The table is the master of the chart position and the flags.
                    const PersonTableEntry& e = c_.entry(i);
                    ByteWriter w = buf->writer();
                    w.u16(rec::wFlags, e.wFlags);
                    w.i16(rec::iPosX, e.iPosX);
                    w.i16(rec::iPosY, e.iPosY);
                    w.i16(rec::iSpare1, e.iSpare1);
                    w.i16(rec::iSpare2, e.iSpare2);
                    dirty = std::max(dirty, size_t(rec::iSpare2 + 2));
                }
            }
            ByteWriter ew(entry, sizeof entry);
            ew.i16(idx::iId, int16_t(i));
            ew.i32(idx::lOffset, len > 0 ? int32_t(rLength) : 0);
            ew.i16(idx::iLength, len);
            if (!index.write(entry, sizeof entry)) return fail(IDS_DATAFILEWRITE, 103);
            if (len > 0 && !records.write(buf->bytes.data(), size_t(len))) return fail(IDS_DATAFILEWRITE, 104);
            rLength += len;
        }
        if (!index.flush() || !records.flush()) return fail(IDS_DATAFILEWRITE, 107);
        int64_t xLength = int64_t(c_.iMaxId + 1) * int64_t(kIndexEntryBytes);

        // The new data file, complete, under a temporary name beside the target.
        out_.name = siblingName();
        out_.file = fs_.create(out_.name);
        if (!out_.file) {
            out_.name.clear();
            return fail(IDS_CANNOTOPEN, 115);
        }
        std::memset(buf->bytes.data(), 0, std::max(dirty, h140::kSize));
        ByteWriter hw(buf->bytes.data(), h140::kSize);
        std::memcpy(buf->bytes.data(), kSignature, sizeof kSignature);
        hw.i16(kVersionOffset, Version140);
        hw.i32(h140::lCreated, c_.lCreated);
        hw.i16(h140::iMaxId, c_.iMaxId);
        hw.i16(h140::iPersons, c_.iPersons);
        hw.u16(h140::wFlags, uint16_t((st_.bFileFlag10 ? h140::kFlag10 : 0) | (st_.bPortrait ? h140::kFlagPortrait : 0)));
        writeLogFont(hw, h140::kFonts[0], st_.lfName);
        writeLogFont(hw, h140::kFonts[1], st_.lfDate);
        writeLogFont(hw, h140::kFonts[2], st_.lfDetail);
        writeLogFont(hw, h140::kFonts[3], st_.lfReport);
        if (!out_.file->write(buf->bytes.data(), h140::kSize)) return fail(IDS_DATAFILEWRITE, 129);
        if (int line = copy(*x_.file, xLength, *buf)) return fail(IDS_DATAFILEWRITE, line);
        if (int line = copy(*r_.file, rLength, *buf)) return fail(IDS_DATAFILEWRITE, line);
        if (!out_.file->flush()) return fail(IDS_DATAFILEWRITE, 132);
        out_.file.reset();
        r_.discard();
        x_.discard();
        return replace();
    }

    int line() const { return line_; }

private:
    int fail(int code, int line) {
        line_ = line;
        return code;
    }

    bool openTemp(TempFile& t) {
        t.name = fs_.createTempFile("qbw");
        if (t.name.empty()) return false;
        t.file = fs_.openReadWrite(t.name);
        return t.file != nullptr;
    }

    std::string siblingName() {
        std::string base = path_ + ".new";
        std::string name = base;
        for (int n = 1; fs_.exists(name) && n < 1000; ++n) name = base + std::to_string(n);
        return name;
    }

    // Appends the whole of a temporary file to the new data file; returns 0
    // or the line of the failure.
    int copy(File& from, int64_t expected, RecordBuffer& buf) {
        if (!from.seek(0)) return 164;
        for (int64_t copied = 0; copied < expected;) {
            size_t want = size_t(std::min(int64_t(kCopyBlock), expected - copied));
            if (from.read(buf.bytes.data(), want) != int64_t(want)) return 167;
            if (!out_.file->write(buf.bytes.data(), want)) return 168;
            copied += int64_t(want);
        }
        return 0;
    }

    int replace() {
        std::string bak = backupName(path_);
        bool backedUp = false;
        // A file that already ends in "BAK" cannot keep a backup of itself.
        if (bBackup_ && !sameNameIgnoringCase(bak, path_) && fs_.exists(path_)) {
            fs_.remove(bak);
            if (!fs_.rename(path_, bak)) return fail(IDS_DATAFILEWRITE, 180);
            backedUp = true;
        }
        if (!fs_.rename(out_.name, path_)) {
            // Put the previous file back; if even that fails it stays as ".BAK"
            // and the new file stays complete under its temporary name.
            if (backedUp && !fs_.rename(bak, path_)) out_.release();
            return fail(IDS_DATAFILEWRITE, 187);
        }
        out_.release();
        return 0;
    }

    Collection& c_;
    FileSystem& fs_;
    const std::string& path_;
    const DataFileState& st_;
    bool bBackup_;
    TempFile r_, x_, out_;
    int line_ = 0;
};

}  // namespace

int16_t savekdf(Collection& c, const std::string& path, const DataFileState& state, bool bBackup) {
    Saver s(c, path, state, bBackup);
    int err = s.run();
    if (err == 0) return 1;
    c.errors.FatalError(err, "savekdf", s.line(), false);
    return 0;
}

}  // namespace kh
