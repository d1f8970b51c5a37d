// The figures of the interactive commands on the largest families, under
// Wine: layouts with the info panes shown, repaints, scrolling, opening a
// file, printing the chart and the long reports. Measurements, not checks
// of behaviour: bench/interactive.sh runs them (a GoogleTest filter picks
// some). Each figure is printed as "figure <name>: <value> ms (goal <
// <goal> ms)"; one that misses its goal fails its test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "core/data/collection.h"
#include "core/data/data_file.h"
#include "core/dates/date.h"
#include "core/editing/list_dialog.h"
#include "core/tree/chart.h"
#include "reslib/resource_ids.h"
#include "win/harness.h"
#include "win/pdf_output.h"
#include "win/printing/printing.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "win/base/settings_file.h"
#include "win/app/startup.h"
#include "win/base/tree_fonts.h"
#include "win/base/win_ports.h"
#include "win/tree/tree_procs.h"
#include "family_shapes.h"

using namespace kh;
using namespace kh::test;

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A figure that misses its goal fails the test that measured it.
void figure(const char* name, double value, double goal, const char* unit = "ms") {
    const bool met = value < goal;
    std::printf("figure %s: %.1f %s (goal < %.0f %s)%s\n", name, value, unit, goal, unit,
                met ? "" : "  MISSES THE GOAL");
    std::fflush(stdout);
    EXPECT_TRUE(met) << name << " misses its goal";
}

