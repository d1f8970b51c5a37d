/*
 * Loads uncompressed Windows bitmaps into one contiguous block and works out how large an image is
 * drawn in a given area. Loading checks both headers and compares them with the file size before
 * the block grows to its full size, then reads the colour table and the rows into it. The header
 * kept in the block is rewritten with the values actually used, and the accessors read those
 * fields, so the positions of colours and pixels match what was loaded. The sizing functions work
 * on plain numbers, with 64-bit products so that large sizes do not overflow.
 */
#include "core/editing/picture.h"

#include "core/util/bytes.h"

namespace kh {

namespace {
ByteReader header(const PictureBlock& p) { return ByteReader(p.bytes.data(), p.bytes.size()); }
constexpr int32_t kMaxDimension = 32767;
}  // namespace

int32_t PictureBlock::width() const { return header(*this).i32(4); }
int32_t PictureBlock::height() const { return header(*this).i32(8); }
uint16_t PictureBlock::bitCount() const { return header(*this).u16(14); }
uint32_t PictureBlock::colourCount() const { return header(*this).u32(32); }
uint32_t PictureBlock::imageSize() const { return header(*this).u32(20); }

std::optional<PictureBlock> readPicture(File& file) {
    uint8_t fh[kBitmapFileHeaderSize];
    if (!file.readExact(fh, sizeof fh)) return std::nullopt;
    ByteReader f(fh, sizeof fh);
    if (f.u16(0) != kBitmapType) return std::nullopt;
    uint32_t rowOffset = f.u32(10);

    PictureBlock p;
    p.bytes.resize(kBitmapInfoHeaderSize);
    if (!file.readExact(p.bytes.data(), kBitmapInfoHeaderSize)) return std::nullopt;
    ByteReader h(p.bytes.data(), p.bytes.size());
    uint32_t headerSize = h.u32(0);
    if (headerSize == 12) return std::nullopt;
    // A larger (newer) header is read as its first 40 bytes; the rest of it
    // is skipped by the row offset or before the colour table.
    if (headerSize < kBitmapInfoHeaderSize) return std::nullopt;
    int32_t width = h.i32(4), height = h.i32(8);
    uint16_t bits = h.u16(14);
    uint32_t compression = h.u32(16);
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return std::nullopt;
    if (compression != 0) return std::nullopt;

    uint32_t colours = h.u32(32);
    // A count of 0 stands for the full table of the bit depth: 256 entries at 8 bits, 2 at 1 bit,
    // and no table at 24 bits.
    if (colours == 0) colours = bits == 24 ? 0 : (1u << bits);
    if (colours > 256 || (bits < 24 && colours > (1u << bits))) return std::nullopt;

    // Rows are padded to a multiple of 4 bytes: a width of 10 at 24 bits is 240 bits, (240 + 31) /
    // 32 gives 8, and the row takes 32 bytes.
    uint64_t rowBytes = ((uint64_t(width) * bits + 31) / 32) * 4;
    uint64_t needed = rowBytes * uint64_t(height);
    uint64_t imageSize = h.u32(20);
    if (imageSize == 0) imageSize = needed;
    // Drawing reads every row the header describes, so the block must hold them.
    if (imageSize < needed || imageSize > kMaxPictureImageSize) return std::nullopt;

    // Nothing larger than the file itself is allocated.
    int64_t fileSize = file.size();
    if (fileSize < 0 || uint64_t(fileSize) < kBitmapFileHeaderSize + kBitmapInfoHeaderSize + 4ull * colours)
        return std::nullopt;
    // The colour table starts after the whole header, so a header of 124 bytes needs a seek to
    // 138. With 40 bytes the reads so far have already reached that point.
    if (headerSize > kBitmapInfoHeaderSize && !file.seek(int64_t(kBitmapFileHeaderSize) + int64_t(headerSize)))
        return std::nullopt;

    // The writer points into the vector's present storage, so it must not be used after the resize
    // below, which may move the bytes.
    ByteWriter w(p.bytes.data(), p.bytes.size());
    w.u32(0, uint32_t(kBitmapInfoHeaderSize));  // the block holds the first 40 bytes only
    w.u32(32, colours);
    w.u32(20, uint32_t(imageSize));
    size_t tableBytes = 4 * size_t(colours);
    if (uint64_t(fileSize) < imageSize) return std::nullopt;
    p.bytes.resize(kBitmapInfoHeaderSize + tableBytes + size_t(imageSize));
    if (tableBytes && !file.readExact(p.bytes.data() + kBitmapInfoHeaderSize, tableBytes)) return std::nullopt;
    // With an offset of 0 the rows are read from where the colour table ended.
    if (rowOffset != 0) {
        if (rowOffset > uint64_t(fileSize) || !file.seek(rowOffset)) return std::nullopt;
    }
    size_t at = kBitmapInfoHeaderSize + tableBytes, left = size_t(imageSize);
    while (left > 0) {
        size_t n = left < 32767 ? left : 32767;
        if (!file.readExact(p.bytes.data() + at, n)) return std::nullopt;
        at += n;
        left -= n;
    }
    return p;
}

Rect fitPicture(const Rect& frame, int pictureWidth, int pictureHeight) {
    Rect inner{frame.left + 3, frame.top + 3, frame.right - 3, frame.bottom - 3};
    // Gives an empty rectangle at the inner corner and keeps the divisions below from dividing by
    // zero.
    if (pictureWidth <= 0 || pictureHeight <= 0) return {inner.left, inner.top, inner.left, inner.top};
    int w, h;
    if (pictureWidth >= pictureHeight) {
        w = inner.width();
        h = int(int64_t(inner.width()) * pictureHeight / pictureWidth);
    } else {
        h = inner.height();
        w = int(int64_t(inner.height()) * pictureWidth / pictureHeight);
    }
    // A nearly square picture in a frame of the other shape would reach past
    // the frame on its other side; the other side limits it then.
    if (h > inner.height()) {
        // A frame of 106 x 86 leaves 100 x 80 inside. A 100 x 90 picture first gets 100 x 90,
        // which is too high, so it becomes 80 high and 80 * 100 / 90 = 88 wide.
        h = inner.height();
        w = int(int64_t(h) * pictureWidth / pictureHeight);
    } else if (w > inner.width()) {
        w = inner.width();
        h = int(int64_t(w) * pictureHeight / pictureWidth);
    }
    int left = frame.left + (frame.width() - w) / 2;
    int top = frame.top + (frame.height() - h) / 2;
    return {left, top, left + w, top + h};
}

TextSize pictureWindowSize(int W, int H, int roomWidth, int roomHeight) {
    if (W <= roomWidth && H <= roomHeight) return {W, H};
    // An 800 x 600 picture in a room of 400 x 400 first becomes 533 x 400; that is too wide, so it
    // ends as 400 x 300.
    int h = roomHeight;
    int w = H > 0 ? int(int64_t(h) * W / H) : 0;
    if (w > roomWidth) {
        w = roomWidth;
        h = W > 0 ? int(int64_t(w) * H / W) : 0;
    }
    return {w, h};
}

}  // namespace kh
