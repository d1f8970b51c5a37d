// kinhaven-cli: batch work over the core, beside the GUI.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/shell/version.h"

namespace {

const char kUsage[] =
    "Usage: kinhaven-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  --version              print the program version\n"
    "  --help                 print this text\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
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
        std::fputs(kUsage, stdout);
        for (const kh::cli::Command& c : kh::cli::commands()) std::printf("  %-22s %s\n", c.usage, c.summary);
        return 0;
    }
    for (const kh::cli::Command& c : kh::cli::commands())
        if (cmd == c.name) return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
    std::fprintf(stderr, "kinhaven-cli: unknown command '%s'; try --help\n", cmd.c_str());
    return 2;
}
