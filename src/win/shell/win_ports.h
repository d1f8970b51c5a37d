// The Win32 implementations of the core's ports.
#pragma once
#include <windows.h>

#include "core/port/date_settings.h"
#include "core/port/errors.h"
#include "win/shell/win_files.h"
#include "core/port/strings.h"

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

LibraryStrings& strings();
ProfileDateSettings& dateSettings();
MessageBoxErrors& errors();
WinFileSystem& fileSystem();

}  // namespace kh::win
