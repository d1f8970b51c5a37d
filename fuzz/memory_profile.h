// A private profile file held in memory, read from text the way the profile
// API reads one: "[section]" lines and "key=value" lines, sections and keys
// found whatever their letter case, blanks around names and values dropped.
#pragma once
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shell/settings.h"

namespace kh::fuzz {

class MemoryProfile {
public:
    struct Key {
        std::string name, value;
    };
    struct Section {
        std::string name;
        std::vector<Key> keys;
    };

    explicit MemoryProfile(std::string_view text) {
        Section* current = nullptr;
        while (!text.empty()) {
            size_t nl = text.find_first_of("\r\n");
            std::string_view line = trim(text.substr(0, nl));
            text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
            if (!line.empty() && line.front() == '[') {
                size_t close = line.find(']');
                current = &section(trim(line.substr(1, close == line.npos ? line.npos : close - 1)));
                continue;
            }
            size_t eq = line.find('=');
            if (!current || eq == std::string_view::npos) continue;
            write(current->name, std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1))));
        }
    }

    std::optional<std::string> read(std::string_view section, std::string_view key) const {
        for (const Section& s : sections_)
            if (same(s.name, section))
                for (const Key& k : s.keys)
                    if (same(k.name, key)) return k.value;
        return std::nullopt;
    }
    void write(std::string_view section, const std::string& key, const std::string& value) {
        Section& s = this->section(section);
        for (Key& k : s.keys)
            if (same(k.name, key)) {
                k.value = value;
                return;
            }
        s.keys.push_back({key, value});
    }
    void removeKey(std::string_view section, std::string_view key) {
        Section& s = this->section(section);
        std::erase_if(s.keys, [&](const Key& k) { return same(k.name, key); });
    }
    void removeSection(std::string_view section) {
        std::erase_if(sections_, [&](const Section& s) { return same(s.name, section); });
    }
    bool hasKeys(std::string_view section) const {
        for (const Section& s : sections_)
            if (same(s.name, section) && !s.keys.empty()) return true;
        return false;
    }
    // The port the program's settings are read through.
    ProfileReader reader() const {
        return [this](std::string_view section, std::string_view key) { return read(section, key); };
    }

private:
    static std::string_view trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    }
    static bool same(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
    Section& section(std::string_view name) {
        for (Section& s : sections_)
            if (same(s.name, name)) return s;
        sections_.push_back({std::string(name), {}});
        return sections_.back();
    }

    std::vector<Section> sections_;
};

// A settings file with every key of every section, as the program writes it.
inline constexpr char kEverySettingsKey[] =
    "[Setup]\r\ndf=1162\r\nnf=1166\r\nai=1\r\ngs=0\r\ngh=3\r\ngw=4\r\nbp=70\r\nal=1\r\nbs=0\r\nsw=1\r\n"
    "wp=10,20,640,480\r\nmp=1\r\n"
    "[UserFields]\r\nf1=1\r\nc1=Religion\r\nf2=0\r\nc2=Regiment number and company\r\n"
    "[Printing]\r\npb=0\r\nsp=1\r\npp=0\r\npt=2\r\nlm=10\r\nrm=12\r\ntm=15\r\nbm=99\r\nfn=1\r\ncd=1\r\nct=1\r\ntt=1\r\n"
    "[Files]\r\n1=C:\\FAMILY\\SMITH.KDF\r\n2=C:\\FAMILY\\JONES.KDF\r\n3=D:\\OLD\\BROWN.KDF\r\n4=\\\\server\\share\\x.kdf\r\n";

}  // namespace kh::fuzz
