/*
 * Two canvases over GDI. GdiCanvas draws with the caller's fonts and pens on the caller's context
 * and undoes its selections when it is destroyed. The measuring canvas is one shared object with a
 * memory context of its own; it looks the tree font up again at every measurement, so a font
 * replaced in gApp is picked up without a call. A tree font may be deleted only after
 * releaseTreeMeasureFont has taken it out of that context.
 */
#include "win/base/gdi_canvas.h"

#include "win/base/app_state.h"

namespace kh::win {

GdiCanvas::GdiCanvas(HDC dc, const std::array<HFONT, kRoles>& fonts, const Pens& pens)
    : dc_(dc), fonts_(fonts), pens_(pens) {}

// The context must outlive the canvas. Once the objects found at the start are back, the caller
// can delete its fonts and pens.
GdiCanvas::~GdiCanvas() {
    if (oldFont_) SelectObject(dc_, oldFont_);
    if (oldPen_) SelectObject(dc_, oldPen_);
}

void GdiCanvas::selectFont(FontRole role) {
    // Roles this canvas has no font for draw in the system font.
    HFONT f = size_t(role) < fonts_.size() ? fonts_[size_t(role)] : nullptr;
    if (!f) f = HFONT(GetStockObject(SYSTEM_FONT));
    if (f == current_) return;
    HGDIOBJ old = SelectObject(dc_, f);
    // Only the first font displaced is kept: it is the context's own, while later ones are this
    // canvas's selections.
    if (!oldFont_) oldFont_ = old;
    current_ = f;
}

FontMetrics GdiCanvas::fontMetrics() {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc_, &tm);
    return {int(tm.tmHeight), int(tm.tmAscent), int(tm.tmDescent), int(tm.tmExternalLeading), int(tm.tmAveCharWidth)};
}

TextSize GdiCanvas::textExtent(std::string_view text) {
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc_, text.data(), int(text.size()), &s);
    return {int(s.cx), int(s.cy)};
}

void GdiCanvas::textOut(int x, int y, std::string_view text) { TextOutA(dc_, x, y, text.data(), int(text.size())); }

void GdiCanvas::selectPen(PenKind pen) {
    HPEN p = pen == PenKind::Solid ? pens_.solid : pen == PenKind::Dotted ? pens_.dotted : pens_.background;
    // A pen missing from Pens is drawn as a solid black line.
    if (!p) p = HPEN(GetStockObject(BLACK_PEN));
    HGDIOBJ old = SelectObject(dc_, p);
    if (!oldPen_) oldPen_ = old;
}

void GdiCanvas::moveTo(int x, int y) { MoveToEx(dc_, x, y, nullptr); }
void GdiCanvas::lineTo(int x, int y) { LineTo(dc_, x, y); }
void GdiCanvas::rectangle(const Rect& r) { Rectangle(dc_, r.left, r.top, r.right, r.bottom); }

bool GdiCanvas::rectVisible(const Rect& r) {
    RECT rc{r.left, r.top, r.right, r.bottom};
    return RectVisible(dc_, &rc) != FALSE;
}

std::array<HFONT, GdiCanvas::kRoles> treeFonts() {
    std::array<HFONT, GdiCanvas::kRoles> f{};
    // Without gApp all roles stay null, which both canvases turn into the system font.
    if (!gApp) return f;
    f[size_t(FontRole::TreeName)] = gApp->hFontName;
    f[size_t(FontRole::TreeDate)] = gApp->hFontDate;
    f[size_t(FontRole::TreeDetail)] = gApp->hFontDetail;
    return f;
}

namespace {

// A memory context on the screen keeps the tree font selected between calls:
// getting and releasing a window's context for every name costs far more
// than the measuring, and selecting the font again for every name costs as
// much again.
class MeasureCanvas : public MeasureOnlyCanvas {
public:
    ~MeasureCanvas() override {
        if (dc_) DeleteDC(dc_);
    }
    // Only notes the role; the font is selected by prepared() at the next measurement.
    void selectFont(FontRole role) override { role_ = role; }
    FontMetrics fontMetrics() override {
        HDC dc = prepared();
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        return {int(tm.tmHeight), int(tm.tmAscent), int(tm.tmDescent), int(tm.tmExternalLeading),
                int(tm.tmAveCharWidth)};
    }
    TextSize textExtent(std::string_view text) override {
        HDC dc = prepared();
        SIZE s{0, 0};
        GetTextExtentPoint32A(dc, text.data(), int(text.size()), &s);
        return {int(s.cx), int(s.cy)};
    }
    void release() {
        // GDI does not delete a font while a context holds it, so the stock font takes its place.
        if (dc_ && selected_) SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        // Forgetting the handle forces a new selection, even if a new font is given the same
        // handle value.
        selected_ = nullptr;
    }

private:
    HDC prepared() {
        // Made at the first measurement and kept until the canvas is destroyed at program end.
        if (!dc_) dc_ = CreateCompatibleDC(nullptr);
        HFONT font = treeFonts()[size_t(role_)];
        if (!font) font = HFONT(GetStockObject(SYSTEM_FONT));
        if (font != selected_) SelectObject(dc_, font);
        selected_ = font;
        return dc_;
    }
    HDC dc_ = nullptr;
    HFONT selected_ = nullptr;
    FontRole role_ = FontRole::TreeName;
};

}  // namespace

namespace {
MeasureCanvas& theMeasureCanvas() {
    static MeasureCanvas c;
    return c;
}
}  // namespace

Canvas& treeMeasureCanvas() { return theMeasureCanvas(); }

void releaseTreeMeasureFont() { theMeasureCanvas().release(); }

}  // namespace kh::win
