// The core's file access. The Win32 front end, the CLI and the tests each
// plug in an implementation; test doubles can fail a chosen call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kh {

class File {
public:
    virtual ~File() = default;
    // Reads up to n bytes; returns the count read, or -1 on error.
    virtual int64_t read(void* buf, size_t n) = 0;
    // Writes all n bytes; false when fewer could be written.
    virtual bool write(const void* buf, size_t n) = 0;
    virtual bool seek(int64_t offset) = 0;
    virtual bool seekEnd() = 0;
    virtual int64_t tell() = 0;
    virtual int64_t size() = 0;
    virtual bool truncate(int64_t length) = 0;
    virtual bool flush() = 0;

    // Reads exactly n bytes; false on a short read.
    bool readExact(void* buf, size_t n) { return read(buf, n) == int64_t(n); }
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual std::unique_ptr<File> openRead(const std::string& path) = 0;
    virtual std::unique_ptr<File> openReadWrite(const std::string& path) = 0;
    // Creates or truncates, for reading and writing.
    virtual std::unique_ptr<File> create(const std::string& path) = 0;
    // Creates a new, empty temporary file in the system temporary directory
    // whose name starts with prefix; returns its full path, or "" on failure.
    virtual std::string createTempFile(const std::string& prefix) = 0;
    virtual bool remove(const std::string& path) = 0;
    // Renames, replacing an existing target.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual bool exists(const std::string& path) = 0;
};

}  // namespace kh
