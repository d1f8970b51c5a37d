// The core's file access. The Win32 front end, the CLI and the tests each
// plug in an implementation; test doubles can fail a chosen call. A call
// that fails leaves errno saying why where the system says it (EACCES or
// EROFS for a read-only file or folder, ENOSPC for a full disk,
// ENAMETOOLONG), so that a message can name the cause.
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
    // Flushes and asks the system to put the bytes on the disk
    // (fsync, FlushFileBuffers).
    virtual bool sync() { return flush(); }
    // Asks the system to start putting what was written so far on the disk
    // and returns at once; a later sync() then has less to wait for. A hint:
    // nothing is reported, and where the system has no such call it does
    // nothing.
    virtual void writeBehind() {}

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
    // Creates a file that must not exist yet (O_EXCL, CREATE_NEW), for
    // reading and writing; null when it exists or cannot be made.
    virtual std::unique_ptr<File> createNew(const std::string& path) { return exists(path) ? nullptr : create(path); }
    // Creates a new, empty temporary file in the system temporary directory
    // whose name starts with prefix; returns its full path, or "" on failure.
    virtual std::string createTempFile(const std::string& prefix) = 0;
    virtual bool remove(const std::string& path) = 0;
    // Renames, replacing an existing target in one step: the target names
    // the old file or the new one at every moment.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual bool exists(const std::string& path) = 0;
    // A second name for an existing file (a hard link); false where the
    // system or the volume has none, and the caller copies instead.
    virtual bool link(const std::string& /*from*/, const std::string& /*to*/) { return false; }
    // Puts the folder holding path on the disk, so that a rename in it
    // survives a power cut (natively fsync of the folder; Windows needs none).
    virtual bool syncFolder(const std::string& /*path*/) { return true; }
    // True for an existing file that may not be written.
    virtual bool readOnly(const std::string& /*path*/) { return false; }
    // Size and modification time of an existing file; false when it has none.
    struct Stamp {
        int64_t size = -1;
        int64_t modified = 0;  // microseconds from the system's own epoch
        bool operator==(const Stamp&) const = default;
    };
    virtual bool stamp(const std::string& /*path*/, Stamp& /*out*/) { return false; }
};

}  // namespace kh
