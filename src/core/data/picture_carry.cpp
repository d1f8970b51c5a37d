/*
 * Collects the picture names stored in a family's records, then settles each distinct name once:
 * it is located in the folder list, read whole into memory and written under the same name in the
 * new folder. The records are only read, and a picture that fails is noted in the result while the
 * rest go on.
 */
#include "core/data/picture_carry.h"

#include <algorithm>
#include <optional>

#include "core/data/person_record.h"
#include "core/port/replacing_file.h"

namespace kh {

namespace {

// A folder as the program's paths write it (backslashes, a drive) or as
// the host's do.
std::string withSeparator(std::string folder) {
    // An empty folder stays empty, so the bare name is then used as the path. "C:\Trees" gets a
    // backslash, "/home/trees" a slash.
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
    folder += folder.find_first_of("\\:") != std::string::npos ? '\\' : '/';
    return folder;
}

// Compares spelling only: "c:/Trees" equals "C:\TREES\". Two different paths to one folder count
// as different; the comparison of contents in carryPictures then finds the file identical.
bool sameFolder(std::string a, std::string b) {
    a = withSeparator(std::move(a));
    b = withSeparator(std::move(b));
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x == '/') x = '\\';
        if (y == '/') y = '\\';
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Pictures are small; a file larger than this is not read into memory.
constexpr int64_t kLargestPicture = int64_t(64) << 20;

// An empty file gives an empty vector, which is not the same as nullopt, the answer for a file
// that cannot be opened or read whole.
std::optional<std::vector<char>> contents(FileSystem& fs, const std::string& path) {
    std::unique_ptr<File> f = fs.openRead(path);
    if (!f) return std::nullopt;
    const int64_t n = f->size();
    if (n < 0 || n > kLargestPicture) return std::nullopt;
    std::vector<char> bytes(static_cast<size_t>(n));
    if (n > 0 && f->read(bytes.data(), bytes.size()) != n) return std::nullopt;
    return bytes;
}

bool copyNew(FileSystem& fs, const std::vector<char>& bytes, const std::string& to) {
    std::unique_ptr<File> f = fs.createNew(to);
    if (!f) return false;
    const bool ok = (bytes.empty() || f->write(bytes.data(), bytes.size())) && f->sync();
    // The file is closed before it is removed, because Windows may refuse to delete an open one.
    f.reset();
    if (!ok) fs.remove(to);
    return ok;
}

}  // namespace

PictureCarry carryPictures(Collection& c, const std::vector<std::string>& folders, const std::string& newFolder) {
    PictureCarry out;
    std::vector<std::string> names;
    std::unique_ptr<RecordBuffer> buf = newRecordBuffer();
    if (readkdf(c, *buf, 0)) names.push_back(FamilyRecord(*buf).picture());
    for (int id = 1; id <= c.iMaxId; ++id) {
        if (!c.livePerson(id) || !readkdf(c, *buf, id)) continue;
        names.push_back(PersonRecord(*buf).picture());
    }
    std::vector<std::string> done;
    for (const std::string& stored : names) {
        const std::string name = baseNameOf(stored);
        if (name.empty() || name == "." || name == "..") continue;
        if (std::find(done.begin(), done.end(), name) != done.end()) continue;
        done.push_back(name);
        auto at = std::find_if(folders.begin(), folders.end(),
                               [&](const std::string& d) { return c.files.exists(withSeparator(d) + name); });
        if (at == folders.end()) {
            out.missing.push_back(name);
            continue;
        }
        // Already in place, so the name goes into none of the lists.
        if (sameFolder(*at, newFolder)) continue;
        const std::optional<std::vector<char>> bytes = contents(c.files, withSeparator(*at) + name);
        const std::string target = withSeparator(newFolder) + name;
        if (!bytes) {
            out.failed.push_back(name);
        } else if (c.files.exists(target)) {
            // A target that cannot be read gives nullopt, which never equals the bytes, so it is
            // listed as different too.
            if (contents(c.files, target) != bytes) out.different.push_back(name);
        } else if (copyNew(c.files, *bytes, target)) {
            out.copied.push_back(name);
        } else {
            out.failed.push_back(name);
        }
    }
    return out;
}

}  // namespace kh
