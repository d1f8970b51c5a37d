// kinhaven-cli: batch work over the core, beside the GUI.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/conventions.h"
#include "core/port/strings.h"
#include "core/shell/version.h"

namespace {

// printHelp prints this text first and then the command table, so the two options end the list
// here and the commands follow directly.
const char kUsage[] =
    "Usage: kinhaven-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Relative paths are taken from the current directory. COMMAND --help prints\n"
    "the command's usage. Every FAMILY (and IN, BASE) is read as convert reads\n"
    "it: a data file (.kdf), a GEDCOM file (.ged) or a GEDZIP file (.gdz).\n"
    "A failure names the file and the reason on standard error and exits with\n"
    "status 1; a wrong command line exits with status 2.\n"
    "--quiet silences progress (which rewrites its line only on a terminal).\n"
    "An output is complete or absent: it is written under a temporary name and\n"
    "moved into place; a read-only output is refused, not replaced.\n"
    "\n"
    "Commands:\n"
    "  --version              print the program version\n"
    "  --help                 print this text\n";

// Each command's summary may hold several lines, split at '\n'. The first stands beside the usage,
// the others under it with the left column blank.
void printHelp() {
    std::fputs(kUsage, stdout);
    for (const kh::cli::Command& c : kh::cli::commands()) {
        std::string summary = c.summary;
        size_t start = 0;
        bool first = true;
        // With <= an empty summary still prints one row, so its command is not lost from the list.
        // For "a\nb" (size 3) start goes 0, 2, 4 and the loop ends after two rows.
        while (start <= summary.size()) {
            size_t end = summary.find('\n', start);
            if (end == std::string::npos) end = summary.size();
            // A usage too long for its column stands on a line of its own.
            if (first && std::strlen(c.usage) > 22) std::printf("  %s\n", c.usage);
            // A usage of 22 characters still fits the column; one of 23 was printed above, so its
            // first summary row gets a blank column.
            bool own = first && std::strlen(c.usage) <= 22;
            std::printf("  %-22s %s\n", own ? c.usage : "", summary.substr(start, end - start).c_str());
            first = false;
            start = end + 1;
        }
    }
}

// The one place where anything a command throws ends: the command has
// failed, and says so as the program would.
int runGuarded(const kh::cli::Command& c, const std::vector<std::string>& args) {
    // bad_alloc derives from std::exception, so its handler has to come first or the general one
    // would take it and print e.what() instead of the program's out-of-memory text.
    try {
        return c.run(args);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "kinhaven-cli %s: %s\n", c.name, kh::BuiltinStrings().get(kh::IDS_NOMEMORY).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kinhaven-cli %s: %s\n", c.name, e.what());
    }
    // Reached from both handlers: an exception counts as a failure, status 1, not as a wrong
    // command line.
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Must precede the use of args[0] below.
    if (args.empty()) {
        std::fputs("kinhaven-cli: no command given; try --help\n", stderr);
        return 2;
    }
    const std::string& cmd = args[0];
    if (cmd == "--version") {
        std::printf("Kinhaven %s\n", kh::kVersion);
        return 0;
    }
    if (cmd == "--help" || cmd == "-h") {
        printHelp();
        return 0;
    }
    for (const kh::cli::Command& c : kh::cli::commands()) {
        if (cmd != c.name) continue;
        // --quiet is every command's: taken here for all of them.
        std::vector<std::string> rest;
        // Starts at 1 to skip the command's name. --quiet may stand anywhere after it; the flag is
        // set before the command runs, and the command's own parser does not see the word.
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--quiet")
                kh::cli::gQuiet = true;
            else
                rest.push_back(args[i]);
        }
        return runGuarded(c, rest);
    }
    // No name in the table matched exactly. This is a wrong command line, hence 2.
    std::fprintf(stderr, "kinhaven-cli: unknown command '%s'; try --help\n", cmd.c_str());
    return 2;
}
