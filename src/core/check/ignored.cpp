// The side file of ignored findings: a first line that names the file, then
// one finding per line, its key's fields separated by tabs. Anything that
// does not read as such a file counts as no ignored findings at all.
#include <string>

#include "core/check/check.h"

namespace kh {

namespace {

constexpr char kHeader[] = "Kinhaven check: ignored findings";
constexpr int64_t kMaxSideFile = int64_t(16) << 20;

std::string cleanName(std::string s) {
    for (char& ch : s)
        if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
    size_t b = s.find_first_not_of(' '), t = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, t - b + 1);
}

// rule, id, id2, part and name: five fields, the numbers in decimal.
bool wellFormed(const std::string& line) {
    size_t fields = 1, start = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != '\t') continue;
        std::string f = line.substr(start, i - start);
        if (fields == 1 && !checkRuleByName(f)) return false;
        if (fields >= 2 && fields <= 4 && (f.empty() || f.size() > 6 || f.find_first_not_of("0123456789") != std::string::npos))
            return false;
        if (i < line.size()) ++fields;
        start = i + 1;
    }
    return fields == 5;
}

}  // namespace

std::string checkFindingKey(const Collection& family, const CheckFinding& f) {
    return std::string(checkRuleInfo(f.rule).name) + "\t" + std::to_string(f.id) + "\t" + std::to_string(f.id2) +
           "\t" + std::to_string(f.part) + "\t" + cleanName(getname(family, f.id, false, MiddleNone, false));
}

std::string checkSideFilePath(const std::string& familyPath) {
    size_t slash = familyPath.find_last_of("/\\");
    size_t dot = familyPath.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return familyPath + ".KCK";
    return familyPath.substr(0, dot) + ".KCK";
}

IgnoredFindings readIgnoredFindings(FileSystem& files, const std::string& sideFile) {
    IgnoredFindings out;
    try {
        std::unique_ptr<File> f = files.openRead(sideFile);
        if (!f) return out;
        const int64_t size = f->size();
        if (size <= 0 || size > kMaxSideFile) return out;
        std::string text(size_t(size), '\0');
        if (!f->readExact(text.data(), text.size())) return out;
        if (text.find('\0') != std::string::npos) return out;
        size_t p = 0;
        bool first = true;
        while (p < text.size()) {
            size_t e = text.find('\n', p);
            if (e == std::string::npos) e = text.size();
            std::string line = text.substr(p, e - p);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            p = e + 1;
            if (first) {
                if (line != kHeader) return out;
                first = false;
                continue;
            }
            if (wellFormed(line)) out.add(line);
        }
    } catch (...) {
        return IgnoredFindings{};
    }
    return out;
}

bool writeIgnoredFindings(FileSystem& files, const std::string& sideFile, const IgnoredFindings& ignored) {
    try {
        std::string text = std::string(kHeader) + "\r\n";
        for (const std::string& k : ignored.keys()) text += k + "\r\n";
        const std::string tmp = sideFile.substr(0, sideFile.size() - 1) + "$";
        {
            std::unique_ptr<File> f = files.create(tmp);
            if (!f) return false;
            if (!f->write(text.data(), text.size()) || !f->flush()) {
                f.reset();
                files.remove(tmp);
                return false;
            }
        }
        if (!files.rename(tmp, sideFile)) {
            files.remove(tmp);
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

std::vector<CheckFinding> withoutIgnored(const Collection& family, std::vector<CheckFinding> findings,
                                         const IgnoredFindings& ignored) {
    if (ignored.size() == 0) return findings;
    std::vector<CheckFinding> out;
    for (CheckFinding& f : findings)
        if (!ignored.contains(checkFindingKey(family, f))) out.push_back(std::move(f));
    return out;
}

}  // namespace kh
