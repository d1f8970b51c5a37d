// The chart drawing against the formulas of the box, marker and drop line,
// with fonts of different sizes so that a position taken from the wrong
// font shows.
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/dates/date.h"
#include "tree/tree_fixture.h"

using namespace kh;

namespace {

// Name font 7 x 13, date font 5 x 10, detail font 6 x 11 per character.
class RoleCanvas : public test::RecordingCanvas {
public:
    static int charWidth(FontRole r) { return r == FontRole::TreeDate ? 5 : r == FontRole::TreeDetail ? 6 : 7; }
    static int height(FontRole r) { return r == FontRole::TreeDate ? 10 : r == FontRole::TreeDetail ? 11 : 13; }
    // Wider fonts, as the user may choose them.
    int scaled(FontRole r) const {
        return charWidth(r) * (r == FontRole::TreeDate ? dateScale : r == FontRole::TreeName ? nameScale : 1);
    }
    FontMetrics fontMetrics() override { return {height(font), 10, 3, 0, scaled(font)}; }
    TextSize textExtent(std::string_view s) override { return {int(s.size()) * scaled(font), height(font)}; }
    int nameScale = 1, dateScale = 1;
    void textOut(int x, int y, std::string_view s) override {
        texts.push_back({std::string(s), x, y, font});
        RecordingCanvas::textOut(x, y, s);
    }
    void selectPen(PenKind p) override { pen = p; }
    void moveTo(int x, int y) override { path.push_back(step('M', x, y)); }
    void lineTo(int x, int y) override { path.push_back(step('L', x, y)); }

    struct Text {
        std::string s;
        int x, y;
        FontRole font;
    };
    const Text* find(std::string_view s) const {
        const Text* hit = nullptr;
        for (const Text& t : texts)
            if (t.s == s) {
                EXPECT_EQ(hit, nullptr) << "drawn twice: " << s;
                hit = &t;
            }
        return hit;
    }
    // True if the steps stand in the path one after the other.
    bool drew(const std::vector<std::string>& steps) const {
        return std::search(path.begin(), path.end(), steps.begin(), steps.end()) != path.end();
    }
    std::string step(char op, int x, int y) const {
        const char* p = pen == PenKind::Solid ? "S" : pen == PenKind::Dotted ? "D" : "B";
        return std::string(p) + op + std::to_string(x) + "," + std::to_string(y);
    }

    PenKind pen = PenKind::Solid;
    std::vector<Text> texts;
    std::vector<std::string> path;
};

std::string S(int x, int y, char op = 'L') {
    return "S" + std::string(1, op) + std::to_string(x) + "," + std::to_string(y);
}
std::string D(int x, int y, char op = 'L') {
    return "D" + std::string(1, op) + std::to_string(x) + "," + std::to_string(y);
}

struct Dropline : treetest::ChartTest {
    RoleCanvas rc;
    FixedDateSettings dates;
    BuiltinStrings strings;
    static constexpr int kScrollX = 10, kScrollY = 5, kHalfGap = kGap / 2;

