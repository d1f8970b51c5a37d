// Fuzzes setup's conversion of an older settings file: any text as the old
// "kinhaven.ini". A converted file has no old sections or keys left, user
// field flags that match their labels, and reads as program settings.
#include <cstdint>

#include "core/shell/settings.h"
#include "family_checks.h"
#include "memory_profile.h"
#include "seeds.h"
#include "setup/install_rules.h"

using namespace kh;
using fuzz::check;

namespace {

// Lets setup's conversion work on the in-memory profile. It holds a reference, not a copy, so the
// profile must outlive the port and the checks afterwards see what the conversion changed.
class ProfilePort : public setup::Profile {
public:
    explicit ProfilePort(fuzz::MemoryProfile& p) : p_(p) {}
    bool read(const std::string& section, const std::string& key, std::string& value) override {
        auto v = p_.read(section, key);
        // A missing key leaves value as it was and returns false, while a key with empty text
        // counts as found.
        if (v) value = *v;
        return v.has_value();
    }
    void write(const std::string& section, const std::string& key, const std::string& value) override {
        p_.write(section, key, value);
    }
    void removeKey(const std::string& section, const std::string& key) override { p_.removeKey(section, key); }
    void removeSection(const std::string& section) override { p_.removeSection(section); }
    bool hasKeys(const std::string& section) override { return p_.hasKeys(section); }

private:
    fuzz::MemoryProfile& p_;
};

void writeSeeds(const std::string& dir) {
    fuzz::writeSeed(
        dir, "old",
        std::string_view(
            "[General]\r\nWinPos=10,10,600,400\r\nMinResPM=1\r\nSaveWin=1\r\nBySurname=0\r\nAddList=1\r\n"
            "[UserFields]\r\nUsrFld1=Religion\r\nUsrFld2=\r\n"
            "[MostRecentFiles]\r\nFile1=C:\\A.KDF\r\nFile2=C:\\B.KDF\r\nFile3=C:\\C.KDF\r\nFile4=C:\\D.KDF\r\n"));
    fuzz::writeSeed(dir, "partial", std::string_view("[general]\nSaveWin=1\n[Setup]\ndf=1161\n"));
    fuzz::writeSeed(dir, "current", std::string_view(fuzz::kEverySettingsKey));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::string dir = fuzz::seedDirectory(); !dir.empty()) writeSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::MemoryProfile ini(std::string_view(reinterpret_cast<const char*>(data), size));
    // Asked before the conversion, which removes this section; afterwards the answer would be
    // lost. The conversion must report true exactly when the section had keys.
    const bool old = ini.hasKeys("General");
    ProfilePort port(ini);
    check(setup::convertSettings(port) == old);
    if (old) {
        check(!ini.hasKeys("General") && !ini.hasKeys("MostRecentFiles"));
        check(!ini.read("UserFields", "UsrFld1") && !ini.read("UserFields", "UsrFld2"));
        // Both keys must exist for each label, even when the old file named no user fields. A
        // label c1 of "Religion" needs f1 to be "1", and an empty c2 needs f2 to be "0".
        for (const char* n : {"1", "2"}) {
            auto flag = ini.read("UserFields", std::string("f") + n);
            auto label = ini.read("UserFields", std::string("c") + n);
            check(flag && label && *flag == (label->empty() ? "0" : "1"));
        }
    }
    // Runs for converted and untouched files alike, so the limit of 25 characters also holds for
    // labels carried over from the old keys.
    Settings s = readSettings(ini.reader());
    check(s.szUser1Label.size() <= 25 && s.szUser2Label.size() <= 25);
    return 0;
}
