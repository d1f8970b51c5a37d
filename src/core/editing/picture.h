// Pictures: Windows bitmap files read into a block in the form of a bitmap
// file without its file header (the 40-byte information header, the colour
// table, the pixel rows), and the rules that size them on screen.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/port/canvas.h"
#include "core/port/files.h"

namespace kh {

struct PictureBlock {
    std::vector<uint8_t> bytes;  // 40 + colour count x 4 + image size

    int32_t width() const;
    int32_t height() const;
    uint16_t bitCount() const;
    uint32_t colourCount() const;  // the header's colours-used field, filled in on load
    uint32_t imageSize() const;
    // Colour table entry i: blue, green, red, 0.
    const uint8_t* colour(uint32_t i) const { return bytes.data() + 40 + 4 * i; }
    const uint8_t* pixels() const { return bytes.data() + 40 + 4 * colourCount(); }
};

constexpr size_t kBitmapFileHeaderSize = 14;
constexpr size_t kBitmapInfoHeaderSize = 40;
constexpr uint16_t kBitmapType = 0x4D42;  // "BM"
// The most pixel data a picture may hold; a larger header is refused rather
// than allocated.
constexpr uint32_t kMaxPictureImageSize = 64u * 1024 * 1024;

// Reads a bitmap file. Refused (nullopt): a short or non-"BM" file header, a
// short information header, the 12-byte header of the older format, a width
// or height that is not positive, bits per pixel other than 1, 4, 8 and 24,
// compression, more than 256 colours (or more than the bit count can index),
// an image size smaller than the rows need, and pixel data or a colour table
// that the file does not hold completely.
std::optional<PictureBlock> readPicture(File& file);

// The picture in a frame: the frame less 3 pixels on each side, the picture
// scaled to its full width (wide pictures) or height (tall ones) keeping its
// proportions, or to the other side when that one would not fit; centred.
Rect fitPicture(const Rect& frame, int pictureWidth, int pictureHeight);

// The size of a picture in the picture window: its own size when it fits in
// the room available, otherwise scaled down to the available height, and
// then to the available width if still too wide.
TextSize pictureWindowSize(int pictureWidth, int pictureHeight, int roomWidth, int roomHeight);

}  // namespace kh
