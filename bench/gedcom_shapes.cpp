// Times the GEDCOM import, and the export and import again that the import
// fuzz target does, on the hostile shapes of gedcom_shapes.h at growing
// sizes: the seconds per MB stay level where the work is linear.
// Usage: bench_gedcom_shapes [-s SHAPE]... [MB...]  the figures (default 1 4)
//        bench_gedcom_shapes --write DIR MB   the files of MB megabytes into DIR
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/interchange/gedcom_export.h"
#include "core/interchange/gedcom_import.h"
#include "core/port/std_files.h"
#include "gedcom_shapes.h"

using namespace kh;

namespace {

// Reads the clock at the call, so the caller must call it right after the work and before any
// printing.
double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Binary mode keeps each line end a single \n on every platform, so the file has exactly the size
// of the text. The stream closes on return, before the import opens the file.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc == 4 && std::string(argv[1]) == "--write") {
        // Fractions of a megabyte work: 0.5 gives 524288 bytes.
        const size_t bytes = size_t(std::atof(argv[3]) * 1048576);
        fs::create_directories(argv[2]);
        for (const auto& s : shapes::gedcomShapes())
            writeFile(std::string(argv[2]) + "/" + s.name + ".ged", s.make(bytes));
        return 0;
    }
    std::vector<double> sizes;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-s" && i + 1 < argc)
            only.push_back(argv[++i]);
        else
            sizes.push_back(std::atof(argv[i]));
    }
    if (sizes.empty()) sizes = {1, 4};
    // The process id in the name keeps two runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("kh-shapes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    StdFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    NullUi ui;
    FixedDateSettings dates(1, "/");
    BuiltinStrings strings;
    if (!initkdf(c, true)) return 1;
    const std::string in = (dir / "in.ged").string(), out = (dir / "out.ged").string(),
                      csv = (dir / "out.csv").string();
    std::printf("%-18s %7s %8s %10s %12s\n", "shape", "MB", "persons", "import s/MB", "round trip s/MB");
    for (const auto& s : shapes::gedcomShapes()) {
        if (!only.empty() && std::find(only.begin(), only.end(), s.name) == only.end()) continue;
        for (double mb : sizes) {
            const std::string text = s.make(size_t(mb * 1048576));
            // The rates divide by the size really made, since a shape can overshoot the size asked
            // for or, like many-children, stop short of it.
            const double real = double(text.size()) / 1048576;
            writeFile(in, text);
            auto t0 = std::chrono::steady_clock::now();
            const bool imported = impged(c, in, ui, dates, strings, GedcomImportOptions{1}) == 1;
            const double tImport = seconds(t0);
            // Taken before the second import into the same c, so that the figure belongs to the
            // generated file.
            const int persons = c.iMaxId;
            t0 = std::chrono::steady_clock::now();
            // Without an import there is nothing to export; tRound is then close to zero and the
            // row is marked.
            if (imported) {
                const ExportPorts ports{ui, dates, strings};
                expged(c, out, ports);
                savecsv(c, csv, ports);
                impged(c, out, ui, dates, strings, GedcomImportOptions{1});
            }
            const double tRound = seconds(t0);
            // The last column includes the first import: with 2 MB, 0.5 s for the import and 1.5 s
            // for the rest, the row shows 0.250 and 1.000.
            std::printf("%-18s %7.2f %8d %10.3f %12.3f%s\n", s.name, real, persons, tImport / real,
                        (tImport + tRound) / real, imported ? "" : "  (not imported)");
            // Shows each row at once even when the output goes to a pipe, as the next shape may
            // take long.
            std::fflush(stdout);
        }
    }
    fs::remove_all(dir);
    return 0;
}
