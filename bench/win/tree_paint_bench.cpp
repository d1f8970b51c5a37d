// The figures of the chart at full size under Wine: the pedigree layout of
// a full table with and without the info panes, repaints of a 1280 x 1024
// tree window and where a repaint's time goes. Not part of the default
// figures (the panes alone take half a minute):
//   bench/interactive.sh 'TreePaint.*'
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/data/collection.h"
#include "core/data/data_file.h"
#include "core/dates/date.h"
#include "core/tree/chart.h"
#include "win/harness.h"
#include "win/base/app_state.h"
#include "win/base/gdi_canvas.h"
#include "win/base/tree_fonts.h"
#include "win/base/win_ports.h"
#include "win/tree/tree_procs.h"

using namespace kh;
using namespace kh::test;

namespace {

class TreePaint : public ProgramTest {
protected:
    void SetUp() override {
        char buf[MAX_PATH];
        GetTempPathA(sizeof buf, buf);
        dir = std::string(buf) + "khtreepaint\\";
        CreateDirectoryA(dir.c_str(), nullptr);
        freshSettings(dir + "kinhaven.ini");
        win::resetTreeMouse();
        ASSERT_NO_FATAL_FAILURE(start());
        MoveWindow(main, 0, 0, 1000, 760, TRUE);
        pump();
        tree = win::gApp->hWndTree;
        c = win::gApp->collection.get();
    }
    TreeChart& chart() { return win::gApp->chart; }

    std::string dir;
    HWND tree = nullptr;
    Collection* c = nullptr;
};

// Forwards to a canvas and adds up the time spent in each kind of call.
class TimingCanvas : public Canvas {
public:
    explicit TimingCanvas(Canvas& to) : to_(to) { QueryPerformanceFrequency(&freq_); }
    void selectFont(FontRole r) override {
        time(font, [&] { to_.selectFont(r); });
    }
    FontMetrics fontMetrics() override { return to_.fontMetrics(); }
    TextSize textExtent(std::string_view t) override {
        TextSize s;
        time(extent, [&] { s = to_.textExtent(t); });
        return s;
    }
    void textOut(int x, int y, std::string_view t) override {
        time(text, [&] { to_.textOut(x, y, t); });
    }
    void selectPen(PenKind p) override { to_.selectPen(p); }
    void moveTo(int x, int y) override {
        time(lines, [&] { to_.moveTo(x, y); });
    }
    void lineTo(int x, int y) override {
        time(lines, [&] { to_.lineTo(x, y); });
    }
    void rectangle(const Rect& r) override { to_.rectangle(r); }
    bool rectVisible(const Rect& r) override { return to_.rectVisible(r); }
    double font = 0, extent = 0, text = 0, lines = 0;

private:
    template <class F>
    void time(double& sum, F f) {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        f();
        QueryPerformanceCounter(&b);
        sum += double(b.QuadPart - a.QuadPart) * 1000.0 / double(freq_.QuadPart);
    }
    Canvas& to_;
    LARGE_INTEGER freq_;
};

// One pedigree layout of 32 767 persons (with and without the info panes)
// and one repaint of a 1280 x 1024 tree window showing the top-left of it.
TEST_F(TreePaint, RepaintAndPedigreeOfAFullTable) {
    RECT wr, cr;
    GetWindowRect(tree, &wr);
    GetClientRect(tree, &cr);
    const int extraW = (wr.right - wr.left) - cr.right, extraH = (wr.bottom - wr.top) - cr.bottom;
    RECT mw, mc;
    GetWindowRect(main, &mw);
    GetClientRect(main, &mc);
    // Grow the main window until the tree window's client area is 1280 x 1024.
    for (int k = 0; k < 3; ++k) {
        GetClientRect(tree, &cr);
        GetWindowRect(main, &mw);
        MoveWindow(main, 0, 0, (mw.right - mw.left) + 1280 - cr.right, (mw.bottom - mw.top) + 1024 - cr.bottom, TRUE);
        pump();
    }
    (void)extraW;
    (void)extraH;
    GetClientRect(tree, &cr);
    std::printf("tree window client %ld x %ld\n", cr.right, cr.bottom);

    const int n = kMaxPersonId;
    ASSERT_TRUE(growTable(*c, n, "bench", 1));
    c->iMaxId = int16_t(n);
    for (int i = 1; i <= n; ++i) {
        PersonTableEntry& e = c->entry(i);
        e = PersonTableEntry{};
        e.iId = int16_t(i);
        e.cSex = i % 2 ? 'F' : 'M';
        std::snprintf(e.szForename.data(), e.szForename.size(), "Person%d", i);
        std::snprintf(e.szSurname.data(), e.szSurname.size(), "Family");
        e.dtBirth = makeDate(1800 + i % 200, 1, 1);
        e.dtDeath = makeDate(1870 + i % 200, 1, 1);
        const uint32_t ext = getnamext(*c, treeName(*c, i));
        e.iBoxWidth = int16_t(ext & 0xFFFF);
        e.iBoxHeight = int16_t(ext >> 16);
        if (2 * i + 1 <= n) {
            e.iFather = int16_t(2 * i);
            e.iMother = int16_t(2 * i + 1);
        }
    }
    for (int i = 1; 2 * i + 1 <= n; ++i) {
        c->entry(2 * i + 1).iHusband = int16_t(2 * i);
        c->entry(2 * i + 1).iWifeSlot = 1;
        c->entry(2 * i).iWifeSlot = 1;
    }
    auto line = [](const Collection&, int id) { return std::to_string(id); };
    auto clock = [] { return std::chrono::steady_clock::now(); };
    auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };

