// How each command's time grows with the family: the core's share of load,
// save, GEDCOM import and export, the pedigree and descendants layouts, the
// person lists (the linking dialogs' lines and the toolbar list's, built and
// sorted), the duplicate finder, the family check, relationships between
// persons and the index report, timed natively at 1 000, 2 000, 4 000, ...,
// 32 767 persons on every generated shape (family_shapes.h). Prints each
// command's time at every size and its growth exponent, the slope of
// log(time) over log(persons) fitted to all sizes, and the slope of the
// last doubling. n log n is about n^1.12 over this range on paper, but caches
// and allocation make real n log n work measure higher as the family
// outgrows them, so each shape first times a plain n log n task on the same
// family in the same run (sorting everyone's name, "sort (n log n)"): a row
// is marked when its fitted exponent is above both 1.15 and that reference's
// by more than 0.1 (times under 2 ms at the largest size aside: the clock
// says nothing there). Exits 1 when a row is marked.
//   bench_growth [--write DIR] [--only COMMAND]
//     --write leaves SHAPE-N.kdf and SHAPE-N.ged of every family in DIR (for
//     bench/growth.sh, which times the CLI on them); --only times one command
//     (and the reference; the files that load and import read are written first, untimed)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/check/check.h"
#include "core/data/collection.h"
#include "core/data/data_file.h"
#include "core/dates/date.h"
#include "core/duplicates/duplicates.h"
#include "core/editing/list_items.h"
#include "core/interchange/gedcom_export.h"
#include "core/interchange/gedcom_import.h"
#include "core/kinship/kinship.h"
#include "core/port/date_settings.h"
#include "core/port/errors.h"
#include "core/port/std_files.h"
#include "core/port/strings.h"
#include "core/port/ui.h"
#include "core/printing/reports.h"
#include "core/tree/chart.h"
#include "family_shapes.h"

using namespace kh;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSizes[] = {1000, 2000, 4000, 8000, 16000, kMaxPersonId};
constexpr double kNLogN = 1.15;        // n log n from 1 000 to 32 767, with a little room
constexpr double kNoise = 0.1;         // how far a fitted exponent wanders between runs
constexpr const char* kReference = "sort (n log n)";
constexpr double kMeasurableMs = 2.0;  // below this at the largest size the exponent is noise

class MeasuringCanvas : public Canvas {
public:
    void selectFont(FontRole) override {}
    FontMetrics fontMetrics() override { return {13, 10, 3, 2, 7}; }
    TextSize textExtent(std::string_view t) override { return {int(t.size()) * 7, 13}; }
    void textOut(int, int, std::string_view) override {}
    void selectPen(PenKind) override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override {}
    void rectangle(const Rect&) override {}
    bool rectVisible(const Rect&) override { return true; }
};

class CountingDevice : public PrintDevice {
public:
    bool startPage() override { return ++pages, true; }
    bool endPage() override { return true; }
    bool aborted() const override { return false; }
    long pages = 0;
};

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The fastest of at least five runs, more while the runs are short: the
// machine is shared, and the fastest run is the one least disturbed.
double fastest(const std::function<bool()>& run, const char* what = "") {
    double best = 1e30, total = 0;
    for (int k = 0; k < 25 && (k < 5 || total < 150); ++k) {
        const auto t0 = Clock::now();
        if (!run()) {
            std::fprintf(stderr, "bench_growth: %s failed\n", what);
            std::exit(2);
        }
        const double t = msSince(t0);
        best = std::min(best, t);
        total += t;
    }
    return best;
}

void setMetrics(TreeChart& t) {
    t.metrics = {35, 65, 7, 13, 13, 13, 13, 7};
    t.view.iClientWidth = 1280;
    t.view.iClientHeight = 1024;
}

// The shape's persons as records in the store and entries in the table,
// with a death, a burial place and an occupation, as a family file has them.
bool fillStore(Collection& c, const shapes::Family& f) {
    if (!initkdf(c, true)) return false;
    auto b = newRecordBuffer();
    FamilyRecord(*b).setFamily("Growth family");
    FamilyRecord(*b).setLengthFromNotes(147);
    if (!writekdf(c, *b, 0)) return false;
    for (const shapes::Person& p : f.persons) {
        b->bytes.fill(0);
        PersonRecord r(*b);
        r.setIId(int16_t(p.id));
        r.setWFlags(PF_NOSTROKE | PF_SOLIDLINE | PF_BURIED);
        r.setForename(p.fore);
        r.setSurname(p.sur);
        r.setCSex(p.sex);
        r.setIFather(int16_t(p.father));
        r.setIMother(int16_t(p.mother));
        r.setIHusband(int16_t(p.husband));
        r.setIWifeSlot(int16_t(p.slot));
        r.setDate(Event::Birth, makeDate(p.born, 1 + p.id % 12, 1 + p.id % 28));
        r.setPlace(Event::Birth, "Parish " + std::to_string(p.id % 97));
        if (p.born + 70 < 2020) {
            r.setDate(Event::Death, makeDate(p.born + 55 + p.id % 30, 1 + p.id % 11, 1 + p.id % 27));
            r.setPlace(Event::Burial, "Churchyard " + std::to_string(p.id % 31));
        }
        r.setOccupation(p.id % 3 ? "Weaver" : "Farmer");
        r.setLengthFromNotes(464);
        if (!writekdf(c, *b, p.id) || !settabid(c, *b, p.id, true)) return false;
        ++c.iPersons;
    }
    return true;
}

