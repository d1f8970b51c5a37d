// savekdf: writes the open family as a compact version-140 data file.
//
// The complete data file is written once, front to back, beside the target
// under a temporary name. Only then does the previous file become ".BAK" and
// the new one take its name, so a failure at any step leaves the previous
// file intact.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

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

class Saver {
public:
    Saver(Collection& c, const std::string& path, const DataFileState& st, bool bBackup)
        : c_(c), fs_(c.files), path_(path), st_(st), bBackup_(bBackup), out_(fs_) {}

    // Returns 0, or the error code with the line it was raised at in line_.
    int run() {
        if (!c_.workFile) return fail(IDS_WORKFILEREAD, 69);
        int64_t workSize = c_.workFile->size();
        if (workSize < 0 || !c_.workFile->seek(0)) return fail(IDS_WORKFILEREAD, 71);
        // Every record's length is known before its bytes are read, so the
        // index goes first and the file is written once, front to back.
        const size_t count = size_t(std::max<int>(c_.iMaxId, 0)) + 1;
        std::vector<RecordIndexEntry> stored(count);
        std::vector<uint8_t> index(count * kIndexEntryBytes);
        int64_t rLength = 0;
        for (size_t i = 0; i < count; ++i) {
            bool deleted = i > 0 && (i >= c_.table.size() || c_.entry(int(i)).deleted());
            RecordIndexEntry e = i < c_.index.size() ? c_.index[i] : RecordIndexEntry{};
            if (deleted) e.iLength = 0;
            if (e.iLength < 0 || size_t(e.iLength) > kRecordBufferSize) return fail(IDS_WORKFILEREAD, 81);
            stored[i] = e;
            ByteWriter ew(index.data() + i * kIndexEntryBytes, kIndexEntryBytes);
            ew.i16(idx::iId, int16_t(i));
            ew.i32(idx::lOffset, e.iLength > 0 ? int32_t(rLength) : 0);
            ew.i16(idx::iLength, e.iLength);
            rLength += e.iLength;
        }

        // The new data file, complete, under a temporary name beside the target.
        out_.name = siblingName();
        out_.file = fs_.create(out_.name);
        if (!out_.file) {
            out_.name.clear();
            return fail(IDS_CANNOTOPEN, 115);
        }
        uint8_t header[h140::kSize] = {};
        ByteWriter hw(header, h140::kSize);
        std::memcpy(header, kSignature, sizeof kSignature);
        hw.i16(kVersionOffset, Version140);
        hw.i32(h140::lCreated, c_.lCreated);
        hw.i16(h140::iMaxId, c_.iMaxId);
        hw.i16(h140::iPersons, c_.iPersons);
        hw.u16(h140::wFlags, uint16_t((st_.bFileFlag10 ? h140::kFlag10 : 0) | (st_.bPortrait ? h140::kFlagPortrait : 0)));
        writeLogFont(hw, h140::kFonts[0], st_.lfName);
        writeLogFont(hw, h140::kFonts[1], st_.lfDate);
        writeLogFont(hw, h140::kFonts[2], st_.lfDetail);
        writeLogFont(hw, h140::kFonts[3], st_.lfReport);
        SequentialWriter out(*out_.file);
        if (!out.write(header, sizeof header)) return fail(IDS_DATAFILEWRITE, 129);
        if (!out.write(index.data(), index.size())) return fail(IDS_DATAFILEWRITE, 103);

        auto buf = std::make_unique<RecordBuffer>();
        SequentialReader work(*c_.workFile, 0, workSize);
        for (size_t i = 0; i < count; ++i) {
            const int16_t len = stored[i].iLength;
            if (len <= 0) continue;
            // After an open the images lie in id order, so this mostly reads on.
            if (!work.seek(stored[i].lOffset) || !work.readExact(buf->bytes.data(), size_t(len)))
                return fail(IDS_WORKFILEREAD, 85);
            if (i > 0) {
                // The table is the master of the chart position and the flags.
                const PersonTableEntry& e = c_.entry(int(i));
                ByteWriter w = buf->writer();
                w.u16(rec::wFlags, e.wFlags);
                w.i16(rec::iPosX, e.iPosX);
                w.i16(rec::iPosY, e.iPosY);
                w.i16(rec::iSpare1, e.iSpare1);
                w.i16(rec::iSpare2, e.iSpare2);
            }
            if (!out.write(buf->bytes.data(), size_t(len))) return fail(IDS_DATAFILEWRITE, 104);
        }
        if (!out.flush()) return fail(IDS_DATAFILEWRITE, 107);
        if (!out_.file->flush()) return fail(IDS_DATAFILEWRITE, 132);
        out_.file.reset();
        return replace();
    }

    int line() const { return line_; }

private:
    int fail(int code, int line) {
        line_ = line;
        return code;
    }

    std::string siblingName() {
        std::string base = path_ + ".new";
        std::string name = base;
        for (int n = 1; fs_.exists(name) && n < 1000; ++n) name = base + std::to_string(n);
        return name;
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
    TempFile out_;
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
