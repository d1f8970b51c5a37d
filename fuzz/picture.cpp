// Fuzzes the checked reading of bitmap pictures that the person and family
// dialogs and the reports use: whatever is accepted must hold every byte
// that drawing it and making its palette read, and size sensibly on screen.
#include <cstdint>

#include "core/editing/picture.h"
#include "editing/bmp_fixture.h"
#include "family_checks.h"
#include "memory_files.h"
#include "seeds.h"

using namespace kh;
using fixture::BmpSpec;
using fuzz::check;

namespace {
fuzz::MemoryFileSystem* files;

// The shapes of the pictures the tests use.
void writeSeeds(const std::string& dir) {
    std::vector<std::pair<const char*, BmpSpec>> specs;
    for (int bits : {1, 4, 8, 24}) {
        BmpSpec s;
        s.bits = bits;
        specs.push_back({"bits", s});
        s.width = 4;
        s.height = 4;
        specs.push_back({"square", s});
    }
    auto add = [&](const char* name, auto change) {
        BmpSpec s;
        change(s);
        specs.push_back({name, s});
    };
    add("portrait", [](BmpSpec& s) {
        s.width = 80;
        s.height = 100;
        s.coloursUsed = 256;
        s.imageSizeField = 8000;
    });
    add("gap", [](BmpSpec& s) { s.gap = 12; });
    add("no-offset", [](BmpSpec& s) { s.zeroRowOffset = true; });
    add("few-colours", [](BmpSpec& s) { s.coloursUsed = 3; });
    add("v4-header", [](BmpSpec& s) {
        s.headerSize = 108;
        s.gap = 68;
    });
    add("core-header", [](BmpSpec& s) { s.headerSize = 12; });
    add("cut", [](BmpSpec& s) { s.cutPixels = 1; });
    add("compressed", [](BmpSpec& s) { s.compression = 1; });
    add("16-bits", [](BmpSpec& s) { s.bits = 16; });
    add("size-field", [](BmpSpec& s) { s.imageSizeField = 4; });
    int i = 0;
    for (auto& [name, spec] : specs)
        fuzz::writeSeed(dir, std::string(name) + std::to_string(i++), fixture::makeBmp(spec));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::string dir = fuzz::seedDirectory(); !dir.empty()) writeSeeds(dir);
    files = new fuzz::MemoryFileSystem;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    files->put("/p/picture.bmp", data, size);
    auto f = files->openRead("/p/picture.bmp");
    std::optional<PictureBlock> p = readPicture(*f);
    if (!p) return 0;
    const int32_t w = p->width(), h = p->height();
    const uint16_t bits = p->bitCount();
    check(w > 0 && h > 0);
    check(bits == 1 || bits == 4 || bits == 8 || bits == 24);
    const uint64_t colours = p->colourCount();
    check(colours <= 256 && (bits == 24 || colours <= (1u << bits)));
    // Drawing reads every row the header describes; the palette every colour.
    const uint64_t rows = ((uint64_t(w) * bits + 31) / 32) * 4 * uint64_t(h);
    check(p->imageSize() >= rows);
    check(p->bytes.size() == kBitmapInfoHeaderSize + 4 * colours + p->imageSize());
    check(p->pixels() + rows <= p->bytes.data() + p->bytes.size());
    // Nothing much larger than the file is allocated (the rows may overlap
    // the headers when the row offset points back into them).
    check(uint64_t(p->bytes.size()) <= size + kBitmapInfoHeaderSize + 4 * 256);

    for (const TextSize room : {TextSize{634, 424}, TextSize{1274, 970}, TextSize{1, 1}}) {
        TextSize s = pictureWindowSize(w, h, room.cx, room.cy);
        check(s.cx >= 0 && s.cy >= 0);
        check((s.cx == w && s.cy == h) || (s.cx <= room.cx && s.cy <= room.cy));
    }
    Rect fit = fitPicture(Rect{10, 20, 110, 140}, w, h);
    check(fit.width() >= 0 && fit.height() >= 0 && fit.width() <= 94 && fit.height() <= 114);
    return 0;
}
