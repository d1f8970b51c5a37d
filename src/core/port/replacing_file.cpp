#include "core/port/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

namespace kh {

FileFault faultOf(int e) {
    switch (e) {
        case EACCES:
        case EPERM:
        case EROFS: return FileFault::ReadOnlyFolder;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG: return FileFault::DiskFull;
        case ENAMETOOLONG: return FileFault::NameTooLong;
        default: return FileFault::Other;
    }
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseNameOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string siblingTempName(const std::string& target, unsigned number) {
    const std::string folder = folderOf(target);
    const size_t room = target.size() - folder.size();
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", number);
    if (room >= 11) return folder + "~kh" + std::string(hex + 4) + ".tmp";
    // As long as the name itself, four hex digits at the least.
    size_t digits = room > 5 ? room - 1 : 4;
    std::string h = hex;
    while (h.size() < digits) h = "0" + h;
    return folder + "~" + h.substr(h.size() - digits);
}

std::string slotTempName(const std::string& target, unsigned slot) {
    uint32_t h = 2166136261u;  // FNV-1a of the file's own name
    for (char ch : baseNameOf(target)) {
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);  // one family whatever the case
        h = (h ^ uint8_t(ch)) * 16777619u;
    }
    return siblingTempName(target, ((h ^ (h >> 16)) & 0xFFF0u) | (slot & 0xFu));
}

std::string createSiblingTemp(FileSystem& fs, const std::string& target, std::unique_ptr<File>& out) {
    static std::random_device rd;
    static unsigned counter = 0;
    int lastErrno = EEXIST;
    // The family's own names first; random ones when all of them are taken.
    for (unsigned attempt = 0; attempt < kTempSlots + 48; ++attempt) {
        std::string name = attempt < kTempSlots ? slotTempName(target, attempt)
                                                : siblingTempName(target, rd() ^ (++counter * 0x9E3779B9u));
        errno = 0;
        out = fs.createNew(name);
        if (out) return name;
        lastErrno = errno;
        // Any cause but a name that is taken will not go away by trying again.
        if (lastErrno != EEXIST && lastErrno != 0) break;
    }
    errno = lastErrno == EEXIST ? EIO : lastErrno;
    return {};
}

bool ReplacingFile::fail() {
    if (fault_ == FileFault::None) fault_ = faultOf(errno);
    discard();
    return false;
}

bool ReplacingFile::open() {
    temp_ = createSiblingTemp(fs_, target_, file_);
    if (temp_.empty()) {
        fault_ = faultOf(errno);
        return false;
    }
    removeStale();
    return true;
}

// Measured against the file just made, so that the clock is the file
// system's own whatever its unit and epoch.
void ReplacingFile::removeStale() {
    FileSystem::Stamp now, other;
    if (!fs_.stamp(temp_, now)) return;
    for (unsigned slot = 0; slot < kTempSlots; ++slot) {
        std::string name = slotTempName(target_, slot);
        if (name == temp_ || !fs_.stamp(name, other)) continue;
        if (now.modified - other.modified > kStaleMicroseconds) fs_.remove(name);
    }
}

void ReplacingFile::discard() {
    file_.reset();
    if (!temp_.empty()) fs_.remove(temp_);
    temp_.clear();
}

bool ReplacingFile::keepBackup(const std::string& backup) {
    if (!fs_.exists(target_)) return true;
    std::unique_ptr<File> copy;
    std::string name;
    // A second name for the previous file costs nothing; a copy is the way
    // where the volume has no links. Either is complete before it takes the
    // backup's name.
    for (unsigned slot = 0; slot < kTempSlots && name.empty(); ++slot) {
        std::string candidate = slotTempName(target_, slot);
        if (fs_.link(target_, candidate))
            name = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (name.empty()) {
        name = createSiblingTemp(fs_, target_, copy);
        if (name.empty()) return false;
        std::unique_ptr<File> from = fs_.openRead(target_);
        int64_t total = from ? from->size() : -1;
        bool ok = total >= 0 && from->seek(0);
        std::vector<uint8_t> buf(65536);
        for (int64_t done = 0; ok && done < total;) {
            size_t want = size_t(std::min<int64_t>(int64_t(buf.size()), total - done));
            ok = from->readExact(buf.data(), want) && copy->write(buf.data(), want);
            done += int64_t(want);
        }
        ok = ok && copy->sync();
        copy.reset();
        if (!ok) {
            int e = errno;
            fs_.remove(name);
            errno = e;
            return false;
        }
    }
    if (!fs_.rename(name, backup)) {
        int e = errno;
        fs_.remove(name);
        errno = e;
        return false;
    }
    // A backup that already was a link to the same file leaves the new name.
    if (fs_.exists(name)) fs_.remove(name);
    return true;
}

bool ReplacingFile::commit(const std::string& backup) {
    if (!file_) return fail();
    if (!file_->sync()) return fail();
    file_.reset();
    if (!backup.empty() && !keepBackup(backup)) {
        backupFailed_ = true;
        return fail();
    }
    if (!fs_.rename(temp_, target_)) return fail();
    temp_.clear();
    // The rename is done; a folder that cannot be synced changes nothing now.
    fs_.syncFolder(target_);
    return true;
}

}  // namespace kh
