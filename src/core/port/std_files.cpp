#include "core/port/std_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>

#include <system_error>
#include <thread>
#endif

// Paths are passed to the C runtime as they stand: bytes on Linux, the
// Windows code page on Windows (the narrow runtime calls are the ANSI calls).
// Nothing here converts a path, so no file name can make a call throw.

namespace kh {
namespace {

class StdFile : public File {
public:
    explicit StdFile(std::FILE* f) : f_(f) {}
    ~StdFile() override { std::fclose(f_); }

    int64_t read(void* buf, size_t n) override {
        size_t got = std::fread(buf, 1, n, f_);
        if (got < n && std::ferror(f_)) {
            std::clearerr(f_);
            return -1;
        }
        std::clearerr(f_);
        return int64_t(got);
    }
    bool write(const void* buf, size_t n) override { return std::fwrite(buf, 1, n, f_) == n; }
    bool seek(int64_t offset) override {
        if (offset < 0) return false;
#ifdef _WIN32
        return _fseeki64(f_, offset, SEEK_SET) == 0;
#else
        return fseeko(f_, off_t(offset), SEEK_SET) == 0;
#endif
    }
    bool seekEnd() override {
#ifdef _WIN32
        return _fseeki64(f_, 0, SEEK_END) == 0;
#else
        return fseeko(f_, 0, SEEK_END) == 0;
#endif
    }
    int64_t tell() override {
#ifdef _WIN32
        return _ftelli64(f_);
#else
        return int64_t(ftello(f_));
#endif
    }
    int64_t size() override {
        int64_t here = tell();
        if (here < 0 || !seekEnd()) return -1;
        int64_t end = tell();
        seek(here);
        return end;
    }
    // Through the open handle, so the name is not looked up again.
    bool truncate(int64_t length) override {
        if (length < 0 || std::fflush(f_) != 0) return false;
#ifdef _WIN32
        bool ok = _chsize_s(_fileno(f_), length) == 0;
#else
        bool ok = ftruncate(fileno(f_), off_t(length)) == 0;
#endif
        return ok && seek(0);
    }
    bool flush() override { return std::fflush(f_) == 0; }
    bool sync() override {
        if (std::fflush(f_) != 0) return false;
#ifdef _WIN32
        return _commit(_fileno(f_)) == 0;  // FlushFileBuffers
#else
        return fsync(fileno(f_)) == 0;
#endif
    }
    void writeBehind() override {
#ifdef __linux__
        if (std::fflush(f_) != 0) return;
        const off_t end = ftello(f_);
        if (end < behind_) behind_ = 0;  // written again further back
        if (end > behind_) sync_file_range(fileno(f_), behind_, end - behind_, SYNC_FILE_RANGE_WRITE);
        behind_ = end;
#endif
    }

private:
    std::FILE* f_;
#ifdef __linux__
    off_t behind_ = 0;  // where the last write-behind ended
#endif
};

std::unique_ptr<File> openWith(const std::string& path, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return nullptr;
    return std::make_unique<StdFile>(f);
}

// The folders for temporary files, best first: the one the environment names,
// then the system's.
std::vector<std::string> tempDirectories() {
#ifdef _WIN32
    const char* vars[] = {"TMP", "TEMP", "USERPROFILE"};
    const char* fallback = ".";
    const char sep = '\\';
#else
    const char* vars[] = {"TMPDIR"};
    const char* fallback = "/tmp";
    const char sep = '/';
#endif
    std::vector<std::string> dirs;
    for (const char* v : vars)
        if (const char* value = std::getenv(v); value && *value) {
            dirs.push_back(value);
            break;
        }
    dirs.push_back(fallback);
    for (std::string& dir : dirs)
        if (dir.back() != '/' && dir.back() != '\\') dir += sep;
    return dirs;
}

}  // namespace

std::unique_ptr<File> StdFileSystem::openRead(const std::string& path) { return openWith(path, "rb"); }
std::unique_ptr<File> StdFileSystem::openReadWrite(const std::string& path) { return openWith(path, "r+b"); }
std::unique_ptr<File> StdFileSystem::create(const std::string& path) { return openWith(path, "w+b"); }

std::unique_ptr<File> StdFileSystem::createNew(const std::string& path) {
#ifdef _WIN32
    int fd = _open(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
#endif
    if (fd < 0) return nullptr;
#ifdef _WIN32
    std::FILE* f = _fdopen(fd, "w+b");
#else
    std::FILE* f = fdopen(fd, "w+b");
#endif
    if (!f) {
        int e = errno;
#ifdef _WIN32
        _close(fd);
#else
        ::close(fd);
#endif
        remove(path);
        errno = e;
        return nullptr;
    }
    return std::make_unique<StdFile>(f);
}

bool StdFileSystem::link(const std::string& from, const std::string& to) {
#ifdef _WIN32
    (void)from;
    (void)to;
    return false;
#else
    return ::link(from.c_str(), to.c_str()) == 0;
#endif
}

bool StdFileSystem::syncFolder(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return true;
#else
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot sync a folder; that is no failure of the save.
    bool ok = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return ok;
#endif
}

// By the permission bits, not by access(): the super-user may write to
// anything, and a file the user marked read-only must stay unchanged for
// them too.
bool StdFileSystem::readOnly(const std::string& path) {
#ifdef _WIN32
    struct _stat64 st;
    return _stat64(path.c_str(), &st) == 0 && !(st.st_mode & _S_IWRITE);
#else
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
#endif
}

bool StdFileSystem::stamp(const std::string& path, Stamp& out) {
#ifdef _WIN32
    struct _stat64 st;
    if (_stat64(path.c_str(), &st) != 0) return false;
    out.size = int64_t(st.st_size);
    out.modified = int64_t(st.st_mtime) * 1000000;
#else
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    out.size = int64_t(st.st_size);
    out.modified = int64_t(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
#endif
    return true;
}

std::string StdFileSystem::createTempFile(const std::string& prefix) {
    // Same shape as the system's temporary names: prefix, four hex digits, .tmp.
    std::random_device rd;
    for (const std::string& dir : tempDirectories()) {
        for (int attempt = 0; attempt < 65536; ++attempt) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%04X.tmp", prefix.c_str(), unsigned(rd() & 0xFFFF));
            std::string path = dir + name;
            errno = 0;
            std::FILE* f = std::fopen(path.c_str(), "wbx");
            if (f) {
                std::fclose(f);
                return path;
            }
            // A folder that is gone or cannot be written: the next one.
            if (errno != EEXIST) break;
        }
    }
    return {};
}

bool StdFileSystem::remove(const std::string& path) { return std::remove(path.c_str()) == 0; }

#ifndef _WIN32
namespace {
// The file a rename replaces, when that was its last name: held open across
// the rename so that the system frees its blocks (and drops its cached pages,
// several milliseconds for a family's file) at the last close, which then
// happens off the caller's path. -1 when nothing is to be gained.
int holdReplaced(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size < (1 << 20)) {
        ::close(fd);
        return -1;
    }
    return fd;
}
void releaseLater(int fd) {
    if (fd < 0) return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}
}  // namespace
#endif

bool StdFileSystem::rename(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // The runtime's rename does not replace a target; the Win32 front end
    // and CLI override this with the system's replacing move.
    if (exists(to) && std::remove(to.c_str()) != 0) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
#else
    const int held = holdReplaced(to);
    const bool ok = std::rename(from.c_str(), to.c_str()) == 0;
    const int e = errno;
    releaseLater(held);
    errno = e;
    return ok;
#endif
}

bool StdFileSystem::exists(const std::string& path) {
#ifdef _WIN32
    struct _stat64 st;
    return _stat64(path.c_str(), &st) == 0 && (st.st_mode & _S_IFREG);
#else
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
#endif
}

}  // namespace kh
