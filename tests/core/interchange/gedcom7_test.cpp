// GEDCOM 7.0 export, checked line by line against the standard's own
// machine-readable grammar (tests/data/gedcom7/extracted-files).
#include <map>
#include <regex>
#include <set>

#include "interchange/ged_support.h"

using namespace kh;

namespace {

// Reads a tab-separated table into rows of columns. Empty columns are kept, so a column's index
// keeps its meaning, and a blank line still gives a row with one empty column. That is why callers
// test the row size before indexing. A file that cannot be opened gives no rows.
std::vector<std::vector<std::string>> tsv(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(f, line);  // the header row
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cols;
        size_t p = 0;
        // The column is stored before the end test, so the text after the last tab is kept even
        // when empty: "a<tab>" gives "a" and "".
        while (true) {
            size_t t = line.find('\t', p);
            cols.push_back(line.substr(p, t == std::string::npos ? std::string::npos : t - p));
            if (t == std::string::npos) break;
            p = t + 1;
        }
        rows.push_back(cols);
    }
    return rows;
}

// The grammar: which tag stands for which structure under which, how often,
// with which payload, and the values of the enumerations.
struct Grammar {
    // Records at level 0 have an empty super, which is the key violations() looks them up with.
    std::map<std::pair<std::string, std::string>, std::string> sub;           // (super, tag) -> structure
    // Keyed by (super, structure), not by tag, so the counts checked against it must be kept per
    // structure as well.
    std::map<std::pair<std::string, std::string>, std::pair<int, int>> card;  // max -1: many
    std::map<std::string, std::string> payload;
    std::map<std::string, std::set<std::string>> enums;  // structure -> values
    // The result rests on the first two tables only: false when substructures.tsv does not exist,
    // or when either map ends up empty.
    bool load(const std::string& dir) {
        if (!std::filesystem::exists(dir + "/substructures.tsv")) return false;
        for (auto& r : tsv(dir + "/substructures.tsv"))
            if (r.size() >= 3) sub[{r[0], r[1]}] = r[2];
        for (auto& r : tsv(dir + "/cardinalities.tsv")) {
            if (r.size() < 3) continue;
            // The cell must have the form {lo:hi} with one character on each side, as the
            // characters are read by position: {0:1} gives 0 and 1, {1:M} gives 1 and -1.
            int lo = r[2][1] - '0';
            int hi = r[2][3] == 'M' ? -1 : r[2][3] - '0';
            card[{r[0], r[1]}] = {lo, hi};
        }
        for (auto& r : tsv(dir + "/payloads.tsv"))
            if (r.size() >= 2) payload[r[0]] = r[1];
        std::map<std::string, std::set<std::string>> sets;
        for (auto& r : tsv(dir + "/enumerationsets.tsv")) {
            if (r.size() < 2) continue;
            // Keeps what follows the last slash. With no slash rfind gives npos, and adding 1
            // wraps to 0, so the whole text is kept.
            std::string v = r[1].substr(r[1].rfind('/') + 1);
            // An "enum-" name is cut after its last hyphen, leaving the value as it stands in a
            // file: enum-A-B becomes B.
            if (v.rfind("enum-", 0) == 0) v = v.substr(v.rfind('-') + 1);
            sets[r[0]].insert(v);
        }
        // Joins structure to values through the name of the set. An unknown set name yields an
        // empty set, so no value is then accepted for that structure.
        for (auto& r : tsv(dir + "/enumerations.tsv"))
            if (r.size() >= 2) enums[r[0]] = sets[r[1]];
        return !sub.empty() && !card.empty();
    }
};

// The whole value must match, and months must be in capitals: "5 MAR 1850" passes, "5 Mar 1850"
// does not. Days are checked for their digits only, not for their range.
bool validDate(const std::string& v, const std::string& type) {
    // One date: the year is required, and a day can stand only before a month, so "5 1850" does
    // not match.
    static const std::string d =
        "(?:(?:GREGORIAN|JULIAN) )?(?:(?:\\d{1,2} )?(?:JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC) )?\\d+(?: BCE)?";
    static const std::regex any("^(?:" + d + "|FROM " + d + "(?: TO " + d + ")?|TO " + d + "|BET " + d + " AND " + d +
                                "|AFT " + d + "|BEF " + d + "|(?:ABT|CAL|EST) " + d + ")$");
    static const std::regex exact("^\\d{1,2} (?:JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC) \\d+$");
    return std::regex_match(v, type.ends_with("#exact") ? exact : any);
}

