// The GEDCOM import and the GEDCOM and CSV exports under Wine: Open of a
// ".ged" file and Save As ".ged" and ".csv" through the common dialogs, the
// pedigree offer and the single column after an import, the failure boxes,
// and the files written.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <stdexcept>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/data/collection.h"
#include "core/data/data_file.h"
#include "core/data/person_record.h"
#include "core/editing/list_dialog.h"
#include "core/interchange/gedcom_import.h"
#include "reslib/resource_ids.h"
#include "win/harness.h"
#include "win/base/picture_win.h"
#include "win/interchange/interchange_commands.h"
#include "win/base/commands.h"
#include "win/app/file_commands.h"
#include "platform/win32/win_files.h"
#include "win/base/app_state.h"
#include "win/base/settings_file.h"
#include "win/app/startup.h"

using namespace kh;
using namespace kh::test;

namespace {

// A family as a web tree program writes it: UTF-8, accented surnames, one
// person outside the pedigree of Anne.
const char kBronteUtf8[] =
    "0 HEAD\r\n1 SOUR webtreeprint.com\r\n1 CHAR UTF-8\r\n"
    "0 @I1@ INDI\r\n1 NAME Patrick /Bront\xC3\xAB/\r\n1 SEX M\r\n1 BIRT\r\n2 DATE 17 MAR 1777\r\n"
    "1 FAMS @F1@\r\n1 FAMC @F2@\r\n"
    "0 @I2@ INDI\r\n1 NAME Maria /Branwell/\r\n1 SEX F\r\n1 FAMS @F1@\r\n"
    "0 @I3@ INDI\r\n1 NAME Anne /Bront\xC3\xAB/\r\n1 SEX F\r\n1 FAMC @F1@\r\n"
    "0 @I4@ INDI\r\n1 NAME Hugh /Brunty/\r\n1 SEX M\r\n1 FAMS @F2@\r\n"
    "0 @I5@ INDI\r\n1 NAME Eleanor /McClory/\r\n1 SEX F\r\n1 FAMS @F2@\r\n"
    "0 @I6@ INDI\r\n1 NAME Zo\xC3\xAB /\xC3\x86rn\xC3\xB8/\r\n1 SEX F\r\n"
    "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I3@\r\n"
    "0 @F2@ FAM\r\n1 HUSB @I4@\r\n1 WIFE @I5@\r\n1 CHIL @I1@\r\n0 TRLR\r\n";

// The same kind of family in the DOS character set: Jos\x82 is José.
const char kMunozCp437[] =
    "0 HEAD\r\n1 CHAR IBMPC\r\n"
    "0 @I1@ INDI\r\n1 NAME Jos\x82 /Mu\xA4oz/\r\n1 SEX M\r\n1 FAMS @F1@\r\n"
    "0 @I2@ INDI\r\n1 NAME Ana /L\xA2pez/\r\n1 SEX F\r\n1 FAMS @F1@\r\n"
    "0 @I3@ INDI\r\n1 NAME Luis /Mu\xA4oz/\r\n1 SEX M\r\n1 FAMC @F1@\r\n"
    "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I3@\r\n0 TRLR\r\n";

// A file that is missing or cannot be opened gives an empty string, so a check on the content
// fails instead of the helper. Binary mode keeps each CR LF as it stands on disk, which crlfLines
// needs.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode writes the CR LF pairs of the texts as they are; text mode would turn each LF into
// CR LF once more. The stream closes on return, so the program under test can open the file
// straight away.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Lines without their CR LF; false in ok when a line ends otherwise.
std::vector<std::string> crlfLines(const std::string& text, bool& ok) {
    std::vector<std::string> lines;
    // Empty text counts as not ok, so a file that was not written fails the line check too.
    ok = !text.empty();
    size_t at = 0;
    while (at < text.size()) {
        size_t lf = text.find('\n', at);
        // The test lf == at catches a bare LF at the start of a line and keeps text[lf - 1] from
        // looking at the line before. Text after the last LF is an error as well: a file has to
        // end in CR LF.
        if (lf == std::string::npos || lf == at || text[lf - 1] != '\r') {
            ok = false;
            break;
        }
        // The length leaves out the CR: for "ab\r\n" at 0 the LF is at 3, so 3 - 1 - 0 = 2
        // characters are taken. A line of just CR LF gives an empty string, as the second row of
        // the CSV export does.
        std::string line = text.substr(at, lf - 1 - at);
        // The CR before the LF is already cut off, so one found here stands in the middle of a
        // line.
        if (line.find('\r') != std::string::npos) ok = false;
        lines.push_back(line);
        at = lf + 1;
    }
    return lines;
}

// The fields of a CSV row (commas inside quotes belong to the field).
std::vector<std::string> csvFields(const std::string& row) {
    // Starts with one field, so an empty row gives one empty field and a comma at the end gives an
    // empty last one: 1,"a,b", becomes three fields, the second still in its quotes.
    std::vector<std::string> f(1);
    bool quoted = false;
    for (char ch : row) {
        // The quotes stay in the field, so callers compare with them and can tell "2" in quotes
        // from a bare 2. A doubled quote inside a field flips the state twice and changes nothing.
        if (ch == '"') quoted = !quoted;
        if (ch == ',' && !quoted)
            f.emplace_back();
        else
            f.back() += ch;
    }
    return f;
}

// GetMenuState returns -1 for a command the menu does not have; all bits are then set, so a
// missing item reads as grayed.
bool grayed(int id) { return (GetMenuState(win::gApp->hMenu, UINT(id), MF_BYCOMMAND) & MF_GRAYED) != 0; }

// Types a path into a common file dialog and presses OK.
// fileType: the 1-based file type to choose first (0: leave it).
void fillFileDialog(const char* title, const std::string& path, bool& seen, int fileType = 0) {
    // Runs in a Helper beside the SendMessage that opened the dialog, because that call does not
    // return while the dialog is up. If no dialog comes, seen stays false and the caller reports
    // it.
    HWND d = waitForTopLevel("#32770", title);
    if (!d) return;
    seen = true;
    if (fileType) {
        HWND types = GetDlgItem(d, 1136);
        // The combo box counts from 0, so file type 3 is index 2. CB_SETCURSEL itself tells the
        // parent nothing; without the two notifications below the dialog would not learn of the
        // new type.
        SendMessageA(types, CB_SETCURSEL, WPARAM(fileType - 1), 0);
        // What a choice with the mouse sends.
        for (WORD code : {WORD(CBN_SELENDOK), WORD(CBN_SELCHANGE)})
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(1136, code), reinterpret_cast<LPARAM>(types));
    }
    // The name field has one of two control ids; the second is tried only where the first is
    // absent.
    HWND edit = GetDlgItem(d, 1148);
    if (!edit) edit = GetDlgItem(d, 1152);
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    pressButton(d, IDOK);
    // Waits until the dialog is gone, since the same helper often goes on to look for the next
    // window of class #32770 and could otherwise find this one again.
    waitFor([d] { return !IsWindow(d); });
}