class Speed : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[MAX_PATH];
        GetTempPathA(sizeof buf, buf);
        dir = std::string(buf) + "khspeed\\";
        CreateDirectoryA(dir.c_str(), nullptr);
        DeleteFileA((dir + "kinhaven.ini").c_str());
        win::setIniPath(dir + "kinhaven.ini");
        int code = -1;
        ASSERT_TRUE(win::startup(GetModuleHandleA(nullptr), "", SW_SHOWNORMAL, code));
        main = win::gApp->hWndMain;
        tree = win::gApp->hWndTree;
        MoveWindow(main, 0, 0, 1000, 760, TRUE);
        pump();
        fitTree();
        c = win::gApp->collection.get();
        // KH_SPEED_SURNAME gives two runs the same family, to compare what
        // they print.
        char fixed[32];
        if (GetEnvironmentVariableA("KH_SPEED_SURNAME", fixed, sizeof fixed)) {
            surname = fixed;
        } else {
            std::random_device rd;
            surname = "Q";
            for (int i = 0; i < 7; ++i) surname += char('a' + rd() % 26);
        }
    }
    void TearDown() override {
        win::gApp->modified = false;
        if (main && IsWindow(main)) DestroyWindow(main);
        pump();
        if (win::gApp && win::gApp->hMenu) win::shutdown();
        win::setIniPath("");
    }
    // Grows the main window until the tree window's client area, inside
    // its scroll bars, is 1280 x 936, or as near as the screen lets it.
    void fitTree() {
        for (int k = 0; k < 3; ++k) {
            RECT cr, mw;
            GetClientRect(tree, &cr);
            GetWindowRect(main, &mw);
            MoveWindow(main, 0, 0, (mw.right - mw.left) + 1280 - cr.right, (mw.bottom - mw.top) + 936 - cr.bottom,
                       TRUE);
            pump();
        }
    }
    void repaintTree() {
        InvalidateRect(tree, nullptr, TRUE);
        UpdateWindow(tree);
        GdiFlush();
    }

    struct Person {
        int id = 0;
        char sex = 'M';
        std::string fore;
        int born = 0;
        int mother = 0, father = 0, husband = 0, slot = 0;
    };
    // A person with a record, as loading makes it.
    void add(const Person& p) {
        rec->bytes.fill(0);
        PersonRecord r(*rec);
        r.setIId(int16_t(p.id));
        r.setForename(p.fore);
        r.setSurname(surname);
        r.setCSex(p.sex);
        r.setDate(Event::Birth, makeDate(p.born, 1 + p.id % 12, 1 + p.id % 28));
        r.setDate(Event::Death, makeDate(p.born + 40 + p.id % 40, 1 + p.id % 12, 1));
        r.setPlace(Event::Birth, "Leeds");
        if (p.id % 3 == 0) r.setOccupation("Weaver");
        if (p.husband) r.setDate(Event::Marriage, makeDate(p.born + 20, 6, 1));
        r.setIMother(int16_t(p.mother));
        r.setIFather(int16_t(p.father));
        r.setIHusband(int16_t(p.husband));
        r.setIWifeSlot(int16_t(p.slot));
        r.setLengthFromNotes(464);
        ASSERT_EQ(writekdf(*c, *rec, p.id), 1);
        ASSERT_EQ(settabid(*c, *rec, p.id, true), 1);
        ++c->iPersons;
    }
    void begin(int n) {
        ASSERT_EQ(initkdf(*c, false), 1);
        ASSERT_TRUE(growTable(*c, n, "speed", 1));
        c->iPersons = 0;
        rec = newRecordBuffer();
    }
    void finish() {
        for (int i = 1; i <= c->iMaxId; ++i) {
            const uint32_t ext = getnamext(*c, treeName(*c, i));
            c->entry(i).iBoxWidth = int16_t(ext & 0xFFFF);
            c->entry(i).iBoxHeight = int16_t(ext >> 16);
        }
        win::syncChartSettings();
    }
    // A full pedigree: the person in place k (1 the youngest) has the
    // parents in places 2k and 2k + 1, married to each other. With
    // lowerIds the ancestors have lower ids than their children.
    void deepPedigree(int n, bool lowerIds) {
        begin(n);
        auto id = [&](int k) { return k > n ? 0 : lowerIds ? n + 1 - k : k; };
        for (int k = 1; k <= n; ++k) {
            int gen = 0;
            for (int v = k; v > 1; v /= 2) ++gen;
            Person p;
            p.id = id(k);
            p.sex = k == 1 || k % 2 == 0 ? 'M' : 'F';
            p.fore = (p.sex == 'M' ? "Carl" : "Anna") + std::to_string(k);
            p.born = 1990 - 25 * gen;
            p.father = id(2 * k);
            p.mother = id(2 * k + 1);
            if (k > 1 && k % 2 == 1) {
                p.husband = id(k - 1);
                p.slot = 1;
            } else if (k > 1 && k + 1 <= n) {
                p.slot = 1;
            }
            add(p);
        }
        finish();
    }
    // The eldest man (id 1) and his descendants: every man has three wives
    // from outside the family and four children by each.
    void wideFamily(int n) {
        begin(n);
        int next = 1;
        std::vector<std::pair<int, int>> men{{next++, 1700}};  // id, born
        add({1, 'M', "Adam", 1700});
        for (size_t m = 0; m < men.size() && next <= n; ++m) {
            const auto [man, born] = men[m];
            int slot = 0;
            for (int w = 0; w < 3 && next <= n; ++w) {
                const int wife = next++;
                add({wife, 'F', "Wife" + std::to_string(wife), born + 2, 0, 0, man, ++slot});
                for (int k = 0; k < 4 && next <= n; ++k) {
                    const int child = next++;
                    const char sex = k % 2 ? 'F' : 'M';
                    add({child, sex, (sex == 'M' ? "Son" : "Daughter") + std::to_string(child), born + 25, wife, man});
                    if (sex == 'M') men.push_back({child, born + 25});
                }
            }
            c->entry(man).iWifeSlot = int16_t(slot);
        }
        finish();
    }

    // A generated family (bench/family_shapes.h), everybody on the chart
    // as an import without a pedigree leaves it.
    void generated(shapes::Shape shape, int n) {
        begin(n);
        for (const shapes::Person& p : shapes::make(shape, n).persons)
            add({p.id, p.sex, p.fore, p.born, p.mother, p.father, p.husband, p.slot});
        finish();
        for (int i = 1; i <= c->iMaxId; ++i) c->entry(i).wFlags |= PF_PLACED;
        arrangeImported(*c, win::gApp->chart);
    }
    // From the command until its dialog shows; the dialog is then cancelled,
    // or with pick > 0 the list item pick - 1 chosen and OK pressed, and the
    // whole command's time goes to *whole.
    double dialogOpens(int command, const char* caption, int pick = 0, double* whole = nullptr) {
        std::atomic<long long> shown{0};
        Helper h([&] {
            HWND dlg = waitForTopLevel("#32770", caption, 60000);
            if (!dlg) return;
            shown = Clock::now().time_since_epoch().count();
            if (pick > 0) {
                SendDlgItemMessageA(dlg, IDC_LST_LIST, LB_SETCURSEL, WPARAM(pick - 1), 0);
                pressButton(dlg, IDOK);
            } else {
                pressButton(dlg, IDCANCEL);
            }
        });
        const auto t0 = Clock::now();
        win::runCommand(main, command, 0, 0);
        GdiFlush();
        const auto done = Clock::now();
        h.join();
        EXPECT_NE(shown.load(), 0) << caption << " did not open";
        if (whole) *whole = ms(done - t0);
        return ms(Clock::time_point(Clock::duration(shown.load())) - t0);
    }
    // The place in the person list dialog of id, counted from 1.
    int listPlace(int mode, int id) {
        const std::vector<int> ids = listDlgPersons(*c, mode);
        return int(std::find(ids.begin(), ids.end(), id) - ids.begin()) + 1;
    }

    // A layout as the chart commands run it once the person is chosen:
    // the info panes shown, then the scroll bars and a repaint.
    double layout(bool pedigreeLayout, int root) {
        const auto t0 = Clock::now();
        win::runLayout(main, pedigreeLayout, root);
        GdiFlush();
        const double t = ms(Clock::now() - t0);
        int placed = 0;
        for (int i = 1; i <= c->iMaxId; ++i) placed += c->entry(i).placed();
        std::printf("  %d placed, %d listed\n", placed, c->iMaxId - placed);
        return t;
    }

    // Runs a print command, answering the print dialog; the time counts
    // from the dialog's OK to the command's end. The PDF's size in bytes
    // and its pages go to *bytes and *pages.
    double print(int command, long long* bytes, int* pages) {
        PdfOutput out;
        EXPECT_TRUE(out.ready()) << out.error();
        std::atomic<long long> pressed{0};
        Helper h([&] {
            HWND dlg = waitForTopLevel("#32770", "Print");
            if (!dlg) return;
            pressed = Clock::now().time_since_epoch().count();
            pressButton(dlg, IDOK);
        });
        win::runCommand(main, command, 0, 0);
        const auto done = Clock::now();
        h.join();
        EXPECT_NE(pressed.load(), 0) << "the print dialog did not open";
        const double t = ms(done - Clock::time_point(Clock::duration(pressed.load())));
        *bytes = -1;
        *pages = -1;
        std::set<std::string> others;
        const bool found = waitFor(
            [&] {
            for (const std::string& name : out.newFiles("Kinhaven")) {
                if (others.count(name)) continue;
                const std::string path = out.unixDir() + "/" + name;
                std::string text;
                if (runUnix({"/usr/bin/pdftotext", "-l", "1", path, "-"}, &text, 120000) != 0) continue;
                others.insert(name);
                // Other runs on this machine print to the same folder.
                if (text.find(surname) == std::string::npos) continue;
                std::string info, size, ignored;
                if (runUnix({"/usr/bin/pdfinfo", path}, &info) == 0) {
                    const size_t at = info.find("Pages:");
                    if (at != std::string::npos) *pages = atoi(info.c_str() + at + 6);
                }
                if (runUnix({"/usr/bin/stat", "-c", "%s", path}, &size) == 0) *bytes = atoll(size.c_str());
                // KH_KEEP_REPORTS names a Linux directory that keeps the PDFs.
                char keep[MAX_PATH];
                if (GetEnvironmentVariableA("KH_KEEP_REPORTS", keep, sizeof keep))
                    runUnix({"/bin/cp", path, std::string(keep) + "/speed-" + std::to_string(command) + ".pdf"},
                            &ignored);
                runUnix({"/bin/rm", "-f", path}, &ignored);
                return true;
            }
            return false;
            },
            600000);
        EXPECT_TRUE(found) << "no PDF came";
        return t;
    }

    std::string dir, surname;
    HWND main = nullptr, tree = nullptr;
    Collection* c = nullptr;
    std::unique_ptr<RecordBuffer> rec;
};

