#include "cli/cairo/gdi_font.h"
#include "core/util/text.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <new>

#include <sys/mman.h>

#include "core/interchange/charset.h"

namespace kh::cli {

namespace {

// Whether bytes more of memory cannot be had now. fontconfig and FreeType
// say "no such font" or "unknown file format" for a cache or a face they
// could not map: after such a failure this tells a missing font from a
// full address space.
bool memoryShort(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return true;
    munmap(p, bytes);
    return false;
}

// FreeType's library; it fails to start only when memory runs out, and is
// tried again by the next call.
FT_Library library() {
    static FT_Library lib = nullptr;
    if (!lib && FT_Init_FreeType(&lib) != 0) {
        lib = nullptr;
        throw std::bad_alloc();
    }
    return lib;
}

// Whether FreeType failed to open a face for want of memory: a face file
// it cannot map or read in fails as one of an unknown format.
bool outOfMemory(FT_Error e, const std::string& file) {
    if (e == FT_Err_Out_Of_Memory || errno == ENOMEM) return true;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return !ec && memoryShort(size_t(size) + (size_t(1) << 20));
}

// 16.16 multiplication rounded, as FreeType's FT_MulFix.
long mulFix(long a, long b) { return long(std::llround(double(a) * double(b) / 65536.0)); }

long mulDiv(long a, long b, long c) {
    if (c == 0) return -1;
    long long p = (long long)a * b;
    long long r = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return long(r);
}

// What fontconfig's caches and a match take, with room to spare.
constexpr size_t kFontconfigMemory = size_t(1) << 20;

bool fontconfigReady() {
    // Not every allocation in fontconfig is checked (a substitution that
    // runs out of memory crashes): it is called only with room to spare.
    if (memoryShort(kFontconfigMemory)) throw std::bad_alloc();
    static bool initialised = false;
    if (initialised) return true;
    errno = 0;
    initialised = FcInit();
    // A configuration that cannot be read for want of memory is no missing
    // font; FcInit is tried again by the next call.
    if (!initialised && (errno == ENOMEM || memoryShort(kFontconfigMemory))) throw std::bad_alloc();
    return initialised;
}

struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// The font fontconfig matches for a face (and a weight and slant when
// weight is not 0); null when it has none. Every call that fails here fails
// only when memory runs out: that is what to report, not a missing font.
Pattern matchFace(const std::string& face, int weight, bool italic) {
    if (!fontconfigReady()) return nullptr;
    Pattern pat(FcPatternCreate());
    if (!pat) throw std::bad_alloc();
    if (!FcPatternAddString(pat.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str())) ||
        (weight && !FcPatternAddInteger(pat.get(), FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR)) ||
        (weight && !FcPatternAddInteger(pat.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN)) ||
        !FcPatternAddBool(pat.get(), FC_SCALABLE, FcTrue) || !FcConfigSubstitute(nullptr, pat.get(), FcMatchPattern))
        throw std::bad_alloc();
    FcDefaultSubstitute(pat.get());
    FcResult result = FcResultNoMatch;
    errno = 0;
    Pattern match(FcFontMatch(nullptr, pat.get(), &result));
    if (!match && (result == FcResultOutOfMemory || errno == ENOMEM || memoryShort(kFontconfigMemory)))
        throw std::bad_alloc();
    return match;
}

}  // namespace

std::string matchFontFile(const std::string& face, int weight, bool italic, int* index) {
    Pattern match = matchFace(face.empty() ? "Arial" : face, weight ? weight : 400, italic);
    std::string path;
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
        int i = 0;
        if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &i) != FcResultMatch) i = 0;
        if (index) *index = i;
    }
    return path;
}

namespace {

struct StandIn {
    const char* face;
    const char* liberation;
    const char* generic;
};
const StandIn kStandIns[] = {
    {"Arial", "Liberation Sans", "sans-serif"},
    {"Helvetica", "Liberation Sans", "sans-serif"},
    {"MS Sans Serif", "Liberation Sans", "sans-serif"},
    {"Times New Roman", "Liberation Serif", "serif"},
    {"Times", "Liberation Serif", "serif"},
    {"Courier New", "Liberation Mono", "monospace"},
    {"Courier", "Liberation Mono", "monospace"},
};

bool sameFace(const std::string& a, const std::string& b) { return equalsNoCase(a, b); }

// The family of the font fontconfig matches for a face.
std::string matchedFamily(const std::string& face) {
    Pattern match = matchFace(face, 0, false);
    FcChar8* f = nullptr;
    if (match && FcPatternGetString(match.get(), FC_FAMILY, 0, &f) == FcResultMatch) return reinterpret_cast<char*>(f);
    return {};
}

}  // namespace

std::string substituteFamily(const std::string& face) {
    const std::string family = matchedFamily(face);
    if (family.empty() || sameFace(family, face)) return {};
    for (const StandIn& s : kStandIns)
        if (sameFace(face, s.face) && sameFace(family, s.liberation)) return {};
    return family;
}

