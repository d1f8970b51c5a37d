#include "platform/win32/win_files.h"

#include <windows.h>

namespace kh::win {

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

bool WinFileSystem::remove(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool WinFileSystem::rename(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

bool WinFileSystem::exists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace kh::win