TEST_F(Speed, Layouts) {
    deepPedigree(kMaxPersonId, false);
    figure("pedigree_higher_ids", layout(true, 1), 500);
    deepPedigree(kMaxPersonId, true);
    figure("pedigree_lower_ids", layout(true, kMaxPersonId), 500);
    wideFamily(kMaxPersonId);
    figure("descendants_wide", layout(false, 1), 500);
}

// The dialogs that list the family, and Show Pedigree and Show
// Descendants as a user meets them: the person list dialog, the choice, the
// layout and the repaint.
TEST_F(Speed, ListDialogsAndWholeLayouts) {
    for (shapes::Shape shape : {shapes::Shape::Population, shapes::Shape::Shuffled, shapes::Shape::Small}) {
        generated(shape, kMaxPersonId);
        const std::string name = shapes::shapeName(shape);
        figure(("link_parents_open_" + name).c_str(), dialogOpens(IDM_LINKPARENTS, "Link Parents and Child"), 300);
        figure(("link_marriage_open_" + name).c_str(), dialogOpens(IDM_LINKMARRIAGE, "Link Husband and Wife"), 300);
        figure(("find_person_open_" + name).c_str(), dialogOpens(IDM_FIND, nullptr), 300);
    }
    const struct {
        shapes::Shape shape;
        bool pedigreeLayout;
    } layouts[] = {{shapes::Shape::Population, true}, {shapes::Shape::Shuffled, true},
                   {shapes::Shape::Pedigree, true},   {shapes::Shape::Line, true},
                   {shapes::Shape::Reversed, false},  {shapes::Shape::Population, false}};
    for (const auto& l : layouts) {
        const shapes::Family f = shapes::make(l.shape, kMaxPersonId);
        generated(l.shape, kMaxPersonId);
        const int mode = l.pedigreeLayout ? ListPedigree : ListDescendants;
        const int root = l.pedigreeLayout ? f.pedigreeRoot : f.descendantsRoot;
        double whole = 0;
        const double open =
            dialogOpens(l.pedigreeLayout ? IDM_PEDIGREE : IDM_DESCENDANTS, nullptr, listPlace(mode, root), &whole);
        repaintTree();
        const std::string name =
            std::string(l.pedigreeLayout ? "pedigree_" : "descendants_") + shapes::shapeName(l.shape);
        std::printf("  %s: the person list opened in %.1f ms\n", name.c_str(), open);
        figure((name + "_whole").c_str(), whole, 500);
    }
}