std::string cssFontFamily(const std::string& face) {
    // Asked for every text of a picture: fontconfig once a face.
    static std::map<std::string, std::string> known;
    if (auto it = known.find(face); it != known.end()) return it->second;
    auto quoted = [](const std::string& f) {
        std::string q;
        for (char ch : f)
            if (ch != '"' && ch != '\'' && ch != '<' && ch != '>' && ch != '&') q += ch;
        return "'" + q + "'";
    };
    const std::string name = face.empty() ? "Arial" : face;
    std::string list = quoted(name);
    for (const StandIn& s : kStandIns)
        if (sameFace(name, s.face)) return known[face] = list + ", " + quoted(s.liberation) + ", " + s.generic;
    const std::string family = matchedFamily(name);
    if (!family.empty() && !sameFace(family, name)) list += ", " + quoted(family);
    return known[face] = list;
}

std::unique_ptr<GdiFont> GdiFont::create(const LogFont& lf) {
    FT_Library lib = library();
    std::string face(lf.lfFaceName.data(), strnlen(lf.lfFaceName.data(), lf.lfFaceName.size()));
    int index = 0;
    std::string file = matchFontFile(face, lf.lfWeight, lf.lfItalic != 0, &index);
    if (file.empty()) return nullptr;
    std::unique_ptr<GdiFont> f(new GdiFont);
    f->file_ = file;
    f->bold_ = lf.lfWeight >= 600;
    f->italic_ = lf.lfItalic != 0;
    f->faceName_ = face.empty() ? "Arial" : face;
    errno = 0;
    if (FT_Error e = FT_New_Face(lib, file.c_str(), index, &f->face_); e != 0) {
        f->face_ = nullptr;
        if (outOfMemory(e, file)) throw std::bad_alloc();
        return nullptr;
    }
    FT_Face ft = f->face_;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    long upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    long winAscent = os2 ? os2->usWinAscent : (hhea ? hhea->Ascender : upem);
    long winDescent = os2 ? os2->usWinDescent : (hhea ? -hhea->Descender : 0);
    if (winAscent + winDescent == 0 && hhea) {
        winAscent = hhea->Ascender;
        winDescent = -hhea->Descender;
    }

    // A negative height is the em size, a positive one the cell height.
    long height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    long ppem = height > 0 ? mulDiv(upem, height, winAscent + winDescent) : -height;
    ppem = std::clamp(ppem, 1L, 65535L);
    f->ppem_ = int(ppem);
    FT_Set_Pixel_Sizes(ft, 0, FT_UInt(ppem));

    long yScale = ft->size->metrics.y_scale;
    auto scaleY = [&](long v) { return int((mulFix(v, yScale) + 32) >> 6); };
    FontMetrics& m = f->metrics_;
    // The cell from the Windows ascent and descent scaled to whole pixels.
    long emScale = mulDiv(ppem, 1 << 16, upem);
    m.ascent = int(mulFix(winAscent, emScale));
    m.descent = int(mulFix(winDescent, emScale));
    m.height = m.ascent + m.descent;
    if (hhea) {
        long gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
        m.externalLeading = std::max(0, scaleY(gap));
    }
    m.aveCharWidth = os2 ? int(mulFix(os2->xAvgCharWidth, emScale)) : 0;
    if (m.aveCharWidth == 0) m.aveCharWidth = 1;

    // Drawing has a face of its own: cairo sizes the face it draws with.
    errno = 0;
    if (FT_Error e = FT_New_Face(lib, file.c_str(), index, &f->drawFace_); e != 0) {
        f->drawFace_ = nullptr;
        if (outOfMemory(e, file)) throw std::bad_alloc();
        return nullptr;
    }
    f->cairoFace_ = cairo_ft_font_face_create_for_ft_face(f->drawFace_, 0);
    if (cairo_font_face_status(f->cairoFace_) == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
    return f;
}

GdiFont::~GdiFont() {
    if (cairoFace_) cairo_font_face_destroy(cairoFace_);
    if (drawFace_) FT_Done_Face(drawFace_);
    if (face_) FT_Done_Face(face_);
}

const GdiFont::Cached& GdiFont::glyph(uint8_t ch) {
    Cached& c = cache_[ch];
    if (c.advance >= 0) return c;
    // A tab or other control character in a name is a blank, not the
    // missing-glyph box.
    const uint8_t shown = ch < 0x20 || ch == 0x7F ? uint8_t(' ') : ch;
    c.index = FT_Get_Char_Index(face_, unicodeFromCp1252(shown));
    c.advance = 0;
    if (FT_Load_Glyph(face_, FT_UInt(c.index), FT_LOAD_DEFAULT | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH) == 0)
        c.advance = int((face_->glyph->metrics.horiAdvance + 63) >> 6);
    return c;
}

int GdiFont::width(std::string_view text) {
    int w = 0;
    for (char ch : text) w += glyph(uint8_t(ch)).advance;
    return w;
}

std::vector<GdiFont::Glyph> GdiFont::layout(std::string_view text) {
    std::vector<Glyph> out;
    out.reserve(text.size());
    int x = 0;
    for (char ch : text) {
        const Cached& g = glyph(uint8_t(ch));
        out.push_back({g.index, x});
        x += g.advance;
    }
    return out;
}

}  // namespace kh::cli
