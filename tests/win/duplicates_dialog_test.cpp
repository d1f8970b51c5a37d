// Tools > Find Duplicates in the program's own windows: a pair listed,
// compared and merged in Merge Persons (the links moved, the other person
// deleted), and a pair marked as not the same kept in the side file.
#include <gtest/gtest.h>

#include <atomic>

#include "core/data/collection.h"
#include "core/dates/date.h"
#include "reslib/resource_ids.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/editing/editing_commands.h"
#include "win/harness.h"
#include "win/tools/tools.h"

using namespace kh;
using namespace kh::test;

namespace {

std::vector<std::string> listLines(HWND dlg, int id) {
    HWND list = GetDlgItem(dlg, id);
    std::vector<std::string> out;
    LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char buf[512] = {};
        SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
        out.push_back(buf);
    }
    return out;
}

// Returns only when the dialog has handled the click. If the button opens another dialog, that
// means after this one has closed, so a helper must be waiting for it beforehand.
void click(HWND dlg, int id) { SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dlg, id))); }

// Starts the program with four persons, of whom only the two Johns make a pair. The family's name
// places the side file FAMILY.KDU in a temporary directory; no test here saves the family itself.
class DuplicatesDialog : public ProgramTest {
protected:
    void SetUp() override {
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        freshSettings(std::string(tmp) + "kh_dup_test.ini");
        ASSERT_NO_FATAL_FAILURE(start());
        win::registerEditingCommands();
        win::registerToolsCommands();
        dir = std::string(tmp) + "khdup";
        CreateDirectoryA(dir.c_str(), nullptr);
        side = dir + "\\FAMILY.KDU";
        // A pair marked as not the same in an earlier run would otherwise be missing from the
        // list.
        DeleteFileA(side.c_str());
        win::gApp->fileName = dir + "\\FAMILY.KDF";
        // John twice, the second with a daughter; Mary is somebody else.
        add(1, "Smith", "John", makeDate(1850, 3, 5), 0, 0);
        add(2, "Smith", "John", makeDate(1850, 3, 5), makeDate(1920, 0, 0), 0);
        // Ann's father is the second John, so a merge into the first has a link to move.
        add(3, "Smith", "Ann", makeDate(1880, 0, 0), 0, 2);
        add(4, "Jones", "Mary", makeDate(1855, 0, 0), 0, 0);
    }
    void TearDown() override {
        DeleteFileA(side.c_str());
        RemoveDirectoryA(dir.c_str());
        win::gApp->fileName.clear();
        ProgramTest::TearDown();
    }

    Collection& c() { return *win::gApp->collection; }
    // A father of 0 means none. The sex is not passed but follows from the id: 3 and 4 are women.
    void add(int id, const char* surname, const char* forename, DateValue birth, DateValue death, int father) {
        auto b = newRecordBuffer();
        PersonRecord r(*b);
        r.setIId(int16_t(id));
        r.setSurname(surname);
        r.setForename(forename);
        r.setCSex(id == 3 || id == 4 ? 'F' : 'M');
        r.setDate(Event::Birth, birth);
        r.setDate(Event::Death, death);
        r.setIFather(int16_t(father));
        r.setWFlags(uint16_t(PF_BURIED | PF_PLACED));
        r.setIPosX(int16_t(100 * id));
        r.setIPosY(50);
        r.setLengthFromNotes(464);
        ASSERT_EQ(writekdf(c(), *b, id), 1);
        ASSERT_EQ(settabid(c(), *b, id, true), 1);
        ++c().iPersons;
    }

    // Works the dialog from a second thread, since the command returns only when the dialog
    // closes. The cancel after body makes sure that it does.
    void drive(const std::function<void(HWND)>& body) {
        std::atomic<bool> found{false};
        Helper h([&] {
            HWND dlg = waitForTopLevel("#32770", "Find Duplicates");
            if (!dlg) return;
            found = true;
            body(dlg);
            if (IsWindow(dlg)) pressButton(dlg, IDCANCEL);
        });
        win::cmdFindDuplicates(main);
        h.join();
        ASSERT_TRUE(found) << "Find Duplicates did not open";
    }

    std::string dir, side;
};

