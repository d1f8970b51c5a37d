// The Files port on Windows: every call through the ANSI API family, so a
// path is read in the Windows code page by each of them alike (the C
// runtime's narrow calls that open files are ANSI calls too). Used by the
// program and by the Windows build of kinhaven-cli.
#pragma once
#include "core/port/std_files.h"

namespace kh::win {

class WinFileSystem : public StdFileSystem {
public:
    // GetTempPathA / GetTempFileNameA.
    std::string createTempFile(const std::string& prefix) override;
    bool remove(const std::string& path) override;
    // MoveFileExA, replacing an existing target.
    bool rename(const std::string& from, const std::string& to) override;
    bool exists(const std::string& path) override;
};

}  // namespace kh::win
