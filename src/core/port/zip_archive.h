// ZIP archives as the core reads and writes them. The archive itself is an
// open File of the Files port, so that its path takes the same road as every
// other file; the library that knows the format plugs in behind this.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/port/files.h"

namespace kh {

struct ZipEntry {
    std::string name;   // UTF-8, as stored (a folder ends with '/')
    uint64_t size = 0;  // uncompressed, as the archive says
    uint64_t compressedSize = 0;
    bool symlink = false;
    bool encrypted = false;
};

enum class ZipRead { Ok, TooLarge, Damaged, WriteFailed };

class ZipReader {
public:
    virtual ~ZipReader() = default;
    virtual const std::vector<ZipEntry>& entries() const = 0;
    // Copies entry i into out, refusing it (TooLarge) as soon as more than
    // limit bytes come out, whatever the archive says its size is; Damaged
    // for a bad checksum or compressed data.
    virtual ZipRead read(size_t i, File& out, uint64_t limit) = 0;
};

class ZipWriter {
public:
    virtual ~ZipWriter() = default;
    // Adds an entry, deflated or stored as it is (pictures that are
    // compressed already gain nothing); false when the name is refused.
    virtual bool add(const std::string& name, std::vector<uint8_t> bytes, bool deflate) = 0;
    // Writes the complete archive to out.
    virtual bool finish(File& out) = 0;
};

class ZipArchives {
public:
    virtual ~ZipArchives() = default;
    // The archive in file, which the caller keeps open while the reader
    // lives; null with why for a file that is not a sound archive.
    virtual std::unique_ptr<ZipReader> open(File& file, std::string& why) = 0;
    virtual std::unique_ptr<ZipWriter> create() = 0;
};

}  // namespace kh
