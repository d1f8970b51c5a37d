#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "setup/install_rules.h"

namespace {

using namespace kh::setup;

// An in-memory profile file: section -> key -> value.
class FakeProfile : public Profile {
public:
    std::map<std::string, std::map<std::string, std::string>> data;

    // On false v is left as it was, so a missing key stays distinct from a key that is present
    // with empty text.
    bool read(const std::string& s, const std::string& k, std::string& v) override {
        auto sec = data.find(s);
        if (sec == data.end()) return false;
        auto it = sec->second.find(k);
        if (it == sec->second.end()) return false;
        v = it->second;
        return true;
    }
    void write(const std::string& s, const std::string& k, const std::string& v) override { data[s][k] = v; }
    // The section stays in the map even when its last key goes; only removeSection brings its
    // count to 0, which the conversion tests check.
    void removeKey(const std::string& s, const std::string& k) override {
        auto sec = data.find(s);
        if (sec != data.end()) sec->second.erase(k);
    }
    void removeSection(const std::string& s) override { data.erase(s); }
    // An existing section without keys counts as having none. The count comes first because
    // data[s] alone would create the section and spoil later comparisons of the whole map.
    bool hasKeys(const std::string& s) override { return data.count(s) && !data[s].empty(); }
};

TEST(SetupRules, FileTableAndRequiredSpace) {
    uint64_t sum = 0;
    for (const InstallFile& f : kInstallFiles) sum += f.assumedBytes;
    EXPECT_EQ(sum, 372000u);
    EXPECT_EQ(kRequiredSpace, 372000u);
    EXPECT_STREQ(kInstallFiles[3].name, "ctl3dv2.dll");
    EXPECT_TRUE(kInstallFiles[3].toSystemDirectory);

    // 91 free clusters of 8 sectors of 512 bytes are 91 * 4096 = 372736 bytes, just above the
    // required 372000.
    EXPECT_EQ(freeSpace(91, 8, 512), 372736u);
    // A large disk must not wrap to a small number in 32 bits.
    EXPECT_EQ(freeSpace(0x100000, 64, 4096), uint64_t(1) << 38);
}

// The need follows the files actually on the disk, in whole clusters, with
// the settings file's copy; the table's sum stays the least it asks for.
TEST(SetupRules, RequiredSpaceCoversWhatIsCopied) {
    // Each file is rounded up by itself: 1651200 bytes at 4096 a cluster are 403.1 clusters, so
    // 404, or 1654784 bytes. Settings of 300 bytes add two clusters, not one. Two files of 1000
    // bytes take only 8192, so the floor of 372000 applies, and a cluster size of 0 must yield
    // that floor instead of a division by zero.
    const struct {
        std::vector<uint64_t> files;
        uint64_t settings, cluster, need;
    } cases[] = {
        {{1651200, 166912, 20000, 12288}, 0, 4096, 1654784 + 167936 + 20480 + 12288},
        {{1651200, 166912, 20000}, 0, 4096, 1654784 + 167936 + 20480},  // ctl3dv2.dll already there
        {{1000, 1000}, 0, 4096, kRequiredSpace},                        // small files: the table's floor
        {{1651200}, 300, 4096, 1654784 + 4096 + 4096},                  // settings to convert
        {{1}, 0, 0, kRequiredSpace},                                    // no cluster size known
        {{400000}, 0, 32768, 425984},
    };
    for (const auto& c : cases) EXPECT_EQ(requiredSpace(c.files, c.settings, c.cluster), c.need) << c.need;
}

// A write that fails part-way (a full disk) leaves no truncated target.
TEST(SetupRules, FailedWriteRemovesThePartlyWrittenTarget) {
    // A disk that takes room bytes in all. A short write still returns true, and only one that
    // stores nothing returns false, so the caller cannot judge by the result alone: with room 600,
    // a write of 1000 reports 600 written.
    struct Disk : TargetFile {
        size_t room = 0, createdBytes = 0;
        bool created = false, failCreate = false, failClose = false;
        std::vector<std::string> removed;
        bool create(const std::string&) override { return created = !failCreate; }
        bool write(const uint8_t*, size_t size, size_t& written) override {
            written = std::min(size, room - createdBytes);
            createdBytes += written;
            return written > 0;
        }
        bool close() override { return !failClose; }
        void remove(const std::string& path) override { removed.push_back(path); }
    };
    std::vector<uint8_t> bytes(1000, 7);
    {
        Disk d;
        d.room = 600;
        EXPECT_STREQ(writeTargetFile(d, "C:\\KH\\kinhaven.exe", bytes), "Cannot write target file");
        EXPECT_EQ(d.removed, std::vector<std::string>{"C:\\KH\\kinhaven.exe"});
    }
    {
        // There is room for all the bytes, so only close can fail; the target must be removed then
        // too, and just once.
        Disk d;
        d.room = 1000;
        d.failClose = true;  // the last buffers could not be flushed
        EXPECT_STREQ(writeTargetFile(d, "t", bytes), "Cannot write target file");
        EXPECT_EQ(d.removed.size(), 1u);
    }
    {
        // Nothing was created, so nothing may be removed.
        Disk d;
        d.failCreate = true;
        EXPECT_STREQ(writeTargetFile(d, "t", bytes), "Cannot create target file");
        EXPECT_TRUE(d.removed.empty());
    }
    {
        Disk d;
        d.room = 1000;
        // A null result means success; the other results are the message to show.
        EXPECT_EQ(writeTargetFile(d, "t", bytes), nullptr);
        EXPECT_TRUE(d.removed.empty());
        EXPECT_EQ(d.createdBytes, 1000u);
    }
}

TEST(SetupRules, DestinationPaths) {
    // The letter comes back in upper case, and 0 stands for a path that does not begin with a
    // letter and a colon.
    EXPECT_EQ(driveLetter("d:\\apps"), 'D');
    EXPECT_EQ(driveLetter("C:"), 'C');
    EXPECT_EQ(driveLetter("\\apps"), 0);
    EXPECT_EQ(driveLetter("1:\\x"), 0);
    EXPECT_EQ(driveLetter(""), 0);

    // The chain runs from the outermost directory inwards, the order in which they can be created,
    // and leaves out the root. Doubled and trailing backslashes add no entry, and forward slashes
    // come back as backslashes.
    EXPECT_EQ(directoryChain("D:\\APPS\\FAMILY"), (std::vector<std::string>{"D:\\APPS", "D:\\APPS\\FAMILY"}));
    EXPECT_EQ(directoryChain("C:\\a\\\\b\\"), (std::vector<std::string>{"C:\\a", "C:\\a\\b"}));
    EXPECT_EQ(directoryChain("C:/a/b"), (std::vector<std::string>{"C:\\a", "C:\\a\\b"}));
    EXPECT_TRUE(directoryChain("C:\\").empty());

    EXPECT_EQ(withTrailingBackslash("C:\\KINHAVEN"), "C:\\KINHAVEN\\");
    EXPECT_EQ(withTrailingBackslash("C:\\KINHAVEN\\"), "C:\\KINHAVEN\\");
}

TEST(SetupRules, ProgramManagerCommandsAndErrorTexts) {
    std::vector<PmCommand> c = pmCommands("C:\\KH\\");
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].text, "[CreateGroup(Kinhaven)]");
    EXPECT_EQ(c[1].text, "[ReplaceItem(Kinhaven)]");
    EXPECT_EQ(c[2].text, "[AddItem(C:\\KH\\kinhaven.exe,Kinhaven,C:\\KH\\kinhaven.exe,,,,C:\\KH\\)]");
    EXPECT_EQ(c[3].text, "[ReplaceItem(Kinhaven Help)]");
    EXPECT_EQ(c[4].text, "[AddItem(C:\\KH\\kinhaven.hlp,Kinhaven Help,winhlp32.exe,,,,C:\\KH\\)]");
    // ReplaceItem removes an earlier icon before AddItem puts in the new one. On a first
    // installation there is none to remove, so its failure is not to be reported.
    EXPECT_TRUE(c[0].reportErrors && c[2].reportErrors && c[4].reportErrors);
    EXPECT_FALSE(c[1].reportErrors || c[3].reportErrors);

    EXPECT_EQ(ddemlErrorName(0x4000), "ADVACKTIMEOUT");
    EXPECT_EQ(ddemlErrorName(0x4009), "NOTPROCESSED");
    EXPECT_EQ(ddemlErrorName(0x4011), "UNFOUND_QUEUE_ID");
    // 0x3FFF and 0x4012 lie just outside the known codes and must give an empty name, not a
    // neighbour's.
    EXPECT_EQ(ddemlErrorName(0x3FFF), "");
    EXPECT_EQ(ddemlErrorName(0x4012), "");
    EXPECT_EQ(ddeTransactionFailure(0x4009, "[CreateGroup(Kinhaven)]"),
              "Cannot create program group and icon as\n\nDDEML Error: NOTPROCESSED\n\n"
              "occurred during [CreateGroup(Kinhaven)]");
}

