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

// [intl] iDate and sDate of the Windows profile, read on every call.
class ProfileDateSettings : public DateSettings {
public:
    int dateOrder() const override;
    std::string dateSeparator() const override;
};

// Message box owned by the main window; a fatal report ends the program.
class MessageBoxErrors : public Errors {
public:
    void FatalError(int iCode, const char* szFile, int iLine, bool bFatal) override;
};

LibraryStrings& strings();
ProfileDateSettings& dateSettings();
MessageBoxErrors& errors();
WinFileSystem& fileSystem();

}  // namespace kh::win
