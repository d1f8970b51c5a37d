// The leak test: every output of the command line (GEDCOM in three
// character sets, CSV, a data file, every report, the chart as PDF, SVG and
// PNG, the web site, the listings of relate, check and duplicates) in every
// mode of --living, searched for the data of the living.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "cli/commands.h"
#include "core/data/data_file.h"
#include "core/port/std_files.h"
#include "core/tree/chart.h"
#include "editing/bmp_fixture.h"
#include "privacy/privacy_family.h"
#include "run_command.h"

namespace kh::test {
namespace {

namespace fs = std::filesystem;
using namespace privacy_family;

// A file's bytes; every file of a folder (a web site) one after another.
std::string readAll(const fs::path& p) {
    if (fs::is_directory(p)) {
        std::string all;
        for (const auto& f : fs::recursive_directory_iterator(p))
            if (f.is_regular_file()) all += readAll(f.path());
        return all;
    }
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The decoded text of a PDF, as a reader would search it.
std::string pdfText(const fs::path& p) {
    std::string cmd = "pdftotext -layout '" + p.string() + "' -";
    std::string text;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        pclose(f);
    }
    return text;
}

int run(const std::string& command, const std::vector<std::string>& args) {
    for (const cli::Command& c : cli::commands())
        if (command == c.name) return c.run(args);
    ADD_FAILURE() << "no command " << command;
    return -1;
}

struct Output {
    const char* name;
    const char* command;  // convert, print or chart
    std::string report;   // print: the report
    const char* ext;
    std::vector<std::string> options;
    // Data of the dead that this output shows in every mode.
    std::vector<std::string> dead;
    bool names = true;        // shows every person's name ("Living" in name mode)
    bool showsLiving = true;  // shows the living's data when shown
};

const std::vector<std::string> kModes = {"show", "name", "leave-out"};

// Only the living carry these surnames (Nobody Known, Walter Edge, the Youngs).
const std::vector<std::string> kLivingSurnames = {"Young", "Known", "Edge"};

struct PrivacyLeak : ::testing::Test {
    static fs::path dir;
    static fs::path family;

    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("khleak" + std::to_string(::getpid()));
        fs::create_directories(dir);
        family = dir / "fam.kdf";
        StdFileSystem files;
        RecordingErrors errors;
        Collection c(files, errors);
        ASSERT_EQ(initkdf(c, true), 1);
        build(c);
        DataFileState st;
        setDefaultFonts(st);
        ASSERT_EQ(savekdf(c, family.string(), st, false), 1);
        // The pictures Anna (living) and Albert (dead) name, beside the file.
        for (const char* name : {"LIVPICA.BMP", "DEADPICA.BMP"}) {
            std::vector<uint8_t> bmp = fixture::makeBmp({});
            std::ofstream(dir / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
        }
    }
    static void TearDownTestSuite() {
        if (!std::getenv("KH_KEEP_LEAK_OUTPUT")) fs::remove_all(dir);
    }

