// The chart commands of the main window: take off the chart, find, show
// pedigree and descendants, rearrange, the display toggles and the fonts.
#include <windows.h>
#include <commdlg.h>

#include <optional>

#include "core/editing/list_dialog.h"
#include "core/editing/list_items.h"
#include "core/shell/font_choice.h"
#include "core/shell/toolbar.h"
#include "reslib/resource_ids.h"
#include "win/base/dialog_util.h"
#include "win/printing/printing.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/base/log_font.h"
#include "win/base/services.h"
#include "win/base/settings_file.h"
#include "win/base/tree_fonts.h"
#include "win/base/win_ports.h"
#include "win/tree/tree_procs.h"
#include "core/shell/messages.h"

namespace kh::win {

namespace {

bool checked(int id) { return gApp->hMenu && (GetMenuState(gApp->hMenu, UINT(id), MF_BYCOMMAND) & MF_CHECKED); }
void check(int id, bool on) {
    if (gApp->hMenu) CheckMenuItem(gApp->hMenu, UINT(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void takeOff(HWND, WPARAM, LPARAM) {
    Collection* c = gApp->collection.get();
    if (!c || !c->livePerson(c->iCurrent)) return;
    takeOffChart(*c, chart(), windowUi(), c->iCurrent, commandListLine);
    gApp->modified = true;
    applyScrollBars();
    repaintTree();
}

void find(HWND hWnd, WPARAM, LPARAM) {
    Collection* c = gApp->collection.get();
    if (!c) return;
    const int id = runListDlg(hWnd, ListFind);
    // 0 means nobody was chosen: the current person and the view stay as they are.
    if (!id) return;
    setcurid(*c, windowUi(), id);
    TreeChart& t = chart();
    const Point p = findScroll(*c, t.view, id);
    // findScroll only works out the position. It is stored in the view before the scroll bars are
    // set and the window is painted.
    t.view.iHScrollPos = p.x;
    t.view.iVScrollPos = p.y;
    applyScrollBars();
    repaintTree();
}

void layout(HWND hWnd, int mode) {
    Collection* c = gApp->collection.get();
    if (!c) return;
    const int id = runListDlg(hWnd, mode);
    if (!id) return;
    runLayout(hWnd, mode == ListPedigree, id);
}

void rearrange(HWND, WPARAM, LPARAM) {
    Collection* c = gApp->collection.get();
    if (!c) return;
    setscrol(*c, chart(), true);
    applyScrollBars();
    repaintTree();
    gApp->modified = true;
}

// Grid and page marks exclude each other.
void toggleMarks(int id, int other) {
    // The state to switch to. Switching one kind of mark on clears the other; switching it off
    // does not bring the other back. The menu changes before the repaint, because the tree window
    // reads the check marks as it paints.
    const bool on = !checked(id);
    check(id, on);
    if (on) check(other, false);
    repaintTree();
}

void toggleSnap(HWND, WPARAM, LPARAM) {
    const bool on = !checked(IDM_SNAPTOGRID);
    check(IDM_SNAPTOGRID, on);
    // The menu item shows the state, but this flag carries it: chart() copies it into the chart's
    // settings.
    gApp->snapToGrid = on;
    repaintTree();
}

int lineHeightOf(HFONT font) {
    HDC dc = GetDC(gApp->hWndTree);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(gApp->hWndTree, dc);
    return int(tm.tmHeight + tm.tmExternalLeading);
}

int screenPixelsPerInch() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The face, size and style the screen draws for a family's font.
ShownFont drawnFont(const LogFont& f) {
    const LOGFONTA lf = toLogFontA(f);
    // This starts as the font asked for, at 100 tenths of a point, and stays so if no DC or font
    // can be had.
    ShownFont shown{lf.lfFaceName, 100, lf.lfWeight >= FW_SEMIBOLD, lf.lfItalic != 0};
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontIndirectA(&lf);
    if (dc && font) {
        // Selecting the font makes the system settle on a real one; the queries below report that
        // one, not the one asked for.
        HGDIOBJ old = SelectObject(dc, font);
        char face[LF_FACESIZE] = {};
        if (GetTextFaceA(dc, sizeof face, face) > 0) shown.face = face;
        TEXTMETRICA tm{};
        if (GetTextMetricsA(dc, &tm)) {
            const int dpi = GetDeviceCaps(dc, LOGPIXELSY) > 0 ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
            // The height without internal leading is the character size, and 720 is the 72 points
            // of an inch in tenths. At 96 pixels per inch, 16 pixels give 16 * 720 / 96 = 120,
            // that is, 12 points.
            shown.iPointTenths = MulDiv(tm.tmHeight - tm.tmInternalLeading, 720, dpi);
            shown.bBold = tm.tmWeight >= FW_SEMIBOLD;
            shown.bItalic = tm.tmItalic != 0;
        }
        // The font must be out of the DC before it is deleted.
        SelectObject(dc, old);
    }
    if (font) DeleteObject(font);
    if (dc) ReleaseDC(nullptr, dc);
    return shown;
}

// The dialog works on a copy, and the family's own font changes only when fontAfterDialog reports
// a difference between the font offered and the one picked. For a tree font the metrics, the
// layout and the window then follow.
void chooseFont(HWND hWnd, int id) {
    LogFont* desc = id == IDM_FONTNAME     ? &gApp->fileState.lfName
                    : id == IDM_FONTDATE   ? &gApp->fileState.lfDate
                    : id == IDM_FONTDETAIL ? &gApp->fileState.lfDetail
                                           : &gApp->fileState.lfReport;
    const int oldWidth = gApp->chart.metrics.iNameCharWidth;
    // Offered as drawn: the face the system uses for the family's (a
    // substitute where it lacks it) at its size in points.
    const ShownFont offered = drawnFont(*desc);
    LOGFONTA lf = toLogFontA(*desc);
    lstrcpynA(lf.lfFaceName, offered.face.c_str(), sizeof lf.lfFaceName);
    // The reverse of the sum in drawnFont: 120 tenths at 96 pixels per inch give 16. The minus
    // sign asks for a character height of 16, without the internal leading.
    lf.lfHeight = -LONG(MulDiv(offered.iPointTenths, screenPixelsPerInch(), 720));
    CHOOSEFONTA cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = hWnd;
    cf.lpLogFont = &lf;
    // Screen and printer fonts: the printer's list needs its context.
    cf.hDC = defaultPrinterIC();
    // CF_BOTH needs a printer context in hDC; without one the dialog offers the screen fonts
    // alone.
    cf.Flags = (cf.hDC ? CF_BOTH : CF_SCREENFONTS) | CF_INITTOLOGFONTSTRUCT | CF_SCRIPTSONLY;
    BOOL chosen;
    {
        DialogStatus status;
        HelpTopicScope help(hWnd, IDH_FONT);
        chosen = ChooseFontA(&cf);
    }
    if (cf.hDC) DeleteDC(cf.hDC);
    if (!chosen) {
        commdlgerr();
        return;
    }
    const ShownFont picked{lf.lfFaceName, cf.iPointSize, lf.lfWeight >= FW_SEMIBOLD, lf.lfItalic != 0};
    const std::optional<LogFont> changed = fontAfterDialog(*desc, offered, fromLogFontA(lf), picked);
    if (!changed) return;  // OK on the font as offered: the family keeps its own
    // While this is set the tree window paints nothing, and the disabled windows take no mouse or
    // keyboard input, so the chart is neither drawn nor edited while its fonts and metrics
    // disagree.
    gApp->bBusy = true;
    setCursor(gApp->hCurWait);
    EnableWindow(gApp->hWndMain, FALSE);
    EnableWindow(gApp->hWndTree, FALSE);
    *desc = *changed;
    TreeMetrics& m = gApp->chart.metrics;
    // The report font has no part in the tree's metrics, so the tree fonts are not rebuilt for it.
    if (id != IDM_FONTREPORT && makeTreeFonts()) {
        // A changed font's line height includes its external leading.
        if (id == IDM_FONTNAME) {
            m.iNameLineHt = lineHeightOf(gApp->hFontName);
            // Read again with the range rules: a hand-edited step of 0 or
            // billions must not reach the grid.
            const Settings read = readSettings(profileReader());
            // The grid is set in lines and characters of the name font: 2 rows of 16 pixels make a
            // step of 32.
            m.iGridStepY = read.iGridRows * m.iNameLineHt;
            m.iGridStepX = read.iGridCols * m.iNameCharWidth;
            m.iHGap = 5 * m.iNameCharWidth;
            m.iRowPitch = 5 * m.iNameLineHt;
            // The chart is scaled with the width of the names: from 8 to 10 pixels a character
            // gives a factor of 1.25. An old width of 0 would divide by zero.
            if (Collection* c = gApp->collection.get(); c && oldWidth > 0)
                scaleChart(*c, gApp->chart, double(m.iNameCharWidth) / double(oldWidth));
        } else if (id == IDM_FONTDATE) {
            m.iDateLineHt = lineHeightOf(gApp->hFontDate);
        } else {
            m.iDetailLineHt = lineHeightOf(gApp->hFontDetail);
        }
    }
    EnableWindow(gApp->hWndMain, TRUE);
    EnableWindow(gApp->hWndTree, TRUE);
    gApp->modified = true;
    // This has to be false before repaintTree below, or paint() would leave the chart undrawn.
    gApp->bBusy = false;
    setCursor(gApp->hCurArrow);
    if (id == IDM_FONTREPORT) return;
    gApp->chart.view.iHScrollPos = gApp->chart.view.iVScrollPos = 0;
    if (Collection* c = gApp->collection.get()) setscrol(*c, chart(), true);
    applyScrollBars();
    repaintTree();
}

}  // namespace

// Both windows are disabled for the length of the layout. Success and failure run on to the same
// end, which enables them and repaints; a return in between would leave the program without input.
void runLayout(HWND hWnd, bool pedigreeMode, int id) {
    Collection* c = gApp->collection.get();
    if (!c) return;
    setCursor(gApp->hCurWait);
    EnableWindow(gApp->hWndMain, FALSE);
    EnableWindow(gApp->hWndTree, FALSE);
    setcurid(*c, windowUi(), 0);
    const ProfileDateSettings::Hold sameDates;
    int16_t ok = 0;
    {
        // The batch covers the layout call alone and ends before the message box and the repaint.
        const PersonListBatch listed;
        ok = pedigreeMode ? pedigree(*c, chart(), windowUi(), id, addtolstLine)
                          : descend(*c, chart(), windowUi(), id, addtolstLine);
    }
    // After a failure the window must come back usable all the same.
    gApp->bBusy = false;
    setCursor(gApp->hCurArrow);
    if (!ok)
        MessageBoxA(hWnd, msg::kCannotReorganize, pedigreeMode ? "Show Pedigree of" : "Show Descendants of", MB_OK);
    // The chosen person is where the user looks first: the view follows it
    // (a wide chart puts it far from the origin).
    if (ok && c->livePerson(id) && c->entry(id).placed()) {
        TreeChart& t = chart();
        const Point p = findScroll(*c, t.view, id);
        t.view.iHScrollPos = p.x;
        t.view.iVScrollPos = p.y;
    }
    gApp->modified = true;
    EnableWindow(gApp->hWndMain, TRUE);
    EnableWindow(gApp->hWndTree, TRUE);
    setInfo(1, "");
    applyScrollBars();
    repaintTree();
}

// Each call reads the client size from the window, so the commands do not depend on the last
// WM_SIZE. Without a tree window the size is 0 by 0. The result refers to gApp->chart itself, so
// what callers change in the view stays changed.
TreeChart& chart() {
    RECT rc{};
    if (gApp->hWndTree) GetClientRect(gApp->hWndTree, &rc);
    gApp->chart.view.iClientWidth = int(rc.right);
    gApp->chart.view.iClientHeight = int(rc.bottom);
    gApp->chart.settings.bSnapToGrid = gApp->snapToGrid;
    return gApp->chart;
}

void registerTreeCommands() {
    // Makes the handler for one font command. The id is captured by value because the handler
    // outlives this call.
    auto font = [](int id) { return [id](HWND h, WPARAM, LPARAM) { chooseFont(h, id); }; };
    registerCommands({
        {IDM_TAKEOFF, takeOff},
        {IDM_FIND, find, Needs::Family},
        {IDM_PEDIGREE, [](HWND h, WPARAM, LPARAM) { layout(h, ListPedigree); }, Needs::Family},
        {IDM_REARRANGE, rearrange, Needs::Family},
        {IDM_SHOWGRID, [](HWND, WPARAM, LPARAM) { toggleMarks(IDM_SHOWGRID, IDM_SHOWPAGES); }},
        {IDM_FONTNAME, font(IDM_FONTNAME), Needs::Family},
        {IDM_FONTDATE, font(IDM_FONTDATE), Needs::Family},
        {IDM_FONTDETAIL, font(IDM_FONTDETAIL), Needs::Family},
        {IDM_SHOWPAGES, [](HWND, WPARAM, LPARAM) { toggleMarks(IDM_SHOWPAGES, IDM_SHOWGRID); }},
        {IDM_SNAPTOGRID, toggleSnap},
        {IDM_FONTREPORT, font(IDM_FONTREPORT), Needs::Family},
        {IDM_DESCENDANTS, [](HWND h, WPARAM, LPARAM) { layout(h, ListDescendants); }, Needs::Family},
    });
}

}  // namespace kh::win
