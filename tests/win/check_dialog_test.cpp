// Tools > Check Family over a small family in the program's own windows:
// the findings listed, a double click opening the person, Ignore kept in
// the side file across a reopen, the options in [Check], nothing to report.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "core/check/check.h"
#include "core/data/collection.h"
#include "core/dates/date.h"
#include "core/interchange/gedcom_import.h"
#include "core/port/date_settings.h"
#include "core/port/strings.h"
#include "core/port/ui.h"
#include "reslib/resource_ids.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/dialog_util.h"
#include "win/base/settings_file.h"
#include "win/editing/editing_commands.h"
#include "win/harness.h"
#include "win/tools/tools.h"

using namespace kh;
using namespace kh::test;

namespace {

std::vector<std::string> listLines(HWND dlg) {
    HWND list = GetDlgItem(dlg, IDC_CHK_LIST);
    std::vector<std::string> out;
    LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXT is not told the buffer's size, so every line listed in these tests has to
        // stay below 512 characters.
        char buf[512] = {};
        SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
        out.push_back(buf);
    }
    return out;
}

// Selects the first line holding text; false when none does.
bool selectLine(HWND dlg, const std::string& text) {
    std::vector<std::string> lines = listLines(dlg);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) {
            // LB_SETCURSEL sends the dialog no LBN_SELCHANGE. A test that needs the dialog to
            // react to the new selection has to send that itself.
            SendDlgItemMessageA(dlg, IDC_CHK_LIST, LB_SETCURSEL, WPARAM(i), 0);
            return true;
        }
    return false;
}

// Read in binary so that the line ends can be checked as CR LF; a file that cannot be opened gives
// an empty string.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts the program for each test and names its family FAMILY.KDF in a temporary directory. The
// tests put persons straight into the collection and write no such file themselves; the name
// settles where the side file FAMILY.KCK goes.
class CheckDialog : public ProgramTest {
protected:
    void SetUp() override {
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        freshSettings(std::string(tmp) + "kh_check_test.ini");
        ASSERT_NO_FATAL_FAILURE(start());
        win::registerEditingCommands();
        win::registerToolsCommands();
        dir = std::string(tmp) + "khcheck";
        CreateDirectoryA(dir.c_str(), nullptr);
        side = dir + "\\FAMILY.KCK";
        // Findings ignored in an earlier run that broke off would otherwise be missing from the
        // lists here.
        DeleteFileA(side.c_str());
        win::gApp->fileName = dir + "\\FAMILY.KDF";
    }
    void TearDown() override {
        // The side file has to go first, because RemoveDirectory fails on a directory that is not
        // empty.
        DeleteFileA(side.c_str());
        RemoveDirectoryA(dir.c_str());
        win::gApp->fileName.clear();
        ProgramTest::TearDown();
    }

    Collection& c() { return *win::gApp->collection; }
    // Stores a person as a record and as a table entry under the same id, then counts it. A date
    // of 0 means none is known. An ASSERT that fails here ends only this function, and the calling
    // test goes on.
    void add(int id, const char* surname, const char* forename, DateValue birth, DateValue death, bool placed) {
        auto b = newRecordBuffer();
        PersonRecord r(*b);
        r.setIId(int16_t(id));
        r.setSurname(surname);
        r.setForename(forename);
        r.setCSex('M');
        r.setDate(Event::Birth, birth);
        r.setDate(Event::Death, death);
        // Without PF_PLACED a person with no relatives gets the "linked to nobody" warning; with
        // it the person does not. The tests use placed to choose how many findings there are.
        r.setWFlags(uint16_t(PF_BURIED | (placed ? PF_PLACED : 0)));
        r.setIPosX(int16_t(100 * id));
        r.setIPosY(50);
        r.setLengthFromNotes(464);
        ASSERT_EQ(writekdf(c(), *b, id), 1);
        ASSERT_EQ(settabid(c(), *b, id, true), 1);
        ++c().iPersons;
    }

    // Runs the command on this thread while body drives the Check Family dialog.
    void drive(const std::function<void(HWND)>& body) {
        // The command does not return while its dialog is open, so a second thread has to wait for
        // the window and work it. The family needs at least one finding, since without any the
        // command shows a message box instead.
        std::atomic<bool> found{false};
        Helper h([&] {
            HWND dlg = waitForTopLevel("#32770", "Check Family");
            if (!dlg) return;
            found = true;
            body(dlg);
            // This also runs when an ASSERT fails inside body, as that leaves body alone. Without
            // it the dialog would stay open and the command below would never return.
            if (IsWindow(dlg)) pressButton(dlg, IDCANCEL);
        });
        win::cmdCheckFamily(main);
        // The join comes before found and the variables filled by body are read, so the two
        // threads never use them at once.
        h.join();
        ASSERT_TRUE(found) << "Check Family did not open";
    }

