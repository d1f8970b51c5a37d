// Page geometry of every printout: the page frame (the printable area or a
// small page inside it), the text area after the margins, and the scales
// between millimetres, printer pixels and screen pixels.
#pragma once
#include "core/port/canvas.h"
#include "core/printing/print_settings.h"

namespace kh {

// What the printer context reports about the device.
struct PrinterCaps {
    int iHorzRes = 0, iVertRes = 0;    // printable area in pixels
    int iHorzSize = 0, iVertSize = 0;  // the same in millimetres
    int iDpiX = 0, iDpiY = 0;          // pixels per logical inch
};

// The device-mode block's orientation and paper size.
struct DeviceModeInfo {
    int iOrientation = 1;  // 1 portrait, 2 landscape
    int iPaperSize = 0;
};
constexpr int kPaperA4 = 9, kPaperLetter = 1;
constexpr int kOrientPortrait = 1, kOrientLandscape = 2;

struct PageGeometry {
    int iPrtDpiX = 0, iPrtDpiY = 0;
    double fPrtPxPerMmX = 0, fPrtPxPerMmY = 0;
    Rect rcPrtFrame;
    bool bPrtFrameRule = false;
    Rect rcPrtText;
    int iPrtHorzRes = 0, iPrtVertRes = 0;
    int iPaperSize = 0;  // the device mode's, 0 while no printer is known
    int iScrDpiX = 0, iScrDpiY = 0;
    int iScrPageHt = 0, iScrPageWd = 0, iScrPageLeft = 0, iScrPageTop = 0;

    int mmToPxX(double mm) const { return int(mm * fPrtPxPerMmX); }
    int mmToPxY(double mm) const { return int(mm * fPrtPxPerMmY); }
};

// Computes the geometry for the printer; without a device-mode block only
// the resolutions are updated and the result is 0.
int16_t bPrtLayout(PageGeometry& g, const PrinterCaps& caps, const DeviceModeInfo* devMode, const PrintSettings& s,
                   int iScrDpiX, int iScrDpiY);

// First position of the tree window's page boundary marks along one axis:
// step − (scroll mod step) − offset. Nothing to draw (0 lines) while no
// printer page is known (step 0).
struct PageMarks {
    int first = 0, step = 0;
    bool any() const { return step > 0; }
};
PageMarks pageMarksX(const PageGeometry& g, int iHScrollPos);
PageMarks pageMarksY(const PageGeometry& g, int iVScrollPos, int iNameLineHt);

}  // namespace kh
