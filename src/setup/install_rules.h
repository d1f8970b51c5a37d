// What setup installs and how it reads the user's choices: the file table,
// the disk-space rule, the destination path's drive and directories, the
// Program Manager commands and the conversion of an older settings file.
// Portable, so that the rules are tested without Windows.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kh::setup {

struct InstallFile {
    const char* name;        // on the distribution disk and installed
    uint32_t assumedBytes;   // for the disk-space check
    bool toSystemDirectory;  // else the destination; never overwritten there
};
inline constexpr InstallFile kInstallFiles[] = {
    {"kinhaven.exe", 210000, false},
    {"kinhavrl.dll", 40000, false},
    {"kinhaven.hlp", 100000, false},
    {"ctl3dv2.dll", 22000, true},
};
inline constexpr uint64_t kRequiredSpace = 372000;

// Free bytes from the drive's cluster figures, in 64 bits so that large
// disks do not wrap around to a small number.
uint64_t freeSpace(uint64_t freeClusters, uint64_t sectorsPerCluster, uint64_t bytesPerSector);
// The space the installation takes on the destination drive: each file to
// copy (its real size on the disk, which the table's assumed sizes do not
// bound) rounded up to whole clusters, the settings file's converted copy
// when there is one to convert, and never less than the table's sum.
uint64_t requiredSpace(const std::vector<uint64_t>& fileBytes, uint64_t settingsBytes, uint64_t clusterBytes);

// Where setup writes a target file. Any failure after the target was
// created removes it, so that no truncated program is left installed.
class TargetFile {
public:
    virtual ~TargetFile() = default;
    virtual bool create(const std::string& path) = 0;  // truncating
    virtual bool write(const uint8_t* data, size_t size, size_t& written) = 0;
    virtual bool close() = 0;
    virtual void remove(const std::string& path) = 0;
};
// Null on success, else "Cannot create target file" or "Cannot write target file".
const char* writeTargetFile(TargetFile& file, const std::string& path, const std::vector<uint8_t>& bytes);

// The upper-case drive letter of "x:..." or 0 when the path names none.
char driveLetter(std::string_view path);
// The directories to create for path, from the top down: "C:\A\B" gives
// "C:\A" and "C:\A\B". Empty parts (doubled or trailing separators) are skipped.
std::vector<std::string> directoryChain(std::string_view path);
std::string withTrailingBackslash(std::string path);

// One Program Manager command; the help item names the installed help file
// itself, which the shell opens with the help viewer.
struct PmCommand {
    std::string text;
    bool reportErrors;  // ReplaceItem failures are expected and ignored
};
// d is the destination ending in a backslash. The first command creates the
// group; the others are sent only when it succeeded.
std::vector<PmCommand> pmCommands(const std::string& d);
// "ADVACKTIMEOUT" ... "UNFOUND_QUEUE_ID", "" for other numbers.
std::string ddemlErrorName(unsigned error);
std::string ddeTransactionFailure(unsigned error, const std::string& command);

// The private profile file, as setup sees it.
class Profile {
public:
    virtual ~Profile() = default;
    // The value, or nothing when the key is missing.
    virtual bool read(const std::string& section, const std::string& key, std::string& value) = 0;
    virtual void write(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual void removeKey(const std::string& section, const std::string& key) = 0;
    virtual void removeSection(const std::string& section) = 0;
    virtual bool hasKeys(const std::string& section) = 0;
};

// Converts the key names of an older settings file (one with keys in
// section "General") to the current ones; returns false and changes
// nothing when there is no such section.
bool convertSettings(Profile& profile);

}  // namespace kh::setup