// The list dialog: its caption, then the person chosen (0: Cancel).
void answerListDlg(std::string& caption, int choose) {
    // Message boxes have the class #32770 too, so the window counts only once it has the list
    // control. On a time-out the caption stays as the caller set it, empty in these tests.
    HWND d = nullptr;
    if (!waitFor([&] {
            d = findTopLevel("#32770", nullptr);
            return d && GetDlgItem(d, 1049);
        }))
        return;
    caption = windowText(d);
    if (!choose) {
        pressButton(d, IDCANCEL);
        return;
    }
    // choose is a person's number, kept as the item data, not a place in the list. If no item
    // carries it, the selection stays as the dialog made it and OK is pressed all the same.
    HWND list = GetDlgItem(d, 1049);
    const int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        if (SendMessageA(list, LB_GETITEMDATA, i, 0) == choose) SendMessageA(list, LB_SETCURSEL, i, 0);
    pressButton(d, IDOK);
}

// Answers the message boxes that come one after another until the command
// has returned (finished).
Helper answerBoxes(std::vector<SeenBox>& seen, int buttonId, const std::atomic<bool>& finished) {
    // The helper holds references to seen and finished, so both have to outlive it: declare them
    // before the Helper that is returned. The callers read seen after the block with the Helper
    // has ended.
    return Helper([&seen, buttonId, &finished] {
        for (;;) {
            // One wait ends in three ways: a box is up, the command has returned, or the time is
            // over. In the last two there is no box and the helper ends. The list dialog is of the
            // same class, so it would be recorded here like a box.
            HWND box = nullptr;
            waitFor(
                [&] {
                box = findTopLevel("#32770", nullptr);
                return box || finished;
                },
                30000);
            if (!box) return;
            SeenBox b;
            b.seen = true;
            b.caption = windowText(box);
            b.text = staticTexts(box);
            // Recorded before the button is pressed: the command goes on as soon as the box
            // closes, and the record must be there by then.
            seen.push_back(b);
            pressButton(box, buttonId);
            // Without this wait the next round could find the same box still closing and record it
            // twice, and the tests check the exact number of boxes.
            waitFor([box] { return !IsWindow(box); });
        }
    });
}

// Each test gets a started program with its own settings file and works through the real window
// procedure. The pattern is the same throughout: a Helper that answers the dialogs is made first,
// then SendMessageA runs the command to its end, then the block closes and the results are read.
class Interchange : public ProgramTest {
protected:
    void SetUp() override {
        char buf[MAX_PATH];
        GetTempPathA(sizeof buf, buf);
        // The folder stays after a run, and CreateDirectoryA then just fails because it exists.
        // Tests therefore overwrite their files or delete them before use.
        dir = std::string(buf) + "khged\\";
        CreateDirectoryA(dir.c_str(), nullptr);
        freshSettings(dir + "kinhaven.ini");
        win::registerInterchangeCommands();
        // An ASSERT that fails inside start() returns only from start(). The wrapper stops SetUp
        // as well, before it uses a window or a collection that may not be there.
        ASSERT_NO_FATAL_FAILURE(start());
        // A known window size gives the checks on layout and scrolling a known client area; pump
        // then works off the messages the resizing left.
        MoveWindow(main, 0, 0, 1000, 760, TRUE);
        pump();
        // A plain pointer into gApp, which owns the collection. A test that stops and starts the
        // program has to fetch it again.
        c = win::gApp->collection.get();
    }
    std::string pane(HWND p) {
        // The buffer starts as zeros, so a window without text gives an empty string.
        char text[200] = {};
        GetWindowTextA(p, text, sizeof text);
        return text;
    }
    std::string surname(int id) { return fieldText(c->entry(id).szSurname); }
    std::string forename(int id) { return fieldText(c->entry(id).szForename); }
    // Imports a file through command 1031, as Open does, and answers the
    // pedigree offer with choose (0: Cancel).
    std::string importWith(const std::string& path, int choose) {
        std::string caption;
        // The command message carries no file name; the command reads it from szGedcomFile, so
        // this must be set before the message is sent.
        win::gApp->szGedcomFile = path;
        {
            // The inner block ends the helper before caption is returned, so its write to caption
            // is over by then.
            Helper h([&] { answerListDlg(caption, choose); });
            SendMessageA(main, WM_COMMAND, IDM_IMPORTGED, 0);
        }
        return caption;
    }
    void saveAs(const std::string& path, int fileType = 0) {
        // A file left from an earlier run goes first, so what a test reads afterwards was written
        // by this save.
        DeleteFileA(path.c_str());
        bool seen = false;
        {
            Helper h([&] { fillFileDialog("Save File As", path, seen, fileType); });
            SendMessageA(main, WM_COMMAND, IDM_SAVEAS, 0);
        }
        // ASSERT here leaves only saveAs, not the test that called it; the test goes on and fails
        // on its own checks of the file.
        ASSERT_TRUE(seen);
        // A common file dialog can change the current directory of the process. It is put back to
        // home so that relative paths and later tests do not depend on the folder last used.
        SetCurrentDirectoryA(home);
    }

    // Ends in a backslash, so file names are simply appended.
    std::string dir;
    Collection* c = nullptr;
};

