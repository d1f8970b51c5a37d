// The Canvas port writing an SVG picture: text as text (each character at
// the position the printer's font gives it, so the words stay searchable)
// and each line drawn from one move as one path.
#pragma once
#include <string>

#include "cli/cairo/cairo_canvas.h"

namespace kh::cli {

class SvgCanvas : public Canvas {
public:
    SvgCanvas(CanvasFonts& fonts, int width, int height);

    void selectFont(FontRole role) override { role_ = role; }
    FontMetrics fontMetrics() override;
    TextSize textExtent(std::string_view text) override;
    void textOut(int x, int y, std::string_view text) override;
    void selectPen(PenKind pen) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void rectangle(const Rect& r) override;
    bool rectVisible(const Rect& r) override;

    // The whole document.
    std::string finish();

private:
    GdiFont* font() const { return fonts_.byRole[size_t(role_)].get(); }
    void flush();
    CanvasFonts& fonts_;
    int width_, height_;
    FontRole role_ = FontRole::TreeName;
    PenKind pen_ = PenKind::Solid;
    Point at_;
    std::string path_;
    std::string body_;   // text and frames
    std::string lines_;  // paths
};

}  // namespace kh::cli
