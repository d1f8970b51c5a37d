// The figures of the interactive commands on 32 767-person families under
// Wine, each command as a user meets it (from the command until the window
// is idle again) on the family shapes of bench/family_shapes.h, the median
// of KH_SPEED_RUNS runs (default 5): the list dialogs, Show Pedigree and
// Show Descendants, Open, Import GEDCOM and the chart print. Measurements,
// not checks of behaviour: bench/interactive.sh runs them. A figure that
// misses its goal fails its test; the table of all figures is printed at
// the end. MoreSpeed.* (by name) has the layouts alone, repaints,
// scrolling and the long reports.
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
#include "win/base/services.h"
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

// How often each command is run; its figure is the median.
int runs() {
    char buf[16];
    const int n = GetEnvironmentVariableA("KH_SPEED_RUNS", buf, sizeof buf) ? atoi(buf) : 5;
    return std::max(n, 1);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Every figure of the run, for the table printed at the end.
struct Row {
    std::string command, shape;
    double goal = 0;
    std::vector<double> samples;
    bool ratio = false;  // samples are ratios (goal: at most), not milliseconds
};
std::vector<Row>& table() {
    static std::vector<Row> rows;
    return rows;
}

// A figure (the median of the samples) that misses its goal fails the test
// that measured it.
void figure(const std::string& command, const std::string& shape, const std::vector<double>& samples, double goal) {
    const double m = median(samples);
    const bool met = !samples.empty() && m < goal;
    std::printf("figure %s [%s]: %.1f ms, median of %zu (goal < %.0f ms)%s\n", command.c_str(), shape.c_str(), m,
                samples.size(), goal, met ? "" : "  MISSES THE GOAL");
    std::fflush(stdout);
    table().push_back({command, shape, goal, samples});
    EXPECT_TRUE(met) << command << " on " << shape << " misses its goal";
}
void figure(const char* name, double value, double goal) { figure(name, "-", std::vector<double>{value}, goal); }

// A command against copying the same file in the same process (CopyFileW,
// what cp is under Wine), run by run: the figure is the median of the
// ratios, which must not exceed the goal.
void ratioFigure(const std::string& command, const std::string& shape, const std::vector<double>& t,
                 const std::vector<double>& copy, double goal) {
    std::vector<double> r;
    for (size_t k = 0; k < t.size() && k < copy.size(); ++k)
        if (copy[k] > 0) r.push_back(t[k] / copy[k]);
    const double m = median(r);
    const bool met = !r.empty() && m <= goal;
    std::printf("figure %s [%s]: %.1f ms, CopyFileW %.1f ms, ratio %.2f, median of %zu (goal: at most %.1f)%s\n",
                command.c_str(), shape.c_str(), median(t), median(copy), m, r.size(), goal,
                met ? "" : "  MISSES THE GOAL");
    std::fflush(stdout);
    table().push_back({command + " against CopyFileW", shape, goal, r, true});
    EXPECT_TRUE(met) << command << " on " << shape << " misses its goal";
}

class PrintTable : public ::testing::Environment {
public:
    void TearDown() override {
        if (table().empty()) return;
        std::printf("\n| command (under Wine) | shape | median ms | min | max | runs | goal ms | |\n");
        std::printf("|---|---|---:|---:|---:|---:|---:|---|\n");
        for (const Row& r : table()) {
            const auto [lo, hi] = std::minmax_element(r.samples.begin(), r.samples.end());
            const double m = median(r.samples);
            const bool met = !r.samples.empty() && (r.ratio ? m <= r.goal : m < r.goal);
            // Ratios: "x" after each figure, the goal an upper bound.
            const char* fmt = r.ratio ? "| %s | %s | %.2fx | %.2fx | %.2fx | %zu | <= %.1fx | %s |\n"
                                      : "| %s | %s | %.1f | %.1f | %.1f | %zu | < %.0f | %s |\n";
            std::printf(fmt, r.command.c_str(), r.shape.c_str(), m, r.samples.empty() ? 0 : *lo,
                        r.samples.empty() ? 0 : *hi, r.samples.size(), r.goal, met ? "met" : "MISSED");
        }
        std::fflush(stdout);
    }
};
const auto* const kTable = ::testing::AddGlobalTestEnvironment(new PrintTable);

// Waits on a helper thread until the dialog is visible and idle: its thread
// has answered a message sent from here (so it waits for input) and neither
// the dialog nor a child has anything left to paint. The moment it was.
BOOL CALLBACK needsPaint(HWND w, LPARAM found) {
    if (GetUpdateRect(w, nullptr, FALSE)) *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}
Clock::time_point idleAt(HWND dlg) {
    for (int k = 0; k < 20000; ++k) {
        DWORD_PTR r = 0;
        SendMessageTimeoutA(dlg, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &r);
        bool dirty = GetUpdateRect(dlg, nullptr, FALSE) != FALSE;
        if (!dirty) EnumChildWindows(dlg, needsPaint, reinterpret_cast<LPARAM>(&dirty));
        if (!dirty) break;
        Sleep(1);
    }
    return Clock::now();
}
// A visible dialog of the class with the caption (null: any), polled
// every millisecond; null after a minute.
HWND dialogShown(const char* caption) {
    const auto end = Clock::now() + std::chrono::seconds(60);
    HWND h = nullptr;
    while (!(h = findTopLevel("#32770", caption)) && Clock::now() < end) Sleep(1);
    return h;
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
    // as an import without a pedigree leaves it (placed false: nobody on
    // the chart).
    void generated(shapes::Shape shape, int n, bool placed = true) {
        begin(n);
        for (const shapes::Person& p : shapes::make(shape, n).persons)
            add({p.id, p.sex, p.fore, p.born, p.mother, p.father, p.husband, p.slot});
        finish();
        if (placed) importedChart();
    }
    void importedChart() {
        for (int i = 1; i <= c->iMaxId; ++i) c->entry(i).wFlags |= PF_PLACED;
        arrangeImported(*c, win::gApp->chart);
        repaintTree();
    }
    // The main window and the tree window painted.
    void painted() {
        UpdateWindow(main);
        UpdateWindow(tree);
        GdiFlush();
    }
    // From the command until its dialog shows and is idle; the dialog is
    // then cancelled, or with pick > 0 the list item pick - 1 chosen and OK
    // pressed, and the whole command's time, until the main window is
    // painted again, goes to *whole.
    double dialogOpens(int command, const char* caption, int pick = 0, double* whole = nullptr) {
        std::atomic<long long> idle{0};
        Helper h([&] {
            HWND dlg = dialogShown(caption);
            if (!dlg) return;
            idle = idleAt(dlg).time_since_epoch().count();
            if (pick > 0) {
                SendDlgItemMessageA(dlg, IDC_LST_LIST, LB_SETCURSEL, WPARAM(pick - 1), 0);
                pressButton(dlg, IDOK);
            } else {
                pressButton(dlg, IDCANCEL);
            }
        });
        const auto t0 = Clock::now();
        win::runCommand(main, command, 0, 0);
        painted();
        const auto done = Clock::now();
        h.join();
        EXPECT_NE(idle.load(), 0) << (caption ? caption : "the list dialog") << " did not open";
        if (whole) *whole = ms(done - t0);
        return ms(Clock::time_point(Clock::duration(idle.load())) - t0);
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

// Figures beyond the commands of the table, run by name.
class MoreSpeed : public Speed {};

constexpr shapes::Shape kShapes[] = {shapes::Shape::Population, shapes::Shape::Shuffled, shapes::Shape::Line,
                                     shapes::Shape::Reversed,   shapes::Shape::Small,    shapes::Shape::Pedigree};

// The dialogs that list the family, from the command until the dialog is
// idle.
TEST_F(Speed, ListDialogs) {
    for (shapes::Shape shape : kShapes) {
        generated(shape, kMaxPersonId);
        std::vector<double> parents, marriage, find;
        for (int k = 0; k < runs(); ++k) {
            parents.push_back(dialogOpens(IDM_LINKPARENTS, "Link Parents and Child"));
            marriage.push_back(dialogOpens(IDM_LINKMARRIAGE, "Link Husband and Wife"));
            find.push_back(dialogOpens(IDM_FIND, nullptr));
        }
        const char* name = shapes::shapeName(shape);
        figure("Link Parents and Child opens", name, parents, 300);
        figure("Link Husband and Wife opens", name, marriage, 300);
        figure("Find Person list opens", name, find, 300);
    }
}

// Show Pedigree and Show Descendants as a user meets them: the person list
// dialog, the choice, the layout and the repaint, each run from the chart an
// import leaves.
TEST_F(Speed, WholeLayouts) {
    for (shapes::Shape shape : kShapes) {
        const shapes::Family f = shapes::make(shape, kMaxPersonId);
        generated(shape, kMaxPersonId);
        for (const bool pedigreeLayout : {true, false}) {
            const int mode = pedigreeLayout ? ListPedigree : ListDescendants;
            const int root = pedigreeLayout ? f.pedigreeRoot : f.descendantsRoot;
            std::vector<double> open, whole;
            for (int k = 0; k < runs(); ++k) {
                importedChart();
                double w = 0;
                open.push_back(
                    dialogOpens(pedigreeLayout ? IDM_PEDIGREE : IDM_DESCENDANTS, nullptr, listPlace(mode, root), &w));
                whole.push_back(w);
            }
            int placed = 0;
            for (int i = 1; i <= c->iMaxId; ++i) placed += c->entry(i).placed();
            std::printf("  %s of %d on %s: %d placed\n", pedigreeLayout ? "pedigree" : "descendants", root,
                        shapes::shapeName(shape), placed);
            const std::string command = pedigreeLayout ? "Show Pedigree" : "Show Descendants";
            figure(command + " person list opens", shapes::shapeName(shape), open, 300);
            figure(command + ", whole command", shapes::shapeName(shape), whole, 500);
        }
    }
}

// Open of a 32 767-person file until the window is painted: a chart with
// everybody placed, and a family with everybody in the toolbar person list.
TEST_F(Speed, Open) {
    const std::string path = dir + "speed.kdf";
    const struct {
        const char* command;
        shapes::Shape shape;
        bool placed;
    } files[] = {{"Open, everyone on the chart", shapes::Shape::Pedigree, true},
                 {"Open with everyone listed", shapes::Shape::Population, false},
                 {"Open with everyone listed", shapes::Shape::Small, false}};
    for (const auto& file : files) {
        generated(file.shape, kMaxPersonId, false);
        if (file.placed) win::runLayout(main, true, shapes::make(file.shape, kMaxPersonId).pedigreeRoot);
        DeleteFileA(path.c_str());
        ASSERT_EQ(savekdf(*c, path, win::gApp->fileState, false), 1);
        std::vector<double> t;
        for (int k = 0; k < runs(); ++k) {
            initkdf(*c, false);
            repaintTree();
            const auto t0 = Clock::now();
            SendMessageA(main, WM_COMMAND, IDM_OPENFILE, reinterpret_cast<LPARAM>(path.c_str()));
            painted();
            t.push_back(ms(Clock::now() - t0));
            EXPECT_EQ(c->iMaxId, kMaxPersonId);
        }
        figure(file.command, shapes::shapeName(file.shape), t, 500);
    }
    DeleteFileA(path.c_str());
}

// KH_KEEP_FILES names a folder (a Windows path, Z:\tmp\x) that keeps a
// copy of the files the commands wrote, to compare two builds' bytes (with
// KH_SPEED_SURNAME for the same family).
void keepFile(const std::string& path, const char* name) {
    char keep[MAX_PATH];
    if (GetEnvironmentVariableA("KH_KEEP_FILES", keep, sizeof keep))
        CopyFileA(path.c_str(), (std::string(keep) + "\\" + name).c_str(), FALSE);
}

// File > Save of a 32 767-person family as the command runs it (the file
// written beside the old one and put on the disk, the old one kept as the
// backup, the new one renamed into place), and Open's load of the same file
// into a family of its own, each against CopyFileW of the file over an
// earlier copy, run by run.
TEST_F(Speed, SaveAndLoad) {
    const std::string path = dir + "speedsave.kdf", copy = dir + "speedcopy.kdf";
    const std::wstring wpath(path.begin(), path.end()), wcopy(copy.begin(), copy.end());
    generated(shapes::Shape::Population, kMaxPersonId, false);
    for (const std::string& name : {path, backupName(path), copy}) DeleteFileA(name.c_str());
    ASSERT_EQ(savekdf(*c, path, win::gApp->fileState, false), 1);
    SendMessageA(main, WM_COMMAND, IDM_OPENFILE, reinterpret_cast<LPARAM>(path.c_str()));
    ASSERT_EQ(win::gApp->fileName, path);
    c = win::gApp->collection.get();
    ASSERT_EQ(c->iMaxId, kMaxPersonId);
    ASSERT_TRUE(CopyFileW(wpath.c_str(), wcopy.c_str(), FALSE));
    // Once, so that every timed save replaces a backup as a user's does.
    win::gApp->modified = true;
    win::runCommand(main, IDM_SAVE, 0, 0);
    ASSERT_FALSE(win::gApp->modified) << "the save failed";
    std::vector<double> copied, flushed, saved, loaded;
    for (int k = 0; k < runs(); ++k) {
        auto t0 = Clock::now();
        ASSERT_TRUE(CopyFileW(wpath.c_str(), wcopy.c_str(), FALSE));
        copied.push_back(ms(Clock::now() - t0));
        // The copy put on the disk as a save puts its file: what the save's
        // own flush costs, for the figure beside the goal's.
        t0 = Clock::now();
        ASSERT_TRUE(CopyFileW(wpath.c_str(), wcopy.c_str(), FALSE));
        HANDLE h = CreateFileW(wcopy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FlushFileBuffers(h);
        CloseHandle(h);
        flushed.push_back(ms(Clock::now() - t0));
        win::gApp->modified = true;
        t0 = Clock::now();
        win::runCommand(main, IDM_SAVE, 0, 0);
        painted();
        saved.push_back(ms(Clock::now() - t0));
        ASSERT_FALSE(win::gApp->modified) << "the save failed";
        std::unique_ptr<Collection> fresh = win::stagingCollection();
        ASSERT_TRUE(fresh);
        fresh->treeCanvas = nullptr;
        DataFileState state;
        t0 = Clock::now();
        ASSERT_EQ(loadkdf(*fresh, path, state), 1);
        loaded.push_back(ms(Clock::now() - t0));
        EXPECT_EQ(fresh->iMaxId, kMaxPersonId);
    }
    keepFile(path, "speed-save.kdf");
    ratioFigure("File > Save", "population", saved, copied, 1.5);
    std::vector<double> r;
    for (size_t k = 0; k < saved.size(); ++k) r.push_back(saved[k] / flushed[k]);
    std::printf("figure File > Save against CopyFileW and FlushFileBuffers [population]: %.1f ms, ratio %.2f\n",
                median(flushed), median(r));
    ratioFigure("Open's load of the file", "population", loaded, copied, 1.5);
    win::gApp->modified = false;
    for (const std::string& name : {path, backupName(path), copy}) DeleteFileA(name.c_str());
}

// File > Export GEDCOM of 32 767 persons, from the command until the window
// is painted again.
TEST_F(Speed, ExportGedcom) {
    const std::string path = dir + "speedexport.ged";
    generated(shapes::Shape::Population, kMaxPersonId);
    std::vector<double> t;
    for (int k = 0; k < runs(); ++k) {
        DeleteFileA(path.c_str());
        win::gApp->szGedcomFile = path;
        const auto t0 = Clock::now();
        win::runCommand(main, IDM_EXPORTGED, 0, 0);
        painted();
        t.push_back(ms(Clock::now() - t0));
        ASSERT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "the export wrote nothing";
    }
    keepFile(path, "speed-export.ged");
    figure("GEDCOM export inside the program", "population", t, 1500);
    DeleteFileA(path.c_str());
}

// Import GEDCOM inside the program, the file the program exported: from
// the command, with the person list dialog cancelled at once (one column),
// until the window is painted.
TEST_F(Speed, Import) {
    const std::string path = dir + "speed.ged";
    for (shapes::Shape shape : {shapes::Shape::Population, shapes::Shape::Shuffled}) {
        generated(shape, kMaxPersonId);
        DeleteFileA(path.c_str());
        win::gApp->szGedcomFile = path;
        win::runCommand(main, IDM_EXPORTGED, 0, 0);
        ASSERT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "the export wrote nothing";
        std::vector<double> t;
        for (int k = 0; k < runs(); ++k) {
            initkdf(*c, false);
            win::gApp->modified = false;
            repaintTree();
            std::atomic<bool> answered{false};
            Helper h([&] {
                if (HWND dlg = dialogShown(nullptr)) {
                    pressButton(dlg, IDCANCEL);
                    answered = true;
                }
            });
            const auto t0 = Clock::now();
            win::gApp->szGedcomFile = path;
            win::runCommand(main, IDM_IMPORTGED, 0, 0);
            painted();
            t.push_back(ms(Clock::now() - t0));
            h.join();
            EXPECT_TRUE(answered.load()) << "no person list after the import";
            EXPECT_EQ(c->iMaxId, kMaxPersonId);
        }
        figure("GEDCOM import inside the program", shapes::shapeName(shape), t, 1500);
    }
    DeleteFileA(path.c_str());
}

// The chart of 2 000 persons in the one column an import leaves, from the
// print dialog's OK to the command's end.
TEST_F(Speed, ChartPrint) {
    win::registerPrintCommands();
    win::printerAtStartup();
    generated(shapes::Shape::Population, 2000);
    std::vector<double> t;
    long long bytes = 0;
    int pages = 0;
    for (int k = 0; k < runs(); ++k) {
        t.push_back(print(IDM_PRINTCHART, &bytes, &pages));
        std::printf("  chart print job: %lld bytes, %d pages\n", bytes, pages);
    }
    figure("chart print, 2 000 persons, one column", "population", t, 5000);
}

TEST_F(MoreSpeed, ChartPrintPedigree) {
    win::registerPrintCommands();
    win::printerAtStartup();
    deepPedigree(2047, false);
    layout(true, 1);
    long long bytes = 0;
    int pages = 0;
    figure("print_chart_2047", print(IDM_PRINTCHART, &bytes, &pages), 5000);
    std::printf("print_chart_2047 job: %lld bytes, %d pages, %.0f bytes a page\n", bytes, pages,
                pages > 0 ? double(bytes) / pages : 0.0);
}

TEST_F(MoreSpeed, Layouts) {
    deepPedigree(kMaxPersonId, false);
    figure("pedigree_higher_ids", layout(true, 1), 500);
    deepPedigree(kMaxPersonId, true);
    figure("pedigree_lower_ids", layout(true, kMaxPersonId), 500);
    wideFamily(kMaxPersonId);
    figure("descendants_wide", layout(false, 1), 500);
}

TEST_F(MoreSpeed, RepaintAndScroll) {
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

// The index and the Ahnentafel of 32 767 persons; the person report, a
// sheet for every person, of KH_SPEED_PERSONS persons (default 2 047: the
// whole file takes many minutes; its figures a page are what matter).
TEST_F(MoreSpeed, Reports) {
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

namespace {

// An owner-drawn list box of 32 767 lines filled two ways: strings added
// with drawing held back (as the person lists fill), and a list that holds
// no strings (LBS_NODATA), given its count and drawn from the caller's
// lines. Each until the list is painted.
std::vector<std::string> theFillLines;

LRESULT CALLBACK fillParentProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 16;
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        const DRAWITEMSTRUCT& d = *reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        if (d.itemID == UINT(-1)) return TRUE;
        std::string text;
        if (GetWindowLongA(d.hwndItem, GWL_STYLE) & LBS_NODATA) {
            text = theFillLines[d.itemID];
        } else {
            text.resize(size_t(SendMessageA(d.hwndItem, LB_GETTEXTLEN, d.itemID, 0)) + 1);
            SendMessageA(d.hwndItem, LB_GETTEXT, d.itemID, reinterpret_cast<LPARAM>(text.data()));
        }
        TextOutA(d.hDC, d.rcItem.left + 2, d.rcItem.top, text.c_str(), int(strlen(text.c_str())));
        return TRUE;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace

TEST_F(MoreSpeed, ComboFill) {
    std::vector<std::string> lines;
    for (int i = 1; i <= kMaxPersonId; ++i)
        lines.push_back("Surname" + std::to_string(i % 389) + ", John" + std::to_string(i % 97) + " (" +
                        std::to_string(i) + ")/b.1850/d.1901/");
    WNDCLASSA wc{};
    wc.lpfnWndProc = fillParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KhFillBench2";
    RegisterClassA(&wc);
    const char* names[] = {"CB_ADDSTRING+CB_SETITEMDATA, INITSTORAGE", "CB_ADDSTRING+CB_SETITEMDATA, no INITSTORAGE",
                           "LB_ADDSTRING+LB_SETITEMDATA to its list", "CB_ADDSTRING only, no INITSTORAGE",
                           "W strings, CB_ADDSTRING+CB_SETITEMDATA"};
    std::vector<std::wstring> wide;
    for (const auto& l : lines) wide.emplace_back(l.begin(), l.end());
    for (int way = 0; way < 5; ++way) {
        std::vector<double> t;
        for (int k = 0; k < runs(); ++k) {
            HWND parent = CreateWindowA("KhFillBench2", "fill", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 400,
                                        nullptr, nullptr, wc.hInstance, nullptr);
            HWND combo = CreateWindowA("COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0, 0, 380, 200, parent, HMENU(1), wc.hInstance, nullptr);
            pump();
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            GetComboBoxInfo(combo, &info);
            const auto t0 = Clock::now();
            if (way == 0) SendMessageA(combo, CB_INITSTORAGE, WPARAM(lines.size()), LPARAM(lines.size() * 48));
            SendMessageA(combo, WM_SETREDRAW, FALSE, 0);
            for (size_t i = 0; i < lines.size(); ++i) {
                if (way == 2) {
                    const LRESULT at = SendMessageA(info.hwndList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines[i].c_str()));
                    SendMessageA(info.hwndList, LB_SETITEMDATA, WPARAM(at), LPARAM(i + 1));
                } else if (way == 4) {
                    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide[i].c_str()));
                    SendMessageW(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(i + 1));
                } else {
                    const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines[i].c_str()));
                    if (way != 3) SendMessageA(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(i + 1));
                }
            }
            SendMessageA(combo, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(combo, nullptr, TRUE);
            UpdateWindow(combo);
            GdiFlush();
            t.push_back(ms(Clock::now() - t0));
            DestroyWindow(parent);
            pump();
        }
        std::printf("  combo box of %zu lines, %s: %.1f ms (median of %zu)\n", lines.size(), names[way], median(t), t.size());
    }
}

TEST_F(MoreSpeed, ListBoxFill) {
    for (int i = 1; i <= kMaxPersonId; ++i)
        theFillLines.push_back("Surname" + std::to_string(i % 389) + ", John" + std::to_string(i % 97) + " (" +
                               std::to_string(i) + ")/b.1850/d.1901/");
    WNDCLASSA wc{};
    wc.lpfnWndProc = fillParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KhFillBench";
    RegisterClassA(&wc);
    for (const bool noData : {false, true}) {
        std::vector<double> t;
        for (int k = 0; k < runs(); ++k) {
            HWND parent = CreateWindowA("KhFillBench", "fill", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 400,
                                        nullptr, nullptr, wc.hInstance, nullptr);
            pump();
            const auto t0 = Clock::now();
            const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY |
                                (noData ? LBS_NODATA : LBS_HASSTRINGS);
            HWND list = CreateWindowA("LISTBOX", "", style, 0, 0, 380, 360, parent, HMENU(1), wc.hInstance, nullptr);
            if (noData) {
                SendMessageA(list, LB_SETCOUNT, WPARAM(theFillLines.size()), 0);
            } else {
                SendMessageA(list, LB_INITSTORAGE, WPARAM(theFillLines.size()), LPARAM(theFillLines.size() * 48));
                SendMessageA(list, WM_SETREDRAW, FALSE, 0);
                for (size_t i = 0; i < theFillLines.size(); ++i) {
                    const LRESULT at =
                        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(theFillLines[i].c_str()));
                    SendMessageA(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i + 1));
                }
                SendMessageA(list, WM_SETREDRAW, TRUE, 0);
                InvalidateRect(list, nullptr, TRUE);
            }
            UpdateWindow(list);
            GdiFlush();
            t.push_back(ms(Clock::now() - t0));
            DestroyWindow(parent);
            pump();
        }
        std::printf("  list box of %zu lines, %s: %.1f ms (median of %zu)\n", theFillLines.size(),
                    noData ? "LBS_NODATA, count set" : "strings added, drawing held back", median(t), t.size());
    }
}

// The toolbar person list filled with everybody of a 32 767-person family
// (as Open leaves it when nobody is on the chart, the list closed), and the parts of it by themselves: the lines made, their sort
// keys, one comparison a line, and the lines put in at the end of a list
// box like it (drawing held back), with and without their ids.
TEST_F(MoreSpeed, PersonListFill) {
    generated(shapes::Shape::Population, kMaxPersonId, false);
    HWND list = win::gApp->hWndList;
    // The date settings read once, as the commands that fill the list hold them.
    const win::ProfileDateSettings::Hold sameDates;
    std::vector<double> whole, made, keyed, keyedOnce, compared, inserted[3];
    std::vector<std::string> lines;
    for (int k = 0; k < runs(); ++k) {
        win::emptyPersonList();
        pump();
        auto t0 = Clock::now();
        {
            const win::PersonListBatch batch;
            for (int id = 1; id <= c->iMaxId; ++id) win::addtolst(id);
        }
        UpdateWindow(list);
        GdiFlush();
        whole.push_back(ms(Clock::now() - t0));
        EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), kMaxPersonId);

        t0 = Clock::now();
        lines.clear();
        for (int id = 1; id <= c->iMaxId; ++id) lines.push_back(win::addtolstLine(*c, id));
        made.push_back(ms(Clock::now() - t0));

        t0 = Clock::now();
        for (const std::string& l : lines) {
            const int n = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, l.c_str(), -1, nullptr, 0);
            std::string key(size_t(std::max(n, 0)), '\0');
            LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, l.c_str(), -1, key.data(), n);
        }
        keyed.push_back(ms(Clock::now() - t0));

        t0 = Clock::now();
        char buf[1024];
        for (const std::string& l : lines)
            LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, l.c_str(), -1, buf, sizeof buf);
        keyedOnce.push_back(ms(Clock::now() - t0));

        t0 = Clock::now();
        int less = 0;
        for (size_t i = 1; i < lines.size(); ++i)
            less += CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, lines[i - 1].c_str(), -1, lines[i].c_str(),
                                   -1) == CSTR_LESS_THAN;
        compared.push_back(ms(Clock::now() - t0));

        for (const int way : {0, 1, 2}) {
            HWND other = CreateWindowA("LISTBOX", "", WS_CHILD | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 0, 0,
                                       300, 200, main, nullptr, GetModuleHandleA(nullptr), nullptr);
            const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(other, GWLP_WNDPROC));
            t0 = Clock::now();
            SendMessageA(other, LB_INITSTORAGE, WPARAM(lines.size()), LPARAM(lines.size() * 48));
            SendMessageA(other, WM_SETREDRAW, FALSE, 0);
            for (size_t i = 0; i < lines.size(); ++i) {
                const auto text = reinterpret_cast<LPARAM>(lines[i].c_str());
                if (way == 2) {
                    const LRESULT at = CallWindowProcA(proc, other, LB_INSERTSTRING, WPARAM(-1), text);
                    CallWindowProcA(proc, other, LB_SETITEMDATA, WPARAM(at), LPARAM(i + 1));
                    continue;
                }
                const LRESULT at = SendMessageA(other, LB_INSERTSTRING, WPARAM(-1), text);
                if (way == 0) SendMessageA(other, LB_SETITEMDATA, WPARAM(at), LPARAM(i + 1));
            }
            SendMessageA(other, WM_SETREDRAW, TRUE, 0);
            inserted[way].push_back(ms(Clock::now() - t0));
            DestroyWindow(other);
        }
        std::printf("  %d of %zu lines in order\n", less, lines.size());
    }
    figure("toolbar person list filled", "population", whole, 300);
    std::printf("  parts (medians, ms): lines made %.1f; sort keys %.1f, with one call a line %.1f; a comparison a "
                "line %.1f; LB_INSERTSTRING+LB_SETITEMDATA sent %.1f, LB_INSERTSTRING alone %.1f, both by "
                "CallWindowProc %.1f\n",
                median(made), median(keyed), median(keyedOnce), median(compared), median(inserted[0]),
                median(inserted[1]), median(inserted[2]));
}
