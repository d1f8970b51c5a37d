#include "platform/win32/win_files.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>

namespace kh::win {

namespace {

// The cause of a failed call for the messages, as the runtime's calls say it.
bool failed() {
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION: errno = EACCES; break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
        case ERROR_FILENAME_EXCED_RANGE: errno = ENAMETOOLONG; break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
        // A name that is taken: the caller tries the next one.
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: errno = EEXIST; break;
        default: errno = EIO;
    }
    return false;
}

}  // namespace

std::string WinFileSystem::createTempFile(const std::string& prefix) {
    char dir[MAX_PATH], name[MAX_PATH];
    DWORD n = GetTempPathA(sizeof dir, dir);
    if (n > 0 && n < sizeof dir && GetTempFileNameA(dir, prefix.c_str(), 0, name) != 0) return name;
    // TMP may name a folder that is gone, or one Wine cannot reach under a
    // locale without UTF-8 when its name has accents: the system's own
    // temporary folder holds the file instead.
    n = GetWindowsDirectoryA(dir, sizeof dir);
    if (n == 0 || n + 6 > sizeof dir) return {};
    lstrcatA(dir, dir[n - 1] == '\\' ? "TEMP" : "\\TEMP");
    CreateDirectoryA(dir, nullptr);
    if (GetTempFileNameA(dir, prefix.c_str(), 0, name) == 0) return {};
    return name;
}

bool WinFileSystem::remove(const std::string& path) { return DeleteFileA(path.c_str()) != 0 || failed(); }

// In one step within a volume, and on the disk before it returns.
bool WinFileSystem::rename(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 || failed();
}

bool WinFileSystem::exists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool WinFileSystem::link(const std::string& from, const std::string& to) {
    return CreateHardLinkA(to.c_str(), from.c_str(), nullptr) != 0 || failed();
}

bool WinFileSystem::readOnly(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_READONLY);
}

bool WinFileSystem::stamp(const std::string& path, Stamp& out) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d)) return false;
    out.size = int64_t((uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow);
    out.modified = int64_t(((uint64_t(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime) / 10);
    return true;
}

int removeOrphanTempFiles(const char* prefix) {
    char dir[MAX_PATH];
    DWORD n = GetTempPathA(sizeof dir, dir);
    if (n == 0 || n >= sizeof dir) return 0;
    std::string folder = dir;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + prefix + "*.tmp").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    // A file written in the last ten minutes may be one that a running copy
    // has just named and not yet opened again; it is left for a later start.
    FILETIME nowFt;
    GetSystemTimeAsFileTime(&nowFt);
    auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    const uint64_t now = ticks(nowFt), recent = uint64_t(10) * 60 * 10000000;
    int removed = 0;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (now - ticks(fd.ftLastWriteTime) < recent) continue;
        if (DeleteFileA((folder + fd.cFileName).c_str())) ++removed;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return removed;
}

}  // namespace kh::win