// The flag has tells a line with no payload from one whose payload is empty. The types that allow
// or demand no payload are settled first; past the check of has, a payload is known to be there.
bool validPayload(const Grammar& g, const std::string& structure, const std::string& v, bool has) {
    auto it = g.payload.find(structure);
    const std::string type = it == g.payload.end() ? "" : it->second;
    if (type.empty()) return !has;
    if (type == "Y|<NULL>") return !has || v == "Y";
    // Only the form of a pointer is checked, not whether its target exists. The size test refuses
    // "@@", which has nothing between the signs.
    if (type.front() == '@') return has && v.size() > 2 && v.front() == '@' && v.back() == '@';
    if (!has) return false;
    if (type.ends_with("type-Enum")) {
        auto e = g.enums.find(structure);
        return e != g.enums.end() && e->second.count(v);
    }
    // Searched for anywhere in the type, as a suffix such as #exact may follow; validDate() picks
    // its pattern by that suffix.
    if (type.find("type-Date") != std::string::npos) return validDate(v, type);
    // Every part of the first pattern is optional, so it would accept an empty value or a bare ">
    // "; the second demands a digit. "3m" passes, while "45" fails for want of a unit.
    if (type.ends_with("type-Age"))
        return std::regex_match(v, std::regex("^(?:[<>] )?(?:\\d+y)?(?: ?\\d+m)?(?: ?\\d+w)?(?: ?\\d+d)?$")) &&
               std::regex_search(v, std::regex("\\d"));
    if (type.ends_with("#Language")) return std::regex_match(v, std::regex("^[A-Za-z]{2,8}(?:-[A-Za-z0-9]{1,8})*$"));
    if (type.ends_with("#nonNegativeInteger")) return std::regex_match(v, std::regex("^\\d+$"));
    if (type.ends_with("type-Name")) return std::count(v.begin(), v.end(), '/') % 2 == 0;
    // A text value: GEDCOM 7 doubles a leading at-sign only.
    return v.empty() || v[0] != '@' || (v.size() > 1 && v[1] == '@');
}

