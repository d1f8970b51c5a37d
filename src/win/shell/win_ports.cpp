#include "win/shell/win_ports.h"

#include "core/shell/error_text.h"
#include "win/shell/app_state.h"

namespace kh::win {

std::string LibraryStrings::get(int id) const {
    char buf[512];
    int n = LoadStringA(lib_ ? lib_ : (gApp ? gApp->hResLib : nullptr), UINT(id), buf, sizeof buf);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

int ProfileDateSettings::dateOrder() const { return int(GetProfileIntA("intl", "iDate", 1)); }

std::string ProfileDateSettings::dateSeparator() const {
    char buf[2] = {};
    GetProfileStringA("intl", "sDate", "/", buf, sizeof buf);
    return buf;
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
