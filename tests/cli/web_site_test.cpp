// kinhaven-cli web: the site's pages, its links, its sorting, and the pages
// as a real browser (headless Chromium) shows them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "cli/commands.h"
#include "cli/web/site.h"
#include "core/port/std_files.h"

namespace kh::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written, so the tests can match line ends and UTF-8 sequences
// exactly. A file that cannot be opened gives an empty string, not an error, so a check that some
// text is absent needs one beside it that some text is present.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first argument picks the command and the rest are passed on, so args must not be empty. An
// unknown name gives -1, which keeps it apart from the 1 that the tests expect of a refused run.
int runCli(const std::vector<std::string>& args) {
    for (const cli::Command& c : cli::commands())
        if (args[0] == c.name) return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
    return -1;
}

// The command goes through the shell and is read until it closes its output. Its exit status is
// dropped, so a command that fails silently looks like one with nothing to say.
std::string capture(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        pclose(f);
    }
    return out;
}

// Headless Chromium with a profile of its own and nothing fetched from the
// network; the sandbox is left out only for root, which it refuses.
std::string chromium(const std::string& args, const fs::path& profile) {
    std::string cmd =
        "/usr/bin/chromium --headless --disable-gpu --disable-quic --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--user-data-dir='" +
        profile.string() + "' ";
    if (::geteuid() == 0) cmd += "--no-sandbox ";
    // The time limit keeps a hung browser from hanging the test run. Its error output is thrown
    // away so that a caller searches the dumped page and no log lines.
    return capture("timeout 120 " + cmd + args + " 2>/dev/null");
}

// One site serves all tests of the fixture, since publishing it for each would repeat the same
// work. The tests therefore only read it, and the one that publishes over a site makes a folder of
// its own. The process id in the folder name keeps test runs at the same time apart.
struct WebSite : ::testing::Test {
    static fs::path dir, site;
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("khweb" + std::to_string(::getpid()));
        fs::create_directories(dir);
        site = dir / "site";
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    void SetUp() override {
        if (!fs::exists(kBronte)) GTEST_SKIP() << "no sample file " << kBronte;
        // This runs before each test, but the site is published only while its index is missing,
        // so any test can run alone or first. A failed publish is fatal here, and the test body is
        // then not run.
        if (!fs::exists(site / "index.html")) {
            ASSERT_EQ(runCli({"web", kBronte, site.string(), "--title", "The Brontës", "--quiet"}), 0);
        }
    }
    static constexpr const char* kBronte = KH_TEST_DATA "/gedcom/bronte.ged";
};
fs::path WebSite::dir, WebSite::site;

