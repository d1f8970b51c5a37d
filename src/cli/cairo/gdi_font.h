// A font as the Windows font engine under Wine makes it from a logical font:
// the face found through fontconfig ("Arial" is Liberation Sans), the pixel
// size from the logical height, and the text metrics and hinted glyph
// advances in whole pixels, so that text measures on paper as it does on the
// printer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/data_file.h"
#include "core/port/canvas.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct _cairo_font_face cairo_font_face_t;

namespace kh::cli {

class GdiFont {
public:
    // Empty (ok() false) when no face can be found or loaded; why() says why.
    static std::unique_ptr<GdiFont> create(const LogFont& lf);
    ~GdiFont();
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;

    const FontMetrics& metrics() const { return metrics_; }
    // The sum of the glyphs' advances of Windows-1252 text.
    int width(std::string_view text);
    // The glyphs of the text with the pen position before each.
    struct Glyph {
        unsigned long index;
        int x;
    };
    std::vector<Glyph> layout(std::string_view text);

    int pixelSize() const { return ppem_; }
    bool bold() const { return bold_; }
    cairo_font_face_t* cairoFace() const { return cairoFace_; }
    const std::string& file() const { return file_; }

private:
    GdiFont() = default;
    struct Cached {
        unsigned long index = 0;
        int advance = -1;
    };
    const Cached& glyph(uint8_t ch);

    FT_Face face_ = nullptr, drawFace_ = nullptr;
    cairo_font_face_t* cairoFace_ = nullptr;
    int ppem_ = 0;
    bool bold_ = false;
    FontMetrics metrics_;
    Cached cache_[256];
    std::string file_;
};

// The face file fontconfig gives for a face name, weight and slant; "" when
// there is none.
std::string matchFontFile(const std::string& face, int weight, bool italic, int* index);

}  // namespace kh::cli
