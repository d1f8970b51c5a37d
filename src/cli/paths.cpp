/*
 * Makes paths absolute and tells whether two of them name one file, with one implementation for
 * Windows and one for POSIX systems. Both versions of absolutePath return an empty path unchanged,
 * and give the path back as it came if the system cannot supply what they need. sameFile falls
 * back on absolutePath, or on Windows rests on it alone.
 */
#include "cli/paths.h"

#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kh::cli {

#ifdef _WIN32

std::string absolutePath(const std::string& path) {
    if (path.empty()) return path;
    // With no buffer the call returns the size needed, including the terminating zero; the second
    // call returns the length without it.
    DWORD n = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::string full(n, '\0');
    n = GetFullPathNameA(path.c_str(), n, full.data(), nullptr);
    // A result not below the buffer size means the path no longer fits, as when the current
    // directory changed between the calls.
    if (n == 0 || n >= full.size()) return path;
    full.resize(n);
    return full;
}

bool sameFile(const std::string& a, const std::string& b) {
    return lstrcmpiA(absolutePath(a).c_str(), absolutePath(b).c_str()) == 0;
}

#else

std::string absolutePath(const std::string& path) {
    if (path.empty()) return path;
    std::string full = path;
    if (path[0] != '/') {
        std::vector<char> buf(4096);
        while (!getcwd(buf.data(), buf.size())) {
            if (buf.size() > (1u << 20)) return path;
            buf.resize(buf.size() * 2);
        }
        full = std::string(buf.data()) + "/" + path;
    }
    // Lexically, as the shell reads the path the user typed.
    std::vector<std::string> parts;
    // "/a/b/../c" leaves the parts a and c, giving "/a/c". A ".." at the root is dropped, and
    // doubled slashes vanish as empty parts.
    size_t i = 0;
    while (i <= full.size()) {
        size_t j = full.find('/', i);
        if (j == std::string::npos) j = full.size();
        std::string part = full.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

bool sameFile(const std::string& a, const std::string& b) {
    // stat follows symbolic links, so a link and its target, or two hard links, are the same file.
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return absolutePath(a) == absolutePath(b);
}

#endif

}  // namespace kh::cli
