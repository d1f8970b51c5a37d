// Bitmap files made byte by byte, for the picture tests and as fuzz seeds.
#pragma once
#include <cstdint>
#include <vector>

#include "core/util/bytes.h"

namespace kh::fixture {

// A bitmap file made byte by byte: file header, information header, colour
// table, rows (each row's bytes set to its row number).
struct BmpSpec {
    int width = 5, height = 3, bits = 8;
    uint32_t coloursUsed = 0, imageSizeField = 0, headerSize = 40, compression = 0;
    bool zeroRowOffset = false;
    int tableColours = -1;  // -1: as many as the bit count needs
    int cutPixels = 0;      // bytes cut from the end of the file
    int gap = 0;            // bytes between the colour table and the rows
    int heightField = 0;    // stored instead of height when not 0
};

inline std::vector<uint8_t> makeBmp(const BmpSpec& s) {
    int colours =
        s.tableColours >= 0 ? s.tableColours : (s.bits == 24 ? 0 : (s.coloursUsed ? int(s.coloursUsed) : 1 << s.bits));
    size_t row = ((size_t(s.width) * s.bits + 31) / 32) * 4;
    size_t image = row * size_t(s.height);
    size_t offset = 14 + 40 + 4 * size_t(colours) + size_t(s.gap);
    std::vector<uint8_t> b(offset + image);
    ByteWriter w(b.data(), b.size());
    w.u16(0, 0x4D42);
    w.u32(2, uint32_t(b.size()));
    w.u32(10, s.zeroRowOffset ? 0 : uint32_t(offset));
    w.u32(14, s.headerSize);
    w.i32(18, s.width);
    w.i32(22, s.heightField ? s.heightField : s.height);
    w.u16(26, 1);
    w.u16(28, uint16_t(s.bits));
    w.u32(30, s.compression);
    w.u32(34, s.imageSizeField);
    w.u32(46, s.coloursUsed);
    for (int i = 0; i < colours; ++i) {
        w.u8(54 + 4 * i, uint8_t(i));            // blue
        w.u8(54 + 4 * i + 2, uint8_t(255 - i));  // red
    }
    for (size_t y = 0; y < size_t(s.height); ++y) w.fill(offset + y * row, row, uint8_t(y + 1));
    b.resize(b.size() - size_t(s.cutPixels));
    return b;
}

}  // namespace kh::fixture
