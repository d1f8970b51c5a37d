// The Win32 implementations of the core's ports.
#pragma once
#include <windows.h>

#include "core/port/date_settings.h"
#include "core/port/errors.h"
#include "core/port/strings.h"
#include "core/port/ui.h"
#include "platform/win32/win_files.h"

namespace kh::win {

// The string table of the resource library.
class LibraryStrings : public Strings {
public:
    explicit LibraryStrings(HINSTANCE lib) : lib_(lib) {}
    std::string get(int id) const override;

private:
    HINSTANCE lib_;
};

// [intl] iDate and sDate of the Windows profile, read on every call, or
// once while a Hold lives: a long command that writes thousands of dates
// would otherwise spend most of its time reading the profile, and its
// dates all follow the same settings either way.
class ProfileDateSettings : public DateSettings {
public:
    int dateOrder() const override;
    std::string dateSeparator() const override;

    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

private:
    int holds_ = 0;
    mutable bool read_ = false;
    mutable int order_ = 0;
    mutable std::string separator_;
};

// Message box owned by the main window; a fatal report ends the program.
class MessageBoxErrors : public Errors {
public:
    void FatalError(int iCode, const char* szFile, int iLine, bool bFatal) override;
    void ReportAbout(int iCode, const std::string& subject, int iReason) override;
};

// The Ui port over the main window: its info panes, person list, toolbar
// buttons, menu, cursor and message boxes.
class WindowUi : public Ui {
public:
    void setInfo(int pane, std::string_view text) override;
    void clearPersonList() override;
    void addToPersonList(std::string_view line, int personId) override;
    void removeFromPersonList(int personId) override;
    // A button's control id, or the command a button posts.
    void setButtonState(int id, int state) override;
    MsgResult messageBox(std::string_view text, std::string_view caption, MsgIcon icon, MsgButtons buttons) override;
    void enableCommand(int commandId, bool enabled) override;
    void setBusy(bool busy) override;
    void repaintMain() override;
};

LibraryStrings& strings();
ProfileDateSettings& dateSettings();
MessageBoxErrors& errors();
WindowUi& windowUi();
WinFileSystem& fileSystem();

}  // namespace kh::win
