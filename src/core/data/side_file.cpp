/*
 * Builds the path of a text file beside a family file, then reads or replaces that file whole,
 * turning every exception into an empty optional or false.
 */
#include "core/data/side_file.h"

#include "core/port/replacing_file.h"

namespace kh {

std::string sideFilePath(const std::string& familyPath, std::string_view ext) {
    size_t slash = familyPath.find_last_of("/\\");
    size_t dot = familyPath.rfind('.');
    // A dot before the last slash belongs to a folder: "C:\a.b\FAMILY" with ".KCK" becomes
    // "C:\a.b\FAMILY.KCK".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return familyPath + std::string(ext);
    return familyPath.substr(0, dot) + std::string(ext);
}

std::optional<std::string> readSideFile(FileSystem& files, const std::string& path) {
    constexpr int64_t kMaxSideFile = int64_t(16) << 20;
    try {
        std::unique_ptr<File> f = files.openRead(path);
        if (!f) return std::nullopt;
        const int64_t size = f->size();
        if (size < 0 || size > kMaxSideFile) return std::nullopt;
        std::string text(size_t(size), '\0');
        if (!f->readExact(text.data(), text.size()) || text.find('\0') != std::string::npos) return std::nullopt;
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

bool writeSideFile(FileSystem& files, const std::string& path, std::string_view text) {
    try {
        ReplacingFile out(files, path);
        // The order matters: a failed open or write ends the chain, so commit() never runs on
        // partial text.
        return out.open() && out.file().write(text.data(), text.size()) && out.commit();
    } catch (...) {
        return false;
    }
}

}  // namespace kh