TEST_F(DuplicatesDialog, ComparesAndMergesAPair) {
    std::vector<std::string> pairs, fields, after;
    std::string notes, summary;
    DWORD help = 0;
    // The two start out different, so the comparison of the columns fails if Merge Persons never
    // opens.
    LONG keepLeft = -1, otherLeft = -2;
    drive([&](HWND dlg) {
        help = win::gApp->dwHelpContext;
        pairs = listLines(dlg, IDC_DUP_LIST);
        Helper merge([&] {
            HWND m = waitForTopLevel("#32770", "Merge Persons");
            if (!m) return;
            fields = listLines(m, IDC_MRG_FIELDS);
            RECT k{}, o{};
            GetWindowRect(GetDlgItem(m, IDC_MRG_KEEP), &k);
            GetWindowRect(GetDlgItem(m, IDC_MRG_OTHER), &o);
            keepLeft = k.left;
            otherLeft = o.left;
            pressButton(m, IDOK);
            // Waits for the merge dialog to be gone, after which the click that opened it can
            // return.
            waitFor([&] { return !IsWindow(m); }, 5000);
        });
        click(dlg, IDC_DUP_COMPARE);
        merge.join();
        // Read in the same dialog after the merge, so the pair must vanish without a new search
        // being started by hand.
        after = listLines(dlg, IDC_DUP_LIST);
        summary = windowText(GetDlgItem(dlg, IDC_DUP_SUMMARY));
    });
    EXPECT_EQ(help, DWORD(IDH_FINDDUPLICATES));
    ASSERT_EQ(pairs.size(), 1u);
    // The comparison starts at the first tab and leaves the first column unchecked. \x96 is the
    // dash between the years; the literal is split after it because the digits of 1920 would
    // otherwise be read as part of the hex escape.
    EXPECT_EQ(pairs[0].substr(pairs[0].find('\t')), "\tSmith, John (1) 1850\x96\tSmith, John (2) 1850\x96" "1920");
    // Only the death differs; the first person has none, so the second's is kept.
    ASSERT_EQ(fields.size(), 1u);
    // The star marks the value that the merged person takes, here the one from the second person.
    EXPECT_EQ(fields[0], "Death date\t  -\t* 1920");
    // The two persons' names start in one column, to be read one above the other.
    EXPECT_EQ(keepLeft, otherLeft);
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(summary, "No two persons of this family look like one person.");
    EXPECT_TRUE(c().entry(2).deleted());
    // Ann now points to the first John, so no link to the deleted record remains.
    EXPECT_EQ(c().entry(3).iFather, 1);
    EXPECT_EQ(c().entry(1).dtDeath, makeDate(1920, 0, 0));
    EXPECT_TRUE(win::gApp->modified);
}

TEST_F(DuplicatesDialog, NotTheSameIsRememberedBesideTheFamily) {
    // Nothing is merged, so both Johns are still there for the second run. It finds no pair only
    // because this one was remembered, and therefore shows the message box instead of the dialog.
    drive([&](HWND dlg) { click(dlg, IDC_DUP_NOTSAME); });
    EXPECT_FALSE(c().entry(2).deleted());
    SeenBox seen;
    Helper h = answerMessageBox(seen, IDOK);
    win::cmdFindDuplicates(main);
    h.join();
    EXPECT_TRUE(seen.seen);
    EXPECT_EQ(seen.caption, "Find Duplicates");
    EXPECT_EQ(seen.text, "No two persons of this family look like one person.");
}

// A family without a file has nowhere to remember a pair: Not the Same is
// grayed in the list and in the comparison alike.
TEST_F(DuplicatesDialog, WithoutAFileNotTheSameIsGrayedEverywhere) {
    // Cleared before the dialog opens, so that it is built for a family without a file.
    win::gApp->fileName.clear();
    // Both start as true, so a window that never opens fails the test and does not pass as grayed.
    bool inList = true, inCompare = true;
    drive([&](HWND dlg) {
        inList = IsWindowEnabled(GetDlgItem(dlg, IDC_DUP_NOTSAME));
        Helper merge([&] {
            HWND m = waitForTopLevel("#32770", "Merge Persons");
            if (!m) return;
            inCompare = IsWindowEnabled(GetDlgItem(m, IDC_MRG_NOTSAME));
            // Cancelled, so the comparison leaves both persons as they were, which the last check
            // confirms.
            pressButton(m, IDCANCEL);
            waitFor([&] { return !IsWindow(m); }, 5000);
        });
        click(dlg, IDC_DUP_COMPARE);
        merge.join();
    });
    EXPECT_FALSE(inList);
    EXPECT_FALSE(inCompare);
    EXPECT_FALSE(c().entry(2).deleted());
}

}  // namespace
