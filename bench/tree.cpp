// The chart's layouts natively, through a canvas that only measures: the
// pedigree and descendants layouts on every generated family shape
// (family_shapes.h) of 1 000 and 32 767 persons, with the growth exponent
// between the two, each against its goal; then, on the full pedigree of
// 32 767 (person i's parents are 2i and 2i + 1, married to each other), one
// dropline pass over the whole table. Exits 1 when a figure misses its goal.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <cstdio>
#include <string>

#include "core/data/collection.h"
#include "core/port/date_settings.h"
#include "core/port/errors.h"
#include "core/port/std_files.h"
#include "core/port/strings.h"
#include "core/tree/chart.h"
#include "family_shapes.h"

using namespace kh;

namespace {

class MeasuringCanvas : public Canvas {
public:
    void selectFont(FontRole) override {}
    FontMetrics fontMetrics() override { return {13, 10, 3, 2, 7}; }
    TextSize textExtent(std::string_view t) override { return {int(t.size()) * 7, 13}; }
    void textOut(int, int, std::string_view) override { ++texts; }
    void selectPen(PenKind) override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override { ++lines; }
    void rectangle(const Rect&) override {}
    bool rectVisible(const Rect& r) override { return r.right > 0 && r.left < 1280 && r.bottom > 0 && r.top < 1024; }
    long texts = 0, lines = 0;
};

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr double kLayoutGoalMs = 500;   // the whole command's goal; the core has to stay well under it
constexpr double kExponentGoal = 1.25;  // n log n from 1 000 to 32 767 is about 1.1

void setMetrics(TreeChart& t) {
    t.metrics = {35, 65, 7, 13, 13, 13, 13, 7};
    t.view.iClientWidth = 1280;
    t.view.iClientHeight = 1024;
}

// The best of five runs of one layout of the family, in milliseconds; -1
// when the layout ran out of memory (run under ulimit -v to see it rather
// than the whole machine's memory taken).
double timeLayout(const shapes::Family& f, bool pedigreeLayout) {
    StdFileSystem files;
    RecordingErrors errors;
    MeasuringCanvas canvas;
    NullUi ui;
    auto line = [](const Collection&, int id) { return std::to_string(id); };
    std::vector<double> runs;
    for (int k = 0; k < 5; ++k) {
        Collection c(files, errors);
        c.treeCanvas = &canvas;
        TreeChart t;
        setMetrics(t);
        if (!shapes::fillTable(c, f)) return -1;
        const auto t0 = std::chrono::steady_clock::now();
        try {
            if (pedigreeLayout)
                pedigree(c, t, ui, f.pedigreeRoot, line);
            else
                descend(c, t, ui, f.descendantsRoot, line);
        } catch (const std::bad_alloc&) {
            return -1;  // out of memory: printed as a negative time
        }
        runs.push_back(ms(std::chrono::steady_clock::now() - t0));
    }
    std::sort(runs.begin(), runs.end());
    return runs.front();
}

// Prints the layouts' rows; false when one misses a goal.
bool shapeRows() {
    bool met = true;
    std::printf("%-10s %-11s %10s %10s %9s\n", "shape", "layout", "1000 ms", "32767 ms", "exponent");
    for (shapes::Shape shape : shapes::kAllShapes) {
        const shapes::Family small = shapes::make(shape, 1000), large = shapes::make(shape, kMaxPersonId);
        for (bool ped : {true, false}) {
            const double a = timeLayout(small, ped), b = timeLayout(large, ped);
            // Below a millisecond the exponent says nothing.
            const double exponent = std::log(std::max(b, 1e-3) / std::max(a, 1e-3)) / std::log(kMaxPersonId / 1000.0);
            const bool ok = b >= 0 && b < kLayoutGoalMs && (b < 5 || exponent <= kExponentGoal);
            met = met && ok;
            std::printf("%-10s %-11s %10.2f %10.2f %9.2f%s\n", shapes::shapeName(shape),
                        ped ? "pedigree" : "descendants", a, b, exponent, ok ? "" : "  MISSES THE GOAL");
        }
    }
    // What an import does to the chart: every box measured, wives lined up,
    // everybody in one column.
    for (shapes::Shape shape : {shapes::Shape::Population, shapes::Shape::Small}) {
        double t[2];
        int k = 0;
        for (int n : {1000, int(kMaxPersonId)}) {
            StdFileSystem files;
            RecordingErrors errors;
            MeasuringCanvas canvas;
            Collection c(files, errors);
            c.treeCanvas = &canvas;
            TreeChart chart;
            setMetrics(chart);
            shapes::fillTable(c, shapes::make(shape, n));
            for (int i = 1; i <= c.iMaxId; ++i) c.entry(i).wFlags |= PF_PLACED;
            const auto t0 = std::chrono::steady_clock::now();
            arrangeImported(c, chart);
            t[k++] = ms(std::chrono::steady_clock::now() - t0);
        }
        const double exponent = std::log(std::max(t[1], 1e-3) / std::max(t[0], 1e-3)) / std::log(kMaxPersonId / 1000.0);
        const bool ok = t[1] < kLayoutGoalMs && (t[1] < 5 || exponent <= kExponentGoal);
        met = met && ok;
        std::printf("%-10s %-11s %10.2f %10.2f %9.2f%s\n", shapes::shapeName(shape), "imported", t[0], t[1], exponent,
                    ok ? "" : "  MISSES THE GOAL");
    }
    std::printf("goal: under %.0f ms, growth exponent at most %.2f (figures under 5 ms aside)\n", kLayoutGoalMs,
                kExponentGoal);
    return met;
}

}  // namespace

