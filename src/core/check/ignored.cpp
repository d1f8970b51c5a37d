// The side file of ignored findings: a first line that names the file, then
// one finding per line, its key's fields separated by tabs. Anything that
// does not read as such a file counts as no ignored findings at all.
#include <string>

#include "core/check/check.h"
#include "core/data/side_file.h"

namespace kh {

namespace {

// The first line of a side file must equal this text exactly, so changing it would make existing
// files read as an empty set.
constexpr char kHeader[] = "Kinhaven check: ignored findings";

// A tab or line break inside a name would split the key into extra fields or lines, and reading
// would then drop it. A name of blanks only becomes empty, which wellFormed accepts as the fifth
// field.
std::string cleanName(std::string s) {
    for (char& ch : s)
        if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
    size_t b = s.find_first_not_of(' '), t = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, t - b + 1);
}

// rule, id, id2, part and name: five fields, the numbers in decimal.
bool wellFormed(const std::string& line) {
    size_t fields = 1, start = 0;
    // Runs one step past the last character so that the end of the line closes the last field as a
    // tab would.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != '\t') continue;
        std::string f = line.substr(start, i - start);
        if (fields == 1 && !checkRuleByName(f)) return false;
        // Digits only, so a sign is refused; six of them hold any 16-bit id.
        if (fields >= 2 && fields <= 4 &&
            (f.empty() || f.size() > 6 || f.find_first_not_of("0123456789") != std::string::npos))
            return false;
        if (i < line.size()) ++fields;
        start = i + 1;
    }
    return fields == 5;
}

}  // namespace

// Keys are compared as whole strings. The name options are fixed here so that display settings
// cannot change a key, but renaming the first person ends the match.
std::string checkFindingKey(const Collection& family, const CheckFinding& f) {
    return std::string(checkRuleInfo(f.rule).name) + "\t" + std::to_string(f.id) + "\t" + std::to_string(f.id2) + "\t" +
           std::to_string(f.part) + "\t" + cleanName(getname(family, f.id, false, MiddleNone, false));
}

std::string checkSideFilePath(const std::string& familyPath) { return sideFilePath(familyPath, ".KCK"); }

IgnoredFindings readIgnoredFindings(FileSystem& files, const std::string& sideFile) {
    IgnoredFindings out;
    std::optional<std::string> read = readSideFile(files, sideFile);
    if (!read) return out;
    const std::string& text = *read;
    try {
        size_t p = 0;
        bool first = true;
        while (p < text.size()) {
            size_t e = text.find('\n', p);
            // A last line without a line break still counts.
            if (e == std::string::npos) e = text.size();
            std::string line = text.substr(p, e - p);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            p = e + 1;
            if (first) {
                if (line != kHeader) return out;
                first = false;
                continue;
            }
            // A malformed line is skipped alone; the other lines stay.
            if (wellFormed(line)) out.add(line);
        }
    } catch (...) {
        // A set filled halfway is given up, not returned.
        return IgnoredFindings{};
    }
    return out;
}

bool writeIgnoredFindings(FileSystem& files, const std::string& sideFile, const IgnoredFindings& ignored) {
    std::string text = std::string(kHeader) + "\r\n";
    // The set is sorted, so equal sets give identical files.
    for (const std::string& k : ignored.keys()) text += k + "\r\n";
    return writeSideFile(files, sideFile, text);
}

std::vector<CheckFinding> withoutIgnored(const Collection& family, std::vector<CheckFinding> findings,
                                         const IgnoredFindings& ignored) {
    if (ignored.size() == 0) return findings;
    std::vector<CheckFinding> out;
    // The key is built before the finding is moved from, and the order is kept.
    for (CheckFinding& f : findings)
        if (!ignored.contains(checkFindingKey(family, f))) out.push_back(std::move(f));
    return out;
}

}  // namespace kh
