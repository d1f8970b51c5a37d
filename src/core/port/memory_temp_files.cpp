/*
 * Keeps temporary files in memory and passes other paths to the wrapped file system, choosing by
 * the path's first character. createTempFile makes the name and an empty entry in temps_, and only
 * then can the open calls find it. Each open returns a new handle with its own position, but
 * handles to one name share the same bytes, so what one writes or truncates the others see. The
 * bytes live as long as the table or a handle holds them.
 */
#include "core/port/memory_temp_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kh {
namespace {

// Temporary names start with a character no path the user gives holds.
constexpr char kTempMark = '\x01';

// In blocks, so that a growing file never copies what it holds (and never
// touches twice the memory it needs).
constexpr size_t kBlock = 64 * 1024;

class MemoryFile : public File {
public:
    explicit MemoryFile(std::shared_ptr<MemoryTempFileSystem::Bytes> bytes) : d_(std::move(bytes)) {}
    int64_t read(void* buf, size_t n) override {
        // A position at or past the end reads as end of file; without this test the unsigned
        // subtraction below would wrap round.
        if (pos_ >= d_->size) return 0;
        size_t k = std::min(n, d_->size - pos_);
        copy(static_cast<uint8_t*>(buf), k, false);
        return int64_t(k);
    }
    // Memory that runs out is reported as that, where the command ends, not
    // as a file that cannot be written.
    bool write(const void* buf, size_t n) override {
        while (d_->blocks.size() * kBlock < pos_ + n) d_->blocks.push_back(std::make_unique<uint8_t[]>(kBlock));
        // The cast is only there because copy serves both directions; with true it just reads from
        // buf. copy also moves pos_, so the next line grows the file only when the write ended
        // past the old size.
        copy(static_cast<uint8_t*>(const_cast<void*>(buf)), n, true);
        d_->size = std::max(d_->size, pos_);
        return true;
    }
    bool seek(int64_t offset) override {
        if (offset < 0) return false;
        pos_ = size_t(offset);
        return true;
    }
    bool seekEnd() override {
        pos_ = d_->size;
        return true;
    }
    int64_t tell() override { return int64_t(pos_); }
    int64_t size() override { return int64_t(d_->size); }
    bool truncate(int64_t length) override {
        if (length < 0) return false;
        size_t keep = size_t(length);
        if (keep < d_->size) {
            // What lies beyond the new end reads as zeros if the file grows again.
            d_->blocks.resize((keep + kBlock - 1) / kBlock);
            // Cutting to 70000 bytes keeps 2 blocks and clears the second from offset 4464. At a
            // multiple of the block size, 0 included, no block is partly used, and back() is not
            // called on an empty list.
            if (keep % kBlock) std::memset(d_->blocks.back().get() + keep % kBlock, 0, kBlock - keep % kBlock);
        } else {
            // Writing no bytes at the new end still adds the zero-filled blocks up to it.
            pos_ = keep;
            if (!write("", 0)) return false;
        }
        d_->size = keep;
        // The position goes back to the start, so a caller that wants to append must call seekEnd
        // first.
        pos_ = 0;
        return true;
    }
    bool flush() override { return true; }

private:
    // n bytes between buf and the file at pos_, which moves on.
    void copy(uint8_t* buf, size_t n, bool toFile) {
        // The blocks must already reach pos_ + n. Ten bytes at position 65530 go as 6 in the first
        // block and 4 in the second.
        while (n > 0) {
            uint8_t* block = d_->blocks[pos_ / kBlock].get() + pos_ % kBlock;
            size_t k = std::min(n, kBlock - pos_ % kBlock);
            if (toFile)
                std::memcpy(block, buf, k);
            else
                std::memcpy(buf, block, k);
            buf += k;
            pos_ += k;
            n -= k;
        }
    }

    std::shared_ptr<MemoryTempFileSystem::Bytes> d_;
    size_t pos_ = 0;
};

}  // namespace

bool MemoryTempFileSystem::isTemp(const std::string& path) { return !path.empty() && path[0] == kTempMark; }

std::unique_ptr<File> MemoryTempFileSystem::openTemp(const std::string& path, bool truncate) {
    auto it = temps_.find(path);
    if (it == temps_.end()) return nullptr;
    // Replaces the contents, not the shared object, so handles already open see the emptied file
    // too.
    if (truncate) *it->second = Bytes{};
    return std::make_unique<MemoryFile>(it->second);
}

std::unique_ptr<File> MemoryTempFileSystem::openRead(const std::string& path) {
    return isTemp(path) ? openTemp(path, false) : disk_.openRead(path);
}

std::unique_ptr<File> MemoryTempFileSystem::openReadWrite(const std::string& path) {
    return isTemp(path) ? openTemp(path, false) : disk_.openReadWrite(path);
}

std::unique_ptr<File> MemoryTempFileSystem::create(const std::string& path) {
    return isTemp(path) ? openTemp(path, true) : disk_.create(path);
}

std::string MemoryTempFileSystem::createTempFile(const std::string& prefix) {
    char name[48];
    std::snprintf(name, sizeof name, "%c%s%04X.tmp", kTempMark, prefix.c_str(), ++next_ & 0xFFFFu);
    // The number repeats after 65536 names; one still in use gives a failure instead of losing its
    // contents.
    if (temps_.count(name)) return {};
    temps_.emplace(name, std::make_shared<Bytes>());
    return name;
}

bool MemoryTempFileSystem::remove(const std::string& path) {
    return isTemp(path) ? temps_.erase(path) == 1 : disk_.remove(path);
}

bool MemoryTempFileSystem::rename(const std::string& from, const std::string& to) {
    // Nothing moves between memory and disk here; a caller has to copy the bytes itself.
    if (isTemp(from) || isTemp(to)) return false;
    return disk_.rename(from, to);
}

bool MemoryTempFileSystem::exists(const std::string& path) {
    return isTemp(path) ? temps_.count(path) == 1 : disk_.exists(path);
}

std::unique_ptr<File> MemoryTempFileSystem::createNew(const std::string& path) {
    return isTemp(path) ? nullptr : disk_.createNew(path);
}

bool MemoryTempFileSystem::link(const std::string& from, const std::string& to) {
    return !isTemp(from) && !isTemp(to) && disk_.link(from, to);
}

bool MemoryTempFileSystem::syncFolder(const std::string& path) { return isTemp(path) || disk_.syncFolder(path); }

bool MemoryTempFileSystem::readOnly(const std::string& path) { return !isTemp(path) && disk_.readOnly(path); }

bool MemoryTempFileSystem::stamp(const std::string& path, Stamp& out) {
    return !isTemp(path) && disk_.stamp(path, out);
}

}  // namespace kh