int main() {
    const bool met = shapeRows();
    StdFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    MeasuringCanvas canvas;
    c.treeCanvas = &canvas;
    const int n = kMaxPersonId;
    growTable(c, n, "bench", 1);
    c.iMaxId = int16_t(n);
    for (int i = 1; i <= n; ++i) {
        PersonTableEntry& e = c.entry(i);
        e.iId = int16_t(i);
        e.cSex = i % 2 ? 'F' : 'M';
        std::string fore = "Person" + std::to_string(i), sur = "Family";
        for (size_t k = 0; k < fore.size(); ++k) e.szForename[k] = fore[k];
        for (size_t k = 0; k < sur.size(); ++k) e.szSurname[k] = sur[k];
        e.dtBirth = DateValue(1800 + i % 200) << 16;
        e.dtDeath = DateValue(1870 + i % 200) << 16;
        e.iBoxWidth = int16_t(getnamext(c, treeName(c, i)) & 0xFFFF);
        e.iBoxHeight = 13;
        if (2 * i + 1 <= n) {
            e.iFather = int16_t(2 * i);
            e.iMother = int16_t(2 * i + 1);
            c.entry(2 * i + 1).iHusband = int16_t(2 * i);
            c.entry(2 * i + 1).iWifeSlot = 1;
            c.entry(2 * i).iWifeSlot = 1;
        }
    }
    TreeChart t;
    t.metrics = {35, 65, 7, 13, 13, 13, 13, 7};
    t.view.iClientWidth = 1280;
    t.view.iClientHeight = 1024;
    NullUi ui;
    auto line = [](const Collection&, int id) { return std::to_string(id); };

    auto t0 = std::chrono::steady_clock::now();
    pedigree(c, t, ui, 1, line);
    auto t1 = std::chrono::steady_clock::now();
    int placed = 0;
    for (int i = 1; i <= n; ++i) placed += c.entry(i).placed();

    FixedDateSettings ds;
    BuiltinStrings strings;
    auto t2 = std::chrono::steady_clock::now();
    dropline(c, t, canvas, ds, strings);
    auto t3 = std::chrono::steady_clock::now();

    std::printf("persons %d, placed after pedigree %d\n", n, placed);
    std::printf("pedigree layout: %.1f ms\n", ms(t1 - t0));
    std::printf("dropline pass (measuring canvas, %ld texts, %ld line segments): %.1f ms\n", canvas.texts, canvas.lines,
                ms(t3 - t2));
    return placed == n && met ? 0 : 1;
}
