// Driving the program's windows from a test: find a window or dialog that
// appears (polling with a time limit), read its texts, press its buttons.
// Modal dialogs and message boxes block the test's thread, so they are
// driven from a helper thread started before the call that shows them.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace kh::test {

// Dispatches the messages waiting for this thread; a quit message is dropped.
void pump();

// The program started as WinMain starts it, with a settings file of the
// test's own, and stopped again after each test.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest();
    // Starts the settings file at path afresh and makes it the program's.
    void freshSettings(const std::string& path);
    // Runs the start-up from the folder the test started in, where the
    // resource library is; the file dialogs change the current folder.
    void start(const char* cmdLine = "");
    // Closes the main window without asking about changes and shuts down.
    void stop();
    void TearDown() override;

    HWND main = nullptr;
    std::string ini;
    char home[MAX_PATH] = {};
};

// The resource library loaded for each test, without the program's windows;
// the tests run from the distribution folder, where it is.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        lib = LoadLibraryA("KINHAVRL.DLL");
        ASSERT_NE(lib, nullptr) << "run from the distribution folder";
    }
    void TearDown() override { FreeLibrary(lib); }
    HINSTANCE lib = nullptr;
};

// Polls until pred() holds or the time runs out; pumps this thread's messages.
bool waitFor(const std::function<bool()>& pred, int timeoutMs = 10000);

// A top-level window of this process with the given class (null: any) and
// title (null: any) that is visible; null if none.
HWND findTopLevel(const char* className, const char* title);
// Waits for such a window; null after the time limit.
HWND waitForTopLevel(const char* className, const char* title, int timeoutMs = 10000);

std::string windowText(HWND hWnd);
// The texts of a message box or dialog: every static control's text, joined
// by newlines (the message of a message box is its static text).
std::string staticTexts(HWND hDlg);
// The height of the font a list box draws its items with (its WM_GETFONT
// font, tmHeight), beside its LB_GETITEMHEIGHT.
int listFontHeight(HWND list);
// Presses a button of a dialog by id (IDOK, IDCANCEL, ...).
void pressButton(HWND hDlg, int id);

// Runs body on a helper thread; join() waits for it.
class Helper {
public:
    explicit Helper(std::function<void()> body) : thread_(std::move(body)) {}
    ~Helper() { join(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

// What a message box said, captured from the helper thread.
struct SeenBox {
    bool seen = false;
    std::string caption;
    std::string text;
};
// Starts a helper that waits for a "#32770" box, records it and presses id.
Helper answerMessageBox(SeenBox& seen, int buttonId, int timeoutMs = 10000);

}  // namespace kh::test