TEST(SetupRules, OldSettingsConvertKeyByKey) {
    FakeProfile p;
    p.data["General"] = {
        {"WinPos", "10,20,600,400"}, {"MinResPM", "1"}, {"SaveWin", "1"}, {"BySurname", "0"}, {"AddList", "1"}};
    p.data["UserFields"] = {{"UsrFld1", ""}, {"UsrFld2", "Religion"}};
    p.data["MostRecentFiles"] = {
        {"File1", "C:\\a.kdf"}, {"File2", "C:\\b.kdf"}, {"File3", "C:\\c.kdf"}, {"File4", "C:\\d.kdf"}};
    p.data["Printing"] = {{"pb", "0"}};
    ASSERT_TRUE(convertSettings(p));
    using Section = std::map<std::string, std::string>;
    EXPECT_EQ(p.data.count("General"), 0u);
    EXPECT_EQ(p.data.count("MostRecentFiles"), 0u);
    EXPECT_EQ(p.data["Setup"], (Section{{"wp", "10,20,600,400"}, {"mp", "1"}, {"sw", "1"}, {"bs", "0"}, {"al", "1"}}));
    // A user field becomes two keys, its text under c and a flag under f that is 1 only when the
    // text is not empty.
    EXPECT_EQ(p.data["UserFields"], (Section{{"f1", "0"}, {"c1", ""}, {"f2", "1"}, {"c2", "Religion"}}));
    EXPECT_EQ(p.data["Files"],
              (Section{{"1", "C:\\a.kdf"}, {"2", "C:\\b.kdf"}, {"3", "C:\\c.kdf"}, {"4", "C:\\d.kdf"}}));
    EXPECT_EQ(p.data["Printing"], (Section{{"pb", "0"}}));
}