    void SetUp() override {
        ChartTest::SetUp();
        c.treeCanvas = &rc;
        t.metrics.iNameLineHt = 13;
        t.metrics.iDateLineHt = 10;
        t.metrics.iDetailLineHt = 11;
        t.view.iHScrollPos = kScrollX;
        t.view.iVScrollPos = kScrollY;
        t.settings.iBoxStyle = kBoxDatesOccupationUser2;

        person(1, 'M', "Adam", "Ash").dtBirth = makeDate(1840, 3, 1);
        c.entry(1).dtDeath = makeDate(1900, 1, 2);
        person(2, 'F', "Eve", "Ash").dtBaptism = makeDate(1845, 0, 0);
        copy(c.entry(2).szOccupation, "Weaver");
        copy(c.entry(2).szUser2, "Notes");
        c.entry(2).dtMarriage = makeDate(1870, 6, 1);
        person(10, 'F', "Ivy", "Ash").dtDivorce = makeDate(1880, 0, 0);
        marry(1, 2);
        marry(1, 10);
        place(1, 100, 100);
        place(2, 0, 0);
        place(10, 0, 0);
        setwives(c, 1, kGap);  // Eve at 191, Ivy at 275

        // Child of Adam and Eve, its middle 2 pixels right of the gap.
        person(3, 'M', "Cain", "Ash").dtBurial = makeDate(1950, 0, 0);
        parents(3, 2, 1);
        place(3, 181 - kHalfGap + 2 - 28 + kScrollX, 300);

        // Wife of a husband who is not on the chart.
        person(4, 'F', "Zoe", "Zed").dtBurial = makeDate(1930, 0, 0);
        c.entry(4).wFlags |= PF_BURIED;
        c.entry(4).dtMarriage = makeDate(1925, 0, 0);
        person(5, 'M', "Max", "Zed");
        marry(5, 4);
        place(4, 700, 100);

        person(7, 'M', "Tom", "Tee").dtDeath = makeDate(1920, 0, 0);
        place(7, 500, 100);
        // Eve's son by Tom: both parents placed, not married to each other.
        person(6, 'M', "Kid", "Mix").wFlags |= PF_SOLIDLINE | PF_NOSTROKE;
        parents(6, 2, 7);
        place(6, 600, 400);
        // Zoe's son, his father off the chart; Tom's son without a mother.
        person(8, 'M', "Sam", "Zed");
        parents(8, 4, 5);
        place(8, 800, 400);
        person(9, 'M', "Tim", "Tee");
        parents(9, 0, 7);
        place(9, 400, 400);
        c.iCurrent = 3;
    }
    void draw() {
        rc.texts.clear();
        rc.path.clear();
        dropline(c, t, rc, dates, strings);
    }
    void expectText(std::string_view s, int x, int y, FontRole f) {
        const RoleCanvas::Text* hit = rc.find(s);
        ASSERT_NE(hit, nullptr) << s;
        EXPECT_EQ(hit->x, x) << s;
        EXPECT_EQ(hit->y, y) << s;
        EXPECT_EQ(int(hit->font), int(f)) << s;
    }
    int left(int id) const { return c.entry(id).iPosX - kScrollX; }
    int top(int id) const { return c.entry(id).iPosY - kScrollY; }
};

TEST_F(Dropline, BoxesMarkersAndLabels) {
    draw();
    // Names at the box corner; dates and details centred under the name,
    // from bottom + height / 5, each advancing by its own font's height.
    expectText("Adam Ash", 90, 95, FontRole::TreeName);
    expectText("b.1840   d.1900", 90 + (56 - 75) / 2, 95 + 13 + 13 / 5, FontRole::TreeDate);
    expectText("bap.1845", 181 + (49 - 40) / 2, 110, FontRole::TreeDate);
    expectText("Weaver", 181 + (49 - 36) / 2, 110 + 10, FontRole::TreeDetail);
    EXPECT_EQ(rc.find("Notes"), nullptr) << "user field 2 is off";
    expectText("cr.1950", left(3) + (56 - 35) / 2, top(3) + 15, FontRole::TreeDate);
    expectText("bur.1930", left(4) + (49 - 40) / 2, top(4) + 15, FontRole::TreeDate);
    expectText("d.1920", left(7) + (49 - 30) / 2, top(7) + 15, FontRole::TreeDate);
    EXPECT_EQ(rc.find("Sam Zed")->y, top(8));

    // Marriage markers: centred over the gap left of the wife.
    EXPECT_EQ(c.entry(2).iPosX, 191);
    EXPECT_EQ(c.entry(10).iPosX, 275);
    expectText("m.1870", 181 - 30 / 2 - kHalfGap, 95 - 30 / 2, FontRole::TreeDate);
    expectText("div.1880", 265 - 40 / 2 - kHalfGap, 95 - 15, FontRole::TreeDate);
    int markers = 0;
    for (const auto& x : rc.texts)
        if (x.s == "=") {
            ++markers;
            EXPECT_TRUE(x.x == 181 - 3 - kHalfGap || x.x == 265 - 3 - kHalfGap) << x.x;
            EXPECT_EQ(x.y, 95);
            EXPECT_EQ(int(x.font), int(FontRole::TreeName));
        }
    EXPECT_EQ(markers, 2) << "Zoe's husband is off the chart: no marker";
    EXPECT_EQ(rc.find("m.1925"), nullptr);

    // The current person's underline.
    EXPECT_TRUE(rc.drew({S(left(3), top(3) + 13, 'M'), S(left(3) + 56 - 1, top(3) + 13)}));
}

TEST_F(Dropline, DropLines) {
    draw();
    // Cain: from the gap under "=", straightened (2 pixels off), dotted, stroked.
    const int px = 181 - kHalfGap, py = 95 + 13;
    const int cy = top(3) - 13 / 8;
    ASSERT_EQ(left(3) + 28, px + 2);
    const int bend = py + (cy - py + 1) / 2;
    EXPECT_TRUE(rc.drew({D(px, py, 'M'), D(px, bend), D(px, bend), D(px, cy), S(px - 3, cy, 'M'), S(px + 3, cy - 13)}));

    // Kid: parents not married to each other, so from the middle of Eve's box
    // under her dates and occupation; solid, no stroke.
    const int kx = left(6) + 24, ky = top(6) - 1;
    const int ex = 181 + 49 / 2, ey = 95 + 16 + 10 + 11;
    const int kbend = ey + int(std::lround((ky - ey) * 0.5));
    EXPECT_TRUE(rc.drew({S(ex, ey, 'M'), S(ex, kbend), S(kx, kbend), S(kx, ky)}));
    EXPECT_FALSE(rc.drew({S(kx - 3, ky, 'M')}));

    // Sam: mother only on the chart: the middle of her box, under her dates.
    const int sy = top(4) + 16 + 10, sx = left(4) + 49 / 2;
    EXPECT_TRUE(rc.drew({D(sx, sy, 'M'), D(sx, sy + int(std::lround((top(8) - 1 - sy) * 0.5)))}));
    // Tim: father only: the middle of his name, under his dates.
    const int tx = left(7) + 49 / 2, ty = top(7) + 16 + 10;
    EXPECT_TRUE(rc.drew({D(tx, ty, 'M'), D(tx, ty + int(std::lround((top(9) - 1 - ty) * 0.5)))}));
}

TEST_F(Dropline, UserFieldTwoAndTheBendFollowTheSettings) {
    t.settings.bUser2On = true;
    t.settings.iBendPercent = 20;
    draw();
    expectText("Notes", 181 + (49 - 30) / 2, 110 + 10 + 11, FontRole::TreeDetail);
    const int kx = left(6) + 24, ky = top(6) - 1;
    const int ex = 181 + 24, ey = 95 + 16 + 10 + 11 + 11;  // one detail line more under Eve
    EXPECT_TRUE(rc.drew({S(ex, ey, 'M'), S(ex, ey + int(std::lround((ky - ey) * 0.2))),
                         S(kx, ey + int(std::lround((ky - ey) * 0.2)))}));

    // Style 1161 puts user field 2 before the occupation.
    t.settings.iBoxStyle = kBoxDatesUser2Occupation;
    draw();
    EXPECT_EQ(rc.find("Notes")->y, 120);
    EXPECT_EQ(rc.find("Weaver")->y, 131);
    // Style 1162 without user field 2 in use leaves only the dates.
    t.settings.iBoxStyle = kBoxDatesUser2;
    t.settings.bUser2On = false;
    draw();
    EXPECT_EQ(rc.find("Notes"), nullptr);
    EXPECT_EQ(rc.find("Weaver"), nullptr);
    EXPECT_NE(rc.find("bap.1845"), nullptr);
}

// The first paint of a chart, with no widths stored yet, leaves out what
// lies wholly outside the paint area as later paints do.
TEST_F(Dropline, WhatLiesOutsideThePaintAreaAndDeletedPersonsAreLeftOut) {
    rc.clip = {0, 0, 190, 250};  // Cain's line lies inside, Kid's and Sam's outside
    c.entry(7).wFlags |= PF_DELETED;
    draw();
    EXPECT_NE(rc.find("Eve Ash"), nullptr) << "a box that reaches into the paint area";
    EXPECT_EQ(rc.find("Kid Mix"), nullptr) << "a box wholly outside the paint area";
    EXPECT_EQ(rc.find("Tom Tee"), nullptr);
    EXPECT_TRUE(rc.drew({D(181 - kHalfGap, 108, 'M')}));
    for (const std::string& s : rc.path) {
        EXPECT_NE(s.rfind("SM" + std::to_string(181 + 24), 0), 0u) << "Kid's line is outside the paint area";
        EXPECT_NE(s.rfind("DM" + std::to_string(left(7) + 24), 0), 0u) << "no line to a deleted father";
    }
}

// Once the widths are known, a paint leaves out the persons that lie wholly
// outside the paint area, and draws the others exactly as a full paint does.
TEST_F(Dropline, ARepaintDrawsOnlyWhatReachesThePaintArea) {
    draw();
    const std::vector<RoleCanvas::Text> full = rc.texts;
    const std::vector<std::string> fullPath = rc.path;
    draw();
    ASSERT_EQ(rc.texts.size(), full.size());
    for (size_t k = 0; k < full.size(); ++k) {
        EXPECT_EQ(rc.texts[k].s, full[k].s);
        EXPECT_EQ(rc.texts[k].x, full[k].x) << full[k].s;
        EXPECT_EQ(rc.texts[k].y, full[k].y) << full[k].s;
    }
    EXPECT_EQ(rc.path, fullPath) << "the stored widths give the same drawing";

    for (const Rect clip : {Rect{0, 0, 190, 250}, Rect{560, 380, 700, 420}, Rect{100, 0, 180, 40}}) {
        rc.clip = clip;
        draw();
        auto reaches = [&](const RoleCanvas::Text& x) {
            const int w = int(x.s.size()) * RoleCanvas::charWidth(x.font), h = RoleCanvas::height(x.font);
            return x.x < clip.right && x.x + w > clip.left && x.y < clip.bottom && x.y + h > clip.top;
        };
        size_t kept = 0;
        for (const RoleCanvas::Text& x : full) {
            const bool drawnNow = std::any_of(rc.texts.begin(), rc.texts.end(), [&](const RoleCanvas::Text& y) {
                return y.s == x.s && y.x == x.x && y.y == x.y && y.font == x.font;
            });
            if (reaches(x)) {
                EXPECT_TRUE(drawnNow) << x.s << " reaches the paint area";
            }
            kept += drawnNow;
        }
        EXPECT_EQ(kept, rc.texts.size()) << "nothing is drawn that a full paint does not draw";
        EXPECT_LT(rc.texts.size(), full.size()) << "persons far from the paint area are left out";
    }
}

// Every change that alters a text or its font is measured again.
TEST_F(Dropline, StoredWidthsFollowEveryChangeOfTheTexts) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string text;
        std::function<int()> x;
    };
    const std::vector<Case> cases{
        {"forename", [&] { copy(c.entry(1).szForename, "Adalbert"); }, "b.1840   d.1900",
         [&] { return left(1) + (width("Adalbert Ash") - 75) / 2; }},
        {"middle name shown",
         [&] {
        copy(c.entry(1).szMiddle, "Quincy");
        c.iMiddleMode = MiddleFull;
         },
         "b.1840   d.1900", [&] { return left(1) + (width("Adam Quincy Ash") - 75) / 2; }},
        {"id shown", [&] { c.bShowId = true; }, "b.1840   d.1900",
         [&] { return left(1) + (width("Adam Ash (1)") - 75) / 2; }},
        {"death date", [&] { c.entry(1).dtDeath = 0; }, "b.1840", [&] { return left(1) + (56 - 30) / 2; }},
        {"occupation", [&] { copy(c.entry(2).szOccupation, "Blacksmith"); }, "Blacksmith",
         [&] { return left(2) + (49 - 60) / 2; }},
        {"marriage",
         [&] {
        c.entry(2).dtMarriage = 0;
        c.entry(2).dtDivorce = makeDate(1890, 0, 0);
         },
         "div.1890", [&] { return left(2) - 40 / 2 - kHalfGap; }},
        {"date font",
         [&] {
        rc.dateScale = 2;
        t.texts.clear();
         },
         "b.1840   d.1900", [&] { return left(1) + (56 - 150) / 2; }},
        {"name font", [&] { rc.nameScale = 2; }, "b.1840   d.1900", [&] { return left(1) + (112 - 75) / 2; }},
        {"position", [&] { c.entry(1).iPosX = 3000; }, "b.1840   d.1900",
         [&] { return 3000 - kScrollX + (56 - 75) / 2; }},
        };
    for (const Case& k : cases) {
        SetUp();
        rc.clip = {-1000, -1000, 4000, 4000};
        draw();
        k.change();
        draw();
        const RoleCanvas::Text* hit = rc.find(k.text);
        ASSERT_NE(hit, nullptr) << k.what;
        EXPECT_EQ(hit->x, k.x()) << k.what;
        rc.nameScale = rc.dateScale = 1;
        c.bShowId = false;
        c.iMiddleMode = MiddleNone;
    }
}