    NullUi quiet;
    auto t0 = clock();
    ASSERT_EQ(pedigree(*c, chart(), quiet, 1, line), 1);
    auto t1 = clock();
    ASSERT_EQ(pedigree(*c, chart(), win::windowUi(), 1, line), 1);
    auto t2 = clock();
    int placed = 0;
    for (int i = 1; i <= n; ++i) placed += c->entry(i).placed();
    EXPECT_EQ(placed, n);
    std::printf("pedigree of %d persons: %.1f ms without the info panes, %.1f ms with them\n", n, ms(t1 - t0),
                ms(t2 - t1));

    win::applyScrollBars();
    for (int k = 0; k < 3; ++k) {
        InvalidateRect(tree, nullptr, TRUE);
        auto p0 = clock();
        UpdateWindow(tree);
        GdiFlush();
        auto p1 = clock();
        std::printf("repaint %d of the tree window (%ld x %ld): %.1f ms\n", k + 1, cr.right, cr.bottom, ms(p1 - p0));
    }
    // The same paint into a 1280 x 1024 memory bitmap (the screen cannot hold
    // a window that large), plain and with the time of each kind of call.
    HDC screen = GetDC(tree);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 1280, 1024);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    PatBlt(mem, 0, 0, 1280, 1024, WHITENESS);
    SetBkMode(mem, TRANSPARENT);
    {
        win::GdiCanvas gdi(mem, win::treeFonts(), win::treePens());
        auto m0 = clock();
        dropline(*c, chart(), gdi, win::dateSettings(), win::strings());
        GdiFlush();
        auto m1 = clock();
        TimingCanvas timed(gdi);
        dropline(*c, chart(), timed, win::dateSettings(), win::strings());
        auto m2 = clock();
        std::printf(
            "dropline into a 1280 x 1024 bitmap: %.1f ms; profiled run %.1f ms: text output %.1f, text "
            "extents %.1f, font selection %.1f, lines %.1f, the rest (names, dates, table) %.1f\n",
            ms(m1 - m0), ms(m2 - m1), timed.text, timed.extent, timed.font, timed.lines,
            ms(m2 - m1) - timed.text - timed.extent - timed.font - timed.lines);
    }
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(tree, screen);

}

}  // namespace