TEST_F(Interchange, OpenOfAGedFileImportsAccentedNamesAsAPedigree) {
    const std::string path = dir + "bronte.ged";
    writeFile(path, kBronteUtf8);
    // Cleared so that the check for modified further down shows that the import set it.
    win::gApp->modified = false;
    bool seenOpen = false;
    std::string caption;
    {
        // One helper answers two dialogs in a row: the file dialog, then the pedigree offer.
        // Person 3 is Anne, the third INDI record of the text.
        Helper h([&] {
            fillFileDialog("Open File", path, seenOpen);
            answerListDlg(caption, 3);
        });
        SendMessageA(main, WM_COMMAND, IDM_OPEN, 0);
    }
    SetCurrentDirectoryA(home);
    ASSERT_TRUE(seenOpen);
    EXPECT_EQ(caption, "Show Pedigree of");
    EXPECT_EQ(win::gApp->szGedcomFile, path);
    // The six INDI records become persons 1 to 6 in the order of the file; the checks by number
    // below rest on this.
    ASSERT_EQ(c->iMaxId, 6);
    EXPECT_EQ(forename(1), "Patrick");
    // In memory names are Windows-1252: the two UTF-8 bytes C3 AB of the file have become the
    // single byte EB.
    EXPECT_EQ(surname(1), "Bront\xEB");
    EXPECT_EQ(surname(3), "Bront\xEB");
    EXPECT_EQ(forename(6), "Zo\xEB");
    EXPECT_EQ(surname(6), "\xC6rn\xF8");

    // Anne's pedigree: parents above her, grandparents above them; Zoë waits in the list.
    for (int id : {1, 2, 3, 4, 5}) EXPECT_TRUE(c->entry(id).placed()) << id;
    EXPECT_FALSE(c->entry(6).placed());
    // Positions grow downwards, so an older generation has the smaller iPosY: Hugh (4) above
    // Patrick (1) above Anne (3).
    EXPECT_LT(c->entry(1).iPosY, c->entry(3).iPosY);
    EXPECT_LT(c->entry(4).iPosY, c->entry(1).iPosY);
    // Only a person without a place in the chart is in the list, and the item data is the person's
    // number.
    ASSERT_EQ(SendMessageA(win::gApp->hWndList, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(win::gApp->hWndList, LB_GETITEMDATA, 0, 0), 6);
    for (int id : {1, 3}) EXPECT_GT(c->entry(id).iBoxWidth, 0) << "box size from the name";

    // An imported family counts as new and unsaved: it has no data file name, and the path of the
    // GEDCOM file is kept apart in szGedcomFile.
    EXPECT_EQ(windowText(main), "Kinhaven - [untitled]");
    EXPECT_TRUE(win::gApp->modified);
    EXPECT_TRUE(win::gApp->converted);
    EXPECT_TRUE(win::gApp->fileName.empty());
    // The command must leave no trace of its work: both flags down, the windows enabled, and the
    // three info panes below empty again.
    EXPECT_FALSE(win::gApp->bBusy);
    EXPECT_FALSE(win::gApp->bImporting);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(IsWindowEnabled(win::gApp->hWndTree));
    for (int id : {IDM_SAVEAS, IDM_MERGE, IDM_ADDPERSON, IDM_PEDIGREE, IDM_PRINTCHART, IDM_FIND})
        EXPECT_FALSE(grayed(id)) << id;
    for (HWND p : {win::gApp->hWndInfo1, win::gApp->hWndInfo2, win::gApp->hWndInfo3}) EXPECT_EQ(pane(p), "");
}

// The pedigree chosen at import is in view: Victoria stands under ten
// generations of ancestors, far below the chart's empty top-left corner.
TEST_F(Interchange, TheImportedPedigreeShowsTheChosenPerson) {
    std::string path = "Z:" KH_TEST_DATA "/gedcom/royal92.ged";
    // The test data path is a Unix path; the Windows calls and dialogs get it with backslashes.
    std::replace(path.begin(), path.end(), '/', '\\');
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << path << " is missing";
    importWith(path, 1);
    ASSERT_TRUE(c->entry(1).placed());
    const TreeView& v = win::gApp->chart.view;
    const PersonTableEntry& e = c->entry(1);
    // A chart that was never scrolled would have 0 here and show the empty corner.
    EXPECT_GT(v.iVScrollPos, 0);
    // Chart position minus scroll position is the place in the window. With a box at 900, 40 high,
    // and a scroll position of 500, the box runs from 400 to 440, and both ends must lie within
    // the client area. The checks do this for left, right, top and bottom.
    EXPECT_GE(e.iPosX - v.iHScrollPos, 0);
    EXPECT_LE(e.iPosX + e.iBoxWidth - v.iHScrollPos, v.iClientWidth);
    EXPECT_GE(e.iPosY - v.iVScrollPos, 0);
    EXPECT_LE(e.iPosY + e.iBoxHeight - v.iVScrollPos, v.iClientHeight);
}

// A GEDCOM file named on the command line is imported, as Open imports it.
TEST_F(Interchange, AGedFileOnTheCommandLineIsImported) {
    const std::string path = dir + "Bront\xEB family.ged";
    writeFile(path, kBronteUtf8);
    // The fixture has already started the program without a file, so it is stopped and started
    // again with one.
    stop();
    std::string caption;
    {
        Helper h([&] { answerListDlg(caption, 3); });
        // The path has a blank in it, so it needs quotes to stay one argument.
        start(("\"" + path + "\"").c_str());
        // The import may still be running when start() returns, so this waits for both signs of
        // its end: the dialog was answered and six persons are there. It reads gApp anew because c
        // still points into the stopped program.
        waitFor([&] { return !caption.empty() && win::gApp->collection->iMaxId == 6; }, 5000);
        pump();
    }
    c = win::gApp->collection.get();
    EXPECT_EQ(caption, "Show Pedigree of");
    EXPECT_EQ(win::gApp->szGedcomFile, path);
    ASSERT_EQ(c->iMaxId, 6);
    EXPECT_EQ(surname(1), "Bront\xEB");
    EXPECT_TRUE(c->entry(3).placed());
}

TEST_F(Interchange, WithoutAPedigreeEverybodyStandsInOneColumnWithTheWivesBeside) {
    const std::string path = dir + "munoz.ged";
    writeFile(path, kMunozCp437);
    // The offer comes here too; Cancel is what asks for the single column.
    EXPECT_EQ(importWith(path, 0), "Show Pedigree of");
    ASSERT_EQ(c->iMaxId, 3);
    EXPECT_EQ(forename(1), "Jos\xE9");
    EXPECT_EQ(surname(1), "Mu\xF1oz");
    EXPECT_EQ(surname(2), "L\xF3pez");
    for (int id : {1, 2, 3}) EXPECT_TRUE(c->entry(id).placed()) << id;
    const PersonTableEntry &jose = c->entry(1), &ana = c->entry(2), &luis = c->entry(3);
    ASSERT_GT(win::gApp->chart.metrics.iRowPitch, 0);
    // Husband and child share the column, Luis exactly one row pitch below José. Ana takes no row
    // of her own: she has her husband's iPosY and a larger iPosX, so three persons fill two rows.
    EXPECT_EQ(luis.iPosX, jose.iPosX) << "one column";
    EXPECT_EQ(luis.iPosY - jose.iPosY, win::gApp->chart.metrics.iRowPitch) << "the next one a vertical gap lower";
    EXPECT_EQ(ana.iPosY, jose.iPosY) << "the wife beside her husband, not in the column";
    EXPECT_GT(ana.iPosX, jose.iPosX);
    // Unlike after a pedigree, nobody is left over for the list.
    EXPECT_EQ(SendMessageA(win::gApp->hWndList, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(windowText(main), "Kinhaven - [untitled]");
    EXPECT_TRUE(win::gApp->modified && win::gApp->converted);
}

TEST_F(Interchange, SaveAsGedAndCsvWriteTheFamilyInTheDosCharacterSet) {
    const std::string path = dir + "munoz.ged";
    writeFile(path, kMunozCp437);
    importWith(path, 0);
    ASSERT_EQ(c->iMaxId, 3);

    const std::string ged = dir + "out.ged", csv = dir + "out.csv";
    saveAs(ged);
    bool crlf = false;
    std::vector<std::string> g = crlfLines(readFile(ged), crlf);
    EXPECT_TRUE(crlf) << "every line ends in CR LF";
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g.front(), "0 HEAD");
    EXPECT_EQ(g.back(), "0 TRLR");
    // Finds a piece of text anywhere in a line; hasU further down compares whole lines.
    auto has = [&](const std::string& s) {
        for (const std::string& l : g)
            if (l.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("1 CHAR IBMPC"));
    EXPECT_TRUE(has("0 @I1@ INDI"));
    EXPECT_TRUE(has("Jos\x82")) << "José in code page 437";
    // A4 is ñ in code page 437. In memory it is F1, so the export has to convert back and not copy
    // the bytes.
    EXPECT_TRUE(has("/Mu\xA4oz/"));
    EXPECT_TRUE(has("/L\xA2pez/"));
    EXPECT_FALSE(has("Jos\xE9")) << "no Windows-1252 text";

    saveAs(csv);
    std::vector<std::string> rows = crlfLines(readFile(csv), crlf);
    EXPECT_TRUE(crlf);
    ASSERT_EQ(rows.size(), 5u) << "header, empty line, three persons";
    EXPECT_EQ(rows[0],
              "\"ID\",\"Name\",\"Sex\",\"M\",\"F\",\"Occupation\",\"Birth\",\"Place\",\"Source\",\"Baptism\","
              "\"Place\",\"Source\",\"Marriage\",\"To\",\"Place\",\"Source\",\"Divorce\",\"Place\",\"Source\","
              "\"Death\",\"Aged\",\"Place\",\"Source\",\"Bur/Cre\",\"Place\",\"Source\",\"User1\",\"User2\"");
    EXPECT_EQ(rows[1], "");
    // The expected fields with their quotes, as csvFields leaves them. mother and father stand
    // under the header's M and F: for Luis that is 2 (Ana) and 1 (José). to is the number of the
    // partner.
    struct Row {
        const char *id, *sex, *mother, *father, *to, *name;
    } want[] = {{"1", "\"M\"", "", "", "\"2\"", "Jos\x82"},
                {"2", "\"F\"", "", "", "1", "L\xA2pez"},
                {"3", "\"M\"", "2", "1", "", "Luis"}};
    for (int i = 0; i < 3; ++i) {
        // The header and the empty line come first, so person i + 1 is in row i + 2.
        std::vector<std::string> f = csvFields(rows[size_t(i) + 2]);
        // Each row has as many fields as the header has columns. The check also guards f[13]
        // below.
        ASSERT_EQ(f.size(), 28u) << rows[size_t(i) + 2];
        EXPECT_EQ(f[0], want[i].id);
        EXPECT_NE(f[1].find(want[i].name), std::string::npos) << f[1];
        EXPECT_EQ(f[2], want[i].sex);
        EXPECT_EQ(f[3], want[i].mother);
        EXPECT_EQ(f[4], want[i].father);
        EXPECT_EQ(f[13], want[i].to);
    }

    // Exports leave the family as it was: untitled, unsaved, no file name.
    EXPECT_EQ(windowText(main), "Kinhaven - [untitled]");
    EXPECT_TRUE(win::gApp->modified && win::gApp->converted);
    EXPECT_TRUE(win::gApp->fileName.empty());
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(pane(win::gApp->hWndInfo1), "");

    // The second GEDCOM file type writes UTF-8.
    const std::string utf8 = dir + "out-utf8.ged";
    // The number picks the entry in the dialog's list of file types, counted from 1. A new type
    // put before these entries shifts the numbers 3, 5, 6 and 7 used in this file.
    saveAs(utf8, 3);
    std::vector<std::string> u = crlfLines(readFile(utf8), crlf);
    EXPECT_TRUE(crlf);
    auto hasU = [&](const std::string& s) { return std::find(u.begin(), u.end(), s) != u.end(); };
    EXPECT_TRUE(hasU("1 CHAR UTF-8"));
    // The bytes E9 and F1 in memory become the pairs C3 A9 and C3 B1.
    EXPECT_TRUE(hasU("1 NAME Jos\xC3\xA9 /Mu\xC3\xB1oz/"));
    EXPECT_TRUE(hasU("1 FAMC @F1@"));

    // The second CSV file type writes UTF-8 with a byte-order mark.
    const std::string csvUtf8 = dir + "out-utf8.csv";
    saveAs(csvUtf8, 5);
    const std::string csvText = readFile(csvUtf8);
    // rfind with position 0 looks at the very start only, so a result of 0 means the text begins
    // with this.
    EXPECT_EQ(csvText.rfind("\xEF\xBB\xBF\"ID\",", 0), 0u);
    EXPECT_NE(csvText.find("Jos\xC3\xA9"), std::string::npos);

    // The GEDCOM 7.0 file type.
    const std::string ged7 = dir + "out-7.ged";
    saveAs(ged7, 6);
    const std::string text7 = readFile(ged7);
    const std::string bom = "\xEF\xBB\xBF";
    // Version 7.0 is written with a byte-order mark and its version lines right after the head,
    // and without a CHAR line.
    EXPECT_EQ(text7.rfind(bom + "0 HEAD\r\n1 GEDC\r\n2 VERS 7.0\r\n", 0), 0u);
    EXPECT_EQ(text7.find("1 CHAR"), std::string::npos);

    // What was written reads back.
    for (const std::string& file : {utf8, ged}) {
        // Each import replaces the open family: the count stays at 3 and does not grow to 6. Both
        // character sets must come back to the same Windows-1252 names and the same family links.
        EXPECT_EQ(importWith(file, 0), "Show Pedigree of");
        ASSERT_EQ(c->iMaxId, 3);
        EXPECT_EQ(forename(1), "Jos\xE9") << file;
        EXPECT_EQ(surname(2), "L\xF3pez") << file;
        EXPECT_EQ(c->entry(3).iFather, 1);
        EXPECT_EQ(c->entry(2).iHusband, 1);
    }
}

// Save As .GED and .CSV write the family with the living hidden as the
// settings say: a daughter born 1990 (her father born 1900) by surname
// only, or not at all; the open family keeps her.
TEST_F(Interchange, SaveAsHidesTheLivingAsTheSettingsSay) {
    const std::string path = dir + "living.ged";
    writeFile(path,
              "0 HEAD\r\n1 CHAR IBMPC\r\n"
              "0 @I1@ INDI\r\n1 NAME Jose /Oldman/\r\n1 SEX M\r\n1 BIRT\r\n2 DATE 1900\r\n1 DEAT\r\n2 DATE 1980\r\n"
              "0 @I2@ INDI\r\n1 NAME Ana /Young/\r\n1 SEX F\r\n1 BIRT\r\n2 DATE 3 MAR 1990\r\n2 PLAC Sevilla\r\n"
              "1 OCCU Dancer\r\n"
              "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 CHIL @I2@\r\n0 TRLR\r\n");
    importWith(path, 0);
    ASSERT_EQ(c->iMaxId, 2);
    const std::string ged = dir + "private.ged", csv = dir + "private.csv";
    win::gApp->settings.privacy.mode = LivingMode::NameOnly;
    // Both modes save to the same file name; saveAs deletes the file of the first before the
    // second is written.
    saveAs(ged);
    std::string g = readFile(ged);
    EXPECT_NE(g.find("1 NAME Living /Young/"), std::string::npos) << g;
    EXPECT_NE(g.find("1 CHIL @I2@"), std::string::npos) << "the link stays";
    EXPECT_NE(g.find("2 DATE 1900"), std::string::npos) << "the dead keep their dates";
    // Checks each detail that tells about the daughter: forename, birth year, place and
    // occupation. The surname is not in the list because this mode keeps it.
    for (const char* leak : {"Ana", "1990", "Sevilla", "Dancer"}) EXPECT_EQ(g.find(leak), std::string::npos) << leak;
    win::gApp->settings.privacy.mode = LivingMode::LeaveOut;
    saveAs(ged);
    g = readFile(ged);
    // Looks for more than her own record. "@I2@" would also show a CHIL line that points to her,
    // and " FAM" matches both the family record and a FAMS line in her father's record. With her
    // gone the family has one member, and none of this is written.
    for (const char* gone : {"Young", "@I2@", " FAM"}) EXPECT_EQ(g.find(gone), std::string::npos) << gone << "\n" << g;
    EXPECT_NE(g.find("1 NAME Jose /Oldman/"), std::string::npos) << g;
    // The CSV export follows the same setting.
    saveAs(csv);
    std::string rows = readFile(csv);
    EXPECT_NE(rows.find("Oldman"), std::string::npos);
    EXPECT_EQ(rows.find("Young"), std::string::npos) << rows;
    win::gApp->settings.privacy.mode = LivingMode::Show;
    // The hiding happens in what is written; the family in memory keeps her name and the link to
    // her father.
    EXPECT_EQ(forename(2), "Ana");
    EXPECT_EQ(c->entry(2).iFather, 1);
}

TEST_F(Interchange, AFailedImportSaysSoAndKeepsTheOpenFamily) {
    const std::string path = dir + "nohead.ged";
    writeFile(path, "0 @I1@ INDI\r\n1 NAME Lost /Person/\r\n0 TRLR\r\n");
    // A name and a clear modified flag are set beforehand, so the checks can tell that the failed
    // import touched neither.
    win::gApp->fileName = dir + "previous.kdf";
    win::gApp->modified = false;
    std::vector<SeenBox> boxes;
    win::gApp->szGedcomFile = path;
    {
        std::atomic<bool> finished{false};
        // A failed import shows a message box and no list dialog, so importWith with its
        // answerListDlg would not do here.
        Helper h = answerBoxes(boxes, IDOK, finished);
        SendMessageA(main, WM_COMMAND, IDM_IMPORTGED, 0);
        // Set once SendMessageA has returned, that is, when no more boxes can come. The helper
        // then ends at once and does not wait out its 30 seconds.
        finished = true;
    }
    // One box that says why, and no list dialog after the failure.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Import GEDCOM");
    EXPECT_EQ(boxes[0].text,
              "The GEDCOM import failed. The file does not begin with a GEDCOM header (0 HEAD): line 1 reads "
              "\"0 @I1@ INDI\".");
    EXPECT_EQ(c->iMaxId, 0) << "the open (empty) family stays";
    EXPECT_EQ(win::gApp->fileName, dir + "previous.kdf");
    EXPECT_FALSE(win::gApp->modified);
    EXPECT_FALSE(win::gApp->bBusy);
    EXPECT_FALSE(win::gApp->bImporting);
    EXPECT_EQ(pane(win::gApp->hWndInfo1), "");

    // An empty file.
    writeFile(path, "");
    boxes.clear();
    {
        // Needs a new flag and a new helper: the first flag is already true and the first helper
        // has ended.
        std::atomic<bool> finished{false};
        Helper h = answerBoxes(boxes, IDOK, finished);
        SendMessageA(main, WM_COMMAND, IDM_IMPORTGED, 0);
        finished = true;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The GEDCOM import failed. The file is empty.");
    EXPECT_EQ(boxes[0].caption, "Import GEDCOM");
}

TEST_F(Interchange, AFailedExportSaysSoAndKeepsTheFamily) {
    const std::string path = dir + "munoz.ged";
    writeFile(path, kMunozCp437);
    importWith(path, 0);
    ASSERT_EQ(c->iMaxId, 3);
    struct Case {
        bool csv;
        const char* driverBox;
    } cases[] = {{true, "Cannot open CSV file"}, {false, "Cannot open GEDCOM file"}};
    for (const Case& k : cases) {
        // The folder does not exist, so opening the file for writing fails.
        const std::string bad = dir + "no such folder\\out" + (k.csv ? ".csv" : ".ged");
        std::vector<SeenBox> boxes;
        bool ok;
        {
            std::atomic<bool> finished{false};
            Helper h = answerBoxes(boxes, IDOK, finished);
            // Calls the export functions directly, without the dialog, so that their return value
            // can be checked as well.
            ok = k.csv ? win::exportCsvFile(main, bad) : win::exportGedcomFile(main, bad);
            finished = true;
        }
        EXPECT_FALSE(ok);
        // Two boxes in this order: the first says which file could not be opened, the second that
        // the export as a whole failed.
        ASSERT_EQ(boxes.size(), 2u) << k.driverBox;
        EXPECT_EQ(boxes[0].text, k.driverBox);
        EXPECT_EQ(boxes[1].caption, "Save As .CSV File");
        EXPECT_EQ(boxes[1].text, "The export failed.");
        // After a failure too the window must take input again and the info pane must be empty.
        EXPECT_TRUE(IsWindowEnabled(main)) << k.driverBox;
        EXPECT_EQ(pane(win::gApp->hWndInfo1), "");
    }
    EXPECT_EQ(c->iMaxId, 3);
    EXPECT_TRUE(win::gApp->modified);
}

// kinhaven-cli.exe of the same build, run with an ANSI command line; its
// standard output and error go to err. Returns its exit status.
int runCli(const std::string& home, const std::string& args, std::string* err = nullptr) {
    // The program is looked for one folder above home. The caller puts quotes around paths in args
    // that may have blanks.
    const std::string exe = home + "\\..\\kinhaven-cli.exe";
    std::string cmd = "\"" + exe + "\" " + args;
    char tmp[MAX_PATH], name[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    GetTempFileNameA(tmp, "khc", 0, name);
    // The handle must be inheritable, and CreateProcessA is told to pass handles on, or the child
    // could not write to the file. Output and errors share one handle, so they land in one file in
    // the order written.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = out;
    PROCESS_INFORMATION pi{};
    // 99 stays when the process could not be started, and 98 is given to one that is ended after a
    // minute. A test can so tell both from the 0 and 1 it expects of the program.
    DWORD code = 99;
    if (CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
        if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 98);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // Closed before reading and deleting: the file was opened without sharing for deletion, so
    // DeleteFileA would fail while this handle is open.
    CloseHandle(out);
    if (err) *err = readFile(name);
    DeleteFileA(name);
    return int(code);
}

// The positions of the persons of a data file, as opened.
std::vector<PersonTableEntry> entriesOf(const std::string& path) {
    // Uses a collection of its own, with its own file system and error recorder, so the family
    // open in the program is not touched.
    win::WinFileSystem files;
    RecordingErrors errors;
    Collection fam(files, errors);
    DataFileState st;
    std::vector<PersonTableEntry> out;
    // A file that cannot be loaded gives an empty vector; callers check that it is not empty
    // before they compare.
    if (!initkdf(fam, true) || !loadkdf(fam, path, st)) return out;
    // Persons count from 1, so element i of the result is person i + 1.
    for (int id = 1; id <= fam.iMaxId; ++id) out.push_back(fam.entry(id));
    closekdf(fam);
    return out;
}

// A 2 x 2 picture of 24 bits.
std::string smallBitmap() {
    // 54 bytes of headers plus 16 of pixels. A row is 2 pixels of 3 bytes, filled up from 6 to 8
    // because bitmap rows end on a multiple of 4, and there are two rows. The pixels stay zero,
    // which is black.
    std::string b(70, '\0');
    // Writes the lowest byte first, as bitmap headers need it: put(2, 70, 4) gives 46 00 00 00.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + size_t(i)] = char(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, 70, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 2, 4);
    put(22, 2, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, 16, 4);
    return b;
}

// Folders and names as users have them (Windows-1252): é, ü, ß, &, blanks,
// and a path of 200 characters; the temporary folder accented too. Every
// file command works on them, the previous data file survives each save,
// and kinhaven-cli.exe takes the same names.
TEST_F(Interchange, EveryFileCommandTakesAnyFileName) {
    char oldTmp[MAX_PATH] = {}, oldTemp[MAX_PATH] = {};
    // Both variables are kept, because the test changes them for the whole process and has to put
    // them back at the end.
    GetEnvironmentVariableA("TMP", oldTmp, sizeof oldTmp);
    GetEnvironmentVariableA("TEMP", oldTemp, sizeof oldTemp);
    const std::string temp = dir + "T\xE9mp J\xFCrgen\\";
    // A folder left from an earlier run is fine; any other failure skips the test.
    if (!CreateDirectoryA(temp.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        GTEST_SKIP() << "Wine cannot name a folder with accents here (error " << GetLastError()
                     << "): its locale has no UTF-8 character set; run it with LANG=C.UTF-8";
    // The child processes of runCli inherit these values, so the command-line program works with
    // the accented temporary folder as well.
    SetEnvironmentVariableA("TMP", temp.c_str());
    SetEnvironmentVariableA("TEMP", temp.c_str());
    // The work file of the fixture was made before the variables changed. Only a new initkdf makes
    // one in the accented folder, which the next check confirms.
    ASSERT_EQ(initkdf(*c, true), 1);
    EXPECT_EQ(c->workFileName.rfind(temp, 0), 0u) << c->workFileName;

    std::string longFolder = dir + "d\xE9p\xF4t ";
    const std::string longFile = "l\xE9ngthy & long.kdf";
    // Fills the folder name so that folder, backslash and file name make 200 characters. With a
    // folder of 60 and the file name of 18 it adds 200 - 60 - 1 - 18 = 121 times x. The count is
    // unsigned, so the folder before the filling may have at most 181 characters.
    longFolder += std::string(200 - longFolder.size() - 1 - longFile.size(), 'x') + "\\";
    // Two names are split into two literals after \xDF and \xE9: the letter e that follows is a
    // hex digit and would be read as part of the escape.
    const struct {
        std::string folder, kdf;
    } cases[] = {
        {dir + "My Fam\xEDlia\\", "M\xFCller.kdf"},
        {dir + "Stra\xDF"
               "e & Co\\",
         "Jos\xE9 & Ren\xE9"
         "e.kdf"},
        {longFolder, longFile},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.folder + k.kdf);
        CreateDirectoryA(k.folder.c_str(), nullptr);
        const std::string ged = k.folder + "J\xE9r\xF4me M\xFCller.ged", kdf = k.folder + k.kdf;
        if (k.kdf == longFile) {
            ASSERT_EQ(kdf.size(), 200u);
        }
        writeFile(ged, kMunozCp437);
        importWith(ged, 0);
        ASSERT_EQ(c->iMaxId, 3);
        saveAs(kdf);
        // Saving as a data file, unlike an export, gives the family this name and clears modified.
        ASSERT_EQ(win::gApp->fileName, kdf);
        ASSERT_FALSE(win::gApp->modified);
        // The file as first saved, to compare with the backup that the next Save must leave.
        const std::string previous = readFile(kdf);
        ASSERT_FALSE(previous.empty());

        // Save keeps the previous file as the backup.
        win::gApp->modified = true;
        SendMessageA(main, WM_COMMAND, IDM_SAVE, 0);
        EXPECT_FALSE(win::gApp->modified);
        EXPECT_EQ(readFile(backupName(kdf)), previous);
        ASSERT_TRUE(win::openDataFile(kdf));
        EXPECT_EQ(c->iMaxId, 3);
        EXPECT_EQ(forename(1), "Jos\xE9");

        const std::string other = k.folder + "\xC6rger & S\xF6hne.kdf";
        ASSERT_TRUE(CopyFileA(kdf.c_str(), other.c_str(), FALSE));
        bool seen = false;
        SeenBox offer;
        {
            // The family merged with its own copy: every person is there twice.
            Helper h([&] {
                // After the file dialog comes a message box. join() waits until it has been
                // answered, so offer is filled when the outer helper ends.
                fillFileDialog("Merge File", other, seen);
                answerMessageBox(offer, IDNO).join();
            });
            SendMessageA(main, WM_COMMAND, IDM_MERGE, 0);
        }
        SetCurrentDirectoryA(home);
        EXPECT_TRUE(seen);
        EXPECT_EQ(offer.caption, "Find Duplicates");
        EXPECT_EQ(offer.text, "The merge may have brought persons into the family twice. Look for duplicates now?");
        // The merge adds the three persons of the copy to the three that are open; it does not
        // unite the same ones by itself.
        EXPECT_EQ(c->iMaxId, 6);
        EXPECT_TRUE(win::gApp->modified);

        saveAs(k.folder + "expo\xDF.ged");
        saveAs(k.folder + "expo\xDF.csv");
        // The trailer is the last line of the export, so finding it shows that the file was
        // written to its end.
        EXPECT_NE(readFile(k.folder + "expo\xDF.ged").find("0 TRLR"), std::string::npos);
        EXPECT_NE(readFile(k.folder + "expo\xDF.csv").find("Jos\x82"), std::string::npos);

        const std::string picture = "Bild \xFC & \xDF.bmp";
        writeFile(k.folder + picture, smallBitmap());
        // LoadPicture gets a bare file name here, so the folder must be the current directory for
        // the moment.
        SetCurrentDirectoryA(k.folder.c_str());
        EXPECT_NE(win::LoadPicture(picture), nullptr);
        SetCurrentDirectoryA(home);

        // The Windows CLI on the same names.
        std::string err;
        const std::string cli = k.folder + "cli \xE9.kdf";
        EXPECT_EQ(runCli(home, "convert \"" + ged + "\" \"" + cli + "\"", &err), 0) << err;
        EXPECT_EQ(runCli(home, "info \"" + cli + "\"", &err), 0) << err;
        EXPECT_NE(err.find("Persons: 3"), std::string::npos) << err;
        // The merged family in the window was only exported, not saved, so kdf on disk still has
        // three persons. Three and three make the six that info reports for the new file below.
        const std::string base = readFile(kdf);
        EXPECT_EQ(runCli(home, "merge \"" + kdf + "\" \"" + other + "\" \"" + k.folder + "m\xFC.kdf\"", &err), 0)
            << err;
        EXPECT_EQ(readFile(kdf), base) << "the inputs stay as they were";
        EXPECT_EQ(runCli(home, "info \"" + k.folder + "m\xFC.kdf\"", &err), 0) << err;
        EXPECT_NE(err.find("Persons: 6"), std::string::npos) << err;
    }
    win::gApp->modified = false;
    // A variable that was empty or not set before is removed again; setting it to an empty string
    // would not be the same.
    SetEnvironmentVariableA("TMP", oldTmp[0] ? oldTmp : nullptr);
    SetEnvironmentVariableA("TEMP", oldTemp[0] ? oldTemp : nullptr);
    // Makes a new work file now that the variables are back, so that the family no longer depends
    // on the folder of this test.
    initkdf(*c, true);
}

// TMP naming a folder that is gone (or one Wine cannot reach under a locale
// without UTF-8): the work file goes to the system's temporary folder, with
// no fatal box.
TEST_F(Interchange, AWorkFileIsMadeWhenTheTemporaryFolderIsGone) {
    char oldTmp[MAX_PATH] = {}, oldTemp[MAX_PATH] = {}, windows[MAX_PATH] = {};
    GetEnvironmentVariableA("TMP", oldTmp, sizeof oldTmp);
    GetEnvironmentVariableA("TEMP", oldTemp, sizeof oldTemp);
    GetWindowsDirectoryA(windows, sizeof windows);
    const std::string gone = dir + "gone\\";
    // The folder must not exist; one that is there from elsewhere is removed first.
    RemoveDirectoryA(gone.c_str());
    SetEnvironmentVariableA("TMP", gone.c_str());
    SetEnvironmentVariableA("TEMP", gone.c_str());
    std::vector<SeenBox> boxes;
    int16_t made = 0;
    {
        std::atomic<bool> finished{false};
        // Stands by to close a box should one come, so that a failure shows up as a recorded text
        // and not as a test that hangs.
        Helper h = answerBoxes(boxes, IDOK, finished);
        made = initkdf(*c, true);
        finished = true;
    }
    // Put back before the checks, so that nothing after this line still runs with the missing
    // folder.
    SetEnvironmentVariableA("TMP", oldTmp[0] ? oldTmp : nullptr);
    SetEnvironmentVariableA("TEMP", oldTemp[0] ? oldTemp : nullptr);
    EXPECT_EQ(made, 1);
    // The text after << is evaluated only if the check fails, that is, only when there is a first
    // box.
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_EQ(c->workFileName.rfind(std::string(windows) + "\\TEMP\\", 0), 0u) << c->workFileName;
    initkdf(*c, true);
}

// The CLI's import puts every person in the same row and order as the
// import command then Save, with x within a few pixels (the CLI measures
// names with the default tree font's nominal widths).
TEST_F(Interchange, CliImportLaysOutTheFamilyAsTheImportCommand) {
    for (const char* text : {kBronteUtf8, kMunozCp437}) {
        const std::string ged = dir + "rows.ged", gui = dir + "gui.kdf", cli = dir + "cli.kdf";
        writeFile(ged, text);
        // Cancel gives the single column; that is the layout the command-line import is compared
        // with.
        importWith(ged, 0);
        saveAs(gui);
        // The command-line program must write this file itself; one from the round before would
        // hide a failure.
        DeleteFileA(cli.c_str());
        std::string err;
        ASSERT_EQ(runCli(home, "convert \"" + ged + "\" \"" + cli + "\"", &err), 0) << err;
        std::vector<PersonTableEntry> a = entriesOf(gui), b = entriesOf(cli);
        // The sizes are checked first because the loop uses one index for both vectors.
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        std::set<int> rows;
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(a[i].placed(), b[i].placed());
            EXPECT_EQ(a[i].iPosY, b[i].iPosY);
            EXPECT_NEAR(a[i].iPosX, b[i].iPosX, 4);
            // Collects the different rows. Without the check after the loop, two layouts with
            // everybody at the same height would also pass as equal.
            rows.insert(b[i].iPosY);
        }
        EXPECT_GT(rows.size(), 1u) << "not every person at the same place";
    }
}

// A merge refused before anything is merged leaves the family unchanged,
// so Save does not rewrite the file; a merge that stops midway has changed it.
TEST_F(Interchange, RefusedMergeLeavesTheFamilyUnmodified) {
    writeFile(dir + "m.ged", kMunozCp437);
    importWith(dir + "m.ged", 0);
    saveAs(dir + "base.kdf");
    // The flag starts clear, so a true value after a merge below could only come from that merge.
    ASSERT_FALSE(win::gApp->modified);
    std::string old = readFile(dir + "base.kdf");
    // A good data file with a single byte changed, so the version alone can be the reason for
    // refusing it; bad.kdf is no data file at all.
    old[10] = char(130);  // version 130: another version
    writeFile(dir + "old.kdf", old);
    writeFile(dir + "bad.kdf", std::string(300, 'x'));
    for (const char* name : {"old.kdf", "bad.kdf"}) {
        SeenBox box;
        bool seen = false;
        {
            Helper h([&] {
                fillFileDialog("Merge File", dir + name, seen);
                answerMessageBox(box, IDOK).join();
            });
            SendMessageA(main, WM_COMMAND, IDM_MERGE, 0);
        }
        SetCurrentDirectoryA(home);
        EXPECT_TRUE(seen) << name;
        EXPECT_TRUE(box.seen) << name;
        // Checked for each file in turn: the first refusal must leave flag and count alone, or the
        // second would start from a changed family.
        EXPECT_FALSE(win::gApp->modified) << name << ": " << box.text;
        EXPECT_EQ(c->iMaxId, 3);
    }
}

// The print orientation is one setting: a file saved in landscape has no
// portrait flag; opening a file that asks for portrait switches to it; a
// file without the flag leaves the setting as it is.
TEST_F(Interchange, PrintOrientationComesFromAndGoesToTheDataFile) {
    writeFile(dir + "o.ged", kMunozCp437);
    importWith(dir + "o.ged", 0);
    // Reads the 16-bit flags at bytes 20 and 21, low byte first: 50 00 gives 0x50. The casts to
    // uint8_t keep a byte from 0x80 up from turning negative. A file too short gives -1, which
    // equals neither expected value.
    auto flags = [&](const std::string& p) {
        std::string b = readFile(p);
        return b.size() > 22 ? (uint8_t(b[20]) | uint8_t(b[21]) << 8) : -1;
    };
    win::gApp->settings.bPortrait = 0;
    saveAs(dir + "landscape.kdf");
    EXPECT_EQ(flags(dir + "landscape.kdf"), 0x10);
    win::gApp->settings.bPortrait = 1;
    saveAs(dir + "portrait.kdf");
    // The two saves differ in the bit 0x40 alone, and that is the portrait flag; 0x10 is set in
    // both.
    EXPECT_EQ(flags(dir + "portrait.kdf"), 0x50);

    win::gApp->settings.bPortrait = 0;
    ASSERT_TRUE(win::openDataFile(dir + "portrait.kdf"));
    EXPECT_EQ(win::gApp->settings.bPortrait, 1);
    // Opening the file changes the stored setting too, not only the value in memory.
    EXPECT_EQ(win::readSetting("Printing", "pp").value_or(""), "1");
    ASSERT_TRUE(win::openDataFile(dir + "landscape.kdf"));
    EXPECT_EQ(win::gApp->settings.bPortrait, 1) << "a clear flag leaves the setting";
}

// Whatever a command throws ends at the command boundary: reported (memory
// as string 34), the program running, the family as it was.
TEST_F(Interchange, ACommandThatThrowsIsReportedAndTheProgramGoesOn) {
    writeFile(dir + "t.ged", kMunozCp437);
    importWith(dir + "t.ged", 0);
    // Two command numbers of the test's own; they must not be numbers the program uses.
    const int kThrowMemory = 0x7E01, kThrowOther = 0x7E02;
    win::registerCommand(kThrowMemory, [](HWND, WPARAM, LPARAM) {
        // Leaves the busy flag up when it throws, as a command stopped in the middle would. The
        // check of bBusy below shows that the boundary takes it down.
        win::gApp->bBusy = true;
        throw std::bad_alloc();
    });
    win::registerCommand(kThrowOther, [](HWND, WPARAM, LPARAM) { throw std::runtime_error("disk on fire"); });
    for (int id : {kThrowMemory, kThrowOther}) {
        std::vector<SeenBox> boxes;
        std::atomic<bool> finished{false};
        {
            Helper b = answerBoxes(boxes, IDOK, finished);
            SendMessageA(main, WM_COMMAND, WPARAM(id), 0);
            finished = true;
        }
        // One box for each exception, and the loop's second round shows that commands still run
        // after the first.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Kinhaven");
        if (id == kThrowMemory) {
            EXPECT_EQ(boxes[0].text, "Not enough memory: a memory block cannot be allocated.");
        } else {
            EXPECT_NE(boxes[0].text.find("disk on fire"), std::string::npos) << boxes[0].text;
        }
        // The window is still there, and so are the three persons of the import.
        EXPECT_TRUE(IsWindow(main));
        EXPECT_FALSE(win::gApp->bBusy);
        EXPECT_EQ(c->iMaxId, 3);
    }
}

// A 24-bit bitmap of 2 x 2 pixels.
std::string smallBitmap(char blue) {
    // The length 54 is given because the headers are full of zero bytes; without it the string
    // would end at the first one. The sizes are those of the other smallBitmap: 54 + 2 rows of 8 =
    // 70, which is 0x46.
    std::string b(
        "BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0"
        "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
        54);
    // A row is two pixels, blue byte first, and two filling bytes to reach a multiple of 4.
    for (int row = 0; row < 2; ++row) b += std::string{blue, 0, 0, blue, 0, 0, 0, 0};
    return b;
}

// An archive written with libzip; every name as given.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    // An ASSERT in here ends only this helper, so the calling test goes on with whatever file
    // there is.
    DeleteFileA(path.c_str());
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr) << err;
    for (const auto& [name, bytes] : entries)
        ASSERT_GE(zip_file_add(za, name.c_str(), zip_source_buffer(za, bytes.data(), bytes.size(), 0), 0), 0) << name;
    // libzip takes the buffers without copying them and reads them only now, in zip_close. The
    // strings in entries must live until this call has returned.
    ASSERT_EQ(zip_close(za), 0);
}

// Returns a set, so the order of the entries does not matter. An archive that cannot be opened
// gives an empty set, which no test expects.
std::set<std::string> zipNames(const std::string& path) {
    std::set<std::string> names;
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!za) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.insert(zip_get_name(za, zip_uint64_t(i), 0));
    // Opened just for reading, so it is closed without writing anything.
    zip_discard(za);
    return names;
}

// A .gdz through Open's import and Save As, and through kinhaven-cli.exe both
// ways; a hostile archive is refused and writes nothing.
TEST_F(Interchange, GedzipFilesAreImportedWithTheirPicturesAndWritten) {
    const std::string folder = dir + "gdz\\", out = dir + "gdz out\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA(out.c_str(), nullptr);
    // The picture has a colour byte of its own, so later comparisons show that exactly these bytes
    // were carried along.
    const std::string anne = smallBitmap('\x7F');
    // Anne points to the object M1, and M1 names the file inside the archive. The importer has to
    // follow both steps to find her picture.
    const std::string ged =
        "0 HEAD\r\n1 GEDC\r\n2 VERS 7.0\r\n0 @I1@ INDI\r\n1 NAME Anne /Bront\xC3\xAB/\r\n"
        "1 OBJE @M1@\r\n0 @I2@ INDI\r\n1 NAME Emily /Bront\xC3\xAB/\r\n0 @M1@ OBJE\r\n"
        "1 FILE media/anne.bmp\r\n2 FORM image/bmp\r\n0 TRLR\r\n";
    const std::string archive = folder + "bronte.gdz";
    writeZip(archive, {{"gedcom.ged", ged}, {"media/anne.bmp", anne}});
    // Pictures from an earlier run would make the checks below pass without an import.
    for (const std::string& f : {folder + "anne.bmp", out + "anne.bmp", out + "b.kdf"}) DeleteFileA(f.c_str());

    importWith(archive, 0);
    ASSERT_EQ(c->iMaxId, 2);
    EXPECT_EQ(surname(1), "Bront\xEB");
    auto rec = newRecordBuffer();
    ASSERT_EQ(readkdf(*c, *rec, 1), 1);
    // The record keeps the bare name, without the archive's media folder, and the picture is
    // unpacked beside the archive. Export does the reverse and puts it back under media/.
    EXPECT_EQ(PersonRecord(*rec).picture(), "anne.bmp");
    EXPECT_EQ(readFile(folder + "anne.bmp"), anne);
    saveAs(folder + "gui.gdz", 7);
    EXPECT_EQ(zipNames(folder + "gui.gdz"), (std::set<std::string>{"gedcom.ged", "media/anne.bmp"}));
    // Saved as a data file in another folder, the family takes the picture
    // along: its bare name must find it there next time.
    const std::string saved = dir + "gdz saved\\";
    CreateDirectoryA(saved.c_str(), nullptr);
    DeleteFileA((saved + "anne.bmp").c_str());
    // Here no file type is chosen; the name ends in .kdf and the family is saved as a data file.
    saveAs(saved + "gui.kdf");
    EXPECT_EQ(win::gApp->fileName, saved + "gui.kdf");
    EXPECT_EQ(readFile(saved + "anne.bmp"), anne) << "the picture goes with the family";

    std::string err;
    ASSERT_EQ(runCli(home, "convert \"" + archive + "\" \"" + out + "b.kdf\"", &err), 0) << err;
    // The command-line program puts the picture beside the data file it writes, not beside the
    // archive. The conversion back to .gdz in the next step finds it there.
    EXPECT_EQ(readFile(out + "anne.bmp"), anne);
    ASSERT_EQ(runCli(home, "convert \"" + out + "b.kdf\" \"" + out + "b.gdz\"", &err), 0) << err;
    EXPECT_EQ(zipNames(out + "b.gdz"), (std::set<std::string>{"gedcom.ged", "media/anne.bmp"}));

    const std::string hostile = folder + "hostile.gdz", away = dir + "gdz away\\";
    CreateDirectoryA(away.c_str(), nullptr);
    // The archive has a proper family and picture besides the one bad name, so the checks show
    // that the whole archive is refused and not just that entry.
    writeZip(hostile, {{"gedcom.ged", ged}, {"media/anne.bmp", anne}, {"../evil.bmp", anne}});
    EXPECT_EQ(runCli(home, "convert \"" + hostile + "\" \"" + away + "h.kdf\"", &err), 1);
    EXPECT_NE(err.find("has a \"..\" step out of its folder; nothing was imported"), std::string::npos) << err;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((away + "*.*").c_str(), &found);
    int files = 0;
    if (h != INVALID_HANDLE_VALUE) {
        // Counts files only: a folder search also returns "." and "..", which are directories.
        do files += !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        while (FindNextFileA(h, &found));
        FindClose(h);
    }
    EXPECT_EQ(files, 0);
    // One step up from the target folder is dir, so this is where the entry would have landed.
    EXPECT_EQ(GetFileAttributesA((dir + "evil.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Not a check: imports a real file made by another program with Anne's
// pedigree and keeps the window up until khged\shot.done appears (at most a
// minute), so that the screen can be grabbed from outside (import -window
// root). Run it with --gtest_filter=Interchange.*Screenshot*
// --gtest_also_run_disabled_tests.
TEST_F(Interchange, DISABLED_ScreenshotOfARealFileAsAPedigree) {
    // Wine's Z: is the Unix root.
    std::string path = "Z:" KH_TEST_DATA "/gedcom/bronte.ged";
    std::replace(path.begin(), path.end(), '/', '\\');
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << path << " is missing";
    const std::string done = dir + "shot.done";
    // A file left from an earlier run would end the wait at once.
    DeleteFileA(done.c_str());
    importWith(path, 8);
    ASSERT_EQ(c->iMaxId, 14);
    // Tells the outside that the import is done and the window can be grabbed; the test removes it
    // when it ends.
    writeFile(dir + "shot.ready", "");
    waitFor([&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000);
    DeleteFileA((dir + "shot.ready").c_str());
}

}  // namespace
