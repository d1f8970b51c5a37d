// Bounds-checked little-endian access to byte buffers. Every file format of
// the program (records, data files, bitmaps, help files) goes through these,
// so no format code does pointer arithmetic on raw buffers. Reads past the
// end give 0; writes past the end are dropped and remembered.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace kh {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}
    ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data), size) {}

    size_t size() const { return data_.size(); }
    bool has(size_t offset, size_t n) const { return offset <= data_.size() && n <= data_.size() - offset; }

    uint8_t u8(size_t off) const { return has(off, 1) ? data_[off] : 0; }
    uint16_t u16(size_t off) const { return has(off, 2) ? uint16_t(data_[off] | (data_[off + 1] << 8)) : 0; }
    int16_t i16(size_t off) const { return int16_t(u16(off)); }
    uint32_t u32(size_t off) const {
        return has(off, 4) ? uint32_t(data_[off]) | (uint32_t(data_[off + 1]) << 8) | (uint32_t(data_[off + 2]) << 16) |
                                 (uint32_t(data_[off + 3]) << 24)
                           : 0;
    }
    int32_t i32(size_t off) const { return int32_t(u32(off)); }
    uint16_t u16be(size_t off) const { return has(off, 2) ? uint16_t((data_[off] << 8) | data_[off + 1]) : 0; }
    uint32_t u32be(size_t off) const {
        return has(off, 4) ? (uint32_t(data_[off]) << 24) | (uint32_t(data_[off + 1]) << 16) |
                                 (uint32_t(data_[off + 2]) << 8) | uint32_t(data_[off + 3])
                           : 0;
    }

    // A zero-terminated text inside a fixed field: never reads past the field
    // (or the buffer), whether or not a terminator is present.
    std::string text(size_t off, size_t width) const {
        if (off >= data_.size()) return {};
        size_t n = std::min(width, data_.size() - off);
        const void* end = std::memchr(data_.data() + off, 0, n);
        if (end) n = size_t(static_cast<const uint8_t*>(end) - (data_.data() + off));
        return std::string(reinterpret_cast<const char*>(data_.data() + off), n);
    }
    // Length of the zero-terminated text at off, or npos when no terminator
    // lies within the buffer.
    size_t terminatedLength(size_t off) const {
        if (off >= data_.size()) return std::string::npos;
        const void* end = std::memchr(data_.data() + off, 0, data_.size() - off);
        return end ? size_t(static_cast<const uint8_t*>(end) - (data_.data() + off)) : std::string::npos;
    }
    std::span<const uint8_t> bytes(size_t off, size_t n) const {
        if (!has(off, n)) return {};
        return data_.subspan(off, n);
    }

private:
    std::span<const uint8_t> data_;
};

class ByteWriter {
public:
    explicit ByteWriter(std::span<uint8_t> data) : data_(data) {}
    ByteWriter(void* data, size_t size) : data_(static_cast<uint8_t*>(data), size) {}

    bool ok() const { return ok_; }
    size_t size() const { return data_.size(); }

    void u8(size_t off, uint8_t v) {
        if (!fits(off, 1)) return;
        data_[off] = v;
    }
    void u16(size_t off, uint16_t v) {
        if (!fits(off, 2)) return;
        data_[off] = uint8_t(v);
        data_[off + 1] = uint8_t(v >> 8);
    }
    void i16(size_t off, int16_t v) { u16(off, uint16_t(v)); }
    void u32(size_t off, uint32_t v) {
        if (!fits(off, 4)) return;
        for (int i = 0; i < 4; ++i) data_[off + i] = uint8_t(v >> (8 * i));
    }
    void i32(size_t off, int32_t v) { u32(off, uint32_t(v)); }
    // Stores at most width-1 characters and always a terminator; the bytes
    // after the terminator are left as they are.
    void text(size_t off, size_t width, std::string_view s) {
        if (width == 0 || !fits(off, width)) return;
        size_t n = s.size() < width - 1 ? s.size() : width - 1;
        std::memcpy(&data_[off], s.data(), n);
        data_[off + n] = 0;
    }
    void bytes(size_t off, std::span<const uint8_t> src) {
        if (!fits(off, src.size())) return;
        if (!src.empty()) std::memcpy(&data_[off], src.data(), src.size());
    }
    void fill(size_t off, size_t n, uint8_t v) {
        if (!fits(off, n)) return;
        std::memset(&data_[off], v, n);
    }

private:
    bool fits(size_t off, size_t n) {
        if (off <= data_.size() && n <= data_.size() - off) return true;
        ok_ = false;
        return false;
    }
    std::span<uint8_t> data_;
    bool ok_ = true;
};

}  // namespace kh