    std::string dir, side;
};

TEST_F(CheckDialog, ListsFindingsOpensThePersonAndKeepsIgnoredOnes) {
    add(1, "Smith", "John", makeDate(1850, 3, 5), makeDate(1840, 1, 1), true);  // born after his death
    add(2, "Smith", "Ann", 0, 0, false);                                        // linked to nobody
    std::vector<std::string> first, afterIgnore;
    std::string summary, edited, detail;
    DWORD help = 0;
    drive([&](HWND dlg) {
        // Read while the dialog is open, as the context belongs to the dialog on the screen.
        help = win::gApp->dwHelpContext;
        first = listLines(dlg);
        summary = windowText(GetDlgItem(dlg, IDC_CHK_SUMMARY));
        // A double click on John's finding opens his person dialog.
        ASSERT_TRUE(selectLine(dlg, "John"));
        // Sent by hand because selecting the line by message does not notify the dialog, and the
        // detail text follows the notification.
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CHK_LIST, LBN_SELCHANGE), LPARAM(GetDlgItem(dlg, IDC_CHK_LIST)));
        detail = windowText(GetDlgItem(dlg, IDC_CHK_DETAIL));
        // Posted, not sent: the double click opens Edit Person, and a sent message would hold this
        // thread until that dialog closed, with nobody left to close it.
        PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CHK_LIST, LBN_DBLCLK), LPARAM(GetDlgItem(dlg, IDC_CHK_LIST)));
        if (HWND person = waitForTopLevel("#32770", "Edit Person")) {
            edited = windowText(GetDlgItem(person, IDC_IND_FORENAME)) + " " +
                     windowText(GetDlgItem(person, IDC_IND_SURNAME));
            pressButton(person, IDCANCEL);
            // Check Family is used again only once the dialog opened from it is gone.
            waitFor([&] { return !IsWindow(person); }, 5000);
        }
        ASSERT_TRUE(selectLine(dlg, "Ann"));
        // Sent, so the handler has finished and the list is up to date when it is read on the next
        // line.
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CHK_IGNORE, BN_CLICKED), LPARAM(GetDlgItem(dlg, IDC_CHK_IGNORE)));
        afterIgnore = listLines(dlg);
    });
    EXPECT_EQ(help, DWORD(IDH_CHECKFAMILY));
    ASSERT_EQ(first.size(), 2u);
    // Sorted by person: Ann before John; severity, person, sentence.
    EXPECT_EQ(first[0], "warning\tSmith, Ann (2)\tAnn Smith (2) is linked to nobody and is not on the chart.");
    EXPECT_EQ(first[1],
              "error\tSmith, John (1)\tJohn Smith (1) was born on 5 Mar 1850, after the death on 1 Jan 1840.");
    EXPECT_EQ(summary, "2 findings: 1 error, 1 warning.");
    EXPECT_EQ(edited, "John Smith");
    EXPECT_EQ(detail, "John Smith (1) was born on 5 Mar 1850, after the death on 1 Jan 1840.");
    ASSERT_EQ(afterIgnore.size(), 1u);
    EXPECT_NE(afterIgnore[0].find("John"), std::string::npos);
    // The line names the rule by its short key, not by the title on the screen, and carries the
    // person's id 2 and name. The fields are parted by tabs.
    EXPECT_NE(fileText(side).find("unlinked\t2\t0\t0\tAnn Smith\r\n"), std::string::npos) << fileText(side);

    // Reopened, the ignored finding stays away.
    std::vector<std::string> again;
    // Ann is still in the collection and still linked to nobody, so only the entry made by Ignore
    // can keep her out of this second list.
    drive([&](HWND dlg) { again = listLines(dlg); });
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0].find("John"), std::string::npos);
}

