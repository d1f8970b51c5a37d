// The whole tree chart as one picture, as the tree window draws it: for
// the chart command and the web site.
#pragma once
#include <string>

#include "cli/cairo/render_options.h"
#include "core/tree/chart.h"

namespace kh::cli {

// The tree window's spacing from the session's fonts.
TreeChart treeChart(RenderSession& s);
// The SVG document of every placed box with its margin; afterwards t.view
// holds the chart point at the picture's top left (iHScrollPos,
// iVScrollPos) and its size.
std::string chartSvg(RenderSession& s, TreeChart& t);

}  // namespace kh::cli
