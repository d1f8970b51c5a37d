/*
 * Draws text, lines, boxes and pictures through cairo in device pixels, and prepares the fonts and
 * pictures for it. Lines are gathered first: lineTo extends an open path, and flush strokes it
 * with the current pen. The other drawing calls, and those that change the pen or position,
 * therefore flush first, which keeps everything in the order it was drawn. Fonts are picked by
 * role from the set makeFonts built; where one is absent, measuring gives default values and text
 * is left out. Pictures go from the loader through readPicture and imageOf into a cairo surface.
 */
#include "cli/cairo/cairo_canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "cli/conventions.h"
#include "core/editing/picture.h"
#include "core/port/std_files.h"
#include "core/printing/print_job.h"

namespace kh::cli {

// A font that cannot be made leaves a null entry for its role and adds its name to missing; the
// other roles are still filled.
CanvasFonts makeFonts(const DataFileState& st, int iPrtDpiY, int iScrDpiY) {
    CanvasFonts f;
    auto make = [&](FontRole role, LogFont lf, const char* what) {
        f.byRole[size_t(role)] = GdiFont::create(lf);
        if (!f.byRole[size_t(role)]) f.missing += std::string(f.missing.empty() ? "" : ", ") + what;
    };
    // Works on a copy, so the family's own description keeps its screen height. A width of 0 lets
    // the width follow from the new height.
    auto scaled = [&](LogFont lf) {
        lf.lfHeight = int16_t(scaledFontHeight(lf.lfHeight, iPrtDpiY, iScrDpiY));
        lf.lfWidth = 0;
        return lf;
    };
    make(FontRole::TreeName, st.lfName, "name font");
    make(FontRole::TreeDate, st.lfDate, "date font");
    make(FontRole::TreeDetail, st.lfDetail, "detail font");
    make(FontRole::ReportName, scaled(st.lfName), "name font");
    make(FontRole::ReportDate, scaled(st.lfDate), "date font");
    make(FontRole::ReportDetail, scaled(st.lfDetail), "detail font");
    LogFont report = scaled(st.lfReport);
    make(FontRole::Report, report, "report font");
    // Heading and title start from the report font that is already scaled, so their heights must
    // not go through scaled again.
    LogFont head = report;
    head.lfHeight = int16_t(headFontHeight(report.lfHeight, iPrtDpiY));
    head.lfWeight = 700;
    make(FontRole::ReportBold, head, "report font");
    LogFont title = report;
    title.lfHeight = int16_t(titleFontHeight(report.lfHeight, iPrtDpiY));
    title.lfWeight = 700;
    make(FontRole::ReportTitle, title, "report font");
    return f;
}

// The picture owns its surface and gives up the reference here, so nobody else may destroy what
// image() returns.
CairoPicture::~CairoPicture() { cairo_surface_destroy(image_); }
int CairoPicture::width() const { return cairo_image_surface_get_width(image_); }
int CairoPicture::height() const { return cairo_image_surface_get_height(image_); }

namespace {

// The pixel rows of a bitmap (bottom up, padded to four bytes) as a cairo
// image.
cairo_surface_t* imageOf(const PictureBlock& b) {
    int w = b.width(), h = b.height(), bits = b.bitCount();
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return nullptr;
    }
    // Cairo requires this flush before its pixels are written directly, and
    // cairo_surface_mark_dirty afterwards.
    cairo_surface_flush(img);
    unsigned char* out = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    // Rows are padded to whole groups of 32 bits: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 gives 4 groups, so a row takes 16 bytes.
    size_t rowBytes = ((size_t(w) * bits + 31) / 32) * 4;
    const uint8_t* px = b.pixels();
    uint32_t colours = b.colourCount();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = px + size_t(h - 1 - y) * rowBytes;
        auto* dst = reinterpret_cast<uint32_t*>(out + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint8_t bl, g, r;
            if (bits == 24) {
                bl = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
            } else {
                // The leftmost pixel sits in the highest bits of a byte. At 1 bit, x = 10 reads
                // row[1] shifted right by 5; at 4 bits, an even x takes the upper half.
                uint32_t i = bits == 8   ? row[x]
                             : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                         : (row[x / 8] >> (7 - x % 8)) & 1;
                // A pixel may name a colour beyond the palette; it becomes black instead of
                // reading past the palette's end.
                const uint8_t* c = i < colours ? b.colour(i) : nullptr;
                bl = c ? c[0] : 0, g = c ? c[1] : 0, r = c ? c[2] : 0;
            }
            dst[x] = (uint32_t(r) << 16) | (uint32_t(g) << 8) | bl;
        }
    }
    cairo_surface_mark_dirty(img);
    return img;
}

}  // namespace

