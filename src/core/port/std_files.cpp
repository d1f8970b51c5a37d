#include "core/port/std_files.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace kh {
namespace {

class StdFile : public File {
public:
    StdFile(std::FILE* f, std::string path) : f_(f), path_(std::move(path)) {}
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
    bool write(const void* buf, size_t n) override {
        return std::fwrite(buf, 1, n, f_) == n;
    }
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
    bool truncate(int64_t length) override {
        if (std::fflush(f_) != 0) return false;
        std::error_code ec;
        std::filesystem::resize_file(std::filesystem::u8path(path_), uintmax_t(length), ec);
        return !ec && seek(0);
    }
    bool flush() override { return std::fflush(f_) == 0; }

private:
    std::FILE* f_;
    std::string path_;
};

std::unique_ptr<File> openWith(const std::string& path, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return nullptr;
    return std::make_unique<StdFile>(f, path);
}

}  // namespace

std::unique_ptr<File> StdFileSystem::openRead(const std::string& path) { return openWith(path, "rb"); }
std::unique_ptr<File> StdFileSystem::openReadWrite(const std::string& path) { return openWith(path, "r+b"); }
std::unique_ptr<File> StdFileSystem::create(const std::string& path) { return openWith(path, "w+b"); }

std::string StdFileSystem::createTempFile(const std::string& prefix) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) return {};
    // Same shape as the system's temporary names: prefix, four hex digits, .tmp.
    std::random_device rd;
    for (int attempt = 0; attempt < 65536; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%04X.tmp", prefix.c_str(), unsigned(rd() & 0xFFFF));
        std::string path = (dir / name).string();
        std::FILE* f = std::fopen(path.c_str(), "wbx");
        if (f) {
            std::fclose(f);
            return path;
        }
    }
    return {};
}

bool StdFileSystem::remove(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool StdFileSystem::rename(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::u8path(from), std::filesystem::u8path(to), ec);
    return !ec;
}

bool StdFileSystem::exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), ec);
}

}  // namespace kh
