/*
 * Draws the reports' text and pictures on a printer's device context. Font changes go through one
 * selector, which remembers the font first found in the context; the destructor puts that font
 * back, so the canvas must go while the context still exists. Pictures come from the loader with a
 * palette that they own and delete.
 */
#include "win/printing/printer_canvas.h"

#include <climits>
#include <vector>

#include "win/base/picture_win.h"

namespace kh::win {

PrinterCanvas::PrinterCanvas(HDC dc, const std::array<HFONT, kPrinterRoles>& fonts, const Pens& pens)
    : GdiCanvas(dc, {}, pens), fonts_(fonts) {}

PrinterCanvas::~PrinterCanvas() {
    if (firstFont_) SelectObject(dc(), firstFont_);
}

// The GDI canvas's own table ends before the title font, so the printer
// canvas keeps all roles itself.
void PrinterCanvas::selectFont(FontRole role) {
    HFONT f = size_t(role) < fonts_.size() ? fonts_[size_t(role)] : nullptr;
    if (!f) f = HFONT(GetStockObject(SYSTEM_FONT));
    if (f == current_) return;
    HGDIOBJ old = SelectObject(dc(), f);
    if (!firstFont_) firstFont_ = old;
    current_ = f;
}

void PrinterCanvas::textOut(int x, int y, std::string_view text) {
    const int n = int(text.size());
    std::vector<INT> ends(size_t(n) + 1, 0), dx(size_t(n) + 1, 0);
    SIZE total{};
    int fit = 0;
    // Empty text and a failed measurement both fall back to the plain GDI output.
    if (n == 0 || !GetTextExtentExPointA(dc(), text.data(), n, INT_MAX, &fit, ends.data(), &total)) {
        GdiCanvas::textOut(x, y, text);
        return;
    }
    // Turns running extents into single advances: ends of 10, 25 and 32 become 10, 15 and 7.
    for (int i = 0; i < n; ++i) dx[size_t(i)] = ends[size_t(i)] - (i ? ends[size_t(i - 1)] : 0);
    ExtTextOutA(dc(), x, y, 0, nullptr, text.data(), UINT(n), dx.data());
}

void PrinterCanvas::setTransparentBackground() { SetBkMode(dc(), TRANSPARENT); }

bool PrinterCanvas::drawPicture(const Rect& dest, const CanvasPicture& picture) {
    const auto* p = dynamic_cast<const WinPicture*>(&picture);
    // Only pictures made by WinPictureLoader carry the block and palette needed here; another kind
    // is refused with false.
    if (!p) return false;
    RECT d{dest.left, dest.top, dest.right, dest.bottom};
    RECT src{0, 0, p->width(), p->height()};
    return DrawPicture(dc(), d, p->block(), src, p->palette()) != 0;
}

WinPicture::~WinPicture() {
    if (palette_) DeleteObject(palette_);
}
int WinPicture::width() const { return PictureWidth(*block_); }
int WinPicture::height() const { return PictureHeight(*block_); }

std::unique_ptr<CanvasPicture> WinPictureLoader::load(const std::string& name) {
    std::unique_ptr<PictureBlock> block = LoadPicture(name);
    if (!block) return nullptr;
    HPALETTE palette = PicturePalette(*block);
    if (!palette) return nullptr;
    return std::make_unique<WinPicture>(std::move(block), palette);
}

}  // namespace kh::win