TEST(DatesLine, PartsAndSeparators) {
    FixedDateSettings ds;
    BuiltinStrings st;
    struct Case {
        DateValue birth, baptism, death, burial;
        uint16_t flags;
        const char* want;
    } cases[] = {
        {makeDate(1850, 1, 1), makeDate(1849, 0, 0), makeDate(1901, 0, 0), 0, 0, "b.1850   d.1901"},
        {0, makeDate(1849, 0, 0), 0, makeDate(1902, 0, 0), PF_BURIED, "bap.1849   bur.1902"},
        {0, 0, makeDate(1901, 0, 0), 0, 0, "d.1901"},
        {0, 0, 0, makeDate(1902, 0, 0), 0, "cr.1902"},
        {makeDate(1850, 0, 0), 0, 0, 0, 0, "b.1850"},
        {0, 0, 0, 0, 0, ""},
    };
    for (const Case& k : cases) {
        PersonTableEntry e;
        e.dtBirth = k.birth;
        e.dtBaptism = k.baptism;
        e.dtDeath = k.death;
        e.dtBurial = k.burial;
        e.wFlags = k.flags;
        EXPECT_EQ(datesLine(e, ds, st), k.want);
    }
    PersonTableEntry w;
    EXPECT_EQ(marriageLabel(w, ds, st), "");
    w.dtDivorce = makeDate(1880, 0, 0);
    EXPECT_EQ(marriageLabel(w, ds, st), "div.1880");
    w.dtMarriage = makeDate(1870, 0, 0);
    EXPECT_EQ(marriageLabel(w, ds, st), "m.1870");
}

}  // namespace