// Sorted by rule the rule stands after the severity, where the person
// stands sorted by person; the list scrolls as far as its widest line.
TEST_F(CheckDialog, SortedByRuleTheRuleIsAColumn) {
    add(1, "Smith", "John", makeDate(1850, 3, 5), makeDate(1840, 1, 1), false);  // born after death, unlinked
    add(2, "Featherstonehaugh-Fiennes", "Wolfgang Amadeus Theophil", 0, 0, false);
    std::vector<std::string> byPerson, byRule;
    LRESULT extent = 0;
    int widest = 0;
    drive([&](HWND dlg) {
        byPerson = listLines(dlg);
        // CheckRadioButton only moves the mark and sends no click, so the notification that sorts
        // the list anew has to follow.
        CheckRadioButton(dlg, IDC_CHK_BYPERSON, IDC_CHK_BYRULE, IDC_CHK_BYRULE);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CHK_BYRULE, BN_CLICKED), LPARAM(GetDlgItem(dlg, IDC_CHK_BYRULE)));
        byRule = listLines(dlg);
        HWND list = GetDlgItem(dlg, IDC_CHK_LIST);
        extent = SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0);
        for (const std::string& line : byRule) {
            int w = 0;
            // Adds up the widths of the texts between tabs. For "ab\tc" at is 0, then 3, then 5,
            // which is past the size of 4 and ends the loop; the min lets the last column, which
            // has no tab after it, be measured too.
            for (size_t at = 0; at <= line.size();) {
                size_t tab = std::min(line.find('\t', at), line.size());
                w += win::textWidth(list, std::string_view(line).substr(at, tab - at));
                at = tab + 1;
            }
            widest = std::max(widest, w);
        }
    });
    const std::string john = "Smith, John (1)\tJohn Smith (1) ";
    const std::string wolfgang = "Featherstonehaugh-Fiennes, Wolfgang Amadeus Theophil (2)\tWolfgang";
    // John gives two findings, being born after his death and also unplaced, and Wolfgang gives
    // one.
    ASSERT_EQ(byPerson.size(), 3u);
    // rfind with position 0 finds the text only at the very start of the line, so a result of 0
    // means the line begins with it. Within one person the error stands before the warning.
    EXPECT_EQ(byPerson[0].rfind("warning\t" + wolfgang, 0), 0u) << byPerson[0];
    EXPECT_EQ(byPerson[1].rfind("error\t" + john + "was born", 0), 0u) << byPerson[1];
    EXPECT_EQ(byPerson[2].rfind("warning\t" + john + "is linked", 0), 0u) << byPerson[2];
    ASSERT_EQ(byRule.size(), 3u);
    // The error's rule comes first, and the two lines of the other rule are in order of person.
    EXPECT_EQ(byRule[0].rfind("error\tBirth after death\t" + john, 0), 0u) << byRule[0];
    EXPECT_EQ(byRule[1].rfind("warning\tLinked to nobody and not on the chart\t" + wolfgang, 0), 0u) << byRule[1];
    EXPECT_EQ(byRule[2].rfind("warning\tLinked to nobody and not on the chart\t" + john, 0), 0u) << byRule[2];
    // The gaps made by the tabs are not in widest, so the list's extent may be larger but never
    // smaller.
    EXPECT_GE(extent, widest);
}

TEST_F(CheckDialog, OptionsGoToTheCheckSectionAndChangeTheFindings) {
    add(1, "Old", "Olga", makeDate(1700, 1, 1), makeDate(1805, 6, 1), true);  // 105: no finding by default
    add(2, "Smith", "John", makeDate(1850, 3, 5), makeDate(1840, 1, 1), true);
    std::vector<std::string> before, after;
    int ruleCount = 0, selectedBefore = 0;
    drive([&](HWND dlg) {
        before = listLines(dlg);
        // The options dialog holds up the message that opens it, and with it this thread, so a
        // further thread must already be waiting to fill it in.
        Helper options([&] {
            HWND o = waitForTopLevel("#32770", "Check Options");
            if (!o) return;
            SetDlgItemTextA(o, IDC_CHKOPT_FIRST + 0, "100");
            // Birth after death turned off: its line in the rule list is no longer selected.
            HWND rules = GetDlgItem(o, IDC_CHKOPT_RULES);
            // Both counts are taken before the change below, to show that every rule starts out
            // selected.
            ruleCount = int(SendMessageA(rules, LB_GETCOUNT, 0, 0));
            selectedBefore = int(SendMessageA(rules, LB_GETSELCOUNT, 0, 0));
            LRESULT at =
                SendMessageA(rules, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("Birth after death"));
            // The check matters: LB_SETSEL takes an index of -1 to mean all lines, so a title that
            // was not found would turn off every rule.
            if (at >= 0) SendMessageA(rules, LB_SETSEL, FALSE, at);
            pressButton(o, IDOK);
        });
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CHK_OPTIONS, BN_CLICKED),
                     LPARAM(GetDlgItem(dlg, IDC_CHK_OPTIONS)));
        options.join();
        // The findings must already follow the new options here, without the dialog being closed
        // and opened again.
        after = listLines(dlg);
    });
    EXPECT_EQ(before.size(), 1u);
    EXPECT_EQ(ruleCount, kCheckRuleCount);
    EXPECT_EQ(selectedBefore, kCheckRuleCount);
    // Olga at 105 is now over the limit; John's birth after his death is no longer checked.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0].find("Olga Old (1) died aged 105"), std::string::npos) << after[0];
    // The settings hold the limit as typed, and the rules turned off by their keys, so a changed
    // title does not touch them.
    EXPECT_EQ(win::readSetting("Check", "MaxAgeAtDeath").value_or(""), "100");
    EXPECT_EQ(win::readSetting("Check", "Off").value_or(""), "birth-after-death");
}