TEST_F(WebSite, EveryPageIsHtml5WithATitleAndEveryLinkStaysInside) {
    int pages = 0;
    for (const auto& f : fs::directory_iterator(site)) {
        if (f.path().extension() != ".html") continue;
        ++pages;
        std::string t = readAll(f.path());
        SCOPED_TRACE(f.path().filename().string());
        // With a start position of 0, rfind can match only at the very beginning, so this tests
        // for a prefix without searching the whole page.
        EXPECT_EQ(t.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
        EXPECT_NE(t.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(t.find("name=\"viewport\""), std::string::npos);
        EXPECT_TRUE(std::regex_search(t, std::regex("<title>[^<]+</title>")));
        static const std::regex img("<img [^>]*>");
        // The space in front of alt makes it an attribute of its own: an image with only
        // data-alt="x" would still fail.
        for (auto m = std::sregex_iterator(t.begin(), t.end(), img); m != std::sregex_iterator(); ++m)
            EXPECT_NE(m->str().find(" alt=\""), std::string::npos) << m->str();
    }
    // 14 persons, 6 surnames, the index, the chart and the search page.
    EXPECT_EQ(pages, 14 + 6 + 3);
    // The script must print nothing for a good site. Its error output is joined in, so a Python
    // traceback fails the test too, where the lost exit status would have hidden it.
    std::string out = capture("python3 '" KH_SOURCE_DIR "/tests/cli/check_site_links.py' '" + site.string() + "' 2>&1");
    EXPECT_EQ(out, "") << out;
}

TEST_F(WebSite, APersonPageHasNamesEventsRelativesAndPedigree) {
    std::string p = readAll(site / "p5.html");
    // The years are joined by an en dash in UTF-8. The literal is split after it because a hex
    // escape takes in every hex digit that follows, and would swallow the digits of 1855.
    for (const char* want : {"<title>Charlotte Brontë - The Brontës</title>",
                             "April 21, 1816, at Thornton, Nr. Bradford", "<a href=\"p1.html\">Patrick Brontë</a>",
                             "Arthur Bell Nicholls", "Brothers and sisters", "Emily Jane Brontë", "class=\"pedigree\"",
                             "1816\xE2\x80\x93"
                             "1855"})
        EXPECT_NE(p.find(want), std::string::npos) << want;
    // The imported notes no longer repeat what the fields hold.
    EXPECT_EQ(p.find("Born: 21 APR 1816"), std::string::npos);
    std::string idx = readAll(site / "index.html");
    EXPECT_NE(idx.find("14 persons, 6 surnames"), std::string::npos);
    EXPECT_NE(idx.find("1744\xE2\x80\x93"
                       "1861"),
              std::string::npos);
    std::string chart = readAll(site / "chart.html");
    EXPECT_NE(chart.find("<svg"), std::string::npos);
    EXPECT_NE(chart.find("<a href=\"p5.html\"><rect"), std::string::npos);
}

TEST_F(WebSite, APublishReplacesTheSiteAndAForeignFolderIsLeftAlone) {
    fs::path again = dir / "again";
    ASSERT_EQ(runCli({"web", kBronte, again.string(), "--quiet"}), 0);
    // The temporary stream is closed at the end of this statement, so the stale text is on disk
    // before the second publish. Finding Charlotte afterwards proves that the page was written
    // anew.
    std::ofstream(again / "p5.html") << "stale";
    ASSERT_EQ(runCli({"web", kBronte, again.string(), "--quiet"}), 0);
    EXPECT_NE(readAll(again / "p5.html").find("Charlotte"), std::string::npos);
    fs::path foreign = dir / "foreign";
    fs::create_directories(foreign);
    std::ofstream(foreign / "letter.txt") << "mine";
    // The folder holds a file but no site, so the command must refuse it: the letter stays as it
    // was and not even an index is added.
    EXPECT_EQ(runCli({"web", kBronte, foreign.string(), "--quiet"}), 1);
    EXPECT_EQ(readAll(foreign / "letter.txt"), "mine");
    EXPECT_FALSE(fs::exists(foreign / "index.html"));
    // A failed run (the family cannot be read) leaves the site as it was.
    EXPECT_EQ(runCli({"web", (dir / "missing.kdf").string(), again.string(), "--quiet"}), 1);
    EXPECT_NE(readAll(again / "p5.html").find("Charlotte"), std::string::npos);
    // By now there have been two good publishes, one refused and one failed. None of them may
    // leave a temporary name beside the site folders.
    for (const auto& f : fs::directory_iterator(dir))
        EXPECT_EQ(f.path().filename().string().find(".tmp-"), std::string::npos) << f.path();
}

TEST_F(WebSite, ChromiumShowsThePersonAndRunsTheSearch) {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "no /usr/bin/chromium (scripts/deps.sh installs it)";
    std::string dom = chromium("--dump-dom 'file://" + (site / "p5.html").string() + "'", dir / "profile1");
    for (const char* want : {"Charlotte Brontë", "April 21, 1816", "Patrick Brontë", "Maria Branwell"})
        EXPECT_NE(dom.find(want), std::string::npos) << want << "\n" << dom.substr(0, 400);
    // The search script has run when the DOM is dumped: its list is filled.
    dom = chromium("--dump-dom 'file://" + (site / "search.html").string() + "?q=bronte+18'", dir / "profile2");
    EXPECT_NE(dom.find("<a href=\"p5.html\">Charlotte Brontë</a>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("7 persons"), std::string::npos) << dom;
    // The closing tag limits this to link texts that end in Branwell, so a Brontë with Branwell as
    // a forename would not trip it.
    EXPECT_EQ(dom.find("Branwell</a>"), std::string::npos) << "only the Brontës match";
    // Screenshots of the index on a desktop and on a phone, in the build folder.
    for (auto [w, hgt] : {std::pair{1280, 800}, std::pair{390, 844}}) {
        fs::path shot =
            fs::path(KH_BUILD_DIR) / ("web-index-" + std::to_string(w) + "x" + std::to_string(hgt) + ".png");
        // A picture left by an earlier run would pass the size check below even if the browser had
        // drawn nothing now.
        fs::remove(shot);
        chromium("--window-size=" + std::to_string(w) + "," + std::to_string(hgt) + " --screenshot='" + shot.string() +
                     "' 'file://" + (site / "index.html").string() + "'",
                 dir / ("profile-" + std::to_string(w)));
        EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0, 1000u) << shot;
    }
}

// Accents fold for sorting: Éluard stands beside Eluard, not after Zola.
TEST(WebSiteSort, SurnamesAndNamesSortWithAccentsFolded) {
    EXPECT_EQ(cli::web::foldText("\xC9luard"), "eluard");
    // The input is Latin-1, one byte a letter, and folding can lengthen it: ß becomes ss and Æ
    // becomes ae, so 13 bytes become 15. The literal is split after \xDF because the e that
    // follows is a hex digit.
    EXPECT_EQ(cli::web::foldText("Stra\xDF"
                                 "e \xC6"
                                 "lfric"),
              "strasse aelfric");
    StdFileSystem files;
    RecordingErrors errors;
    Collection c(files, errors);
    ASSERT_EQ(initkdf(c, true), 1);
    auto b = newRecordBuffer();
    int id = 0;
    // The persons are stored out of order, with Zola first, so the order on the pages must come
    // from sorting and not from the ids.
    for (auto [sur, fore] : {std::pair{"Zola", "Emile"}, std::pair{"\xC9luard", "Paul"}, std::pair{"Eluard", "Anne"},
                             std::pair{"Ames", "Bo"}, std::pair{"Eluard", "\xC9tienne"}, std::pair{"Eluard", "Zoe"}}) {
        b->clear();
        PersonRecord r(*b);
        r.setIId(int16_t(++id));
        r.setSurname(sur);
        r.setForename(fore);
        r.setCSex('M');
        r.setLengthFromNotes(464);
        ASSERT_EQ(writekdf(c, *b, id), 1);
        ASSERT_EQ(settabid(c, *b, id, true), 1);
    }
    std::map<std::string, std::string> written;
    std::string error;
    // The pages are caught in a map instead of being written to disk. The comma expression stores
    // the bytes first and then returns true, which tells writeSite that the write succeeded.
    ASSERT_TRUE(cli::web::writeSite(
        c, {}, [&](const std::string& p, const std::string& bytes) { return written[p] = bytes, true; },
        [](const std::string&) { return std::nullopt; }, {}, error))
        << error;
    const std::string& idx = written["index.html"];
    // Offsets in the page stand for the sort order. The stored byte C9 is looked for as C3 89,
    // since pages are UTF-8. Eluard and Éluard fold to the same text, so each is compared with its
    // neighbours but not with the other.
    size_t ames = idx.find(">Ames<"), eluard = idx.find(">Eluard<"), accented = idx.find(">\xC3\x89luard<"),
           zola = idx.find(">Zola<");
    ASSERT_NE(accented, std::string::npos);
    EXPECT_LT(ames, eluard);
    EXPECT_LT(eluard, zola);
    EXPECT_LT(accented, zola);
    const std::string& page = written[cli::web::surnamePage("Eluard")];
    size_t anne = page.find(">Anne Eluard<"), etienne = page.find(">\xC3\x89tienne Eluard<"),
           zoe = page.find(">Zoe Eluard<");
    ASSERT_NE(etienne, std::string::npos) << page;
    // Compared as raw bytes, C9 is greater than Z and would put Étienne after Zoe.
    EXPECT_LT(anne, etienne);
    EXPECT_LT(etienne, zoe);
    // The two surnames fold alike but need separate pages, or one would overwrite the other under
    // the same file name.
    EXPECT_NE(cli::web::surnamePage("Eluard"), cli::web::surnamePage("\xC9luard"));
}

}  // namespace
}  // namespace kh::test
