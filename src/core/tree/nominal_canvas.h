// Text measured without a display: the default tree font (Arial,
// 13 pixels, as at 96 dots per inch) from its advance widths, for batch work
// that lays out a chart the way the program's window would.
#pragma once
#include "core/port/canvas.h"
#include "core/tree/chart.h"

namespace kh {

class NominalTreeCanvas : public Canvas {
public:
    void selectFont(FontRole) override {}
    FontMetrics fontMetrics() override;
    TextSize textExtent(std::string_view text) override;
    void textOut(int, int, std::string_view) override {}
    void selectPen(PenKind) override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override {}
    void rectangle(const Rect&) override {}
    bool rectVisible(const Rect&) override { return false; }
};

// The tree window's spacing made with those metrics (the date and detail
// lines in the default 10-pixel fonts).
TreeMetrics nominalTreeMetrics();

}  // namespace kh
