// Opening, importing and leaving a family as a user meets them: a file that
// cannot be read leaves the open family as it was, and unsaved changes are
// offered for saving before they would be lost.
#include <windows.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "core/data/kdf_fixtures.h"
#include "core/tree/chart.h"
#include "win/interchange/interchange_commands.h"
#include "reslib/resource_ids.h"
#include "win/app/file_commands.h"
#include "win/app/startup.h"
#include "win/base/app_state.h"
#include "win/harness.h"

using namespace kh;
using namespace kh::test;

namespace {

std::string tempDir() {
    char buf[MAX_PATH];
    GetTempPathA(sizeof buf, buf);
    std::string dir = std::string(buf) + "khopen\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A dialog or message box seen while a command ran.
struct Shown {
    std::string caption, text;
    bool fileDialog = false;
};

bool isFileDialog(HWND d) { return GetDlgItem(d, 1148) || GetDlgItem(d, 1152); }

// Runs body on this thread while a helper answers every dialog that appears:
// answer(dialog, what it shows) presses a button or fills it in. Returns what
// was shown, in order.
std::vector<Shown> answering(const std::function<void()>& body, const std::function<void(HWND, const Shown&)>& answer) {
    std::vector<Shown> seen;
    std::mutex m;
    std::atomic<bool> done{false};
    Helper h([&] {
        while (!done) {
            HWND d = findTopLevel("#32770", nullptr);
            if (!d) {
                Sleep(20);
                continue;
            }
            Shown s{windowText(d), staticTexts(d), isFileDialog(d)};
            {
                std::lock_guard<std::mutex> lock(m);
                seen.push_back(s);
            }
            answer(d, s);
            // The same window must not be answered twice; one that ignores
            // the answer is cancelled, so that the command comes back.
            if (!waitFor([&] { return done || !IsWindow(d) || !IsWindowVisible(d); }, 5000)) {
                {
                    std::lock_guard<std::mutex> lock(m);
                    seen.push_back({"(ignored the answer)", s.caption, false});
                }
                pressButton(d, IDCANCEL);
                waitFor([&] { return done || !IsWindow(d) || !IsWindowVisible(d); }, 5000);
            }
        }
    });
    body();
    done = true;
    h.join();
    return seen;
}

void fileName(HWND d, const std::string& path) {
    HWND edit = GetDlgItem(d, 1148);  // the file name combo box
    if (!edit) edit = GetDlgItem(d, 1152);
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
}

class OpenAndSave : public ProgramTest {
protected:
    void SetUp() override {
        dir = tempDir();
        freshSettings(dir + "kinhaven.ini");
        family = dir + "smith.kdf";
        fixture::writeFile(family, fixture::dataFile(fixture::smallFamily(140)));
    }
    void command(int id, LPARAM lParam = 0) { SendMessageA(main, WM_COMMAND, WPARAM(id), lParam); }

    // What the user sees of the open family.
    struct Family {
        std::string title, fileName;
        int maxId = 0, persons = 0, listed = 0;
        std::vector<std::string> placed;  // id, name and position of each placed person
        bool operator==(const Family&) const = default;
    };
    Family snapshot() {
        Family f;
        f.title = windowText(main);
        f.fileName = win::gApp->fileName;
        const Collection& c = *win::gApp->collection;
        f.maxId = c.iMaxId;
        f.persons = c.iPersons;
        f.listed = int(SendMessageA(win::gApp->hWndList, LB_GETCOUNT, 0, 0));
        for (int i = 1; i <= c.iMaxId; ++i) {
            const PersonTableEntry& e = c.entry(i);
            if (e.placed())
                f.placed.push_back(std::to_string(i) + " " + fieldText(e.szForename) + " " + std::to_string(e.iPosX) +
                                   "," + std::to_string(e.iPosY));
        }
        return f;
    }

    std::string dir, family;
};

TEST_F(OpenAndSave, AFileThatCannotBeReadLeavesTheOpenFamilyAsItWas) {
    start();
    command(IDM_OPENFILE, reinterpret_cast<LPARAM>(family.c_str()));
    ASSERT_EQ(windowText(main), "Kinhaven - " + family);
    win::gApp->modified = true;  // changes of its own that must survive
    const Family before = snapshot();
    ASSERT_EQ(before.persons, 4);
    ASSERT_FALSE(before.placed.empty());

    std::string random(4096, '\0');
    unsigned v = 12345;
    for (char& ch : random) ch = char((v = v * 1103515245u + 12345u) >> 16);
    const struct {
        const char* name;
        std::string bytes;
        const char* message;  // null: any message
    } bad[] = {
        {"text.kdf", "Dear diary,\r\nnot a family at all.\r\n", "This is not a valid Kinhaven data file."},
        {"empty.kdf", "", nullptr},
        {"random.kdf", random, "This is not a valid Kinhaven data file."},
    };
    for (const auto& b : bad) {
        const std::string path = dir + b.name;
        writeBytes(path, b.bytes);
        auto shown = answering([&] { command(IDM_OPENFILE, reinterpret_cast<LPARAM>(path.c_str())); },
                               [](HWND d, const Shown&) { pressButton(d, IDOK); });
        ASSERT_FALSE(shown.empty()) << b.name << ": the failure is reported";
        if (b.message) {
            EXPECT_EQ(shown.back().text, b.message) << b.name;
        }
        EXPECT_EQ(snapshot(), before) << b.name;
        EXPECT_TRUE(win::gApp->modified) << b.name;
        DeleteFileA(path.c_str());
    }

    // A .ged that is not GEDCOM, through the Open dialog.
    const std::string ged = dir + "letter.ged";
    writeBytes(ged, "Dear Ann,\r\nthe photographs are in the post.\r\n");
    auto shown = answering([&] { command(IDM_OPEN); },
                           [&](HWND d, const Shown& s) {
        if (s.caption == "Open File" && !isFileDialog(d)) {
            pressButton(d, IDNO);  // keep the changes unsaved
        } else if (isFileDialog(d)) {
            fileName(d, ged);
            pressButton(d, IDOK);
        } else {
            pressButton(d, IDOK);
        }
    });
    SetCurrentDirectoryA(home);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().caption, "Import GEDCOM");
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(win::gApp->modified);
    EXPECT_FALSE(win::gApp->bBusy);
    // The work file is the family's still: the records read back.
    RecordBuffer rec;
    int16_t read = 0;
    shown = answering([&] { read = readkdf(*win::gApp->collection, rec, 1); },
                      [](HWND d, const Shown&) { pressButton(d, IDOK); });
    EXPECT_EQ(read, 1);
    EXPECT_TRUE(shown.empty());
    DeleteFileA(ged.c_str());
}

TEST_F(OpenAndSave, UnsavedChangesAreOfferedForSaving) {
    start();
    command(IDM_OPENFILE, reinterpret_cast<LPARAM>(family.c_str()));
    ASSERT_EQ(windowText(main), "Kinhaven - " + family);
    const std::string bak = dir + "smith.BAK";
    DeleteFileA(bak.c_str());

    // Cancel: nothing happens.
    win::gApp->modified = true;
    auto shown = answering([&] { command(IDM_NEW); }, [](HWND d, const Shown&) { pressButton(d, IDCANCEL); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "New File");
    EXPECT_EQ(shown[0].text, "Save the changes to smith.kdf?");
    EXPECT_TRUE(win::gApp->modified);
    EXPECT_EQ(GetFileAttributesA(bak.c_str()), INVALID_FILE_ATTRIBUTES);

    // No: the command goes on without saving (the family dialog opens).
    shown = answering([&] { command(IDM_NEW); },
                      [](HWND d, const Shown& s) { pressButton(d, s.caption == "New File" ? IDNO : IDCANCEL); });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "New Family");
    EXPECT_TRUE(win::gApp->modified);
    EXPECT_EQ(GetFileAttributesA(bak.c_str()), INVALID_FILE_ATTRIBUTES);

    // Yes: saved (the previous file is now the backup), then the Open dialog.
    shown = answering([&] { command(IDM_OPEN); },
                      [](HWND d, const Shown&) { pressButton(d, isFileDialog(d) ? IDCANCEL : IDYES); });
    SetCurrentDirectoryA(home);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Save the changes to smith.kdf?");
    EXPECT_NE(GetFileAttributesA(bak.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(win::gApp->modified);

    // Yes, but the save fails: the command stops and the changes stay unsaved.
    win::gApp->modified = true;
    const std::string saved = win::gApp->fileName;
    win::gApp->fileName = dir + "no such folder\\smith.kdf";
    shown = answering([&] { command(IDM_OPEN); },
                      [](HWND d, const Shown& s) {
        pressButton(d, isFileDialog(d) ? IDCANCEL : s.caption == "Open File" ? IDYES : IDOK);
    });
    SetCurrentDirectoryA(home);
    ASSERT_GE(shown.size(), 2u);
    for (const Shown& s : shown) EXPECT_FALSE(s.fileDialog) << "the Open dialog after a failed save";
    EXPECT_TRUE(win::gApp->modified);

    // Leaving the program: Yes with a failing save keeps the window, No leaves.
    shown = answering([&] { SendMessageA(main, WM_CLOSE, 0, 0); },
                      [](HWND d, const Shown& s) {
        pressButton(d, s.caption == "Kinhaven" && s.text.rfind("Save", 0) == 0 ? IDYES : IDOK);
    });
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Kinhaven");
    EXPECT_EQ(shown[0].text, "Save the changes to smith.kdf?");
    EXPECT_TRUE(IsWindow(main));
    win::gApp->fileName = saved;

    // A family without a file: Yes asks for a name; cancelling that stops Exit.
    win::gApp->fileName.clear();
    win::gApp->converted = true;
    shown = answering([&] { command(IDM_EXIT); },
                      [](HWND d, const Shown&) { pressButton(d, isFileDialog(d) ? IDCANCEL : IDYES); });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Save the changes to the new family?");
    EXPECT_EQ(shown[1].caption, "Save File As");
    EXPECT_TRUE(IsWindow(main));
    SetCurrentDirectoryA(home);
    DeleteFileA(bak.c_str());
}

// The file's identity on its volume (the file index), or 0.
unsigned long long fileIndex(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok ? (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow : 0;
}

// Save keeps the previous file as the backup by giving it a second name,
// not by copying it: the backup is the very file that was open, every time.
TEST_F(OpenAndSave, SaveKeepsThePreviousFileItselfAsTheBackup) {
    start();
    command(IDM_OPENFILE, reinterpret_cast<LPARAM>(family.c_str()));
    ASSERT_EQ(win::gApp->fileName, family);
    const std::string bak = dir + "smith.BAK";
    DeleteFileA(bak.c_str());
    for (int round = 0; round < 2; ++round) {
        const unsigned long long previous = fileIndex(family);
        ASSERT_NE(previous, 0u);
        win::gApp->modified = true;
        command(IDM_SAVE);
        ASSERT_FALSE(win::gApp->modified) << "round " << round;
        EXPECT_EQ(fileIndex(bak), previous) << "round " << round << ": the backup is a copy";
        EXPECT_NE(fileIndex(family), previous) << "round " << round;
    }
    DeleteFileA(bak.c_str());
}

// New starts with the program's fonts (10-point Arial names), not with the
// fonts of the family open before.
TEST_F(OpenAndSave, NewStartsWithTheProgramsFonts) {
    start();
    command(IDM_OPENFILE, reinterpret_cast<LPARAM>(family.c_str()));
    ASSERT_EQ(std::string(win::gApp->fileState.lfName.lfFaceName.data()), "Times New Roman");
    answering([&] { command(IDM_NEW); },
              [](HWND d, const Shown& s) {
        if (s.caption == "New Family") SendMessageA(GetDlgItem(d, IDC_FAMNAME), WM_SETTEXT, 0, LPARAM("Fresh"));
        pressButton(d, IDOK);
    });
    ASSERT_EQ(windowText(main), "Kinhaven - [untitled]");
    DataFileState defaults;
    HDC screen = GetDC(nullptr);
    setDefaultFonts(defaults, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    const DataFileState& now = win::gApp->fileState;
    for (auto [got, want] : {std::pair{&now.lfName, &defaults.lfName},
                             {&now.lfDate, &defaults.lfDate},
                             {&now.lfDetail, &defaults.lfDetail},
                             {&now.lfReport, &defaults.lfReport}}) {
        EXPECT_EQ(std::string(got->lfFaceName.data()), std::string(want->lfFaceName.data()));
        EXPECT_EQ(got->lfHeight, want->lfHeight);
        EXPECT_EQ(got->lfWeight, want->lfWeight);
        EXPECT_EQ(got->lfItalic, want->lfItalic);
    }
    LOGFONTA made{};
    GetObjectA(win::gApp->hFontName, sizeof made, &made);
    EXPECT_STREQ(made.lfFaceName, defaults.lfName.lfFaceName.data()) << "the tree fonts were made again";
}

// The file dialogs open in the open family's folder, over the program.
TEST_F(OpenAndSave, FileDialogsOpenInTheFamilysFolder) {
    start();
    command(IDM_OPENFILE, reinterpret_cast<LPARAM>(family.c_str()));
    SetCurrentDirectoryA(home);
    std::string folder = dir;
    folder.pop_back();  // no final backslash
    RECT mainRect;
    GetWindowRect(main, &mainRect);
    for (int id : {IDM_OPEN, IDM_SAVEAS, IDM_MERGE}) {
        std::string shownFolder;
        RECT rc{};
        answering([&] { command(id); },
                  [&](HWND d, const Shown&) {
            char buf[MAX_PATH] = {};
            SendMessageA(d, CDM_GETFOLDERPATH, sizeof buf, reinterpret_cast<LPARAM>(buf));
            shownFolder = buf;
            GetWindowRect(d, &rc);
            pressButton(d, IDCANCEL);
        });
        EXPECT_EQ(lstrcmpiA(shownFolder.c_str(), folder.c_str()), 0) << id << ": " << shownFolder;
        RECT both;
        EXPECT_TRUE(IntersectRect(&both, &rc, &mainRect)) << id << ": over the program";
        SetCurrentDirectoryA(home);
    }
}

// Starts kinhaven.exe from home with args in folder, as a user would, and
// waits for it to end: its exit code, or -1 when it did not end.
int runSecondCopy(const char* home, const std::string& args, const std::string& folder) {
    std::string cmd = "\"" + std::string(home) + "\\kinhaven.exe\" " + args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) return -1;
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int(code);
}

// A second start with a file name hands the file to the running copy, which
// opens it after its question about unsaved changes; while a dialog of the
// running copy is open the file waits for the dialog to end.
TEST_F(OpenAndSave, ASecondStartWithAFileHasTheRunningCopyOpenIt) {
    start();
    command(IDM_OPENFILE, reinterpret_cast<LPARAM>(family.c_str()));
    ASSERT_EQ(windowText(main), "Kinhaven - " + family);
    const std::string other = dir + "other.kdf";
    fixture::writeFile(other, fixture::dataFile(fixture::smallFamily(140)));

    // A relative name is the second copy's: it is made absolute there.
    auto secondStart = [&](int button, int& code) {
        return answering(
            [&] {
            std::atomic<bool> ended{false};
            Helper second([&] {
                code = runSecondCopy(home, "other.kdf", dir);
                ended = true;
            });
            waitFor([&] { return ended.load(); }, 40000);
            second.join();
            pump();  // the hand-over was posted before the second copy ended
            },
            [button](HWND d, const Shown&) { pressButton(d, button); });
    };
    win::gApp->modified = true;
    const Family before = snapshot();
    int code = -2;
    auto shown = secondStart(IDCANCEL, code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Open File");
    EXPECT_EQ(shown[0].text, "Save the changes to smith.kdf?");
    EXPECT_EQ(snapshot(), before) << "Cancel keeps the open family";
    EXPECT_TRUE(win::gApp->modified);

    shown = secondStart(IDNO, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(windowText(main), "Kinhaven - " + other);
    EXPECT_EQ(win::gApp->fileName, other);
    EXPECT_FALSE(win::gApp->modified);

    // Under the About box: nothing opens until it is closed.
    bool openedUnderDialog = true;
    shown = answering(
        [&] {
        command(IDM_ABOUT);
        waitFor([&] { return windowText(main) == "Kinhaven - " + family; }, 10000);
        },
        [&](HWND d, const Shown& s) {
        if (s.caption == "About Kinhaven") {
            code = runSecondCopy(home, "\"" + family + "\"", dir);
            openedUnderDialog = waitFor([&] { return windowText(main) != "Kinhaven - " + other; }, 1000);
        }
        pressButton(d, IDOK);
        });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "About Kinhaven");
    EXPECT_FALSE(openedUnderDialog);
    EXPECT_EQ(windowText(main), "Kinhaven - " + family);
    SetCurrentDirectoryA(home);
    DeleteFileA(other.c_str());
}

// Not a test: shows the screens of docs/ one after another and waits for
// "NAME.done" in the temporary folder after writing "NAME.ready", so that a
// script outside can take the screenshot (scripts/docs_screenshots.sh).
TEST_F(OpenAndSave, DISABLED_ScreensForTheDocs) {
    const std::string ged = "Z:" KH_TEST_DATA "/gedcom/kennedy.ged";
    if (GetFileAttributesA(ged.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << ged << " is missing";
    start();
    MoveWindow(main, 0, 0, 1280, 800, TRUE);
    auto pick = [](int id) {
        return Helper([id] {
            HWND d = nullptr;
            if (!waitFor([&] { return (d = findTopLevel("#32770", nullptr)) && GetDlgItem(d, 1049); })) return;
            HWND list = GetDlgItem(d, 1049);
            const int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i)
                if (SendMessageA(list, LB_GETITEMDATA, i, 0) == id) SendMessageA(list, LB_SETCURSEL, i, 0);
            pressButton(d, id ? IDOK : IDCANCEL);
        });
    };
    {
        Helper h = pick(0);
        win::importGedcomFile(main, ged);
    }
    {
        Helper h = pick(1);  // Joseph Patrick Kennedy
        command(IDM_DESCENDANTS);
    }
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    auto shoot = [&](const std::string& name) {
        const std::string ready = std::string(tmp) + name + ".ready", done = std::string(tmp) + name + ".done";
        DeleteFileA(done.c_str());
        writeBytes(ready, "");
        waitFor([&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 120000);
        DeleteFileA(ready.c_str());
        DeleteFileA(done.c_str());
    };
    pump();
    shoot("descendants");
    Helper h([&] {
        HWND d = waitForTopLevel("#32770", "Kinhaven");
        if (!d) return;
        shoot("save-question");
        pressButton(d, IDCANCEL);
    });
    SendMessageA(main, WM_CLOSE, 0, 0);
    h.join();
    win::gApp->modified = false;
}

}  // namespace
