/*
 * Gathers drawing calls as SVG text in two buffers, one for text and frames and one for lines,
 * which finish joins into a document. Segments collect in path_ until a move, a pen change, text,
 * a frame or finish flushes them. Lines form the later group, so they are painted over text and
 * frames whatever the order of the calls. The fonts are held by reference and must outlive the
 * canvas.
 */
#include "cli/cairo/svg_canvas.h"

#include <algorithm>

#include "core/interchange/charset.h"

namespace kh::cli {

namespace {

// Windows-1252 text as UTF-8 with the XML specials escaped.
std::string xmlText(char ch) {
    switch (ch) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        default: break;
    }
    uint32_t cp = unicodeFromCp1252(uint8_t(ch));
    // XML 1.0 forbids most control characters; a blank still gives one character for the byte.
    if (cp < 0x20) return " ";
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else {
        // Three bytes are enough for this code page: byte 0x80, the euro sign, is U+20AC and
        // becomes E2 82 AC.
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

}  // namespace

SvgCanvas::SvgCanvas(CanvasFonts& fonts, int width, int height) : fonts_(fonts), width_(width), height_(height) {}

FontMetrics SvgCanvas::fontMetrics() {
    GdiFont* f = font();
    return f ? f->metrics() : FontMetrics{};
}

TextSize SvgCanvas::textExtent(std::string_view text) {
    GdiFont* f = font();
    return f ? TextSize{f->width(text), f->metrics().height} : TextSize{};
}

// The caller's y is the top of the line and SVG's is the baseline, so y 20 with an ascent of 12 is
// written as 32.
void SvgCanvas::textOut(int x, int y, std::string_view text) {
    flush();
    GdiFont* f = font();
    if (!f || text.empty()) return;
    std::string xs, chars;
    for (const GdiFont::Glyph& g : f->layout(text)) xs += (xs.empty() ? "" : " ") + std::to_string(x + g.x);
    for (char ch : text) chars += xmlText(ch);
    // Each glyph has its x, and runs of blanks are kept: "b.1850   d.1920"
    // stands as the tree window draws it.
    body_ += "<text xml:space=\"preserve\" x=\"" + xs + "\" y=\"" + std::to_string(y + f->metrics().ascent) +
             "\" font-family=\"" + cssFontFamily(f->faceName()) + "\" font-size=\"" + std::to_string(f->pixelSize()) +
             "\"" + (f->bold() ? " font-weight=\"bold\"" : "") + (f->italic() ? " font-style=\"italic\"" : "") + ">" +
             chars + "</text>\n";
}

void SvgCanvas::selectPen(PenKind pen) {
    // The waiting path belongs to the old pen, so it is written before pen_ changes.
    flush();
    pen_ = pen;
}

void SvgCanvas::moveTo(int x, int y) {
    flush();
    at_ = {x, y};
}

void SvgCanvas::lineTo(int x, int y) {
    // The half puts a stroke one unit wide on whole pixels: 10,20 to 30,20 gives M10.5 20.5 L30.5
    // 20.5.
    if (path_.empty()) path_ = "M" + std::to_string(at_.x) + ".5 " + std::to_string(at_.y) + ".5";
    path_ += " L" + std::to_string(x) + ".5 " + std::to_string(y) + ".5";
    at_ = {x, y};
}

void SvgCanvas::flush() {
    if (path_.empty()) return;
    const char* style = pen_ == PenKind::Dotted       ? " stroke-dasharray=\"1 1\""
                        : pen_ == PenKind::Background ? " stroke=\"white\""
                                                      : "";
    lines_ += "<path d=\"" + path_ + "\"" + style + "/>\n";
    path_.clear();
}

// Right and bottom are exclusive: left 10 and right 20 give x 10.5 and width 9, which inks pixels
// 10 to 19. The white fill covers text written earlier beneath it.
void SvgCanvas::rectangle(const Rect& r) {
    flush();
    body_ += "<rect x=\"" + std::to_string(r.left) + ".5\" y=\"" + std::to_string(r.top) + ".5\" width=\"" +
             std::to_string(std::max(0, r.width() - 1)) + "\" height=\"" + std::to_string(std::max(0, r.height() - 1)) +
             "\" fill=\"white\" stroke=\"black\"/>\n";
}

bool SvgCanvas::rectVisible(const Rect& r) {
    return std::max(r.left, 0) < std::min(r.right, width_) && std::max(r.top, 0) < std::min(r.bottom, height_);
}

std::string SvgCanvas::finish() {
    flush();
    std::string w = std::to_string(width_), h = std::to_string(height_);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
           "\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
           "<g fill=\"black\">\n" +
           body_ + "</g>\n<g fill=\"none\" stroke=\"black\" stroke-width=\"1\">\n" + lines_ + "</g>\n</svg>\n";
}

}  // namespace kh::cli
