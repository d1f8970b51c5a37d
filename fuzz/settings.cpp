// Fuzzes the reading of the settings file: any text as "kinhaven.ini",
// read through the core's settings routines. Every value must come out in
// its range, the printing settings must lay out a page, and the
// window position and the recent files must read back as written.
#include <cstdint>

#include "core/printing/page_layout.h"
#include "core/printing/print_settings.h"
#include "core/shell/settings.h"
#include "family_checks.h"
#include "memory_profile.h"
#include "seeds.h"

using namespace kh;
using fuzz::check;

namespace {

void writeSeeds(const std::string& dir) {
    fuzz::writeSeed(dir, "every-key", std::string_view(fuzz::kEverySettingsKey));
    fuzz::writeSeed(dir, "out-of-range",
                    std::string_view("[Setup]\ndf=9999\nnf=-1\ngh=0\ngw=100\nbp=81\nwp=-5,x,99999999999,\n"
                                     "[UserFields]\nc1=A label far longer than twenty-five characters\n"
                                     "[Printing]\nlm=-1\nrm=100\ntm=99\nbm=99\npt=2\npp=0\n[Files]\n2=only two\n"));
    fuzz::writeSeed(dir, "empty", std::string_view(""));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::string dir = fuzz::seedDirectory(); !dir.empty()) writeSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::MemoryProfile ini(std::string_view(reinterpret_cast<const char*>(data), size));
    const ProfileReader read = ini.reader();
    Settings s = readSettings(read);
    check(s.iBoxStyle == IDC_CFG_BOXDATES || s.iBoxStyle == IDC_CFG_BOXDATESUSER2OCCUPATION ||
          s.iBoxStyle == IDC_CFG_BOXDATESUSER2 || s.iBoxStyle == IDC_CFG_BOXDATESOCCUPATION ||
          s.iBoxStyle == IDC_CFG_BOXDATESOCCUPATIONUSER2);
    check(s.iMiddleMode == IDC_CFG_MIDDLENONE || s.iMiddleMode == IDC_CFG_MIDDLEINITIAL ||
          s.iMiddleMode == IDC_CFG_MIDDLEFULL);
    check(s.iGridRows >= 1 && s.iGridRows <= 99 && s.iGridCols >= 1 && s.iGridCols <= 99);
    check(s.iBendPercent >= 20 && s.iBendPercent <= 80);
    check(s.szUser1Label.size() <= 25 && s.szUser2Label.size() <= 25);

    PrintSettings p = printSettingsOf(s);
    for (int m : {p.iMarginTop, p.iMarginBottom, p.iMarginLeft, p.iMarginRight}) check(m >= 0 && m <= kMaxMargin);
    check(p.iPageType >= 0 && p.iPageType <= 2);
    // A 300-dpi A4 printer, either way round. Margins wider than the page
    // leave an empty text area, which the reports cope with; the page marks
    // of the tree window must still step forward.
    for (int orientation : {kOrientPortrait, kOrientLandscape}) {
        PrinterCaps caps{2480, 3508, 210, 297, 300, 300};
        if (orientation == kOrientLandscape) caps = {3508, 2480, 297, 210, 300, 300};
        DeviceModeInfo dm{orientation, kPaperA4};
        PageGeometry g;
        if (!bPrtLayout(g, caps, &dm, p, 96, 96)) continue;
        check(pageMarksX(g, 12345).step >= 0 && pageMarksY(g, 12345, 16).step >= 0);
    }
    for (std::string_view key : {"lm", "rm", "tm", "bm"})
        if (auto v = read("Printing", key))
            if (auto m = parseMargin(*v)) check(*m >= 0 && *m <= kMaxMargin);

    WindowPos pos = parseWindowPos(read("Setup", "wp").value_or(kDefaultWindowPos));
    WindowPos again = parseWindowPos(formatWindowPos(pos));
    check(again.x == pos.x && again.y == pos.y && again.width == pos.width && again.height == pos.height);

    RecentFiles files = readRecentFiles(read);
    auto items = recentItems(files);
    for (size_t i = 0; i < files.size(); ++i) {
        check(files[i].size() <= kRecentPathMax);
        check(items[i].has_value() == !files[i].empty());
        if (items[i]) check(recentPath(items[i]->text) == files[i]);
    }
    // Opening the file of any entry makes it the first, keeping the others.
    for (size_t k = 0; k < files.size(); ++k) {
        RecentFiles moved = files;
        addRecent(moved, files[k]);
        check(moved[0] == files[k]);
        for (size_t i = k + 1; i < files.size(); ++i) check(moved[i] == files[i]);
    }
    return 0;
}