TEST(SetupRules, ConversionEdgeCases) {
    using Section = std::map<std::string, std::string>;
    {  // No section General: nothing changes, even other old sections.
        FakeProfile p;
        p.data["Setup"] = {{"df", "1161"}};
        p.data["MostRecentFiles"] = {{"File1", "C:\\a.kdf"}};
        // A General section without keys must count the same as no General section.
        p.data["General"] = {};
        auto before = p.data;
        EXPECT_FALSE(convertSettings(p));
        // The whole map is compared, so even an empty section added along the way would fail.
        EXPECT_EQ(p.data, before);
    }
    {  // Keys missing from the old file leave the new keys unwritten, so
        // the program's defaults hold; missing user fields count as empty.
        FakeProfile p;
        p.data["General"] = {{"SaveWin", "1"}};
        p.data["Setup"] = {{"df", "1162"}};
        p.data["MostRecentFiles"] = {{"File2", "C:\\b.kdf"}};
        ASSERT_TRUE(convertSettings(p));
        // The value already in Setup survives, since converted keys are added to the section and
        // do not replace it.
        EXPECT_EQ(p.data["Setup"], (Section{{"df", "1162"}, {"sw", "1"}}));
        EXPECT_EQ(p.data["UserFields"], (Section{{"f1", "0"}, {"c1", ""}, {"f2", "0"}, {"c2", ""}}));
        // The file keeps its number 2; the list is not closed up when File1 is missing.
        EXPECT_EQ(p.data["Files"], (Section{{"2", "C:\\b.kdf"}}));
        EXPECT_EQ(p.data.count("MostRecentFiles"), 0u);
    }
}

}  // namespace
