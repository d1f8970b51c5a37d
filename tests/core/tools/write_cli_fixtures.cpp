// Lays down the data files the command-line tests read (src/cli/CMakeLists.txt):
// write_cli_fixtures DIR.
#include <cstdio>
#include <filesystem>

#include "data/kdf_fixtures.h"

using namespace kh::fixture;

// Returns 2 for a wrong argument count, 1 when the directory or a file cannot be made, and 0
// otherwise. A directory that already exists is no error.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_cli_fixtures DIR\n");
        return 2;
    }
    std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "write_cli_fixtures: cannot create %s\n", argv[1]);
        return 1;
    }
    Bytes kif;
    Bytes fam100 = dataFile(smallFamily(100), &kif);
    // The chain stops at the first file that fails, leaving the later ones unwritten. kif was
    // filled along with fam100, so the two belong together.
    bool ok = writeFile(dir / "fam110.kdf", dataFile(smallFamily(110))) && writeFile(dir / "fam100.kdf", fam100) &&
              writeFile(dir / "fam100.KIF", kif) && writeFile(dir / "bad.kdf", Bytes(110, 0));
    if (!ok) std::fprintf(stderr, "write_cli_fixtures: cannot write the files in %s\n", argv[1]);
    return ok ? 0 : 1;
}