TEST_F(Speed, RepaintAndScroll) {
    deepPedigree(kMaxPersonId, false);
    layout(true, 1);
    fitTree();
    RECT cr;
    GetClientRect(tree, &cr);
    std::printf("tree window client %ld x %ld\n", cr.right, cr.bottom);
    // The top-left of the chart: every row full of boxes and drop lines.
    double best = 1e9;
    for (int k = 0; k < 5; ++k) {
        const auto t0 = Clock::now();
        repaintTree();
        best = std::min(best, ms(Clock::now() - t0));
    }
    figure("repaint_full", best, 50);
    double down = 0, right = 0;
    const int steps = 5;
    for (int k = 0; k < steps; ++k) {
        auto t0 = Clock::now();
        SendMessageA(tree, WM_VSCROLL, SB_PAGEDOWN, 0);
        GdiFlush();
        down += ms(Clock::now() - t0);
        t0 = Clock::now();
        SendMessageA(tree, WM_HSCROLL, SB_PAGEDOWN, 0);
        GdiFlush();
        right += ms(Clock::now() - t0);
    }
    figure("scroll_page_down", down / steps, 30);
    figure("scroll_page_right", right / steps, 30);
}

TEST_F(Speed, Open) {
    deepPedigree(kMaxPersonId, false);
    layout(true, 1);
    const std::string path = dir + "speed.kdf";
    DeleteFileA(path.c_str());
    ASSERT_EQ(savekdf(*c, path, win::gApp->fileState, false), 1);
    initkdf(*c, false);
    repaintTree();
    const auto t0 = Clock::now();
    SendMessageA(main, WM_COMMAND, IDM_OPENFILE, reinterpret_cast<LPARAM>(path.c_str()));
    repaintTree();
    figure("open_32767", ms(Clock::now() - t0), 500);
    EXPECT_EQ(c->iMaxId, kMaxPersonId);
    // A wide family: most persons go to the toolbar person list.
    wideFamily(kMaxPersonId);
    DeleteFileA(path.c_str());
    ASSERT_EQ(savekdf(*c, path, win::gApp->fileState, false), 1);
    initkdf(*c, false);
    const auto t1 = Clock::now();
    SendMessageA(main, WM_COMMAND, IDM_OPENFILE, reinterpret_cast<LPARAM>(path.c_str()));
    repaintTree();
    figure("open_32767_all_listed", ms(Clock::now() - t1), 500);
    DeleteFileA(path.c_str());
    // Where that time goes: filling the sorted toolbar person list again
    // with the same lines, in id order.
    HWND list = win::gApp->hWndList;
    const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    std::vector<std::pair<int, std::string>> lines;
    for (LRESULT i = 0; i < n; ++i) {
        char buf[256] = {};
        SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
        lines.push_back({int(SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0)), buf});
    }
    std::sort(lines.begin(), lines.end());
    for (bool batch : {false, true}) {
        const auto t2 = Clock::now();
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        {
            std::unique_ptr<win::PersonListBatch> b;
            if (batch) b = std::make_unique<win::PersonListBatch>();
            for (const auto& [id, text] : lines) win::windowUi().addToPersonList(text, id);
        }
        std::printf("  of which filling the person list with %ld lines: %.1f ms %s\n", long(n), ms(Clock::now() - t2),
                    batch ? "in the list's order" : "one by one");
    }
}

