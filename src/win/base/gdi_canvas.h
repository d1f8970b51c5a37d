// The Canvas port over a device context (the tree window's, a memory bitmap
// or a printer): fonts by role, pens, text and lines.
#pragma once
#include <windows.h>

#include <array>

#include "core/port/canvas.h"

namespace kh::win {

class GdiCanvas : public Canvas {
public:
    static constexpr size_t kRoles = size_t(FontRole::ReportDetail) + 1;
    struct Pens {
        HPEN solid = nullptr, dotted = nullptr, background = nullptr;
    };
    // The fonts and pens stay owned by the caller; the selections are undone
    // when the canvas goes.
    GdiCanvas(HDC dc, const std::array<HFONT, kRoles>& fonts, const Pens& pens);
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    void selectFont(FontRole role) override;
    FontMetrics fontMetrics() override;
    TextSize textExtent(std::string_view text) override;
    void textOut(int x, int y, std::string_view text) override;
    void selectPen(PenKind pen) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void rectangle(const Rect& r) override;
    bool rectVisible(const Rect& r) override;

    HDC dc() const { return dc_; }

private:
    HDC dc_;
    std::array<HFONT, kRoles> fonts_;
    Pens pens_;
    HGDIOBJ oldFont_ = nullptr, oldPen_ = nullptr;
    HFONT current_ = nullptr;
};

// The tree window's three fonts by role, and the pens it made.
std::array<HFONT, GdiCanvas::kRoles> treeFonts();
GdiCanvas::Pens treePens();

// Measures names in tree font one on a context of the tree window, for
// getnamext (the collection's treeCanvas). Drawing calls do nothing.
Canvas& treeMeasureCanvas();
// Takes the tree font it keeps selected out of its context: call before a
// tree font is deleted.
void releaseTreeMeasureFont();

}  // namespace kh::win
