/*
 * Answers the core's requests for texts, date settings, error reports and files with Win32 calls.
 * Each port is a single object made on first use and shared through the accessor functions at the
 * end. Error reports take their wording from strings() and are owned by the main window once it
 * exists. Date settings are read afresh unless a Hold is alive.
 */
#include "win/shell/win_ports.h"

#include "core/shell/error_text.h"
#include "win/shell/app_state.h"

namespace kh::win {

std::string LibraryStrings::get(int id) const {
    char buf[512];
    // The shared object holds a null handle, so the library is looked up at each call, after
    // startup has loaded it. A missing string gives an empty one.
    int n = LoadStringA(lib_ ? lib_ : (gApp ? gApp->hResLib : nullptr), UINT(id), buf, sizeof buf);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

namespace {
int profileDateOrder() { return int(GetProfileIntA("intl", "iDate", 1)); }
std::string profileDateSeparator() {
    char buf[2] = {};
    GetProfileStringA("intl", "sDate", "/", buf, sizeof buf);
    return buf;
}
}  // namespace

int ProfileDateSettings::dateOrder() const {
    if (!holds_) return profileDateOrder();
    if (!read_) {
        order_ = profileDateOrder();
        separator_ = profileDateSeparator();
        read_ = true;
    }
    return order_;
}

std::string ProfileDateSettings::dateSeparator() const {
    if (!holds_) return profileDateSeparator();
    // Called for its side effect of filling separator_ on the first read.
    dateOrder();
    return separator_;
}

ProfileDateSettings::Hold::Hold() { ++dateSettings().holds_; }
ProfileDateSettings::Hold::~Hold() {
    // Holds may nest; the end of the last one drops the kept values.
    if (--dateSettings().holds_ == 0) dateSettings().read_ = false;
}

void MessageBoxErrors::FatalError(int iCode, const char* szFile, int iLine, bool bFatal) {
    std::string text = FatalErrorText(strings(), iCode, szFile, iLine, bFatal);
    HWND owner = gApp ? gApp->hWndMain : nullptr;
    MessageBoxA(owner, text.c_str(), "Kinhaven", MB_OK | MB_ICONEXCLAMATION);
    if (bFatal) {
        if (owner) DestroyWindow(owner);
        PostQuitMessage(0);
    }
}

void MessageBoxErrors::ReportAbout(int iCode, const std::string& subject, int iReason) {
    std::string text = ReportAboutText(strings(), iCode, subject, iReason);
    MessageBoxA(gApp ? gApp->hWndMain : nullptr, text.c_str(), "Kinhaven", MB_OK | MB_ICONEXCLAMATION);
}

LibraryStrings& strings() {
    static LibraryStrings s(nullptr);
    return s;
}
ProfileDateSettings& dateSettings() {
    static ProfileDateSettings s;
    return s;
}
MessageBoxErrors& errors() {
    static MessageBoxErrors e;
    return e;
}
WinFileSystem& fileSystem() {
    static WinFileSystem f;
    return f;
}

}  // namespace kh::win
