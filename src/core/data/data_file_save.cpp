// savekdf: writes the open family as a compact version-140 data file.
//
// The complete data file is written once, front to back, beside the target
// under a short temporary name of its own and put on the disk. Only then is
// the previous file kept as ".BAK" (a second link to it, or a copy) and the
// new one takes the file's name in one step: the name never names anything but the complete
// previous file or the complete new one, whenever the program is stopped.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "core/data/data_file.h"
#include "core/data/data_file_check.h"
#include "core/data/data_file_layout.h"
#include "core/data/data_file_stream.h"
#include "core/port/replacing_file.h"

namespace kh {

std::string backupName(const std::string& path) {
    return (path.size() >= 3 ? path.substr(0, path.size() - 3) : std::string()) + "BAK";
}

namespace {

using namespace kdf;

// A save writes and reads in blocks of this size: a few dozen file calls for
// a family of 32 767 persons.
constexpr size_t kSaveBlock = 1024 * 1024;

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

class Saver {
public:
    Saver(Collection& c, const std::string& path, const DataFileState& st, bool bBackup)
        : c_(c), fs_(c.files), path_(path), st_(st), bBackup_(bBackup), out_(fs_, path) {}

    // Returns 0, or the reason's message id (why_) and the line it was
    // raised at (line_).
    int run() {
        // A file the user marked read-only stays as it is.
        if (fs_.exists(path_) && fs_.readOnly(path_)) return fail(IDS_WHYREADONLYFILE, 60);
        removeStaleNew();
        if (!c_.workFile) return fail(IDS_WHYWORKFILE, 69);
        int64_t workSize = c_.workFile->size();
        if (workSize < 0 || !c_.workFile->seek(0)) return fail(IDS_WHYWORKFILE, 71);
        // Every record's length is known before its bytes are read, so the
        // index goes first and the file is written once, front to back.
        const size_t count = size_t(std::max<int>(c_.iMaxId, 0)) + 1;
        std::vector<int16_t> lengths(count, 0);
        std::vector<uint8_t> index(count * kIndexEntryBytes);
        int64_t rLength = 0;
        for (size_t i = 0; i < count; ++i) {
            const int id = int(i);
            bool deleted = i > 0 && (i >= c_.table.size() || c_.entry(id).deleted());
            RecordIndexEntry stored = i < c_.index.size() ? c_.index[i] : RecordIndexEntry{};
            auto kept = deleted ? c_.pending.end() : c_.pending.find(id);
            int16_t len = deleted ? 0 : kept != c_.pending.end() ? int16_t(kept->second.size()) : stored.iLength;
            if (len < 0 || size_t(len) > kRecordBufferSize) return fail(IDS_WHYWORKFILE, 81);
            lengths[i] = len;
            ByteWriter ew(index.data() + i * kIndexEntryBytes, kIndexEntryBytes);
            ew.i16(idx::iId, int16_t(i));
            ew.i32(idx::lOffset, len > 0 ? int32_t(rLength) : 0);
            ew.i16(idx::iLength, len);
            rLength += len;
        }

        // The new data file, complete, under a temporary name beside the target.
        if (!out_.open()) return fail(why(out_.fault()), 115);
        uint8_t header[h140::kSize] = {};
        ByteWriter hw(header, h140::kSize);
        std::memcpy(header, kSignature, sizeof kSignature);
        hw.i16(kVersionOffset, Version140);
        hw.i32(h140::lCreated, c_.lCreated);
        hw.i16(h140::iMaxId, c_.iMaxId);
        hw.i16(h140::iPersons, c_.iPersons);
        hw.u16(h140::wFlags,
               uint16_t((st_.bFileFlag10 ? h140::kFlag10 : 0) | (st_.bPortrait ? h140::kFlagPortrait : 0)));
        writeLogFont(hw, h140::kFonts[0], st_.lfName);
        writeLogFont(hw, h140::kFonts[1], st_.lfDate);
        writeLogFont(hw, h140::kFonts[2], st_.lfDetail);
        writeLogFont(hw, h140::kFonts[3], st_.lfReport);
        SequentialWriter out(out_.file(), true, kSaveBlock);
        if (!out.write(header, sizeof header)) return writeFailed(129);
        if (!out.write(index.data(), index.size())) return writeFailed(103);

        // Records that lie back to back in the work file (all of them after
        // an open) are read in one call straight into the new file's block.
        const bool anyPending = !c_.pending.empty();
        int64_t workAt = 0;  // where the work file stands
        for (size_t i = 0; i < count;) {
            if (lengths[i] <= 0) {
                ++i;
                continue;
            }
            if (out.room() < size_t(lengths[i]) && !out.flush()) return writeFailed(104);
            auto kept = anyPending ? c_.pending.find(int(i)) : c_.pending.end();
            if (kept != c_.pending.end()) {
                // Kept in memory: the work file had no room for it.
                uint8_t* image = out.reserve(size_t(lengths[i]));
                if (!image) return writeFailed(104);
                std::copy(kept->second.begin(), kept->second.end(), image);
                patch(i, image, size_t(lengths[i]));
                ++i;
                continue;
            }
            const int64_t from = c_.index[i].lOffset;
            const size_t room = out.room();
            size_t j = i, bytes = 0;
            for (; j < count; ++j) {
                const size_t len = size_t(std::max<int16_t>(lengths[j], 0));
                if (len == 0) continue;
                if (anyPending && c_.pending.count(int(j))) break;
                if (c_.index[j].lOffset != from + int64_t(bytes) || bytes + len > room) break;
                bytes += len;
            }
            if (from < 0 || from + int64_t(bytes) > workSize) return fail(IDS_WHYWORKFILE, 85);
            uint8_t* image = out.reserve(bytes);
            if (!image) return writeFailed(104);
            if (workAt != from && !c_.workFile->seek(from)) return fail(IDS_WHYWORKFILE, 85);
            if (!c_.workFile->readExact(image, bytes)) return fail(IDS_WHYWORKFILE, 85);
            workAt = from + int64_t(bytes);
            for (size_t k = i; k < j; ++k) {
                if (lengths[k] <= 0) continue;
                patch(k, image, size_t(lengths[k]));
                image += lengths[k];
            }
            i = j;
        }
        if (!out.flush()) return writeFailed(107);
        return replace();
    }

