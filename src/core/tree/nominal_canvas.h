// Text measured without a display: Arial (regular or bold, at a pixel
// height) from its advance widths, for batch work that lays out a chart the
// way the program's window would with the same font at 96 dots per inch.
#pragma once
#include "core/data/data_file.h"
#include "core/port/canvas.h"
#include "core/tree/chart.h"

namespace kh {

class NominalTreeCanvas : public MeasureOnlyCanvas {
public:
    // The tree's name font: its character height in pixels, and bold or not.
    NominalTreeCanvas(int pixels, bool bold) : em_(pixels), bold_(bold) {}
    // Tree font one of a family (a height in logical units as the data file
    // holds it: negative the character height, positive the cell height).
    explicit NominalTreeCanvas(const LogFont& name);

    void selectFont(FontRole) override {}
    FontMetrics fontMetrics() override;
    TextSize textExtent(std::string_view text) override;

private:
    int em_;
    bool bold_;
};

// The tree window's spacing made with a family's tree fonts measured so.
TreeMetrics nominalTreeMetrics(const DataFileState& fonts);

}  // namespace kh
