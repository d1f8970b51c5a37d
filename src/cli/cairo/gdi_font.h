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
    bool italic() const { return italic_; }
    // The face the logical font asked for ("Arial" for none).
    const std::string& faceName() const { return faceName_; }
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
    bool bold_ = false, italic_ = false;
    std::string faceName_;
    FontMetrics metrics_;
    Cached cache_[256];
    std::string file_;
};

// The face file fontconfig gives for a face name, weight and slant; "" when
// there is none.
std::string matchFontFile(const std::string& face, int weight, bool italic, int* index);

// The family fontconfig draws a face with when it has no font of that name
// and no metric-compatible stand-in (Liberation Sans for Arial and so on);
// "" when the face is there.
std::string substituteFamily(const std::string& face);

// The face a family's font names, with the faces that stand in for it, as a
// CSS font-family list ("Times New Roman", "Liberation Serif", serif).
std::string cssFontFamily(const std::string& face);

}  // namespace kh::cli
