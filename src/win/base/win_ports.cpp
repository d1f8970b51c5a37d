/*
 * Carries out the core's requests for strings, date settings, error reports and window updates
 * with Win32 calls. The accessors at the end each own one object, built on its first use and
 * shared by all callers. Most of the message and window functions look up gApp at the time of the
 * call and allow for its being null, so a message box can appear without an owner.
 */
#include "win/base/win_ports.h"

#include "core/shell/error_text.h"
#include "win/base/app_state.h"
#include "win/base/commands.h"
#include "win/base/controls.h"
#include "core/shell/messages.h"

namespace kh::win {

std::string LibraryStrings::get(int id) const {
    char buf[512];
    // Without a library of its own, the object looks up gApp->hResLib on each call, so strings()
    // may be built before that library is loaded. An unknown id gives an empty string.
    int n = LoadStringA(lib_ ? lib_ : (gApp ? gApp->hResLib : nullptr), UINT(id), buf, sizeof buf);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

namespace {
int profileDateOrder() { return int(GetProfileIntA("intl", "iDate", 1)); }
std::string profileDateSeparator() {
    // Room for one character and the null, so only the first character of the separator is kept.
    char buf[2] = {};
    GetProfileStringA("intl", "sDate", "/", buf, sizeof buf);
    return buf;
}
}  // namespace

int ProfileDateSettings::dateOrder() const {
    if (!holds_) return profileDateOrder();
    // The first request under a hold reads both settings together, so the order and the separator
    // come from the same moment.
    if (!read_) {
        order_ = profileDateOrder();
        separator_ = profileDateSeparator();
        read_ = true;
    }
    return order_;
}

std::string ProfileDateSettings::dateSeparator() const {
    if (!holds_) return profileDateSeparator();
    // Called for its side effect: it fills separator_ if nothing has been read under this hold
    // yet.
    dateOrder();
    return separator_;
}

ProfileDateSettings::Hold::Hold() { ++dateSettings().holds_; }
ProfileDateSettings::Hold::~Hold() {
    // Holds may nest. Only the end of the last one drops the stored values, so the next hold reads
    // the profile again.
    if (--dateSettings().holds_ == 0) dateSettings().read_ = false;
}

void MessageBoxErrors::FatalError(int iCode, const char* szFile, int iLine, bool bFatal) {
    std::string text = FatalErrorText(strings(), iCode, szFile, iLine, bFatal);
    HWND owner = gApp ? gApp->hWndMain : nullptr;
    MessageBoxA(owner, text.c_str(), kAppCaption, MB_OK | MB_ICONEXCLAMATION);
    // The quit message only ends the message loop later. Control returns to the caller, which must
    // still stop its own work, as makeTreeFonts does by returning false.
    if (bFatal) {
        if (owner) DestroyWindow(owner);
        PostQuitMessage(0);
    }
}

void WindowUi::setInfo(int pane, std::string_view text) { win::setInfo(pane, text); }
void WindowUi::clearPersonList() { emptyPersonList(); }
void WindowUi::addToPersonList(std::string_view line, int personId) { addPersonListLine(line, personId); }
void WindowUi::removeFromPersonList(int personId) { removePersonListLine(personId); }
void WindowUi::setButtonState(int id, int state) { setToolbarButtonState(id, state); }
MsgResult WindowUi::messageBox(std::string_view text, std::string_view caption, MsgIcon icon, MsgButtons buttons) {
    UINT flags = 0;
    switch (icon) {
        case MsgIcon::Information: flags |= MB_ICONINFORMATION; break;
        case MsgIcon::Exclamation: flags |= MB_ICONEXCLAMATION; break;
        case MsgIcon::Stop: flags |= MB_ICONSTOP; break;
        case MsgIcon::Question: flags |= MB_ICONQUESTION; break;
        case MsgIcon::None: break;
    }
    switch (buttons) {
        case MsgButtons::Ok: flags |= MB_OK; break;
        case MsgButtons::OkCancel: flags |= MB_OKCANCEL; break;
        case MsgButtons::YesNo: flags |= MB_YESNO; break;
        case MsgButtons::YesNoCancel: flags |= MB_YESNOCANCEL; break;
    }
    // A string_view need not end in a null, which MessageBoxA requires, so both texts are copied.
    std::string t(text), c(caption);
    int r = MessageBoxA(gApp ? gApp->hWndMain : nullptr, t.c_str(), c.c_str(), flags);
    switch (r) {
        case IDOK: return MsgResult::Ok;
        case IDYES: return MsgResult::Yes;
        case IDNO: return MsgResult::No;
        // Covers the Cancel button and also a message box that could not be shown, for which
        // MessageBoxA returns 0.
        default: return MsgResult::Cancel;
    }
}
void WindowUi::enableCommand(int commandId, bool enabled) { win::enableCommand(commandId, enabled); }
void WindowUi::setBusy(bool busy) {
    if (!gApp) return;
    gApp->bBusy = busy;
    setCursor(busy ? gApp->hCurWait : gApp->hCurArrow);
}
void WindowUi::repaintMain() {
    if (gApp && gApp->hWndMain) {
        InvalidateRect(gApp->hWndMain, nullptr, TRUE);
        // Paints at once instead of waiting until the message queue is empty.
        UpdateWindow(gApp->hWndMain);
    }
}

void MessageBoxErrors::ReportAbout(int iCode, const std::string& subject, int iReason) {
    std::string text = ReportAboutText(strings(), iCode, subject, iReason);
    MessageBoxA(gApp ? gApp->hWndMain : nullptr, text.c_str(), kAppCaption, MB_OK | MB_ICONEXCLAMATION);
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
WindowUi& windowUi() {
    static WindowUi ui;
    return ui;
}
WinFileSystem& fileSystem() {
    static WinFileSystem f;
    return f;
}

}  // namespace kh::win