// Every violation of the grammar in a GEDCOM 7 text.
std::vector<std::string> violations(const Grammar& g, const std::string& text) {
    std::vector<std::string> out;
    struct Open {
        std::string structure;
        std::map<std::string, int> counts;
    };
    std::vector<Open> stack;  // stack[n]: the structure at level n
    // Closes structures until only the given number remain open, checking each one's counts
    // against the grammar before it is popped.
    auto close = [&](size_t level) {
        while (stack.size() > level) {
            const Open& o = stack.back();
            for (const auto& [key, range] : g.card) {
                if (key.first != o.structure) continue;
                auto c = o.counts.find(key.second);
                // A substructure that never occurred counts as 0, which is how a missing required
                // one is found.
                int n = c == o.counts.end() ? 0 : c->second;
                if (n < range.first || (range.second >= 0 && n > range.second))
                    out.push_back(o.structure + ": " + std::to_string(n) + " of " + key.second);
            }
            stack.pop_back();
        }
    };
    // Holds the level of the structure being skipped, or -1 for none. Deeper lines are passed over
    // until one at that level or above appears.
    int skipBelow = -1;  // an extension structure and its subtree
    int lineNo = 0;
    // A byte-order mark may open the file.
    for (const std::string& line : test::GedFixture::lines(text.substr(text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0))) {
        ++lineNo;
        if (line.empty()) continue;
        std::smatch m;
        static const std::regex re("^(\\d+) (?:(@[^@ ]+@) )?([A-Za-z0-9_]+)(?: (.*))?$");
        if (!std::regex_match(line, m, re)) {
            out.push_back("line " + std::to_string(lineNo) + " does not parse: " + line);
            continue;
        }
        const int level = std::stoi(m[1]);
        const std::string tag = m[3], value = m[4];
        const bool has = m[4].matched;
        if (skipBelow >= 0 && level > skipBelow) continue;
        skipBelow = -1;
        // It is never pushed, so it is dropped before the level and grammar checks. Its text is
        // not judged: a payload is checked by its first line alone.
        if (tag == "CONT") continue;  // a line of the payload above
        // The stack size is the deepest level allowed next: with levels 0 and 1 open it is 2, so a
        // line at level 3 is reported.
        if (size_t(level) > stack.size()) {
            out.push_back("line " + std::to_string(lineNo) + " skips a level");
            continue;
        }
        // Ends the previous sibling and all below it. The stack then holds exactly level entries,
        // so its top is the parent of this line.
        close(size_t(level));
        if (tag[0] == '_') {
            skipBelow = level;
            continue;
        }
        const std::string super = level == 0 ? "" : stack.back().structure;
        auto it = g.sub.find({super, tag});
        if (it == g.sub.end()) {
            out.push_back("line " + std::to_string(lineNo) + ": " + tag + " is not allowed under " +
                          (super.empty() ? "the file" : super));
            // The subtree is skipped as well, so one misplaced tag gives one message rather than
            // one for each line below it.
            skipBelow = level;
            continue;
        }
        // Counted before the payload is judged, so a structure with a bad value still counts
        // towards the limit. Level 0 has no parent to count in, and its payloads are not checked.
        if (level > 0) ++stack.back().counts[it->second];
        if (level > 0 && !validPayload(g, it->second, value, has))
            out.push_back("line " + std::to_string(lineNo) + ": payload of " + tag + ": '" + value + "'");
        // Pushed even after a bad payload, so that its substructures are still checked under the
        // right parent.
        stack.push_back({it->second, {}});
    }
    // Without this the structures still open at the end of the text would never have their counts
    // checked.
    close(0);
    return out;
}

struct Gedcom7 : test::GedFixture {
    Grammar grammar;
    // Skipping here keeps the test bodies from running with an empty grammar.
    void SetUp() override {
        test::GedFixture::SetUp();
        if (!grammar.load(std::string(KH_TEST_DATA) + "/gedcom7/extracted-files"))
            GTEST_SKIP() << "tests/data/gedcom7/extracted-files is missing: the GEDCOM 7 grammar is needed";
    }
    // Both exports of the round trip come through here with the same settings and a fixed date, as
    // their bytes are compared. The check is an EXPECT because a fatal assertion cannot be used in
    // a function that returns a value.
    std::string export7(const std::string& name) {
        GedcomExportSettings s;
        s.gedcom7 = true;
        s.szSubmitter = "@Writer";
        s.today = {2026, 12, 25};
        EXPECT_EQ(expged(c, path(name), ports(), s), 1);
        return read(path(name));
    }
};

