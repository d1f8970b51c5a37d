/*
 * Tests reading a BMP file into memory and working out how large to draw it. The reading tests
 * build the file's bytes, write them to a temporary file and load it through the real file system,
 * expecting either a complete block or no value. The remaining tests are pure arithmetic: fitting
 * a picture into a frame with a margin, and sizing a window within the room available.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/editing/picture.h"
#include "core/port/std_files.h"
#include "editing/bmp_fixture.h"

using namespace kh;
using kh::fixture::BmpSpec;
using kh::fixture::makeBmp;

namespace {

class Pictures : public ::testing::Test {
protected:
    std::optional<PictureBlock> load(const std::vector<uint8_t>& bytes) {
        {
            // The inner scope closes the stream, which flushes it, before the file is opened for
            // reading. Without it the reader could find a file that is still short.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        auto f = fs.openRead(path.string());
        if (!f) return std::nullopt;
        return readPicture(*f);
    }
    void TearDown() override { std::filesystem::remove(path); }
    StdFileSystem fs;
    // All loads share this one path. Each replaces the file before it, and TearDown removes the
    // last.
    std::filesystem::path path = std::filesystem::temp_directory_path() / "kh_picture_test.bmp";
};

TEST_F(Pictures, AcceptedBitCounts) {
    for (int bits : {1, 4, 8, 24}) {
        BmpSpec s;
        s.bits = bits;
        auto p = load(makeBmp(s));
        ASSERT_TRUE(p) << bits;
        EXPECT_EQ(p->width(), 5);
        EXPECT_EQ(p->height(), 3);
        EXPECT_EQ(p->bitCount(), bits);
        // A 24-bit picture has no colour table; the others have one entry per possible value,
        // which gives 2, 16 or 256.
        uint32_t colours = bits == 24 ? 0 : 1u << bits;
        EXPECT_EQ(p->colourCount(), colours) << "colours-used 0 is filled in";
        // Rows are padded to a multiple of 4 bytes. Five pixels take 4 bytes at 1 bit, 8 at 8 bits
        // and 16 at 24 bits.
        uint32_t row = ((5 * bits + 31) / 32) * 4;
        EXPECT_EQ(p->imageSize(), row * 3) << "image size 0 is filled in";
        // The block holds the 40-byte header, 4 bytes per colour and the rows, without the file
        // header. At 8 bits that is 40 + 1024 + 24 = 1088.
        ASSERT_EQ(p->bytes.size(), 40 + 4 * colours + row * 3);
        EXPECT_EQ(p->pixels()[0], 1);  // bottom row first
        // The third stored row is the top one of the picture.
        EXPECT_EQ(p->pixels()[2 * row], 3);
        if (colours) {
            EXPECT_EQ(p->colour(1)[2], 254);  // red of entry 1
        }
    }
}

TEST_F(Pictures, RowOffsetAndColoursUsed) {
    BmpSpec s;
    s.gap = 10;  // rows start where the file header says, not after the table
    s.coloursUsed = 3;
    auto p = load(makeBmp(s));
    ASSERT_TRUE(p);
    // A count given in the header is kept; only 0 is replaced by the full number.
    EXPECT_EQ(p->colourCount(), 3u);
    EXPECT_EQ(p->pixels()[0], 1);
    // A row offset of 0 reads the rows right after the colour table.
    BmpSpec z;
    z.zeroRowOffset = true;
    p = load(makeBmp(z));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels()[0], 1);
}

TEST_F(Pictures, RefusedFiles) {
    // Each entry spoils one property of an otherwise default picture, so a refusal can be put down
    // to that property.
    struct Case {
        const char* what;
        BmpSpec spec;
    } cases[] =
        {
            {"short 12-byte header",
             [] {
        BmpSpec s;
        s.headerSize = 12;
        return s;
             }()},
            {"truncated pixel data",
             [] {
        BmpSpec s;
        s.cutPixels = 1;
        return s;
             }()},
      {"compressed",
       [] {
        BmpSpec s;
        s.compression = 1;
        return s;
       }()},
        {"16 bits",
         [] {
        BmpSpec s;
        s.bits = 16;
        return s;
         }()},
        {"zero width",
         [] {
        BmpSpec s;
        s.width = 0;
        return s;
         }()},
        {"negative height",
         [] {
        BmpSpec s;
        s.heightField = -3;
        return s;
         }()},
        {"more colours than 8 bits",
         [] {
        BmpSpec s;
        // Eight bits can address 256 colours at most. The table is enlarged as well, so the file
        // does hold the 300 entries it announces.
        s.coloursUsed = 300;
        s.tableColours = 300;
        return s;
         }()},
        {"image size field too small",
         [] {
        BmpSpec s;
        s.imageSizeField = 4;
        return s;
         }()},
        {"huge image size",
         [] {
        BmpSpec s;
        s.imageSizeField = 0xFFFFFFF0u;
        return s;
         }()},
        {"huge dimensions", {}},
        };
    for (const Case& c : cases) {
        if (std::string(c.what) == "huge dimensions") {
            // Build only the headers: the header promises far more than the file holds.
            std::vector<uint8_t> b(14 + 40 + 16);
            ByteWriter w(b.data(), b.size());
            w.u16(0, 0x4D42);
            // The rows are said to start at 54, right after the 14 and 40 bytes of headers.
            w.u32(10, 54);
            w.u32(14, 40);
            // At 24 bits a row of 30000 pixels takes 90000 bytes, so the picture would need
            // 2,700,000,000 bytes. That is beyond a signed 32-bit number, while the file has 70.
            w.i32(18, 30000);
            w.i32(22, 30000);
            w.u16(28, 24);
            EXPECT_FALSE(load(b)) << c.what;
            continue;
        }
        EXPECT_FALSE(load(makeBmp(c.spec))) << c.what;
    }
    std::vector<uint8_t> notBm = makeBmp({});
    notBm[0] = 'X';
    EXPECT_FALSE(load(notBm)) << "not BM";
    const std::vector<uint8_t> good = makeBmp({});
    // The cuts fall inside each header in turn: 10 of the file header's 14 bytes, then 26 of the
    // 40 that follow it.
    EXPECT_FALSE(load(std::vector<uint8_t>(good.begin(), good.begin() + 10))) << "short file header";
    EXPECT_FALSE(load(std::vector<uint8_t>(good.begin(), good.begin() + 40))) << "short info header";
}

TEST(PictureFitting, WideTallAndSquare) {
    Rect frame{10, 20, 110, 80};  // inner 94 x 54 from (13, 23)
    // The full inner width of 94 gives half that in height, 47, and the spare height is split to
    // centre it: 20 + 6 = 26.
    Rect wide = fitPicture(frame, 200, 100);
    EXPECT_EQ(wide.width(), 94);
    EXPECT_EQ(wide.height(), 47);
    EXPECT_EQ(wide.left, 13);
    EXPECT_EQ(wide.top, 20 + (60 - 47) / 2);
    Rect tall = fitPicture(frame, 100, 300);
    EXPECT_EQ(tall.height(), 54);
    // The height limits this one: 54 * 100 / 300 = 18.
    EXPECT_EQ(tall.width(), 18);
    EXPECT_EQ(tall.left, 10 + (100 - 18) / 2);
    EXPECT_EQ(tall.top, 23);
    Rect square = fitPicture({0, 0, 56, 106}, 7, 7);  // as wide as high: full inner width
    EXPECT_EQ(square.width(), 50);
    EXPECT_EQ(square.height(), 50);
    EXPECT_EQ(square.top, 28);
}

TEST(PictureFitting, NeverLeavesTheFrame) {
    // Nearly square pictures in frames of the other shape: the rule's full
    // side alone would push the other side past the frame.
    struct Case {
        Rect frame;
        int w, h;
    } cases[] = {{{0, 0, 100, 120}, 5, 6}, {{0, 0, 120, 100}, 6, 5}, {{10, 20, 163, 174}, 99, 100}};
    for (const Case& c : cases) {
        Rect fit = fitPicture(c.frame, c.w, c.h);
        EXPECT_GE(fit.left, c.frame.left + 3) << c.w << "x" << c.h;
        EXPECT_GE(fit.top, c.frame.top + 3) << c.w << "x" << c.h;
        EXPECT_LE(fit.right, c.frame.right - 3) << c.w << "x" << c.h;
        EXPECT_LE(fit.bottom, c.frame.bottom - 3) << c.w << "x" << c.h;
    }
    // Using the full height of 114 would need a width of 95, one more than there is. The width of
    // 94 is taken instead, and the height becomes 112.
    Rect tall = fitPicture({0, 0, 100, 120}, 5, 6);  // inner 94 x 114: the width limits
    EXPECT_EQ(tall.width(), 94);
    EXPECT_EQ(tall.height(), 94 * 6 / 5);
}

TEST(PictureWindow, ScaledToTheRoom) {
    // A picture smaller than the room in both directions keeps its own size.
    TextSize fits = pictureWindowSize(300, 200, 634, 424);
    EXPECT_EQ(fits.cx, 300);
    EXPECT_EQ(fits.cy, 200);
    // 1000 x 500 on a 640 x 480 screen: as wide as allowed, half as high.
    TextSize wide = pictureWindowSize(1000, 500, 634, 424);
    EXPECT_EQ(wide.cx, 634);
    EXPECT_EQ(wide.cy, 317);
    TextSize tall = pictureWindowSize(400, 1000, 634, 424);
    EXPECT_EQ(tall.cy, 424);
    // The width follows the limited height, rounded down: 424 * 400 / 1000 = 169.
    EXPECT_EQ(tall.cx, 169);
}

}  // namespace
