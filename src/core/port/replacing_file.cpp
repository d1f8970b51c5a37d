#include "core/port/replacing_file.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

namespace kh {

FileFault faultOf(int e) {
    switch (e) {
        case EACCES:
        case EPERM:
        case EROFS:
            return FileFault::ReadOnlyFolder;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG:
            return FileFault::DiskFull;
        case ENAMETOOLONG:
            return FileFault::NameTooLong;
        default:
            return FileFault::Other;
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

std::string createSiblingTemp(FileSystem& fs, const std::string& target, std::unique_ptr<File>& out) {
    static std::random_device rd;
    static unsigned counter = 0;
    int lastErrno = EEXIST;
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string name = siblingTempName(target, rd() ^ (++counter * 0x9E3779B9u));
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
    return true;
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
    for (int attempt = 0; attempt < 64 && name.empty(); ++attempt) {
        std::string candidate = siblingTempName(target_, unsigned(std::random_device{}()));
        if (fs_.link(target_, candidate)) name = candidate;
        else if (errno != EEXIST) break;
    }
    if (name.empty()) {
        name = createSiblingTemp(fs_, target_, copy);
        if (name.empty()) return false;
        std::unique_ptr<File> from = fs_.openRead(target_);
        bool ok = from != nullptr;
        std::vector<uint8_t> buf(65536);
        while (ok) {
            int64_t got = from->read(buf.data(), buf.size());
            if (got < 0) ok = false;
            if (got <= 0) break;
            ok = copy->write(buf.data(), size_t(got));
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
