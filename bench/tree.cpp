// The chart with 32 767 persons in a full pedigree (person i's parents are
// 2i and 2i + 1, married to each other): one pedigree layout of the whole
// table and one dropline pass over it, through a canvas that only measures.
#include <chrono>
#include <cstdio>
#include <string>

#include "core/data/collection.h"
#include "core/port/date_settings.h"
#include "core/port/errors.h"
#include "core/port/std_files.h"
#include "core/port/strings.h"
#include "core/tree/chart.h"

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

}  // namespace

int main() {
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
    std::printf("dropline pass (measuring canvas, %ld texts, %ld line segments): %.1f ms\n", canvas.texts,
                canvas.lines, ms(t3 - t2));
    return placed == n ? 0 : 1;
}