std::unique_ptr<CanvasPicture> CairoPictureLoader::load(const std::string& name) {
    namespace fs = std::filesystem;
    std::vector<std::string> tries;
    fs::path p = fs::u8path(name);
    if (p.has_parent_path()) {
        tries.push_back(name);
    } else {
        if (!dir_.empty()) tries.push_back((fs::u8path(dir_) / p).string());
        tries.push_back(name);
    }
    StdFileSystem files;
    for (const std::string& path : tries) {
        std::unique_ptr<File> file = files.openRead(path);
        if (!file) continue;
        // The first path that opens decides: if its content cannot be read, the search ends with a
        // warning and the next path is not tried.
        std::optional<PictureBlock> block = readPicture(*file);
        if (!block) {
            warn(command_, "the picture '" + name + "' cannot be read; the report goes on without it");
            return nullptr;
        }
        if (cairo_surface_t* img = imageOf(*block)) return std::make_unique<CairoPicture>(img);
        warn(command_, "the picture '" + name + "' cannot be read; the report goes on without it");
        return nullptr;
    }
    warn(command_, "the picture '" + name + "' is missing; the report goes on without it");
    return nullptr;
}

CairoCanvas::CairoCanvas(cairo_t* cr, CanvasFonts& fonts, Rect bounds) : cr_(cr), fonts_(fonts), bounds_(bounds) {}

void CairoCanvas::selectFont(FontRole role) { role_ = role; }

FontMetrics CairoCanvas::fontMetrics() {
    GdiFont* f = font();
    return f ? f->metrics() : FontMetrics{};
}

TextSize CairoCanvas::textExtent(std::string_view text) {
    GdiFont* f = font();
    if (!f) return {};
    return {f->width(text), f->metrics().height};
}

void CairoCanvas::textOut(int x, int y, std::string_view text) {
    flush();
    GdiFont* f = font();
    if (!f || text.empty()) return;
    // Text wholly off the page is left out, so that a page holds what it shows.
    const FontMetrics& m = f->metrics();
    // The box is a line height wider on each side, so glyphs that reach past their measured width
    // at the page edge are still drawn.
    if (!rectVisible(Rect{x - m.height, y, x + f->width(text) + m.height, y + m.height})) return;
    std::vector<GdiFont::Glyph> layout = f->layout(text);
    std::vector<cairo_glyph_t> glyphs(layout.size());
    // The y passed in is the top of the text, while cairo places glyphs by their baseline.
    double base = y + f->metrics().ascent;
    for (size_t i = 0; i < layout.size(); ++i) glyphs[i] = {layout[i].index, double(x + layout[i].x), base};
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_set_font_face(cr_, f->cairoFace());
    cairo_set_font_size(cr_, f->pixelSize());
    cairo_show_glyphs(cr_, glyphs.data(), int(glyphs.size()));
}

void CairoCanvas::selectPen(PenKind pen) {
    // The waiting path belongs to the old pen, and flush reads pen_, so it has to run before the
    // change.
    flush();
    pen_ = pen;
}

void CairoCanvas::moveTo(int x, int y) {
    flush();
    at_ = {x, y};
}

namespace {

// The part of the segment a-b inside r (parametric clipping); false when
// none of it is.
bool clipSegment(const Rect& r, double& ax, double& ay, double& bx, double& by) {
    // t0 and t1 bound the visible part as fractions of the segment. From x = -10 to 10 with the
    // left edge at 0, p is -20 and q is -10, so t0 becomes 0.5 and the start moves to x = 0.
    double t0 = 0, t1 = 1, dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - r.left, r.right - ax, ay - r.top, r.bottom - ay};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: it lies wholly outside when q is negative, and
        // otherwise the edge cuts nothing.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // The end is computed first because both formulas need the original start point.
    bx = ax + t1 * dx, by = ay + t1 * dy;
    ax = ax + t0 * dx, ay = ay + t0 * dy;
    return true;
}

}  // namespace

