// Block-buffered sequential access over a File: loading and saving move
// tens of megabytes in records of a few hundred bytes, and one file call per
// record costs several times the copying itself.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/port/files.h"

namespace kh::kdf {

constexpr size_t kStreamBlock = 64 * 1024;

// How much a writer with write-behind writes before it asks the system to
// start putting it on the disk.
constexpr size_t kWriteBehindBytes = 4 * 1024 * 1024;

class SequentialWriter {
public:
    // With writeBehind the system is asked to start putting each few
    // megabytes on the disk while the rest is written, so that the final
    // sync waits for little more than the last of them.
    explicit SequentialWriter(File& f, bool writeBehind = false, size_t block = kStreamBlock)
        : f_(f), buf_(block), writeBehind_(writeBehind) {}
    // What reserve() can give before the block is written.
    size_t room() const { return buf_.size() - used_; }
    // False once any write has failed.
    bool write(const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        while (ok_ && n > 0) {
            size_t k = std::min(n, buf_.size() - used_);
            std::memcpy(buf_.data() + used_, p, k);
            used_ += k;
            p += k;
            n -= k;
            if (used_ == buf_.size()) flush();
        }
        return ok_;
    }
    // Room for n bytes (at most one block) at the end of what is written,
    // to be filled in place; null once a write has failed.
    uint8_t* reserve(size_t n) {
        if (n > buf_.size()) return nullptr;
        if (buf_.size() - used_ < n) flush();
        if (!ok_) return nullptr;
        uint8_t* p = buf_.data() + used_;
        used_ += n;
        return p;
    }
    bool flush() {
        if (ok_ && used_ > 0) ok_ = f_.write(buf_.data(), used_);
        if (ok_ && writeBehind_) {
            pending_ += used_;
            if (pending_ >= kWriteBehindBytes) {
                f_.writeBehind();
                pending_ = 0;
            }
        }
        used_ = 0;
        return ok_;
    }

private:
    File& f_;
    std::vector<uint8_t> buf_;
    size_t used_ = 0;
    bool ok_ = true;
    bool writeBehind_;
    size_t pending_ = 0;  // written since the last write-behind
};

class SequentialReader {
public:
    // start: where the file stands now; size: its length, so that a read
    // that brings less than the file holds is known to have failed.
    SequentialReader(File& f, int64_t start, int64_t size) : f_(f), buf_(kStreamBlock), bufStart_(start), size_(size) {}
    int64_t position() const { return bufStart_ + int64_t(pos_); }
    // Moves to offset, keeping the block when the offset lies inside it.
    bool seek(int64_t offset) {
        if (offset >= bufStart_ && offset <= bufStart_ + int64_t(end_)) {
            pos_ = size_t(offset - bufStart_);
            return true;
        }
        if (!f_.seek(offset)) return false;
        bufStart_ = offset;
        pos_ = end_ = 0;
        return true;
    }
    // False on a short read or a read error.
    bool readExact(void* data, size_t n) {
        uint8_t* p = static_cast<uint8_t*>(data);
        while (n > 0) {
            if (pos_ == end_) {
                bufStart_ += int64_t(end_);
                pos_ = end_ = 0;
                int64_t want = std::min(int64_t(buf_.size()), size_ - bufStart_);
                if (want <= 0 || f_.read(buf_.data(), size_t(want)) != want) return false;
                end_ = size_t(want);
            }
            size_t k = std::min(n, end_ - pos_);
            std::memcpy(p, buf_.data() + pos_, k);
            pos_ += k;
            p += k;
            n -= k;
        }
        return true;
    }

private:
    File& f_;
    std::vector<uint8_t> buf_;
    int64_t bufStart_;  // file offset of buf_[0]
    int64_t size_;
    size_t pos_ = 0, end_ = 0;
};

}  // namespace kh::kdf
