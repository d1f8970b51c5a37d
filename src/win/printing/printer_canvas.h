// The canvas of a print job: the GDI canvas on the printer context with all
// the printer fonts by role, the transparent background and pictures.
#pragma once
#include <windows.h>

#include <array>
#include <memory>

#include "core/editing/picture.h"
#include "core/printing/reports.h"
#include "win/base/gdi_canvas.h"

namespace kh::win {

constexpr size_t kPrinterRoles = size_t(FontRole::ReportTitle) + 1;

class PrinterCanvas : public GdiCanvas {
public:
    // The fonts stay the caller's; the context's first font is selected
    // again when the canvas goes.
    PrinterCanvas(HDC dc, const std::array<HFONT, kPrinterRoles>& fonts, const Pens& pens);
    ~PrinterCanvas() override;

    void selectFont(FontRole role) override;
    // Each character stands where the measured extents put it: the printer
    // driver's own advances can add up wider than the context measures.
    void textOut(int x, int y, std::string_view text) override;
    void setTransparentBackground() override;
    bool drawPicture(const Rect& dest, const CanvasPicture& picture) override;

private:
    std::array<HFONT, kPrinterRoles> fonts_;
    HGDIOBJ firstFont_ = nullptr;
    HFONT current_ = nullptr;
};

// A picture file loaded with its palette, ready for the printer.
class WinPicture : public CanvasPicture {
public:
    WinPicture(std::unique_ptr<PictureBlock> block, HPALETTE palette) : block_(std::move(block)), palette_(palette) {}
    ~WinPicture() override;
    int width() const override;
    int height() const override;
    const PictureBlock& block() const { return *block_; }
    HPALETTE palette() const { return palette_; }

private:
    std::unique_ptr<PictureBlock> block_;
    HPALETTE palette_;
};

// The reports' picture loader: the file and its palette, or nothing.
class WinPictureLoader : public PictureLoader {
public:
    std::unique_ptr<CanvasPicture> load(const std::string& name) override;
};

}  // namespace kh::win