    int line() const { return line_; }

private:
    // The table is the master of the chart position and the flags.
    void patch(size_t i, uint8_t* image, size_t len) {
        if (i == 0) return;
        const PersonTableEntry& e = c_.entry(int(i));
        ByteWriter w(image, len);
        w.u16(rec::wFlags, e.wFlags);
        w.i16(rec::iPosX, e.iPosX);
        w.i16(rec::iPosY, e.iPosY);
        w.i16(rec::iSpare1, e.iSpare1);
        w.i16(rec::iSpare2, e.iSpare2);
    }

    int fail(int why, int line) {
        line_ = line;
        return why;
    }
    // A failed write of the new file or a scratch file, by its cause.
    int writeFailed(int line) {
        FileFault f = faultOf(errno);
        return fail(f == FileFault::DiskFull ? IDS_WHYDISKFULL : IDS_WHYNOTWRITTEN, line);
    }
    static int why(FileFault f) {
        switch (f) {
            case FileFault::ReadOnlyFile: return IDS_WHYREADONLYFILE;
            case FileFault::ReadOnlyFolder: return IDS_WHYREADONLYFOLDER;
            case FileFault::DiskFull: return IDS_WHYDISKFULL;
            case FileFault::NameTooLong: return IDS_WHYNAMETOOLONG;
            default: return IDS_WHYNOTWRITTEN;
        }
    }

    // Earlier versions wrote the new file as ".new" (".new1", ... when that
    // was taken) and left it behind after a failure; they are this family's
    // own, and never the file a later save needs.
    void removeStaleNew() {
        std::string base = path_ + ".new";
        for (int n = 0; n < 1000; ++n) {
            std::string name = n == 0 ? base : base + std::to_string(n);
            if (!fs_.exists(name)) {
                if (n > 0) break;
                continue;
            }
            fs_.remove(name);
        }
    }

    int replace() {
        std::string bak = backupName(path_);
        // A file that already ends in "BAK" cannot keep a backup of itself.
        bool backup = bBackup_ && !sameNameIgnoringCase(bak, path_);
        if (out_.commit(backup ? bak : std::string())) return 0;
        if (out_.backupFailed()) return fail(IDS_WHYNOBACKUP, 180);
        FileFault f = out_.fault();
        return fail(f == FileFault::Other ? IDS_WHYNOTREPLACED : why(f), 187);
    }

    Collection& c_;
    FileSystem& fs_;
    const std::string& path_;
    const DataFileState& st_;
    bool bBackup_;
    ReplacingFile out_;
    int line_ = 0;
};

}  // namespace

int16_t savekdf(Collection& c, const std::string& path, const DataFileState& state, bool bBackup) {
    Saver s(c, path, state, bBackup);
    int why = s.run();
    if (why == 0) return 1;
    c.errors.ReportAbout(IDS_SAVEFAILED, baseNameOf(path), why);
    return 0;
}

}  // namespace kh
