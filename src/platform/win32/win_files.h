// The Files port on Windows: every call through the ANSI API family, so a
// path is read in the Windows code page by each of them alike (the C
// runtime's narrow calls that open files are ANSI calls too). Used by the
// program and by the Windows build of kinhaven-cli.
#pragma once
#include "core/port/std_files.h"

namespace kh::win {

class WinFileSystem : public StdFileSystem {
public:
    // CreateFileA with CREATE_NEW: the files written beside a target (a
    // save, an export), buffered, whose write-behind puts what is written
    // on the disk on a thread of its own while the rest is written.
    std::unique_ptr<File> createNew(const std::string& path) override;
    // GetTempPathA / GetTempFileNameA.
    std::string createTempFile(const std::string& prefix) override;
    bool remove(const std::string& path) override;
    // MoveFileExA, replacing an existing target in one step, written through.
    bool rename(const std::string& from, const std::string& to) override;
    bool exists(const std::string& path) override;
    // CreateHardLinkA.
    bool link(const std::string& from, const std::string& to) override;
    // The read-only attribute.
    bool readOnly(const std::string& path) override;
    // Size and last-write time (GetFileAttributesExA).
    bool stamp(const std::string& path, Stamp& out) override;
};

// Removes the files "<prefix>*.tmp" of the temporary folder that no running
// program holds open (Windows refuses to delete a file open elsewhere) and
// that were not written in the last ten minutes: the work files of copies
// that were stopped. Returns how many were removed.
int removeOrphanTempFiles(const char* prefix);

}  // namespace kh::win
