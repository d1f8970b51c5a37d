// The tree window: creation, sizing, painting with the grid and page marks,
// scrolling, and editing the chart with the mouse.
#include <algorithm>
#include <cstdlib>

#include "reslib/resource_ids.h"
#include "win/base/app_state.h"
#include "win/base/controls.h"
#include "win/base/tree_fonts.h"
#include "win/printing/printing.h"
#include "win/base/win_ports.h"
#include "win/base/gdi_canvas.h"
#include "win/tree/tree_procs.h"

namespace kh::win {

namespace {
// The mouse gesture in progress: leftDown fills it, mouseMove updates it and leftUp ends it. Its
// coordinates are client pixels, not chart positions, so they hold only while the view is not
// scrolled.
TreeMouse theMouse;
}  // namespace

const TreeMouse& treeMouse() { return theMouse; }

void repaintTree() {
    if (!gApp->hWndTree) return;
    InvalidateRect(gApp->hWndTree, nullptr, TRUE);
    UpdateWindow(gApp->hWndTree);
}

namespace {

HPEN penBackground = nullptr, penMark = nullptr, penDotted = nullptr, penSolid = nullptr;

bool menuChecked(int id) {
    return gApp && gApp->hMenu && (GetMenuState(gApp->hMenu, UINT(id), MF_BYCOMMAND) & MF_CHECKED);
}

Collection* family() { return gApp ? gApp->collection.get() : nullptr; }

// Names are measured in tree font one on the tree window.
void attachMeasureCanvas() {
    // A canvas already attached is left in place. size() and paint() both call this first, so a
    // family opened after the window was created still gets its canvas before it is drawn.
    if (Collection* c = family(); c && !c->treeCanvas) c->treeCanvas = &treeMeasureCanvas();
}

// The chart reads the snapping flag of the main window's menu command.
TreeChart& paintChart() {
    gApp->chart.settings.bSnapToGrid = gApp->snapToGrid;
    return gApp->chart;
}

void repaint(HWND hWnd) {
    InvalidateRect(hWnd, nullptr, TRUE);
    UpdateWindow(hWnd);
}

// ---- Creation, painting, scrolling ------------------------------------------

void create(HWND hWnd) {
    RECT rc{};
    GetClientRect(hWnd, &rc);
    // The window's extra bytes keep the last client size, width at offset 0 and height at 2, for
    // size() to compare with the new one. The window class must reserve at least four bytes for
    // them.
    SetWindowWord(hWnd, 0, WORD(rc.right));
    SetWindowWord(hWnd, 2, WORD(rc.bottom));
    TreeView& v = gApp->chart.view;
    v.iHScrollPos = v.iVScrollPos = 0;
    SetScrollRange(hWnd, SB_HORZ, 0, v.iHScrollMax, FALSE);
    SetScrollRange(hWnd, SB_VERT, 0, v.iVScrollMax, FALSE);
    makeTreeFonts();
    HDC dc = GetDC(hWnd);
    // Drawing over an underline or an outline with this pen rubs it out; leftDown and leftUp rely
    // on that.
    penBackground = CreatePen(PS_SOLID, 1, GetBkColor(dc));
    ReleaseDC(hWnd, dc);
    penMark = CreatePen(PS_DOT, 1, RGB(5, 0, 0));
    penDotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    penSolid = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    // The default printer's page, for the page marks.
    printerAtStartup();
}

void destroy() {
    for (HPEN* p : {&penBackground, &penMark, &penDotted, &penSolid}) {
        if (*p) DeleteObject(*p);
        *p = nullptr;
    }
    for (HFONT* f : {&gApp->hFontName, &gApp->hFontDate, &gApp->hFontDetail}) {
        if (*f) DeleteObject(*f);
        *f = nullptr;
    }
    // The family can outlive the window, so it must not keep the window's canvas. A canvas
    // attached from elsewhere is left alone.
    if (Collection* c = family(); c && c->treeCanvas == &treeMeasureCanvas()) c->treeCanvas = nullptr;
}

void size(HWND hWnd, WPARAM type, LPARAM lParam) {
    if (type != SIZE_RESTORED) return;
    attachMeasureCanvas();
    const int oldW = short(GetWindowWord(hWnd, 0)), oldH = short(GetWindowWord(hWnd, 2));
    const int newW = LOWORD(lParam), newH = HIWORD(lParam);
    TreeView& v = gApp->chart.view;
    v.iHScrollPos = GetScrollPos(hWnd, SB_HORZ);
    v.iVScrollPos = GetScrollPos(hWnd, SB_VERT);
    int dx = std::max(0, newW - oldW);
    if (dx > 0) dx = dx + v.iHScrollPos - v.iHScrollMax;
    int dy = std::max(0, newH - oldH);
    if (dy > 0) dy = dy + v.iVScrollPos - v.iVScrollMax;
    ScrollWindow(hWnd, -dx, -dy, nullptr, nullptr);
    SetWindowWord(hWnd, 0, WORD(newW));
    SetWindowWord(hWnd, 2, WORD(newH));
    v.iClientWidth = newW;
    v.iClientHeight = newH;
}

// Grid or page marks, drawn by inverting the screen.
void drawMarks(HWND hWnd, HDC dc) {
    const TreeView& v = gApp->chart.view;
    const TreeMetrics& m = gApp->chart.metrics;
    int stepX = 0, stepY = 0, firstX = 0, firstY = 0;
    if (menuChecked(IDM_SHOWGRID)) {
        stepX = m.iGridStepX;
        stepY = m.iGridStepY;
        // A step of 0 would divide by zero below, and a step that does not advance would keep the
        // loops from ending.
        if (stepX <= 0 || stepY <= 0) return;
        // The first grid line to the right of the view's left edge. With a step of 20 and a scroll
        // position of 50 it is 20 - 10 = 10, which is chart position 60. At position 0 it is 20,
        // so the chart's own edge gets no line.
        firstX = stepX - v.iHScrollPos % stepX;
        firstY = stepY - v.iVScrollPos % stepY;
    } else if (menuChecked(IDM_SHOWPAGES)) {
        const PageMarks px = pageMarksX(printerGeometry(), v.iHScrollPos);
        const PageMarks py = pageMarksY(printerGeometry(), v.iVScrollPos, m.iNameLineHt);
        // Without printer data there is no page to mark.
        if (!px.any() || !py.any()) return;
        stepX = px.step;
        stepY = py.step;
        firstX = px.first;
        firstY = py.first;
    } else {
        return;
    }
    RECT wr{};
    GetWindowRect(hWnd, &wr);
    const int R = wr.right, B = wr.bottom;
    HGDIOBJ oldPen = SelectObject(dc, penMark);
    int oldRop = SetROP2(dc, R2_NOT);
    for (int x = firstX; x < v.iHScrollPos + R; x += stepX) {
        if (x == 0 && v.iHScrollPos == 0) continue;
        MoveToEx(dc, x, 0, nullptr);
        LineTo(dc, x, B);
    }
    for (int y = firstY; y < v.iVScrollPos + B; y += stepY) {
        if (y == 0 && v.iVScrollPos == 0) continue;
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, R, y);
    }
    SetROP2(dc, oldRop);
    SelectObject(dc, oldPen);
}

void paint(HWND hWnd) {
    attachMeasureCanvas();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    SetBkMode(dc, TRANSPARENT);
    // While the program is busy, as when chooseFont replaces the fonts, nothing is drawn.
    // BeginPaint and EndPaint still run, because they validate the window; without them WM_PAINT
    // would keep coming.
    if (!gApp->bBusy) {
        drawMarks(hWnd, dc);
        if (Collection* c = family()) {
            GdiCanvas canvas(dc, treeFonts(), treePens());
            dropline(*c, gApp->chart, canvas, dateSettings(), strings());
        }
    }
    EndPaint(hWnd, &ps);
}

void scroll(HWND hWnd, int bar, WPARAM wParam) {
    TreeView& v = gApp->chart.view;
    const bool horz = bar == SB_HORZ;
    const int pitch = gApp->chart.metrics.iRowPitch;
    const int cur = GetScrollPos(hWnd, bar);
    int pos = cur;
    // The codes for left and right have the same values as those for up and down, so one switch
    // serves both bars. Codes not listed, such as thumb tracking, change nothing: the view follows
    // the thumb once it is released.
    switch (LOWORD(wParam)) {
        case SB_LINEUP: pos -= horz ? 20 : pitch; break;
        case SB_LINEDOWN: pos += horz ? 20 : pitch; break;
        case SB_PAGEUP: pos -= horz ? 100 : 5 * pitch; break;
        case SB_PAGEDOWN: pos += horz ? 100 : 5 * pitch; break;
        case SB_THUMBPOSITION: pos = HIWORD(wParam); break;
        default: return;
    }
    // The inner max keeps the upper bound from falling below 0, as std::clamp requires. A line up
    // from 30 with a pitch of 80 gives -50, which becomes 0.
    pos = std::clamp(pos, 0, std::max(0, horz ? v.iHScrollMax : v.iVScrollMax));
    (horz ? v.iHScrollPos : v.iVScrollPos) = pos;
    if (pos == cur) return;
    SetScrollPos(hWnd, bar, pos, TRUE);
    // The pixels already there are shifted and only the uncovered strip is painted anew. Going
    // from 40 to 60 shifts them by 40 - 60 = -20, that is, to the left.
    ScrollWindow(hWnd, horz ? cur - pos : 0, horz ? 0 : cur - pos, nullptr, nullptr);
    UpdateWindow(hWnd);
}

// ---- Mouse ------------------------------------------------------------------

Point pointOf(LPARAM lParam) { return {short(LOWORD(lParam)), short(HIWORD(lParam))}; }

// A selection drawn upward or leftward counts as the same rectangle drawn
// the usual way.
Rect normalised(const Rect& r) {
    // While a selection is being drawn, left and top stay at the starting corner and right and
    // bottom follow the pointer, so {50, 40, 10, 20} can occur. It becomes {10, 20, 50, 40} here.
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Inverting twice restores the screen, so the second call must get exactly the rectangle of the
// first. That is why mouseMove calls this both before and after it changes the selection.
void invertSelection(HDC dc, const Rect& r) {
    HGDIOBJ oldPen = SelectObject(dc, penDotted);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    int oldRop = SetROP2(dc, R2_NOT);
    POINT pts[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    Polyline(dc, pts, 5);
    SetROP2(dc, oldRop);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

// A frame one pixel outside the box, in whatever pen the caller has selected. A box of 80 by 30 at
// (100, 50) fills 100 to 179 and 50 to 79; its frame runs along 99 and 180, 49 and 80.
void outline(HDC dc, Point at) {
    const TreeMouse& m = theMouse;
    POINT pts[5] = {{at.x - 1, at.y - 1},
                    {at.x + m.outlineWidth, at.y - 1},
                    {at.x + m.outlineWidth, at.y + m.outlineHeight},
                    {at.x - 1, at.y + m.outlineHeight},
                    {at.x - 1, at.y - 1}};
    Polyline(dc, pts, 5);
}

void invertOutline(HDC dc, Point at) {
    int oldRop = SetROP2(dc, R2_NOT);
    outline(dc, at);
    SetROP2(dc, oldRop);
}

template <class F>
void withDc(HWND hWnd, F f) {
    HDC dc = GetDC(hWnd);
    f(dc);
    ReleaseDC(hWnd, dc);
}

// The current person's underline, width pixels long, with the pen selected
// in dc (the background pen rubs it out).
void underlineCurrent(HDC dc, const Collection& c, int width) {
    if (!c.validId(c.iCurrent)) return;
    const PersonTableEntry& e = c.entry(c.iCurrent);
    const TreeView& v = gApp->chart.view;
    const int left = e.iPosX - v.iHScrollPos, bottom = e.iPosY - v.iVScrollPos + e.iBoxHeight;
    MoveToEx(dc, left, bottom, nullptr);
    LineTo(dc, left + width - 1, bottom);
}

// A press moves or dismisses an existing selection, starts a new one on empty ground, or starts
// dragging the person hit. The existing selection is dealt with first: a press outside it
// dismisses it and starts nothing else, even over a person.
void leftDown(HWND hWnd, LPARAM lParam) {
    hidePersonList();
    Collection* c = family();
    if (!c || c->iMaxId == 0) return;
    TreeMouse& m = theMouse;
    const Point p = pointOf(lParam);
    const TreeView& v = gApp->chart.view;
    // The old underline goes first, because underlineCurrent finds the person through iCurrent,
    // which is cleared below.
    if (c->validId(c->iCurrent)) {
        withDc(hWnd, [&](HDC dc) {
            HGDIOBJ old = SelectObject(dc, penBackground);
            SetROP2(dc, R2_COPYPEN);
            underlineCurrent(dc, *c, c->entry(c->iCurrent).iBoxWidth);
            SelectObject(dc, old);
        });
    }
    c->iCurrent = 0;
    if (m.selectionPresent) {
        if (pointInRect(normalised(m.selection), p)) {
            m.previousPointer = p;
            m.movingSelection = true;
            SetCapture(hWnd);
        } else {
            withDc(hWnd, [&](HDC dc) { invertSelection(dc, m.selection); });
            m.selecting = m.selectionPresent = m.movingSelection = false;
        }
        return;
    }
    const int hit = hitTest(*c, v, p);
    if (hit == 0) {
        setcurid(*c, windowUi(), 0);
        m.selection = m.startSelection = {p.x, p.y, p.x, p.y};
        m.selecting = true;
        SetCapture(hWnd);
        return;
    }
    setcurid(*c, windowUi(), hit);
    const DragStart d = beginDrag(*c, paintChart(), hit, p);
    m.head = d.head;
    m.clickedNameWidth = d.clickedNameWidth;
    // startPos stays put so that leftUp can tell a click from a drag. previousOutline is the frame
    // now on the screen, and outlinePos is where the group would be dropped.
    m.outlinePos = m.previousOutline = m.startPos = {d.outline.left, d.outline.top};
    m.outlineWidth = d.outline.width();
    m.outlineHeight = d.outline.height();
    m.grab = d.grab;
    m.dragging = true;
    withDc(hWnd, [&](HDC dc) { outline(dc, m.outlinePos); });
    SetCapture(hWnd);
}

void mouseMove(HWND hWnd, LPARAM lParam) {
    if (gApp->hCurCurrent) SetCursor(gApp->hCurCurrent);
    TreeMouse& m = theMouse;
    const Point p = pointOf(lParam);
    if (m.dragging) {
        const Point at{p.x - m.grab.x, p.y - m.grab.y};
        if (at.x == m.previousOutline.x && at.y == m.previousOutline.y) return;
        withDc(hWnd, [&](HDC dc) {
            invertOutline(dc, m.previousOutline);
            invertOutline(dc, at);
        });
        m.previousOutline = m.outlinePos = at;
        // Set here because the drop in leftUp does not set it.
        gApp->modified = true;
    } else if (m.selecting) {
        withDc(hWnd, [&](HDC dc) {
            invertSelection(dc, m.selection);
            m.selection.right = p.x;
            m.selection.bottom = p.y;
            invertSelection(dc, m.selection);
        });
    } else if (m.movingSelection) {
        withDc(hWnd, [&](HDC dc) {
            invertSelection(dc, m.selection);
            const int dx = p.x - m.previousPointer.x, dy = p.y - m.previousPointer.y;
            m.selection = {m.selection.left + dx, m.selection.top + dy, m.selection.right + dx,
                           m.selection.bottom + dy};
            m.previousPointer = p;
            invertSelection(dc, m.selection);
        });
    }
}

void leftUp(HWND hWnd) {
    TreeMouse& m = theMouse;
    Collection* c = family();
    if (m.selecting) {
        ReleaseCapture();
        // Both sides must be this small to count as a mere click: a rectangle of 2 by 10 pixels
        // stays a selection. The sides are negative when it was drawn leftward or upward, hence
        // abs.
        if (std::abs(m.selection.width()) <= 3 && std::abs(m.selection.height()) <= 3) {
            withDc(hWnd, [&](HDC dc) { invertSelection(dc, m.selection); });
            m.selectionPresent = false;
        } else {
            m.selectionPresent = true;
        }
        m.startSelection = m.selection;
        m.selecting = m.movingSelection = false;
    } else if (m.movingSelection) {
        withDc(hWnd, [&](HDC dc) { invertSelection(dc, m.selection); });
        m.selecting = m.selectionPresent = m.movingSelection = false;
        ReleaseCapture();
        // A selection without width or height, such as one of 0 by 10 that passed the click test,
        // moves nothing.
        if (!c || m.selection.width() == 0 || m.selection.height() == 0) return;
        // moveSelection gets the rectangle as it was before the move, and the shift: a left edge
        // that went from 100 to 140 gives dx = 40.
        const int dx = m.selection.left - m.startSelection.left, dy = m.selection.top - m.startSelection.top;
        if (moveSelection(*c, paintChart(), normalised(m.startSelection), dx, dy)) gApp->modified = true;
        applyScrollBars();
        repaint(hWnd);
    } else if (m.dragging) {
        m.dragging = false;
        ReleaseCapture();
        if (!c) return;
        // The outline is where it started, so this was a click: the frame is rubbed out and the
        // underline drawn without repainting the window.
        if (m.outlinePos.x == m.startPos.x && m.outlinePos.y == m.startPos.y) {
            withDc(hWnd, [&](HDC dc) {
                HGDIOBJ old = SelectObject(dc, penBackground);
                SetROP2(dc, R2_COPYPEN);
                outline(dc, m.outlinePos);
                SelectObject(dc, old);
                // Lines that cross the bottom side come back from the row below.
                const int y = m.outlinePos.y + m.outlineHeight;
                for (int x = m.outlinePos.x - 1; x <= m.outlinePos.x + m.outlineWidth; ++x)
                    SetPixel(dc, x, y, GetPixel(dc, x, y + 1));
                // The DC has its default pen back by now, so this draws the line instead of
                // rubbing it out.
                underlineCurrent(dc, *c, m.clickedNameWidth);
            });
        } else {
            dropGroup(*c, paintChart(), m.head, m.outlinePos);
            applyScrollBars();
            repaint(hWnd);
        }
    }
}

// At least one of the four latched toolbar buttons must be down, otherwise a right click does
// nothing. The repaint follows even when editSpace changed nothing, but only a change marks the
// family as modified.
void rightDown(HWND hWnd, LPARAM lParam) {
    SpaceButtons b;
    b.inh = buttonLatch(ID_BTN_INH) == 1;
    b.deh = buttonLatch(ID_BTN_DEH) == 1;
    b.inv = buttonLatch(ID_BTN_INV) == 1;
    b.dev = buttonLatch(ID_BTN_DEV) == 1;
    Collection* c = family();
    if (!b.any() || !c) return;
    if (editSpace(*c, paintChart(), pointOf(lParam), b)) gApp->modified = true;
    applyScrollBars();
    repaint(hWnd);
}

}  // namespace

GdiCanvas::Pens treePens() { return {penSolid, penDotted, penBackground}; }

void resetTreeMouse() { theMouse = TreeMouse{}; }

LRESULT CALLBACK DISPPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!gApp) return DefWindowProcA(hWnd, msg, wParam, lParam);
    switch (msg) {
        case WM_CREATE: create(hWnd); return 0;
        case WM_DESTROY: destroy(); return 0;
        case WM_SIZE: size(hWnd, wParam, lParam); return 0;
        case WM_PAINT: paint(hWnd); return 0;
        case WM_HSCROLL: scroll(hWnd, SB_HORZ, wParam); return 0;
        case WM_VSCROLL: scroll(hWnd, SB_VERT, wParam); return 0;
        case WM_MOUSEMOVE: mouseMove(hWnd, lParam); return 0;
        case WM_LBUTTONDOWN: leftDown(hWnd, lParam); return 0;
        case WM_LBUTTONUP: leftUp(hWnd); return 0;
        case WM_LBUTTONDBLCLK:
            // The first click of the pair has already been through leftDown, which sets the
            // current person; 0 means there is nobody to edit. Posting lets this message finish
            // before the command runs.
            if (Collection* c = family(); c && c->iCurrent != 0)
                PostMessageA(gApp->hWndMain, WM_COMMAND, IDM_EDITPERSON, 0);
            return 0;
        case WM_RBUTTONDOWN: rightDown(hWnd, lParam); return 0;
        case WM_PALETTECHANGED:
            if (HWND(wParam) != hWnd) InvalidateRect(hWnd, nullptr, TRUE);
            return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace kh::win
