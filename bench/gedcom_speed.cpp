// Times the core's GEDCOM import of a real file and of a generated file of
// 32 000 persons, and the GEDCOM export of those 32 000 persons.
// Usage: bench_gedcom_speed ROYAL92.GED OUTDIR
// Writes OUTDIR/gen32000.ged (for the peer comparison in gedcom_speed.sh)
// and prints one "name seconds" line per figure (best of three runs).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/interchange/gedcom_export.h"
#include "core/interchange/gedcom_import.h"
#include "core/port/std_files.h"

using namespace kh;

namespace {

// Persons are written first and families after, and the two loops must agree on who belongs where.
// persons should be a multiple of four: with 32001, the last person would name family 8001 while
// the second loop stops at 8000.
std::string generate(int persons) {
    std::string s = "0 HEAD\r\n1 SOUR BENCH\r\n1 CHAR ASCII\r\n0 @S1@ SUBM\r\n1 NAME Bench\r\n";
    const char* sur[] = {"Smith", "Brown", "Taylor", "Wilson", "Walker", "Wright", "Hill", "Green"};
    const char* given[] = {"John", "Mary", "William", "Ann", "Thomas", "Elizabeth", "James", "Sarah"};
    const char* mon[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // Groups of four: husband, wife and two children; family g links them.
    for (int i = 1; i <= persons; ++i) {
        // Person 7 gets g = 6 / 4 + 1 = 2 and role = 6 % 4 = 2, the first child of family 2; roles
        // 0 and 1 are the husband and wife.
        int g = (i - 1) / 4 + 1, role = (i - 1) % 4;
        int year = 1700 + (i % 250);
        s += "0 @I" + std::to_string(i) + "@ INDI\r\n";
        s += "1 NAME " + std::string(given[i % 8]) + " Middle /" + sur[(i / 4) % 8] + "/\r\n";
        s += std::string("1 SEX ") + ((role == 1 || role == 3) ? "F" : "M") + "\r\n";
        // The day stays within 1 to 28, so it exists in whichever month i % 12 picks.
        s += "1 BIRT\r\n2 DATE " + std::to_string(1 + i % 28) + " " + mon[i % 12] + " " + std::to_string(year) +
             "\r\n2 PLAC Parish " + std::to_string(i % 97) + ", County\r\n2 SOUR Register " + std::to_string(i % 13) +
             "\r\n";
        s += "1 DEAT\r\n2 DATE ABT " + std::to_string(year + 60) + "\r\n2 PLAC Town " + std::to_string(i % 31) + "\r\n";
        s += "1 OCCU Labourer\r\n1 NOTE A note about person " + std::to_string(i) +
             " that runs on for a while,\r\n2 CONT with a second line of text.\r\n";
        // Spouses point to their family with FAMS, children with FAMC; the FAM records below must
        // name the same persons back.
        s += (role < 2 ? "1 FAMS @F" : "1 FAMC @F") + std::to_string(g) + "@\r\n";
    }
    for (int g = 1; g <= persons / 4; ++g) {
        // Inverse of the grouping above: family 2 starts at person 5, so the wife is 6 and the
        // children are 7 and 8.
        int h = (g - 1) * 4 + 1;
        s += "0 @F" + std::to_string(g) + "@ FAM\r\n1 HUSB @I" + std::to_string(h) + "@\r\n1 WIFE @I" +
             std::to_string(h + 1) + "@\r\n1 MARR\r\n2 DATE 5 JUN " + std::to_string(1720 + g % 200) +
             "\r\n2 PLAC Church " + std::to_string(g % 50) + "\r\n1 CHIL @I" + std::to_string(h + 2) +
             "@\r\n1 CHIL @I" + std::to_string(h + 3) + "@\r\n";
    }
    return s + "0 TRLR\r\n";
}

// Keeps the shortest of three timed calls, in seconds. fn has to be repeatable and return true on
// success; a false result ends the program with status 1, so a failed run never yields a figure.
template <typename Fn>
double best(Fn&& fn) {
    double b = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        if (!fn()) {
            std::fputs("bench: operation failed\n", stderr);
            std::exit(1);
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < b) b = s;
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: bench_gedcom_speed ROYAL92.GED OUTDIR\n", stderr);
        return 2;
    }
    const std::string royal = argv[1], outDir = argv[2];
    const std::string gen = outDir + "/gen32000.ged", exported = outDir + "/export32000.ged";
    {
        // Binary mode keeps the CRLF line ends as generated, and the enclosing block closes the
        // file before the import opens it.
        std::ofstream f(gen, std::ios::binary);
        f << generate(32000);
    }
    StdFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    NullUi ui;
    FixedDateSettings dates(1, "/");
    BuiltinStrings strings;
    if (!initkdf(c, true)) return 1;
    auto import = [&](const std::string& p) { return impged(c, p, ui, dates, strings) == 1; };
    double tRoyal = best([&] { return import(royal); });
    // Read before the next import, which works on the same collection.
    int royalPersons = c.iMaxId;
    double tGen = best([&] { return import(gen); });
    int genPersons = c.iMaxId;
    // Exports what the last import left in c, so it has to follow the runs on the generated file.
    double tExport = best([&] { return expged(c, exported, ExportPorts{ui, dates, strings}) == 1; });
    std::printf("ours_import_royal92 %.4f persons=%d\n", tRoyal, royalPersons);
    std::printf("ours_import_gen32000 %.4f persons=%d\n", tGen, genPersons);
    std::printf("ours_export_32000 %.4f\n", tExport);
    return 0;
}