// A one-pixel pen as on the device, through the middle of the pixels. Only
// the part on the page goes into the path: a dotted line is drawn dot by
// dot, and a drop line may run over many pages.
void CairoCanvas::lineTo(int x, int y) {
    // The box takes in the whole segment, including parts clipped away below. The added 1 counts
    // the last pixel: a line from (10,5) to (20,5) covers 10 to 21 by 5 to 6, where without it the
    // height would be zero and flush would drop the line.
    pathBox_.left = std::min({pathBox_.left, x, at_.x});
    pathBox_.top = std::min({pathBox_.top, y, at_.y});
    pathBox_.right = std::max({pathBox_.right, x + 1, at_.x + 1});
    pathBox_.bottom = std::max({pathBox_.bottom, y + 1, at_.y + 1});
    double ax = at_.x + 0.5, ay = at_.y + 0.5, bx = x + 0.5, by = y + 0.5;
    const Rect page{bounds_.left - 2, bounds_.top - 2, bounds_.right + 2, bounds_.bottom + 2};
    // Moves on even when nothing of the segment shows, so the next one starts from the true end
    // point.
    at_ = {x, y};
    if (!clipSegment(page, ax, ay, bx, by)) return;
    if (!pathOpen_) {
        cairo_new_path(cr_);
        pathOpen_ = true;
        cairo_move_to(cr_, ax, ay);
    } else {
        double cx = 0, cy = 0;
        cairo_get_current_point(cr_, &cx, &cy);
        // Segments that meet stay joined in one run; after a part off the page a new run starts,
        // so no stray line links the two.
        if (cx != ax || cy != ay) cairo_move_to(cr_, ax, ay);
    }
    cairo_line_to(cr_, bx, by);
}

void CairoCanvas::flush() {
    if (!pathOpen_) return;
    pathOpen_ = false;
    Rect box = pathBox_;
    pathBox_ = kNoBox;
    if (!rectVisible(box)) {
        // Cairo's path outlives this call, so an unseen one must be cleared or it would join the
        // next stroke.
        cairo_new_path(cr_);
        return;
    }
    cairo_save(cr_);
    if (pen_ == PenKind::Background)
        cairo_set_source_rgb(cr_, 1, 1, 1);
    else
        cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_set_line_width(cr_, 1);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    if (pen_ == PenKind::Dotted) {
        const double dash[] = {1, 1};
        cairo_set_dash(cr_, dash, 2, 0);
    }
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

// Outline in the pen, inside filled white, as the default brush does.
void CairoCanvas::rectangle(const Rect& r) {
    flush();
    if (r.right <= r.left || r.bottom <= r.top) return;
    cairo_save(cr_);
    // Inset by half a pixel so the one-pixel outline stays inside r: for left 10 and right 20 it
    // runs from 10.5 to 19.5 and covers pixels 10 to 19.
    cairo_rectangle(cr_, r.left + 0.5, r.top + 0.5, r.width() - 1, r.height() - 1);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_fill_preserve(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_set_line_width(cr_, 1);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

bool CairoCanvas::rectVisible(const Rect& r) {
    // Edges that merely touch do not count as overlap, and an empty rectangle is not visible.
    return std::max(r.left, bounds_.left) < std::min(r.right, bounds_.right) &&
           std::max(r.top, bounds_.top) < std::min(r.bottom, bounds_.bottom);
}

bool CairoCanvas::drawPicture(const Rect& dest, const CanvasPicture& picture) {
    const auto* p = dynamic_cast<const CairoPicture*>(&picture);
    flush();
    if (!p || dest.width() <= 0 || dest.height() <= 0 || p->width() <= 0 || p->height() <= 0) return false;
    cairo_save(cr_);
    // The clip is set in page pixels before the scaling, and keeps the stretched picture inside
    // dest. An 80-pixel-wide picture in a dest 160 wide is then scaled by 2.
    cairo_rectangle(cr_, dest.left, dest.top, dest.width(), dest.height());
    cairo_clip(cr_);
    cairo_translate(cr_, dest.left, dest.top);
    cairo_scale(cr_, double(dest.width()) / p->width(), double(dest.height()) / p->height());
    cairo_set_source_surface(cr_, p->image(), 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
    return true;
}

}  // namespace kh::cli
