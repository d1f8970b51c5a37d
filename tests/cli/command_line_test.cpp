// What every command that reads a family does alike with a wrong privacy
// option and with a family file that is not there.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_command.h"

namespace kh::test {
namespace {

namespace fs = std::filesystem;

// Runs tables of commands through runCommand and compares exit status, error text and output with
// what is expected. A Use holds an argument list with placeholders, which with() turns into real
// paths in a temporary folder just before each run. Status 2 stands for a wrong command line and
// status 1 for a family that cannot be opened. The folder must still be empty after each run, so
// nothing else may be put there.
const std::string kData = KH_TEST_DATA;

struct Use {
    const char* command;
    std::vector<std::string> args;  // FAMILY: the family file; OUT, OTHER: files in the folder
    bool gedcomToo = true;          // reads a GEDCOM file as well as a data file
};

// FAMILY must match exactly, while OUT and OTHER are prefixes whose remainder is kept: "OUT.ged"
// becomes out.ged in dir, and a bare "OUT" becomes out, the web command's folder. Other words,
// such as "index" or "1", pass unchanged.
std::vector<std::string> with(const Use& u, const std::string& family, const fs::path& dir) {
    std::vector<std::string> args;
    for (const std::string& a : u.args)
        args.push_back(a == "FAMILY"              ? family
                       : a.rfind("OUT", 0) == 0   ? (dir / ("out" + a.substr(3))).string()
                       : a.rfind("OTHER", 0) == 0 ? (dir / ("other" + a.substr(5))).string()
                                                  : a);
    return args;
}

// Every command that writes or lists a family takes --living and --today.
const std::vector<Use> kLivingUses = {
    {"convert", {"FAMILY", "OUT.ged"}}, {"print", {"index", "FAMILY", "OUT.pdf"}}, {"chart", {"FAMILY", "OUT.svg"}},
    {"web", {"FAMILY", "OUT"}},         {"relate", {"FAMILY", "1", "2"}},          {"check", {"FAMILY"}},
    {"duplicates", {"FAMILY"}},
};

TEST(CommandLine, AWrongPrivacyOptionIsAWrongCommandLineEverywhere) {
    const std::string family = kData + "/gedcom/bronte.ged";
    if (!fs::exists(family)) GTEST_SKIP() << family << " is missing";
    const fs::path dir = fs::temp_directory_path() / ("khcl" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const struct {
        std::vector<std::string> option;
        const char* reason;
    } wrong[] = {
        {{"--living", "hide"}, "unknown --living 'hide' (show, name or leave-out)"},
        {{"--living"}, "--living needs show, name or leave-out"},
        {{"--today", "2026-02-30"}, "--today needs a date YYYY-MM-DD: '2026-02-30'"},
        {{"--today", "1.6.2026"}, "--today needs a date YYYY-MM-DD: '1.6.2026'"},
        {{"--today"}, "--today needs YYYY-MM-DD"},
    };
    for (const Use& u : kLivingUses)
        for (const auto& w : wrong) {
            std::vector<std::string> args = with(u, family, dir);
            // The option goes last, so a lone "--living" or "--today" has nothing after it that
            // could be taken as its value.
            args.insert(args.end(), w.option.begin(), w.option.end());
            SCOPED_TRACE(std::string(u.command) + " " + w.option[0]);
            const CommandRun r = runCommand(u.command, args);
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_NE(r.err.find(w.reason), std::string::npos) << r.err;
            EXPECT_TRUE(r.out.empty()) << r.out;
            EXPECT_TRUE(fs::is_empty(dir)) << "an output was written";
        }
    // The checks above are all EXPECT, which do not leave the test, so the folder is removed even
    // after a failure.
    fs::remove_all(dir);
}

// A family file that is not there is named with the reason, status 1.
TEST(CommandLine, AMissingFamilyFileIsNamed) {
    const fs::path dir = fs::temp_directory_path() / ("khmiss" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Neither file is created; the two names differ in extension to try a data file and a GEDCOM
    // file.
    const std::string kdf = (dir / "gone.kdf").string(), ged = (dir / "gone.ged").string();
    std::vector<Use> uses = {
        {"info", {"FAMILY"}, false},
        {"merge", {"FAMILY", "OTHER.kdf", "OUT.kdf"}, false},
        {"merge-persons", {"FAMILY", "1", "2", "OUT.kdf"}, false},
    };
    uses.insert(uses.end(), kLivingUses.begin(), kLivingUses.end());
    for (const Use& u : uses)
        for (const std::string& family : {kdf, ged}) {
            // Leaves 17 runs: ten commands with the data file and seven with the GEDCOM file.
            if (family == ged && !u.gedcomToo) continue;
            std::vector<std::string> args = with(u, family, dir);
            SCOPED_TRACE(std::string(u.command) + " " + family);
            const CommandRun r = runCommand(u.command, args);
            EXPECT_EQ(r.status, 1) << r.err;
            // For merge, OTHER.kdf is absent as well, yet the message has to name the family file.
            EXPECT_NE(r.err.find("cannot open '" + family + "': No such file or directory"), std::string::npos)
                << r.err;
            EXPECT_TRUE(fs::is_empty(dir)) << "an output was written";
        }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kh::test