TEST_F(Speed, ChartPrint) {
    win::registerPrintCommands();
    win::printerAtStartup();
    deepPedigree(2047, false);
    layout(true, 1);
    long long bytes = 0;
    int pages = 0;
    figure("print_chart_2047", print(IDM_PRINTCHART, &bytes, &pages), 5000);
    std::printf("print_chart_2047 job: %lld bytes, %d pages, %.0f bytes a page\n", bytes, pages,
                pages > 0 ? double(bytes) / pages : 0.0);
    // As an import without a pedigree leaves a family: one long column.
    generated(shapes::Shape::Population, 2000);
    figure("print_chart_2000_one_column", print(IDM_PRINTCHART, &bytes, &pages), 5000);
    std::printf("print_chart_2000_one_column job: %lld bytes, %d pages\n", bytes, pages);
}

// The index and the Ahnentafel of 32 767 persons; the person report, a
// sheet for every person, of KH_SPEED_PERSONS persons (default 2 047: the
// whole file takes many minutes; its figures a page are what matter).
TEST_F(Speed, Reports) {
    win::registerPrintCommands();
    win::printerAtStartup();
    char count[16];
    const int sheets = GetEnvironmentVariableA("KH_SPEED_PERSONS", count, sizeof count) ? atoi(count) : 2047;
    ASSERT_TRUE(sheets >= 1 && sheets <= kMaxPersonId);
    const struct {
        const char* name;
        int command;
        int persons;
    } reports[] = {{"print_index", IDM_INDEXID, kMaxPersonId},
                   {"print_ahnentafel", IDM_PRINTAHNEN, kMaxPersonId},
                   {"print_persons", IDM_PRINTALL, sheets}};
    for (const auto& r : reports) {
        if (c->iMaxId != r.persons) deepPedigree(r.persons, false);
        setcurid(*c, win::windowUi(), 1);
        long long bytes = 0;
        int pages = 0;
        const double t = print(r.command, &bytes, &pages);
        figure((std::string(r.name) + "_" + std::to_string(r.persons)).c_str(), t, 10000);
        std::printf("%s_%d job: %lld bytes, %d pages, %.0f ms a page\n", r.name, r.persons, bytes, pages,
                    pages > 0 ? t / pages : 0.0);
    }
}

}  // namespace
