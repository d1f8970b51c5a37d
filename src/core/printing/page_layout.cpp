/*
 * Turns the printer's reported resolution, the paper choice and the margins into the rectangles
 * the reports draw in, then projects the page size onto screen pixels. The millimetre scales are
 * set first because the small pages and the margins go through mmToPxX and mmToPxY. The two page
 * mark functions read the screen fields and give an empty result while the page size there is
 * still 0.
 */
#include "core/printing/page_layout.h"

namespace kh {

int16_t bPrtLayout(PageGeometry& g, const PrinterCaps& caps, const DeviceModeInfo* devMode, const PrintSettings& s,
                   int iScrDpiX, int iScrDpiY) {
    g.iPrtDpiX = caps.iDpiX;
    g.iPrtDpiY = caps.iDpiY;
    // A device that reports no size in millimetres keeps the old scale
    // rather than dividing by zero.
    if (caps.iVertSize > 0) g.fPrtPxPerMmY = double(caps.iVertRes) / caps.iVertSize;
    if (caps.iHorzSize > 0) g.fPrtPxPerMmX = double(caps.iHorzRes) / caps.iHorzSize;
    if (!devMode) return 0;

    g.iPrtHorzRes = caps.iHorzRes;
    g.iPrtVertRes = caps.iVertRes;
    g.iPaperSize = devMode->iPaperSize;
    Rect f{0, 0, caps.iHorzRes, caps.iVertRes};
    g.bPrtFrameRule = false;
    auto smallPage = [&](int wMm, int hMm) {
        f.left = g.mmToPxX(5);
        f.right = f.left + g.mmToPxX(wMm);
        f.top = g.mmToPxY(10);
        f.bottom = f.top + g.mmToPxY(hMm);
        g.bPrtFrameRule = true;
    };
    if (s.iPageType == 1) {
        smallPage(110, 180);
    } else if (s.iPageType == 2) {
        // Only smallPage turns the frame rule on, so the half sheet keeps the full printable
        // height and gets no dotted rule.
        if (devMode->iPaperSize == kPaperA4 && devMode->iOrientation == kOrientLandscape)
            f.right = caps.iHorzRes / 2;  // the left half of the sheet
        else
            smallPage(148, 210);
    }
    g.rcPrtFrame = f;
    g.rcPrtText.top = f.top + g.mmToPxY(s.iMarginTop);
    g.rcPrtText.left = f.left + g.mmToPxX(s.iMarginLeft);
    g.rcPrtText.bottom = f.bottom - g.mmToPxY(s.iMarginBottom);
    g.rcPrtText.right = f.right - g.mmToPxX(s.iMarginRight);

    g.iScrDpiX = iScrDpiX;
    g.iScrDpiY = iScrDpiY;
    // Pixels divided by the resolution are inches: 4800 printer pixels at 600 dpi are 8 inches, or
    // 768 pixels on a 96 dpi screen.
    if (g.iPrtDpiX > 0 && g.iPrtDpiY > 0) {
        g.iScrPageTop = int(double(g.mmToPxY(s.iMarginTop)) / g.iPrtDpiY * iScrDpiY);
        g.iScrPageHt = int(double(caps.iVertRes) / g.iPrtDpiY * iScrDpiY);
        g.iScrPageLeft = int(double(g.mmToPxX(s.iMarginLeft)) / g.iPrtDpiX * iScrDpiX);
        g.iScrPageWd = int(double(caps.iHorzRes - g.mmToPxX(10)) / g.iPrtDpiX * iScrDpiX);
    }
    return 1;
}

static int floorMod(int a, int m) {
    // The C++ remainder takes the sign of a, so -30 over 100 gives -30 and becomes 70; m must be
    // positive.
    int r = a % m;
    return r < 0 ? r + m : r;
}

PageMarks pageMarksX(const PageGeometry& g, int iHScrollPos) {
    if (g.iScrPageWd <= 0) return {};
    return {g.iScrPageWd - floorMod(iHScrollPos, g.iScrPageWd) - g.iScrPageLeft, g.iScrPageWd};
}

PageMarks pageMarksY(const PageGeometry& g, int iVScrollPos, int iNameLineHt) {
    if (g.iScrPageHt <= 0) return {};
    return {g.iScrPageHt - floorMod(iVScrollPos, g.iScrPageHt) - iNameLineHt - g.iScrPageTop, g.iScrPageHt};
}

}  // namespace kh
