// savekdf: writes the open family as a compact version-140 data file.
//
// The records and the index are gathered in two temporary files, then the
// complete data file is assembled beside the target under a short temporary
// name of its own and put on the disk. Only then is the previous file kept
// as ".BAK" (a second link to it, or a copy) and the new one takes the
// file's name in one step: the name never names anything but the complete
// previous file or the complete new one, whenever the program is stopped.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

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
};

constexpr size_t kCopyBlock = kRecordBufferSize;

class Saver {
public:
    Saver(Collection& c, const std::string& path, const DataFileState& st, bool bBackup)
        : c_(c), fs_(c.files), path_(path), st_(st), bBackup_(bBackup), r_(fs_), x_(fs_), out_(fs_, path) {}

    // Returns 0, or the reason's message id (why_) and the line it was
    // raised at (line_).
    int run() {
        // A file the user marked read-only stays as it is.
        if (fs_.exists(path_) && fs_.readOnly(path_)) return fail(IDS_WHYREADONLYFILE, 60);
        removeStaleNew();
        if (!openTemp(r_) || !openTemp(x_)) return fail(IDS_WHYNOTWRITTEN, 65);
        auto buf = std::make_unique<RecordBuffer>();
        uint8_t entry[kIndexEntryBytes];
        int64_t rLength = 0;
        if (!c_.workFile) return fail(IDS_WHYWORKFILE, 69);
        int64_t workSize = c_.workFile->size();
        if (workSize < 0 || !c_.workFile->seek(0)) return fail(IDS_WHYWORKFILE, 71);
        SequentialReader work(*c_.workFile, 0, workSize);
        SequentialWriter records(*r_.file), index(*x_.file);
        size_t dirty = 0;
        for (int i = 0; i <= c_.iMaxId; ++i) {
            std::memset(buf->bytes.data(), 0, dirty);
            dirty = 0;
            bool deleted = i > 0 && (size_t(i) >= c_.table.size() || c_.entry(i).deleted());
            RecordIndexEntry stored = size_t(i) < c_.index.size() ? c_.index[size_t(i)] : RecordIndexEntry{};
            auto kept = deleted ? c_.pending.end() : c_.pending.find(i);
            int16_t len = deleted ? 0 : kept != c_.pending.end() ? int16_t(kept->second.size()) : stored.iLength;
            if (len < 0 || size_t(len) > kRecordBufferSize) return fail(IDS_WHYWORKFILE, 81);
            if (len > 0 && kept != c_.pending.end()) {
                // Kept in memory: the work file had no room for it.
                std::copy(kept->second.begin(), kept->second.end(), buf->bytes.begin());
            } else if (len > 0) {
                // After an open the images lie in id order, so this mostly reads on.
                if (!work.seek(stored.lOffset) || !work.readExact(buf->bytes.data(), size_t(len)))
                    return fail(IDS_WHYWORKFILE, 85);
            }
            if (len > 0) {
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
            if (!index.write(entry, sizeof entry)) return writeFailed(103);
            if (len > 0 && !records.write(buf->bytes.data(), size_t(len))) return writeFailed(104);
            rLength += len;
        }
        if (!index.flush() || !records.flush()) return writeFailed(107);
        int64_t xLength = int64_t(c_.iMaxId + 1) * int64_t(kIndexEntryBytes);

        // The new data file, complete, under a temporary name beside the target.
        if (!out_.open()) return fail(why(out_.fault()), 115);
        File& out = out_.file();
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
        if (!out.write(buf->bytes.data(), h140::kSize)) return writeFailed(129);
        if (int line = copy(*x_.file, xLength, *buf, out)) return writeFailed(line);
        if (int line = copy(*r_.file, rLength, *buf, out)) return writeFailed(line);
        r_.discard();
        x_.discard();
        return replace();
    }

    int line() const { return line_; }

private:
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

    bool openTemp(TempFile& t) {
        t.name = fs_.createTempFile("qbw");
        if (t.name.empty()) return false;
        t.file = fs_.openReadWrite(t.name);
        return t.file != nullptr;
    }

    // Appends the whole of a temporary file to the new data file; returns 0
    // or the line of the failure.
    int copy(File& from, int64_t expected, RecordBuffer& buf, File& out) {
        if (!from.seek(0)) return 164;
        for (int64_t copied = 0; copied < expected;) {
            size_t want = size_t(std::min(int64_t(kCopyBlock), expected - copied));
            if (from.read(buf.bytes.data(), want) != int64_t(want)) return 167;
            if (!out.write(buf.bytes.data(), want)) return 168;
            copied += int64_t(want);
        }
        return 0;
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
    TempFile r_, x_;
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