TEST_F(Gedcom7, TheValidatorFindsABrokenFile) {
    const std::string broken =
        "0 HEAD\r\n1 GEDC\r\n2 VERS 7.0\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 SEX Q\r\n1 SEX M\r\n1 BIRT\r\n"
        "2 DATE 5 Mar 1850\r\n2 CONC more\r\n0 TRLR\r\n";
    std::vector<std::string> v = violations(grammar, broken);
    // Searches for part of a message, and captures v by reference, so it also sees the second list
    // assigned to v below.
    auto has = [&](const std::string& s) {
        return std::any_of(v.begin(), v.end(), [&](const std::string& x) { return x.find(s) != std::string::npos; });
    };
    EXPECT_TRUE(has("CHAR is not allowed")) << ::testing::PrintToString(v);
    EXPECT_TRUE(has("payload of SEX: 'Q'")) << ::testing::PrintToString(v);
    // Q is no valid value but still counts, so the two SEX lines exceed the limit when the person
    // closes at TRLR.
    EXPECT_TRUE(has("2 of https://gedcom.io/terms/v7/SEX")) << ::testing::PrintToString(v);
    EXPECT_TRUE(has("payload of DATE")) << ::testing::PrintToString(v);
    EXPECT_TRUE(has("CONC is not allowed")) << ::testing::PrintToString(v);
    // Our GEDCOM 5 export is no GEDCOM 7 file.
    ASSERT_EQ(import(ged({"0 HEAD", "0 @I1@ INDI", "1 NAME A /B/", "1 DEAT", "2 AGE 45", "2 SOUR Reg", "0 @I2@ INDI",
                          "1 FATH @I1@", "0 TRLR"})),
              1);
    ASSERT_EQ(expged(c, path("five.ged"), ports()), 1);
    v = violations(grammar, read(path("five.ged")));
    EXPECT_TRUE(has("CHAR is not allowed")) << ::testing::PrintToString(v);
    EXPECT_TRUE(has("FATH is not allowed")) << ::testing::PrintToString(v);
    EXPECT_TRUE(has("payload of AGE: '45'")) << ::testing::PrintToString(v);
    EXPECT_TRUE(has("payload of SOUR: 'Reg'")) << ::testing::PrintToString(v);
    EXPECT_TRUE(has("0 of https://gedcom.io/terms/v7/GEDC")) << ::testing::PrintToString(v);  // required
}

// Every sample family, written as GEDCOM 7, breaks no rule of the grammar,
// and reads back to the same file.
TEST_F(Gedcom7, TheExportOfEverySampleFollowsTheGrammarAndReadsBack) {
    std::vector<std::string> files;
    for (const char* name : {"bronte.ged", "kennedy.ged", "royal92.ged"})
        files.push_back(std::string(KH_TEST_DATA) + "/gedcom/" + name);
    // A small family of awkward values: a name with a leading at-sign, a Julian date, an age in
    // months, a date range, a continued note and a person with no name.
    files.push_back(
        write("table.ged", ged({"0 HEAD",
                                "0 @I1@ INDI",
                                "1 NAME @Odd /Name/",
                                "1 SEX M",
                                "1 BIRT",
                                "2 DATE @#DJULIAN@ ABT 1650",
                                "2 SOUR Parish register",
                                "1 DEAT",
                                "2 AGE 3m",
                                "2 DATE BET JAN 1700 AND MAR 1700",
                                "1 CREM",
                                "2 PLAC Leeds",
                                "1 NOTE A note",
                                "2 CONT  @home, a line well over seventy-one characters long, kept whole in 7.0",
                                "0 @I2@ INDI",
                                "1 NAME Ann /Grey/",
                                "1 SEX F",
                                "0 @I3@ INDI",
                                "0 @F1@ FAM",
                                "1 HUSB @I1@",
                                "1 WIFE @I2@",
                                "1 CHIL @I3@",
                                "1 MARR",
                                "2 DATE 1690",
                                "2 SOUR Register",
                                "1 DIV",
                                "0 TRLR"})));
    for (const std::string& file : files) {
        // The skip leaves the whole test, so the samples after a missing one are not tried.
        if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is missing";
        ASSERT_EQ(impged(c, file, ui, dates, strings), 1) << file;
        const std::string first = export7("out7.ged");
        std::vector<std::string> v = violations(grammar, first);
        // The message is built only when the check fails, so v.front() is never called on an empty
        // list.
        EXPECT_TRUE(v.empty()) << file << ": " << v.size() << " violations, the first: " << v.front();
        EXPECT_EQ(first.find("\r\n2 CONC"), std::string::npos);
        // The byte-order mark the standard recommends, which Gramps needs
        // to read the file as UTF-8.
        EXPECT_EQ(first.rfind(std::string("\xEF\xBB\xBF") + "0 HEAD\r\n", 0), 0u) << file;
        // Read back, written again: the same bytes.
        ASSERT_EQ(impged(c, path("out7.ged"), ui, dates, strings), 1) << file;
        EXPECT_EQ(export7("again7.ged"), first) << file;
    }
}

}  // namespace