// Every command on one family; appends one time to each of its rows.
class Family {
public:
    Family(shapes::Shape shape, int n, const std::string& dir)
        : f_(shapes::make(shape, n)), shape_(shapes::shapeName(shape)), n_(n), dir_(dir) {
        c_.treeCanvas = &canvas_;
        base_ = dir_ + "/" + shape_ + "-" + std::to_string(n);
    }

    bool build() {
        if (!fillStore(c_, f_)) return false;
        table_ = c_.table;
        return true;
    }

    // The commands, each with its name, in the order of the rows.
    std::vector<std::pair<const char*, std::function<bool()>>> commands() {
        const std::string kdf = base_ + ".kdf", ged = base_ + ".ged", saved = base_ + "-saved.kdf";
        return {
            {kReference,
             [this] {
            std::vector<std::string> names;
            names.reserve(f_.persons.size());
            for (const shapes::Person& p : f_.persons) names.push_back(p.sur + ", " + p.fore);
            std::sort(names.begin(), names.end());
            return names.size() == size_t(n_);
             }},
            {"save as", [=, this] { return savekdf(c_, kdf, st_, false) == 1; }},
            {"load",
             [=, this] {
            initkdf(c_, false);
            return loadkdf(c_, kdf, st_) == 1 && c_.iPersons == n_;
             }},
            {"save", [=, this] { return savekdf(c_, saved, st_, true) == 1; }},
            {"export",
             [=, this] {
            return expged(c_, ged, ExportPorts{ui_, dates_, strings_}) == 1;
             }},
            {"import",
             [=, this] {
            Collection other(files_, errors_);
            other.treeCanvas = &canvas_;
            return initkdf(other, true) && impged(other, ged, ui_, dates_, strings_) == 1 && other.iPersons == n_;
             }},
            {"pedigree", [this] { return layout(true); }}, {"descendants", [this] { return layout(false); }},
            {"link lists",
             [this] {
            // As the linking dialogs list them: every person, sorted.
            std::vector<std::string> lines;
            for (int id = 1; id <= c_.iMaxId; ++id)
                if (c_.livePerson(id)) lines.push_back(linkListItem(c_, id, true, MiddleInitial));
            std::sort(lines.begin(), lines.end());
            return lines.size() == size_t(n_);
             }},
            {"toolbar list",
             [this] {
            std::vector<std::string> lines;
            for (int id = 1; id <= c_.iMaxId; ++id)
                lines.push_back(personListLine(c_, id, true, MiddleInitial, true, dates_, strings_, Numeric));
            std::sort(lines.begin(), lines.end());
            return lines.size() == size_t(n_);
             }},
            {"duplicates",
             [this] {
            findDuplicates(c_, kDefaultDuplicateThreshold);
            return true;
             }},
            {"check",
             [this] {
            checkFamily(c_, CheckRules{}, CivilDate{2026, 12, 25});
            return true;
             }},
            {"relate (x20)",
             [this] {
            // Twenty fixed pairs across the family, the layouts' roots first.
            std::mt19937 rng(7);
            std::uniform_int_distribution<int> any(1, n_);
            relationships(c_, f_.pedigreeRoot, f_.descendantsRoot);
            for (int k = 0; k < 19; ++k) relationships(c_, any(rng), any(rng));
            return true;
             }},
            {"index report", [this] { return indexReport(); }},
            };
    }

    void removeFiles(bool keep) {
        fs::remove(base_ + "-saved.kdf");
        fs::remove(base_ + "-saved.BAK");
        if (!keep) {
            fs::remove(base_ + ".kdf");
            fs::remove(base_ + ".ged");
        }
    }

    int pedigreeRoot() const { return f_.pedigreeRoot; }
    int descendantsRoot() const { return f_.descendantsRoot; }

private:
    bool layout(bool ped) {
        NullUi quiet;
        auto line = [](const Collection&, int id) { return std::to_string(id); };
        c_.table = table_;
        TreeChart t;
        setMetrics(t);
        return (ped ? pedigree(c_, t, quiet, f_.pedigreeRoot, line)
                    : descend(c_, t, quiet, f_.descendantsRoot, line)) == 1;
    }

