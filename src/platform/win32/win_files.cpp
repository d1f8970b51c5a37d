#include "platform/win32/win_files.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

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

// A file through its handle, with a write buffer: an export writes line by
// line, and a save a block at a time.
class WinFile : public File {
public:
    explicit WinFile(HANDLE h) : h_(h), buf_(kBuffer) {}
    ~WinFile() override {
        flushBuffer();
        joinFlusher();
        CloseHandle(h_);
    }

    int64_t read(void* buf, size_t n) override {
        if (!flushBuffer()) return -1;
        char* p = static_cast<char*>(buf);
        int64_t total = 0;
        while (n > 0) {
            DWORD got = 0;
            const DWORD want = DWORD(std::min<size_t>(n, 1u << 30));
            if (!ReadFile(h_, p, want, &got, nullptr)) return failed(), -1;
            if (got == 0) break;
            total += got;
            p += got;
            n -= got;
        }
        return total;
    }
    bool write(const void* data, size_t n) override {
        if (used_ + n > buf_.size() && !flushBuffer()) return false;
        if (n >= buf_.size()) return writeAll(data, n);
        std::memcpy(buf_.data() + used_, data, n);
        used_ += n;
        return true;
    }
    bool seek(int64_t offset) override { return offset >= 0 && flushBuffer() && move(offset, FILE_BEGIN); }
    bool seekEnd() override { return flushBuffer() && move(0, FILE_END); }
    int64_t tell() override {
        LARGE_INTEGER zero{}, at{};
        if (!SetFilePointerEx(h_, zero, &at, FILE_CURRENT)) return -1;
        return at.QuadPart + int64_t(used_);
    }
    int64_t size() override {
        LARGE_INTEGER n{};
        if (!flushBuffer() || !GetFileSizeEx(h_, &n)) return -1;
        return n.QuadPart;
    }
    bool truncate(int64_t length) override {
        return length >= 0 && flushBuffer() && move(length, FILE_BEGIN) && (SetEndOfFile(h_) || failed()) &&
               move(0, FILE_BEGIN);
    }
    bool flush() override { return flushBuffer(); }
    bool sync() override {
        if (!flushBuffer()) return false;
        joinFlusher();
        return FlushFileBuffers(h_) != 0 || failed();
    }
    // What is written so far goes to the disk on another thread; the next
    // write-behind while that one runs asks for nothing.
    void writeBehind() override {
        if (!flushBuffer()) return;
        if (flusher_) {
            if (WaitForSingleObject(flusher_, 0) != WAIT_OBJECT_0) return;
            joinFlusher();
        }
        flusher_ = CreateThread(nullptr, 0, flushThread, h_, 0, nullptr);
    }

private:
    static constexpr size_t kBuffer = 64 * 1024;

    static DWORD WINAPI flushThread(void* h) { return FlushFileBuffers(static_cast<HANDLE>(h)) ? 0 : 1; }
    void joinFlusher() {
        if (!flusher_) return;
        WaitForSingleObject(flusher_, INFINITE);
        CloseHandle(flusher_);
        flusher_ = nullptr;
    }
    bool move(int64_t offset, DWORD from) {
        LARGE_INTEGER to;
        to.QuadPart = offset;
        return SetFilePointerEx(h_, to, nullptr, from) != 0 || failed();
    }
    bool writeAll(const void* data, size_t n) {
        const char* p = static_cast<const char*>(data);
        while (n > 0) {
            DWORD put = 0;
            const DWORD want = DWORD(std::min<size_t>(n, 1u << 30));
            if (!WriteFile(h_, p, want, &put, nullptr) || put == 0) return failed();
            p += put;
            n -= put;
        }
        return true;
    }
    bool flushBuffer() {
        if (used_ == 0) return true;
        const size_t n = used_;
        used_ = 0;
        return writeAll(buf_.data(), n);
    }

    HANDLE h_;
    std::vector<char> buf_;
    size_t used_ = 0;
    HANDLE flusher_ = nullptr;
};

}  // namespace

std::unique_ptr<File> WinFileSystem::createNew(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failed(), nullptr;
    return std::make_unique<WinFile>(h);
}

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
