// khhc SOURCE OUTPUT: compiles a help source text into a Windows Help file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "help/help_compiler.h"

// Returns 2 for wrong usage and 1 for a failed read, compile or write. The output is opened only
// once the whole file is built in memory, so a source error leaves an existing output untouched.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: khhc SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "khhc: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    kh::help::HelpSource src;
    std::string error;
    if (!kh::help::parseHelpSource(text.str(), src, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<uint8_t> file = kh::help::buildHelpFile(src, error);
    // A built file has at least its 16-byte header, so empty means failure.
    if (file.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // Closing first pushes out buffered data, so the test below also catches late write errors.
    out.close();
    if (!out) {
        std::fprintf(stderr, "khhc: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
