// The Canvas port on cairo for the command line: the chart and the reports
// drawn into PDF, SVG or PNG with fonts that measure as the printer's do.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "cli/cairo/gdi_font.h"
#include "core/data/data_file.h"
#include "core/port/canvas.h"
#include "core/printing/reports.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace kh::cli {

constexpr size_t kFontRoles = size_t(FontRole::ReportTitle) + 1;

// The fonts of every role, made from the family's four font descriptions:
// the tree fonts as they are, the printer fonts scaled from the screen's
// resolution to the printer's as the print job makes them.
struct CanvasFonts {
    std::array<std::unique_ptr<GdiFont>, kFontRoles> byRole;
    // The roles whose face could not be loaded, "" when all were.
    std::string missing;
};
CanvasFonts makeFonts(const DataFileState& fonts, int iPrtDpiY, int iScrDpiY);

// A picture file read for drawing, with the name it was found under.
class CairoPicture : public CanvasPicture {
public:
    explicit CairoPicture(cairo_surface_t* image) : image_(image) {}
    ~CairoPicture() override;
    int width() const override;
    int height() const override;
    cairo_surface_t* image() const { return image_; }

private:
    cairo_surface_t* image_;
};

// Reads picture files named in records: a bare name is looked for beside the
// family file, then in the current directory.
class CairoPictureLoader : public PictureLoader {
public:
    // A picture that is missing or unreadable is a warning of command.
    CairoPictureLoader(std::string familyDir, const char* command) : dir_(std::move(familyDir)), command_(command) {}
    std::unique_ptr<CanvasPicture> load(const std::string& name) override;

private:
    std::string dir_;
    const char* command_;
};

class CairoCanvas : public Canvas {
public:
    // Draws in device pixels into cr; bounds is the area that shows (the
    // page or the picture), for rectVisible.
    CairoCanvas(cairo_t* cr, CanvasFonts& fonts, Rect bounds);
    ~CairoCanvas() override { flush(); }

    void selectFont(FontRole role) override;
    FontMetrics fontMetrics() override;
    TextSize textExtent(std::string_view text) override;
    void textOut(int x, int y, std::string_view text) override;
    void selectPen(PenKind pen) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void rectangle(const Rect& r) override;
    bool rectVisible(const Rect& r) override;
    bool drawPicture(const Rect& dest, const CanvasPicture& picture) override;

    // Strokes the line drawn since the last move, so that a drop line with
    // its bends is one path.
    void flush();

private:
    GdiFont* font() const { return fonts_.byRole[size_t(role_)].get(); }
    cairo_t* cr_;
    CanvasFonts& fonts_;
    Rect bounds_;
    FontRole role_ = FontRole::Report;
    PenKind pen_ = PenKind::Solid;
    Point at_;
    bool pathOpen_ = false;
    static constexpr Rect kNoBox{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    Rect pathBox_ = kNoBox;  // what the open path covers
};

}  // namespace kh::cli
