// The program's Save, alone in a process, for bench/save_kill.sh to kill at
// each of its steps: opens FROM as the family, then saves it under TARGET
// with a backup, as Save does for the family whose file TARGET is.
//   build/<dir>/bench/bench_save_kill FROM.kdf TARGET.kdf
#include <cstdio>

#include "core/data/data_file.h"
#include "core/port/std_files.h"

using namespace kh;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FROM.kdf TARGET.kdf\n", argv[0]);
        return 2;
    }
    StdFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    DataFileState st;
    if (initkdf(c, true) != 1 || loadkdf(c, argv[1], st) != 1) return 1;
    return savekdf(c, argv[2], st, true) == 1 ? 0 : 1;
}
