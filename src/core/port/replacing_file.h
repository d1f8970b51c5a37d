// A file that replaces another only once it is complete: it is written
// beside its target under a short temporary name of its own, put on the
// disk, and then takes the target's name in one step. The target's name
// therefore names the complete old file or the complete new one at every
// moment, whenever the program is stopped.
#pragma once
#include <memory>
#include <string>

#include "core/port/files.h"

namespace kh {

// Why a file operation failed, from the errno its call left.
enum class FileFault { None, ReadOnlyFile, ReadOnlyFolder, DiskFull, NameTooLong, Other };
FileFault faultOf(int errnoValue);

// The folder part of a path, with its separator ("" for a bare name).
std::string folderOf(const std::string& path);
// The file's own name, without its folder.
std::string baseNameOf(const std::string& path);

// A temporary name in target's folder that is never longer than the
// target's own name when that has five characters or more, so that a path
// which fits the system's limit still fits as a temporary ("~kh" + four hex
// digits + ".tmp" where there is room, else "~" and hex digits).
std::string siblingTempName(const std::string& target, unsigned number);

// The temporary names of one target: kSlots names derived from its own name
// (so a later save knows them as its family's), tried in turn.
constexpr unsigned kTempSlots = 16;
std::string slotTempName(const std::string& target, unsigned slot);

// A temporary file of target's that has not been written for this long is
// left from a stopped program: no writer takes that long between writes.
constexpr int64_t kStaleMicroseconds = int64_t(10) * 60 * 1000000;

class ReplacingFile {
public:
    ReplacingFile(FileSystem& fs, std::string target) : fs_(fs), target_(std::move(target)) {}
    ~ReplacingFile() { discard(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file, exclusively, under a name no other writer
    // holds, and removes the target's stale temporary files beside it.
    // False (with fault()) when the folder takes no new file.
    bool open();
    File& file() { return *file_; }

    // Puts the written file on the disk, keeps the previous target as
    // backup when a backup name is given (as a second link to it, or a
    // copy), then gives the new file the target's name and puts the folder
    // on the disk. On failure the target is untouched and the temporary
    // file removed.
    bool commit(const std::string& backup = {});

    // Removes the temporary file (a failure before commit).
    void discard();

    FileFault fault() const { return fault_; }
    // Which step failed: true when the backup could not be made.
    bool backupFailed() const { return backupFailed_; }
    const std::string& tempName() const { return temp_; }

private:
    bool fail();
    bool keepBackup(const std::string& backup);
    void removeStale();

    FileSystem& fs_;
    std::string target_;
    std::string temp_;
    std::unique_ptr<File> file_;
    FileFault fault_ = FileFault::None;
    bool backupFailed_ = false;
};

// Creates a new file under a sibling temporary name of target; returns the
// name ("" on failure) and the open file in out.
std::string createSiblingTemp(FileSystem& fs, const std::string& target, std::unique_ptr<File>& out);

}  // namespace kh