    bool indexReport() {
        PageGeometry g;
        g.iPrtDpiX = g.iPrtDpiY = 300;
        g.fPrtPxPerMmX = g.fPrtPxPerMmY = 300 / 25.4;
        g.iPrtHorzRes = 2400;
        g.iPrtVertRes = 3300;
        g.rcPrtFrame = {0, 0, 2400, 3300};
        g.rcPrtText = {150, 150, 2250, 3150};
        g.iScrDpiX = g.iScrDpiY = 96;
        PrintSettings settings;
        MeasuringCanvas cv;
        CountingDevice dev;
        PrintJob job(cv, dev, g, settings);
        job.iPrtNameHt = job.iPrtDateHt = job.iPrtDetailHt = 50;
        job.giPrtLineHt = 50;
        job.begin(JobTime{1995, 1, 5, 9, 5});
        ReportContext ctx{c_, job, ui_, dates_, strings_, nullptr};
        return prtindex(ctx, IDM_INDEXNAME) == 1 && dev.pages > 0;
    }

    shapes::Family f_;
    std::string shape_;
    int n_;
    std::string dir_, base_;
    StdFileSystem files_;
    RecordingErrors errors_;
    Collection c_{files_, errors_};
    MeasuringCanvas canvas_;
    DataFileState st_;
    NullUi ui_;
    FixedDateSettings dates_;
    BuiltinStrings strings_;
    std::vector<PersonTableEntry> table_;
};

// Least squares slope of log(ms) over log(n).
double fittedExponent(const std::vector<double>& ms) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double k = double(ms.size());
    for (size_t i = 0; i < ms.size(); ++i) {
        const double x = std::log(double(kSizes[i])), y = std::log(std::max(ms[i], 1e-3));
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    return (k * sxy - sx * sy) / (k * sxx - sx * sx);
}

}  // namespace

int main(int argc, char** argv) {
    std::string keepDir, only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--write") == 0) keepDir = argv[i + 1];
        if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    }
    const std::string dir =
        keepDir.empty() ? (fs::temp_directory_path() / ("kh_growth_" + std::to_string(std::random_device{}()))).string()
                        : keepDir;
    fs::create_directories(dir);
    std::vector<std::string> names;
    std::FILE* roots = keepDir.empty() ? nullptr : std::fopen((dir + "/roots.txt").c_str(), "w");
    bool met = true;
    std::printf("%-10s %-13s", "shape", "command");
    for (int n : kSizes) std::printf(" %9d", n);
    std::printf("  %8s %8s\n", "exponent", "last x2");
    for (shapes::Shape shape : shapes::kAllShapes) {
        std::vector<std::vector<double>> bySize;
        for (int n : kSizes) {
            Family fam(shape, n, dir);
            if (!fam.build()) return 2;
            std::vector<double> t;
            if (names.empty())
                for (auto& [name, run] : fam.commands())
                    if (only.empty() || only == name || std::strcmp(name, kReference) == 0) names.push_back(name);
            for (auto& [name, run] : fam.commands()) {
                const bool writes = std::strcmp(name, "save as") == 0 || std::strcmp(name, "export") == 0;
                if (only.empty() || only == name || std::strcmp(name, kReference) == 0)
                    t.push_back(fastest(run, name));
                else if (writes && !run())
                    return 2;
            }
            fam.removeFiles(!keepDir.empty());
            bySize.push_back(t);
            if (roots)
                std::fprintf(roots, "%s %d %d %d\n", shapes::shapeName(shape), n, fam.pedigreeRoot(),
                             fam.descendantsRoot());
        }
        double limit = kNLogN;
        for (size_t cmd = 0; cmd < names.size(); ++cmd) {
            std::vector<double> ms;
            for (const auto& t : bySize) ms.push_back(t[cmd]);
            const double e = fittedExponent(ms);
            const bool reference = names[cmd] == kReference;
            if (reference) limit = std::max(kNLogN, e + kNoise);
            const double last = std::log(std::max(ms.back(), 1e-3) / std::max(ms[ms.size() - 2], 1e-3)) /
                                std::log(double(kSizes[std::size(kSizes) - 1]) / kSizes[std::size(kSizes) - 2]);
            const bool measurable = ms.back() >= kMeasurableMs;
            const bool above = !reference && measurable && e > limit;
            met = met && !above;
            std::printf("%-10s %-13s", shapes::shapeName(shape), names[cmd].c_str());
            for (double t : ms) std::printf(" %9.2f", t);
            std::printf("  %8.2f %8.2f%s\n", e, last,
                        reference     ? "  (the reference)"
                        : above       ? "  ABOVE n log n"
                        : !measurable ? "  (too fast to tell)"
                                      : "");
        }
        std::fflush(stdout);
    }
    if (roots) std::fclose(roots);
    if (keepDir.empty()) fs::remove_all(dir);
    std::printf("times in ms (fastest of at least 5 runs); exponent: fitted over all sizes; a row is above n log n\n"
                "when its exponent is above %.2f and above its shape's reference by more than %.1f\n",
                kNLogN, kNoise);
    return met ? 0 : 1;
}
