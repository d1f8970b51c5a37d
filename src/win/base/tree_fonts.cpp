#include "win/base/tree_fonts.h"

#include "win/base/app_state.h"
#include "win/base/gdi_canvas.h"
#include "win/base/log_font.h"
#include "win/base/win_ports.h"

namespace kh::win {

bool makeTreeFonts() {
    const LogFont* descs[] = {&gApp->fileState.lfName, &gApp->fileState.lfDate, &gApp->fileState.lfDetail};
    HFONT* fonts[] = {&gApp->hFontName, &gApp->hFontDate, &gApp->hFontDetail};
    int* heights[] = {&gApp->chart.metrics.iNameLineHt, &gApp->chart.metrics.iDateLineHt,
                      &gApp->chart.metrics.iDetailLineHt};
    // The name, date and detail font's message and the line it is reported with.
    const int codes[] = {IDS_TREEFONT1, IDS_TREEFONT2, IDS_TREEFONT3};
    const int lines[] = {84, 96, 105};
    HWND wnd = gApp->hWndTree ? gApp->hWndTree : gApp->hWndMain;
    // Widths measured in the old fonts are of no use any more.
    gApp->chart.texts.clear();
    for (int i = 0; i < 3; ++i) {
        LOGFONTA lf = toLogFontA(*descs[i]);
        HFONT font = CreateFontIndirectA(&lf);
        if (!font) {
            errors().FatalError(codes[i], "dispproc", lines[i], true);
            return false;
        }
        releaseTreeMeasureFont();
        if (*fonts[i]) DeleteObject(*fonts[i]);
        *fonts[i] = font;
        HDC dc = GetDC(wnd);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(wnd, dc);
        *heights[i] = int(tm.tmHeight);
        if (i == 0) {
            TreeMetrics& m = gApp->chart.metrics;
            m.iNameCharWidth = int(tm.tmAveCharWidth);
            m.iGridStepY = gApp->settings.iGridRows * int(tm.tmHeight);
            m.iGridStepX = gApp->settings.iGridCols * int(tm.tmAveCharWidth);
            m.iHGap = 5 * int(tm.tmAveCharWidth);
            m.iRowPitch = 5 * int(tm.tmHeight);
        }
    }
    return true;
}

void syncChartSettings() {
    TreeSettings& t = gApp->chart.settings;
    t.iBoxStyle = gApp->settings.iBoxStyle;
    t.bUser2On = gApp->settings.bUser2On;
    t.iBendPercent = gApp->settings.iBendPercent;
    t.iGridCols = gApp->settings.iGridCols;
    t.iGridRows = gApp->settings.iGridRows;
    if (gApp->collection) {
        gApp->collection->iMiddleMode = gApp->settings.iMiddleMode;
        gApp->collection->bShowId = gApp->settings.bShowId;
    }
}

void applyScrollBars() {
    if (!gApp->hWndTree) return;
    // A bar that appears or goes sizes the window, whose handler reads the
    // positions back from the bars: each bar gets its position with its
    // range, and the view keeps the positions it asked for.
    const TreeView v = gApp->chart.view;
    SetScrollRange(gApp->hWndTree, SB_HORZ, 0, v.iHScrollMax, FALSE);
    SetScrollPos(gApp->hWndTree, SB_HORZ, v.iHScrollPos, TRUE);
    SetScrollRange(gApp->hWndTree, SB_VERT, 0, v.iVScrollMax, FALSE);
    SetScrollPos(gApp->hWndTree, SB_VERT, v.iVScrollPos, TRUE);
    gApp->chart.view.iHScrollPos = GetScrollPos(gApp->hWndTree, SB_HORZ);
    gApp->chart.view.iVScrollPos = GetScrollPos(gApp->hWndTree, SB_VERT);
}

}  // namespace kh::win
