// A family whose file is missing but whose complete copy lies beside it: the
// ".new" that earlier versions left when they were stopped between their
// two renames, or the backup.
#include <algorithm>
#include <new>
#include <vector>

#include "core/data/data_file.h"
#include "core/port/memory_temp_files.h"
#include "core/port/replacing_file.h"

namespace kh {

bool completeDataFile(FileSystem& fs, const std::string& path) {
    if (!fs.exists(path)) return false;
    // Loaded as Open loads it, with every check of the loader, into a
    // family of its own that lives in memory.
    MemoryTempFileSystem scratch(fs);
    RecordingErrors quiet;
    Collection c(scratch, quiet);
    DataFileState st;
    try {
        return initkdf(c, true) == 1 && loadkdf(c, path, st) == 1;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::string findRecovery(FileSystem& fs, const std::string& path) {
    if (fs.exists(path)) return {};
    std::vector<std::string> candidates{path + ".new"};
    for (int n = 1; n < 1000 && fs.exists(path + ".new" + std::to_string(n)); ++n)
        candidates.push_back(path + ".new" + std::to_string(n));
    // The newest copy first: a ".new" is newer than the backup.
    std::vector<std::string> ordered(candidates.rbegin(), candidates.rend());
    std::string bak = backupName(path);
    if (bak != path) ordered.push_back(bak);
    for (const std::string& c : ordered)
        if (completeDataFile(fs, c)) return c;
    return {};
}

bool recoverkdf(FileSystem& fs, const std::string& path, const std::string& copy) {
    if (fs.exists(path)) return false;
    if (copy == backupName(path)) {
        // The backup stays the backup: the family's name gets a copy of it.
        ReplacingFile out(fs, path);
        std::unique_ptr<File> from = fs.openRead(copy);
        if (!from || !out.open()) return false;
        int64_t total = from->size();
        if (total < 0 || !from->seek(0)) return false;
        std::vector<uint8_t> buf(65536);
        for (int64_t done = 0; done < total;) {
            size_t want = size_t(std::min<int64_t>(int64_t(buf.size()), total - done));
            if (!from->readExact(buf.data(), want) || !out.file().write(buf.data(), want)) return false;
            done += int64_t(want);
        }
        return out.commit();
    }
    if (!fs.rename(copy, path)) return false;
    fs.syncFolder(path);
    return true;
}

}  // namespace kh