TEST_F(CheckDialog, ACleanFamilySaysThereIsNothingToReport) {
    // He dies at 50 and is on the chart, so none of the rules applies. No dialog opens, which is
    // why drive is not used and a helper answers the message box.
    add(1, "Smith", "John", makeDate(1850, 3, 5), makeDate(1900, 1, 1), true);
    SeenBox seen;
    Helper h = answerMessageBox(seen, IDOK);
    win::cmdCheckFamily(main);
    h.join();
    EXPECT_TRUE(seen.seen);
    EXPECT_EQ(seen.caption, "Check Family");
    EXPECT_EQ(seen.text, "Nothing to report: the check found nothing wrong in this family.");
}

TEST_F(CheckDialog, TheToolsMenuHoldsCheckFamily) {
    char text[64] = {};
    ASSERT_GT(GetMenuStringA(win::gApp->hMenu, IDM_CHECKFAMILY, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "&Check Family...");
    // Menu positions count from 0, so this is the fifth title on the bar. The title is checked as
    // well, because another menu put in before it would shift the position.
    HMENU tools = GetSubMenu(win::gApp->hMenu, 4);
    char title[32] = {};
    GetMenuStringA(win::gApp->hMenu, 4, title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ(title, "&Tools");
    EXPECT_EQ(GetMenuItemID(tools, 0), UINT(IDM_RELATIONSHIP));
    EXPECT_EQ(GetMenuItemID(tools, 1), UINT(IDM_CHECKFAMILY));
}

}  // namespace

namespace {

// Not a check: the dialog over a real family, held until Z:\tmp\kh_check_shot.done
// appears (at most a minute) so that the screen can be grabbed from outside.
// Run with GTEST_ALSO_RUN_DISABLED_TESTS=1 and the filter CheckDialog.*Screenshot*.
TEST_F(CheckDialog, DISABLED_ScreenshotOverARealFamily) {
    std::string path = "Z:" KH_TEST_DATA "/gedcom/royal92.ged";
    // KH_TEST_DATA is joined in with forward slashes, while the path is to have the Windows form
    // throughout.
    std::replace(path.begin(), path.end(), '/', '\\');
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << path << " is missing";
    ASSERT_EQ(initkdf(c(), false), 1);
    FixedDateSettings dates(1, "/");
    BuiltinStrings strings;
    NullUi quiet;
    ASSERT_EQ(impged(c(), path, quiet, dates, strings), 1);
    const std::string ready = "Z:\\tmp\\kh_check_shot.ready", done = "Z:\\tmp\\kh_check_shot.done";
    // A file left by an earlier run would end the wait below at once.
    DeleteFileA(done.c_str());
    drive([&](HWND dlg) {
        SetWindowPos(dlg, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
        char which[16] = "";
        HWND options = nullptr;
        if (GetEnvironmentVariableA("KH_SHOT", which, sizeof which) && std::string(which) == "options") {
            // Posted so that this thread can go on while the options dialog is open; a sent
            // message would return only after it closed.
            PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CHK_OPTIONS, BN_CLICKED), 0);
            options = waitForTopLevel("#32770", "Check Options");
        }
        std::ofstream(ready) << "ready";
        // The result is not looked at: after a minute without the file the dialogs are closed all
        // the same.
        waitFor([&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000);
        if (options) {
            // The inner dialog is closed first, before drive cancels the one that opened it.
            pressButton(options, IDCANCEL);
            waitFor([&] { return !IsWindow(options); }, 5000);
        }
    });
    DeleteFileA(ready.c_str());
}

}  // namespace