    // Writes the output in a mode; the file's path.
    fs::path write(const Output& o, const std::string& mode) {
        fs::path out = dir / (std::string(o.name) + "." + mode + o.ext);
        std::vector<std::string> args;
        if (!o.report.empty()) args.push_back(o.report);
        args.push_back(family.string());
        args.push_back(out.string());
        for (const std::string& a : o.options) args.push_back(a);
        for (const std::string& a : {std::string("--living"), mode, std::string("--today"), std::string("2026-06-01")})
            args.push_back(a);
        if (std::string(o.command) != "convert") args.push_back("--quiet");
        EXPECT_EQ(run(o.command, args), 0) << o.name << " " << mode;
        return out;
    }
};
fs::path PrivacyLeak::dir;
fs::path PrivacyLeak::family;

std::vector<Output> outputs() {
    const std::vector<std::string> gedDead = {"DeadplaceAlbert",
                                              "DeadsrcAlbert",
                                              "DeadoccAlbert",
                                              "DeadnoteAlbert",
                                              "DeadburialBertha",
                                              "DeadmarrJulia",
                                              "DeadplaceNora",
                                              "1940",
                                              "2001",
                                              "1780",
                                              "2020",
                                              "1920",
                                              "Peter",
                                              "Nora"};
    const std::vector<std::string> csvDead = {"DeadplaceAlbert",
                                              "DeadsrcAlbert",
                                              "DeadoccAlbert",
                                              "DeadburialBertha",
                                              "DeadmarrJulia",
                                              "1940",
                                              "2001",
                                              "1780",
                                              "1920",
                                              "Peter"};
    std::vector<Output> o = {
        {"ibmpc", "convert", "", ".ged", {}, gedDead},
        {"ansi", "convert", "", ".ged", {"--charset", "ansi"}, gedDead},
        {"utf8", "convert", "", ".ged", {"--charset", "utf-8"}, gedDead},
        {"csv", "convert", "", ".csv", {}, csvDead},
        {"kdf", "convert", "", ".kdf", {}, {"DeadplaceAlbert", "DeadnoteAlbert", "DeadmarrJulia", "Peter"}},
        {"chart-svg", "chart", "", ".svg", {}, {"Albert Oldfield", "1940", "2001", "Peter Peterson"}},
        {"chart-pdf", "chart", "", ".pdf", {}, {"Albert Oldfield", "b.1940 d.2001", "Bertha Barrow"}},
        // The web site: every page, the search index and the pictures.
        {"web",
         "web",
         "",
         "",
         {},
         {"DeadplaceAlbert", "DeadsrcAlbert", "DeadoccAlbert", "DeaduserAlbert", "DeadnoteAlbert", "DeadburialBertha",
          "DeadmarrJulia", "1940", "2001", "1780", "Peter Peterson"}},
    };
    for (const char* r : {"chart", "all", "index-id", "index-name", "index-birth", "index-death"})
        o.push_back({r, "print", r, ".pdf", {}, {"Albert", "1940"}});
    // The timelines and the calendar list events: a person without dates
    // is not in them.
    for (const char* r : {"timeline", "timeline-chart"})
        o.push_back({r, "print", r, ".pdf", {}, {"birth of Albert Oldfield", "1940", "1920"}, false});
    o.push_back({"calendar",
                 "print",
                 "calendar",
                 ".pdf",
                 {},
                 {"Dora Ancient's birthday", "Ken Married's wedding anniversary"},
                 false});
    // The family record only.
    o.push_back({"family", "print", "family", ".pdf", {}, {"Privacy test family", "Family notes"}, false, false});
    o.push_back({"range", "print", "range", ".pdf", {"--range", "1,19"}, {"DeadplaceAlbert", "DeadoccAlbert"}});
    // One person's reports: Peter (dead) has living parents, Albert (dead)
    // a living daughter.
    o.push_back({"person", "print", "person", ".pdf", {"--person", "19"}, {"DeadplacePeter", "April 4, 2019"}});
    o.push_back({"group", "print", "group", ".pdf", {"--person", "2"}, {"Albert", "1940"}});
    o.push_back({"ahnentafel", "print", "ahnentafel", ".pdf", {"--person", "19"}, {"Peter", "2019"}});
    return o;
}

TEST_F(PrivacyLeak, NoOutputShowsTheLivingInAnyMode) {
    const std::vector<std::string> living = livingTexts();
    for (const Output& o : outputs()) {
        for (const std::string& mode : kModes) {
            SCOPED_TRACE(std::string(o.name) + " --living " + mode);
            fs::path out = write(o, mode);
            std::string text = std::string(o.ext) == ".pdf" ? pdfText(out) : readAll(out);
            ASSERT_FALSE(text.empty());
            for (const std::string& d : o.dead) EXPECT_NE(text.find(d), std::string::npos) << "dead data lost: " << d;
            bool anyLiving = false;
            for (const std::string& t : living) {
                bool found = text.find(t) != std::string::npos;
                anyLiving = anyLiving || found;
                if (mode != "show") {
                    EXPECT_FALSE(found) << "living data: " << t;
                }
            }
            // The search finds what is there: shown, the living are in it.
            if (mode == "show" && o.showsLiving) {
                EXPECT_TRUE(anyLiving);
            }
            const bool hiddenNote = text.find("living persons hidden") != std::string::npos;
            if (std::string(o.ext) == ".pdf" || std::string(o.command) == "web") {
                EXPECT_EQ(hiddenNote, mode != "show");
            }
            if (mode == "name" && o.names) {
                EXPECT_NE(text.find("Living"), std::string::npos);
            }
            // A picture is copied for the dead only (as PNG).
            if (std::string(o.command) == "web") {
                EXPECT_EQ(readAll(out / "img" / "p2.png").rfind("\x89PNG", 0), 0u);
                EXPECT_EQ(fs::exists(out / "img" / "p1.png"), mode == "show");
            }
            if (mode == "leave-out") {
                for (const std::string& s : kLivingSurnames)
                    EXPECT_EQ(text.find(s), std::string::npos) << "left-out person: " << s;
            }
        }
    }
}

// The listings on standard output quote names, dates and paths: relate
// through a living mother, check of a living person's impossible dates
// beside a dead one's, duplicates of the family merged with its copy.
TEST_F(PrivacyLeak, ListingsShowTheLivingOnlyWhenAsked) {
    const fs::path ged = dir / "check.ged";
    std::ofstream(ged, std::ios::binary) << "0 HEAD\n1 CHAR UTF-8\n"
                                            "0 @I1@ INDI\n1 NAME Anna /Young/\n1 SEX F\n"
                                            "1 BIRT\n2 DATE 4 MAR 1990\n1 BAPM\n2 DATE 1 JAN 1985\n"
                                            "0 @I2@ INDI\n1 NAME Albert /Oldfield/\n1 SEX M\n"
                                            "1 BIRT\n2 DATE 2 JAN 1940\n1 DEAT\n2 DATE 6 MAY 1930\n0 TRLR\n";
    const fs::path copy = dir / "copy.kdf", twice = dir / "twice.kdf";
    fs::copy_file(family, copy, fs::copy_options::overwrite_existing);
    ASSERT_EQ(run("merge", {family.string(), copy.string(), twice.string(), "--quiet"}), 0);
    struct Listing {
        const char* command;
        std::vector<std::string> args;
        int status;  // findings are status 1
        std::vector<std::string> dead;
    };
    const std::vector<Listing> listings = {
        {"relate", {family.string(), "19", "2"}, 0, {"Peter Peterson", "Albert Oldfield"}},
        {"check", {ged.string()}, 1, {"Albert Oldfield", "1940", "1930"}},
        {"duplicates", {twice.string()}, 1, {"Albert Oldfield (1940–2001)"}},
        {"duplicates", {twice.string(), "--tsv"}, 1, {"Albert Oldfield"}},
    };
    const std::vector<std::string> living = livingTexts();
    for (const Listing& l : listings) {
        for (const std::string& mode : kModes) {
            SCOPED_TRACE(std::string(l.command) + " " + l.args.back() + " --living " + mode);
            std::vector<std::string> args = l.args;
            for (const char* a : {"--living", mode.c_str(), "--today", "2026-06-01"}) args.push_back(a);
            CommandRun r = runCommand(l.command, args);
            ASSERT_EQ(r.status, l.status) << r.err;
            for (const std::string& d : l.dead) EXPECT_NE(r.out.find(d), std::string::npos) << "dead data lost: " << d;
            bool anyLiving = false;
            for (const std::string& t : living) {
                const bool found = r.out.find(t) != std::string::npos;
                anyLiving = anyLiving || found;
                if (mode != "show") {
                    EXPECT_FALSE(found) << "living data: " << t << "\n" << r.out;
                }
            }
            if (mode == "show") {
                EXPECT_TRUE(anyLiving) << r.out;
            }
            if (mode == "leave-out") {
                for (const std::string& name : kLivingSurnames)
                    EXPECT_EQ(r.out.find(name), std::string::npos) << "left-out person: " << name;
            }
        }
    }
}

// A left-out person has no record and nothing points to them; no family
// is left without a parent.
TEST_F(PrivacyLeak, LeftOutPersonsLeaveNoRecordLinkOrStub) {
    for (const char* cs : {"ibmpc", "ansi", "utf-8"}) {
        SCOPED_TRACE(cs);
        fs::path out = write({"stub", "convert", "", ".ged", {"--charset", cs}, {}}, "leave-out");
        std::istringstream lines(readAll(out));
        std::string line, family;
        bool parent = true;
        int families = 0;
        for (const Person& p : persons())
            if (p.living) {
                EXPECT_EQ(readAll(out).find("@I" + std::to_string(p.id) + "@"), std::string::npos) << p.id;
            }
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("0 ", 0) == 0) {
                EXPECT_TRUE(parent) << family << " has no parent";
                parent = true;
                if (line.size() > 4 && line.substr(line.size() - 4) == " FAM") {
                    family = line;
                    parent = false;
                    ++families;
                }
            }
            if (line.rfind("1 HUSB ", 0) == 0 || line.rfind("1 WIFE ", 0) == 0) parent = true;
        }
        // Albert's daughter, Oscar's and Liam's wives are gone; the
        // couples of Ivor and Hilda, Ken and Julia and Gerald's and
        // Edgar's children stay.
        EXPECT_EQ(families, 4);
    }
    fs::path csv = write({"stubcsv", "convert", "", ".csv", {}, {}}, "leave-out");
    std::istringstream rows(readAll(csv));
    std::string row;
    std::getline(rows, row);  // the header
    int n = 0;
    while (std::getline(rows, row)) {
        if (row.empty() || row == "\r") continue;  // the blank line after the header
        ++n;
        // The columns ID, M, F and To name persons.
        std::vector<std::string> f;
        std::string cell;
        bool quoted = false;
        for (char ch : row) {
            if (ch == '"')
                quoted = !quoted;
            else if (ch == ',' && !quoted)
                f.push_back(std::exchange(cell, {}));
            else if (ch != '\r')
                cell += ch;
        }
        f.push_back(cell);
        ASSERT_EQ(f.size(), 28u) << row;
        for (size_t col : {0, 3, 4, 13}) {
            if (f[col].empty()) continue;
            int id = std::stoi(f[col]);
            for (const Person& p : persons())
                if (p.id == id) {
                    EXPECT_FALSE(p.living) << "column " << col << ": " << row;
                }
        }
    }
    EXPECT_EQ(n, 13);
}

// A picture cannot be searched: the chart drawn with the living hidden is
// the chart of the data file written with them hidden, and differs from
// the chart with them shown.
TEST_F(PrivacyLeak, ChartPictureIsTheHiddenFamilysPicture) {
    const Output png{"png", "chart", "", ".png", {}, {}};
    std::string shown = readAll(write(png, "show"));
    for (const std::string mode : {"name", "leave-out"}) {
        SCOPED_TRACE(mode);
        std::string hidden = readAll(write(png, mode));
        fs::path kdf = write({"png-kdf", "convert", "", ".kdf", {}, {}}, mode);
        fs::path again = dir / ("png-of-kdf." + mode + ".png");
        ASSERT_EQ(run("chart", {kdf.string(), again.string(), "--quiet"}), 0);
        EXPECT_FALSE(hidden.empty());
        EXPECT_EQ(hidden, readAll(again));
        EXPECT_NE(hidden, shown);
    }
}

}  // namespace
}  // namespace kh::test
