// A FileSystem whose temporary files live in memory, over another one for
// every other file. For batch work (the CLI), where the work file and the
// save's scratch files never need to outlive the process: creating,
// writing and deleting them on disk costs more than the whole conversion.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "core/port/files.h"

namespace kh {

class MemoryTempFileSystem : public FileSystem {
public:
    explicit MemoryTempFileSystem(FileSystem& disk) : disk_(disk) {}
    std::unique_ptr<File> openRead(const std::string& path) override;
    std::unique_ptr<File> openReadWrite(const std::string& path) override;
    std::unique_ptr<File> create(const std::string& path) override;
    // A name no disk path has; the file is empty until written.
    std::string createTempFile(const std::string& prefix) override;
    bool remove(const std::string& path) override;
    // A temporary file is never renamed to or from the disk.
    bool rename(const std::string& from, const std::string& to) override;
    bool exists(const std::string& path) override;
    // Disk files only.
    std::unique_ptr<File> createNew(const std::string& path) override;
    bool link(const std::string& from, const std::string& to) override;
    bool syncFolder(const std::string& path) override;
    bool readOnly(const std::string& path) override;
    bool stamp(const std::string& path, Stamp& out) override;

    // The temporary files that exist now.
    size_t tempFileCount() const { return temps_.size(); }

    // A temporary file's bytes, shared by every handle open on it.
    struct Bytes {
        std::vector<std::unique_ptr<uint8_t[]>> blocks;
        size_t size = 0;
    };

private:
    static bool isTemp(const std::string& path);
    std::unique_ptr<File> openTemp(const std::string& path, bool truncate);

    FileSystem& disk_;
    std::map<std::string, std::shared_ptr<Bytes>> temps_;
    unsigned next_ = 0;
};

}  // namespace kh
