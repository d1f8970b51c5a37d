// Drawing surface of the chart, the chart printout and the reports. The
// Win32 canvas wraps an HDC (screen or printer); the recording canvas of the
// tests logs the calls and answers with fixed metrics.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kh {

class Canvas;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct Point {
    int x = 0, y = 0;
};

struct TextSize {
    int cx = 0, cy = 0;
};

struct FontMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
};

// Fonts by what they are for; the implementation owns the real fonts.
enum class FontRole {
    TreeName,    // tree font one: names in the boxes
    TreeDate,    // tree font two: the dates line
    TreeDetail,  // tree font three: detail lines
    Report,      // the report font
    ReportBold,
    ReportName,  // chart printout, scaled tree fonts
    ReportDate,
    ReportDetail,
    ReportTitle,  // family report title: the report font, 6 points larger, bold
};

// A picture ready to draw (loaded, with its palette); owned by whoever
// loaded it.
class CanvasPicture {
public:
    virtual ~CanvasPicture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

// Lines of text broken at blanks and line breaks to fit a width, as the
// word-breaking text output does: a word wider than the width stays whole on
// its own line; blanks at a break are dropped.
std::vector<std::string> wrapTextLines(Canvas& canvas, int width, std::string_view text);

enum class PenKind {
    Solid,
    Dotted,
    Background,  // draws in the background colour, to erase
};

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void selectFont(FontRole role) = 0;
    virtual FontMetrics fontMetrics() = 0;
    virtual TextSize textExtent(std::string_view text) = 0;
    virtual void textOut(int x, int y, std::string_view text) = 0;
    virtual void selectPen(PenKind pen) = 0;
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
    virtual void rectangle(const Rect& r) = 0;
    // False when nothing of r lies in the area being painted.
    virtual bool rectVisible(const Rect& r) = 0;

    // Text broken into lines inside r (wrapTextLines), each line centred
    // when bCentre; lines are the current font's height apart and none is
    // drawn from r.bottom down. Returns the height of all lines; with
    // bMeasure nothing is drawn.
    virtual int drawTextWrapped(const Rect& r, std::string_view text, bool bCentre, bool bMeasure) {
        int h = fontMetrics().height;
        int y = r.top;
        for (const std::string& line : wrapTextLines(*this, r.width(), text)) {
            if (!bMeasure && y < r.bottom) {
                int x = bCentre ? r.left + (r.width() - textExtent(line).cx) / 2 : r.left;
                textOut(x, y, line);
            }
            y += h;
        }
        return y - r.top;
    }
    // Text output leaves the background as it is.
    virtual void setTransparentBackground() {}
    // The picture stretched into dest; false when nothing could be drawn.
    virtual bool drawPicture(const Rect& dest, const CanvasPicture& picture) {
        (void)dest;
        (void)picture;
        return false;
    }
};

// A canvas that only measures text (names laid out for a chart without
// drawing it): every drawing call does nothing and nothing is visible.
class MeasureOnlyCanvas : public Canvas {
public:
    void textOut(int, int, std::string_view) override {}
    void selectPen(PenKind) override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override {}
    void rectangle(const Rect&) override {}
    bool rectVisible(const Rect&) override { return false; }
};

}  // namespace kh
