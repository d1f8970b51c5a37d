// A private profile file held in memory, read from text the way the profile
// API reads one: "[section]" lines and "key=value" lines, sections and keys
// found whatever their letter case, blanks around names and values dropped.
#pragma once
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/shell/settings.h"

namespace kh::fuzz {

// Sections and keys stay in vectors in the order they were first seen, with their first spelling.
// The maps hold positions in those vectors under lower-case names, so each change to a vector must
// be matched in its map.
class MemoryProfile {
public:
    struct Key {
        std::string name, value;
    };
    struct Section {
        std::string name;
        std::vector<Key> keys;
        std::unordered_map<std::string, size_t> index;  // lower-case name -> keys
        // Needed after a removal, which shifts the later keys: with a, b, c at 0, 1, 2, removing a
        // puts b at 0 while the old index still says 1.
        void reindex() {
            index.clear();
            for (size_t i = 0; i < keys.size(); ++i) index.emplace(lower(keys[i].name), i);
        }
    };

    explicit MemoryProfile(std::string_view text) {
        // Points into sections_, which may reallocate when a section is added. It stays valid
        // because only a header line adds one here, and that line sets it anew.
        Section* current = nullptr;
        while (!text.empty()) {
            // Either character ends a line, so "\r\n" gives an extra empty line, which is dropped
            // below for having no "=".
            size_t nl = text.find_first_of("\r\n");
            std::string_view line = trim(text.substr(0, nl));
            text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
            if (!line.empty() && line.front() == '[') {
                size_t close = line.find(']');
                // For "[Setup]" close is 6, so 5 characters are taken from position 1. Without a
                // "]" the rest of the line is the name. A repeated header returns to the existing
                // section.
                current = &section(trim(line.substr(1, close == line.npos ? line.npos : close - 1)));
                continue;
            }
            size_t eq = line.find('=');
            // Lines before the first header or without "=" are ignored.
            if (!current || eq == std::string_view::npos) continue;
            // Only the first "=" divides the line, so "c1=a=b" has the value "a=b". A repeated key
            // replaces the earlier value.
            write(current->name, std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1))));
        }
    }

    // Found through indexes by the lower-case names, so that reading a file
    // costs in proportion to its size (a linear search for every line made
    // large inputs quadratic).
    std::optional<std::string> read(std::string_view section, std::string_view key) const {
        const Section* s = find(section);
        if (!s) return std::nullopt;
        // A key with nothing after its "=" is found and gives an empty string, which differs from
        // the nullopt of a missing key.
        auto it = s->index.find(lower(key));
        if (it == s->index.end()) return std::nullopt;
        return s->keys[it->second].value;
    }
    void write(std::string_view section, const std::string& key, const std::string& value) {
        Section& s = this->section(section);
        // One lookup both finds the key and reserves its place: keys.size() is the position that
        // push_back below will fill.
        auto [it, added] = s.index.emplace(lower(key), s.keys.size());
        if (!added) {
            s.keys[it->second].value = value;
            return;
        }
        s.keys.push_back({key, value});
    }
    void removeKey(std::string_view section, std::string_view key) {
        // section() adds a missing section, so this may leave an empty one behind; hasKeys still
        // returns false for it.
        Section& s = this->section(section);
        std::erase_if(s.keys, [&](const Key& k) { return same(k.name, key); });
        s.reindex();
    }
    void removeSection(std::string_view section) {
        std::erase_if(sections_, [&](const Section& s) { return same(s.name, section); });
        // Sections after the removed one have moved down, so all positions are rebuilt.
        sectionIndex_.clear();
        for (size_t i = 0; i < sections_.size(); ++i) sectionIndex_.emplace(lower(sections_[i].name), i);
    }
    bool hasKeys(std::string_view section) const {
        const Section* s = find(section);
        return s && !s->keys.empty();
    }
    // The port the program's settings are read through.
    ProfileReader reader() const {
        // The lambda holds a pointer to this profile, which must outlive the reader. It looks up
        // at each call, so later writes are seen.
        return [this](std::string_view section, std::string_view key) { return read(section, key); };
    }

private:
    static std::string_view trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    }
    // Must fold case just as lower() does, or a removal and the index would disagree on which
    // names are equal.
    static bool same(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
    static std::string lower(std::string_view s) {
        std::string out(s);
        // The cast matters for bytes above 127: tolower is undefined for negative values other
        // than EOF.
        for (char& ch : out) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return out;
    }
    const Section* find(std::string_view name) const {
        auto it = sectionIndex_.find(lower(name));
        return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
    }
    Section& section(std::string_view name) {
        // Adds the section if it is new. The returned reference lasts until another section is
        // added or one is removed.
        auto [it, added] = sectionIndex_.emplace(lower(name), sections_.size());
        if (added) sections_.push_back({std::string(name), {}, {}});
        return sections_[it->second];
    }

    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> sectionIndex_;
};

// A settings file with every key of every section, as the program writes it.
inline constexpr char kEverySettingsKey[] =
    "[Setup]\r\ndf=1162\r\nnf=1166\r\nai=1\r\ngs=0\r\ngh=3\r\ngw=4\r\nbp=70\r\nal=1\r\nbs=0\r\nsw=1\r\n"
    "wp=10,20,640,480\r\nmp=1\r\n"
    "[UserFields]\r\nf1=1\r\nc1=Religion\r\nf2=0\r\nc2=Regiment number and company\r\n"
    "[Printing]\r\npb=0\r\nsp=1\r\npp=0\r\npt=2\r\nlm=10\r\nrm=12\r\ntm=15\r\nbm=99\r\nfn=1\r\ncd=1\r\nct=1\r\ntt=1\r\n"
    "[Files]\r\n1=C:\\FAMILY\\SMITH.KDF\r\n2=C:\\FAMILY\\JONES.KDF\r\n3=D:\\OLD\\BROWN.KDF\r\n4=\\\\server\\share\\x.kdf\r\n";

}  // namespace kh::fuzz
