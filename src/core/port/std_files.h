// FileSystem over the C and C++ standard libraries: the same code on Linux
// and Windows. Used by the CLI and the native tests.
#pragma once
#include "core/port/files.h"

namespace kh {

class StdFileSystem : public FileSystem {
public:
    std::unique_ptr<File> openRead(const std::string& path) override;
    std::unique_ptr<File> openReadWrite(const std::string& path) override;
    std::unique_ptr<File> create(const std::string& path) override;
    std::unique_ptr<File> createNew(const std::string& path) override;
    std::string createTempFile(const std::string& prefix) override;
    bool remove(const std::string& path) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool exists(const std::string& path) override;
    bool link(const std::string& from, const std::string& to) override;
    bool syncFolder(const std::string& path) override;
    bool readOnly(const std::string& path) override;
    bool stamp(const std::string& path, Stamp& out) override;
};

}  // namespace kh
