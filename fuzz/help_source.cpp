// Fuzzes the help compiler's reading of its source text and the building
// of the help file from whatever it accepts.
#include <cstdint>
#include <fstream>
#include <sstream>

#include "core/util/bytes.h"
#include "family_checks.h"
#include "help/help_compiler.h"
#include "seeds.h"

using namespace kh;
using fuzz::check;

namespace {

// The first seed is the full help text; the second is a short one with two topics that link to
// each other, for the fuzzer to mutate cheaply.
void writeSeeds(const std::string& dir) {
    std::ifstream f(KH_HELP_TEXT, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    fuzz::writeSeed(dir, "kinhaven.hlt", std::string_view(ss.str()));
    fuzz::writeSeed(
        dir, "small",
        std::string_view(
            "@helptitle T\n@topic a\n@title A\n@keyword k\n@map 7\nText {to b|b} more\n\n- item\n  more\n== Sub\n"
            "@topic b\n@title B\nBack {to a|a}.\n"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::string dir = fuzz::seedDirectory(); !dir.empty()) writeSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    help::HelpSource src;
    std::string error;
    // A refusal must come with a message, so a false result with an empty error aborts as a crash
    // would.
    if (!help::parseHelpSource(std::string_view(reinterpret_cast<const char*>(data), size), src, error)) {
        check(!error.empty());
        return 0;
    }
    check(!src.topics.empty());
    std::vector<uint8_t> file = help::buildHelpFile(src, error);
    // An empty vector is how buildHelpFile reports failure; a source that parses may still be
    // refused here, again with a message.
    if (file.empty()) {
        check(!error.empty());
        return 0;
    }
    ByteReader r(file.data(), file.size());
    // The size stored in the header must match the bytes really returned, so a build that adds or
    // drops bytes without updating the header aborts.
    check(r.u32(12) == file.size());  // the header's file size
    return 0;
}
