#include "core/dates/date.h"
#include "printing/print_fixture.h"

using namespace kh;
using namespace kh::test;
using namespace kh::test::prt;

namespace {

struct ChartPrint : PrintFixture {
    // 300 dpi printer, 100 dpi screen: positions scale by 3. The chart area
    // is 0 .. 2000 - 10 mm across (W 1900) and 50 .. 1050 down (H 1000).
    void openChart() {
        PageGeometry g = testGeometry(10);
        g.iPrtDpiX = g.iPrtDpiY = 300;
        g.iScrDpiX = g.iScrDpiY = 100;
        g.iPrtHorzRes = 2000;
        g.rcPrtText = {100, 50, 1900, 1050};
        job = std::make_unique<PrintJob>(cv, dev, g, settings);
        job->begin(JobTime{1995, 1, 5, 9, 5});
        ctx = std::make_unique<ReportContext>(ReportContext{c, *job, ui, dateSettings, strings, &pictures});
        cv.calls.clear();
    }
    void family(int farX) {
        person(1, "John", "Smith", 'M', [](PersonRecord& r) {
            r.setIPosX(10);
            r.setIPosY(20);
            r.setIWifeSlot(1);
            r.setDate(Event::Birth, makeDate(1850, 1, 1));
            r.setDate(Event::Death, makeDate(1900, 1, 1));
            r.setUser2("St Mary");
        });
        // Moved away on the screen; printed beside her husband.
        person(2, "Mary", "Jones", 'F', [](PersonRecord& r) {
            r.setIPosX(500);
            r.setIPosY(300);
            r.setIHusband(1);
            r.setIWifeSlot(1);
            r.setDate(Event::Marriage, makeDate(1870, 6, 12));
        });
        person(3, "Tom", "Smith", 'M', [](PersonRecord& r) {
            r.setIPosX(10);
            r.setIPosY(120);
            r.setIMother(2);
            r.setIFather(1);
        });
        person(4, "Far", "Away", 'M', [&](PersonRecord& r) {
            r.setIPosX(int16_t(farX));
            r.setIPosY(20);
        });
        auto b = newRecordBuffer();
        FamilyRecord f(*b);
        f.setText2("Smith family tree");
        f.setLengthFromNotes(147);
        ASSERT_EQ(writekdf(c, *b, 0), 1);
    }
    std::vector<std::string> strokes(int page) {
        std::vector<std::string> out;
        int p = 0;
        for (const auto& k : cv.calls) {
            if (k.op == "startpage") ++p;
            if (p == page && (k.op == "move" || k.op == "line"))
                out.push_back(k.op + " " + std::to_string(k.x) + "," + std::to_string(k.y));
        }
        return out;
    }
};

TEST_F(ChartPrint, TwoPagesAcrossWithCaptionAndFooterOnTheFirst) {
    settings.bChartCaption = true;
    settings.bFootTime = true;
    openChart();
    ctx->iBoxStyle = 1162;  // dates, user field 2
    ctx->bUser2On = false;  // the screen hides the field; the paper does not
    family(700);            // x 2100: the chart is 2156 wide, more than 10 mm + W
    ASSERT_EQ(prtchart(*ctx), 1);
    EXPECT_EQ(dev.started, 2);
    EXPECT_EQ(dev.ended, 2);
    // John at (30, 60 + 50 + 13); Mary beside him after his name and the
    // printer gap (5 x 7); Tom at (30, 360 + 63).
    std::optional<Drawn> john = find("John Smith", 1);
    ASSERT_TRUE(john);
    EXPECT_EQ(john->x, 30);
    EXPECT_EQ(john->y, 123);
    EXPECT_EQ(find("Mary Jones", 1)->x, 30 + 70 + 35);
    EXPECT_EQ(find("Mary Jones", 1)->y, 123);
    EXPECT_EQ(find("Tom Smith", 1)->y, 423);
    // Marriage marker over the gap left of her.
    EXPECT_EQ(find("m.1870", 1)->x, 135 - 21 - 17);
    EXPECT_EQ(find("m.1870", 1)->y, 123 - 19);
    EXPECT_EQ(find("=", 1)->x, 135 - (3 + 17));
    // Dates with two blanks and user field 2 (printed although it is off on
    // the screen), centred under the name from 6/5 of its height.
    EXPECT_EQ(find("b.1850  d.1900", 1)->x, 30 + (70 - 98) / 2);
    EXPECT_EQ(find("b.1850  d.1900", 1)->y, 123 + 16);
    EXPECT_EQ(find("St Mary", 1)->y, 123 + 16 + 13);
    // Drop line from the middle of Tom (30 + 63 / 2) up to under the "=",
    // bent half way, and the slash.
    EXPECT_EQ(strokes(1), (std::vector<std::string>{"move 61,422", "line 61,279", "line 118,279", "line 118,136",
                                                    "move 58,422", "line 64,409"}));
    // The page to the right holds the far person shifted by one page width.
    EXPECT_EQ(find("Far Away", 2)->x, 2100 - 1900);
    EXPECT_EQ(find("Smith family tree", 1)->y, 50);
    EXPECT_FALSE(find("Smith family tree", 2));
    EXPECT_EQ(find("Kinhaven v1.4  09:05", 1)->y, 1050 - 13);
    EXPECT_FALSE(find("Kinhaven v1.4  09:05", 2));
    // John lies wholly on the left page and is not drawn on the right one.
    EXPECT_FALSE(find("John Smith", 2));
}

// Each page draws the persons and drop lines that reach it, the sheet's
// margins included, at the same places as ever, and nobody else.
TEST_F(ChartPrint, EachPageDrawsOnlyWhatReachesIt) {
    openChart();
    // Printer x = 3 x screen x; pages 1900 wide; what lies more than 25 mm
    // (250 pixels) outside a page cannot show on it.
    const struct {
        const char* fore;
        int screenX;
        int pages;  // 1 left, 2 right, 3 both
    } cases[] = {
        {"Left", 10, 1},     // 30 .. 86
        {"Edge", 625, 3},    // 1875 .. 1931: across the edge
        {"Margin", 680, 3},  // 2040 .. 2110: right page, within the left page's margin
        {"Right", 800, 2},   // 2400 ..
        {"Far", 1200, 2},
    };
    int id = 0;
    for (const auto& k : cases)
        person(++id, k.fore, "Xx", 'M', [&](PersonRecord& r) {
            r.setIPosX(int16_t(k.screenX));
            r.setIPosY(20);
        });
    // Far's son, on the left page: his drop line runs over both pages.
    person(++id, "Son", "Xx", 'M', [&](PersonRecord& r) {
        r.setIPosX(10);
        r.setIPosY(200);
        r.setIFather(5);
    });
    ASSERT_EQ(prtchart(*ctx), 1);
    ASSERT_EQ(dev.started, 2);
    for (const auto& k : cases) {
        const std::string name = std::string(k.fore) + " Xx";
        for (int page : {1, 2}) {
            const std::optional<Drawn> d = find(name, page);
            EXPECT_EQ(bool(d), bool(k.pages & page)) << name << " on page " << page;
            if (d) {
                EXPECT_EQ(d->x, 3 * k.screenX - (page - 1) * 1900) << name;
            }
        }
    }
    const int sonX = 30 + 42 / 2, farX = 3600 + 42 / 2;  // the middles of the names
    for (int page : {1, 2}) {
        const int dx = (page - 1) * 1900;
        const std::vector<std::string> s = strokes(page);
        ASSERT_GE(s.size(), 4u) << "page " << page;
        EXPECT_EQ(s[0], "move " + std::to_string(sonX - dx) + ",662") << "page " << page;
        EXPECT_EQ(s[2].substr(0, 5 + std::to_string(farX - dx).size()), "line " + std::to_string(farX - dx));
    }
}

TEST_F(ChartPrint, AChartThatFitsAndAnEmptyChartPrintOnePage) {
    settings.bChartCaption = true;
    openChart();
    family(500);  // x 1500 + 56 < 10 mm + W: one page
    ASSERT_EQ(prtchart(*ctx), 1);
    EXPECT_EQ(dev.started, 1);
    EXPECT_TRUE(find("Smith family tree", 1));
    EXPECT_TRUE(find("Kinhaven v1.4", 1));

    for (int i = 1; i <= 4; ++i) c.entry(i).wFlags &= uint16_t(~PF_PLACED);
    cv.calls.clear();
    dev.started = dev.ended = 0;
    ASSERT_EQ(prtchart(*ctx), 1);
    EXPECT_EQ(dev.started, 1);
    EXPECT_EQ(texts().size(), 2u);  // caption and footer only
}

TEST_F(ChartPrint, ACancelStillEndsEveryPageWithoutPersons) {
    openChart();
    family(700);
    dev.abort = true;
    ASSERT_EQ(prtchart(*ctx), 1);
    EXPECT_EQ(dev.started, 2);
    EXPECT_EQ(dev.ended, 2);
    EXPECT_FALSE(find("John Smith"));
}

}  // namespace
