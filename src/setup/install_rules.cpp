/*
 * Holds the decisions of setup apart from the system calls that carry them out: space arithmetic,
 * path splitting, Program Manager command texts, and the conversion of old settings. Most
 * functions only compute a result from their arguments. Two act on the outside, writeTargetFile
 * and convertSettings, and both do so through an interface the caller supplies.
 */
#include "setup/install_rules.h"

#include "core/shell/settings.h"

#include <iterator>

namespace kh::setup {

uint64_t freeSpace(uint64_t freeClusters, uint64_t sectorsPerCluster, uint64_t bytesPerSector) {
    return freeClusters * sectorsPerCluster * bytesPerSector;
}

uint64_t requiredSpace(const std::vector<uint64_t>& fileBytes, uint64_t settingsBytes, uint64_t clusterBytes) {
    // A cluster size of 0 would divide by zero below; 1 leaves the sizes unrounded.
    if (clusterBytes == 0) clusterBytes = 1;
    // Rounds up to whole clusters: with 4096-byte clusters, 210000 bytes take 52 of them, or
    // 212992 bytes, while 8192 stays 8192.
    auto clusters = [&](uint64_t n) { return (n + clusterBytes - 1) / clusterBytes * clusterBytes; };
    uint64_t need = 0;
    for (uint64_t n : fileBytes) need += clusters(n);
    // An old settings file may be copied over from the Windows directory,
    // then grows a little as its keys are rewritten.
    if (settingsBytes) need += clusters(settingsBytes) + clusterBytes;
    return need > kRequiredSpace ? need : kRequiredSpace;
}

const char* writeTargetFile(TargetFile& file, const std::string& path, const std::vector<uint8_t>& bytes) {
    if (!file.create(path)) return "Cannot create target file";
    size_t done = 0;
    while (done < bytes.size()) {
        size_t put = 0;
        // A write may take only part of the data, and the loop then goes on from there. One that
        // succeeds with 0 bytes counts as a failure, or the loop would never end.
        if (!file.write(bytes.data() + done, bytes.size() - done, put) || put == 0) break;
        done += put;
    }
    // Closed on failure too, and before the removal, since Windows may refuse to delete an open
    // file. A failed close also counts as a failed write.
    bool closed = file.close();
    if (done == bytes.size() && closed) return nullptr;
    file.remove(path);
    return "Cannot write target file";
}

char driveLetter(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') return 0;
    char c = path[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c : 0;
}

// Each part extends current, and each extension is one directory to create. "C:/A//B/" starts as
// "C:\" and yields "C:\A" and "C:\A\B"; "C:\" alone yields nothing. Without a leading separator
// the path stays relative, so "A\B" yields "A" and "A\B".
std::vector<std::string> directoryChain(std::string_view path) {
    std::vector<std::string> out;
    std::string current;
    std::string_view rest = path;
    if (driveLetter(path)) {
        current = std::string(path.substr(0, 2));
        rest.remove_prefix(2);
    }
    if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) current += '\\';
    bool first = true;
    while (!rest.empty()) {
        size_t end = rest.find_first_of("\\/");
        std::string_view part = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (part.empty()) continue;
        // The first part needs no separator, as current is empty, a bare drive, or already ends in
        // one.
        if (!first) current += '\\';
        current += part;
        out.push_back(current);
        first = false;
    }
    return out;
}

std::string withTrailingBackslash(std::string path) {
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    return path;
}

// ReplaceItem removes an existing icon so that the following AddItem puts the new one in its
// place; on a first installation there is none, hence the ignored failure. The empty fields
// between the icon path and the working directory are the icon's index and position.
std::vector<PmCommand> pmCommands(const std::string& d) {
    return {
        {"[CreateGroup(Kinhaven)]", true},
        {"[ReplaceItem(Kinhaven)]", false},
        {"[AddItem(" + d + "kinhaven.exe,Kinhaven," + d + "kinhaven.exe,,,," + d + ")]", true},
        {"[ReplaceItem(Kinhaven Help)]", false},
        {"[AddItem(" + d + "kinhaven.hlp,Kinhaven Help,winhlp32.exe,,,," + d + ")]", true},
    };
}

std::string ddemlErrorName(unsigned error) {
    // In the order of the DDEML error numbers, as the index is the distance from the first: 0x400A
    // is entry 10, "NO_CONV_ESTABLISHED".
    static const char* const names[] = {
        "ADVACKTIMEOUT",       "BUSY",
        "DATAACKTIMEOUT",      "DLL_NOT_INITIALIZED",
        "DLL_USAGE",           "EXECACKTIMEOUT",
        "INVALIDPARAMETER",    "LOW_MEMORY",
        "MEMORY_ERROR",        "NOTPROCESSED",
        "NO_CONV_ESTABLISHED", "POKEACKTIMEOUT",
        "POSTMSG_FAILED",      "REENTRANCY",
        "SERVER_DIED",         "SYS_ERROR",
        "UNADVACKTIMEOUT",     "UNFOUND_QUEUE_ID",
    };
    constexpr unsigned first = 0x4000;  // DMLERR_ADVACKTIMEOUT
    // The lower bound is tested first, because the unsigned subtraction would wrap around below
    // it.
    if (error < first || error - first >= std::size(names)) return "";
    return names[error - first];
}

std::string ddeTransactionFailure(unsigned error, const std::string& command) {
    return "Cannot create program group and icon as\n\nDDEML Error: " + ddemlErrorName(error) + "\n\noccurred during " +
           command;
}

// Values are copied before their old section is removed. With "General" gone, a second call
// returns false and leaves the converted settings alone.
bool convertSettings(Profile& p) {
    if (!p.hasKeys("General")) return false;
    // A key missing from the old file is not written, so that the program's
    // default applies rather than an empty value.
    auto copy = [&](const char* fromSection, const char* fromKey, const char* toSection, const char* toKey) {
        std::string value;
        if (p.read(fromSection, fromKey, value)) p.write(toSection, toKey, value);
    };
    const SetupSection& su = kSetup;
    copy("General", "WinPos", su.name, su.winPos.name);
    copy("General", "MinResPM", su.name, su.minimiseProgMan.name);
    copy("General", "SaveWin", su.name, su.saveWinPos.name);
    copy("General", "BySurname", su.name, su.surnameFirst.name);
    copy("General", "AddList", su.name, su.addToList.name);
    p.removeSection("General");

    const UserFieldsSection& uf = kUserFields;
    const char* const oldField[] = {"UsrFld1", "UsrFld2"};
    const IniKey* const flag[] = {&uf.user1On, &uf.user2On};
    const IniKey* const label[] = {&uf.user1Label, &uf.user2Label};
    // The old format had one text per user field, the new one has a flag and a label. A text of
    // "Religion" gives "1" and "Religion"; a missing or empty one gives "0" and an empty label,
    // both written. value must be fresh in each round, since a missing key leaves it untouched.
    for (int i = 0; i < 2; ++i) {
        std::string value;
        p.read(uf.name, oldField[i], value);  // missing reads as empty
        p.removeKey(uf.name, oldField[i]);
        p.write(uf.name, flag[i]->name, value.empty() ? "0" : "1");
        p.write(uf.name, label[i]->name, value);
    }

    const char* const oldFile[] = {"File1", "File2", "File3", "File4"};
    const char* const newFile[] = {"1", "2", "3", "4"};
    for (int i = 0; i < 4; ++i) copy("MostRecentFiles", oldFile[i], "Files", newFile[i]);
    p.removeSection("MostRecentFiles");
    return true;
}

}  // namespace kh::setup
