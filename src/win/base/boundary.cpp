/*
 * Turns an exception caught at the edge of a window or dialog procedure into a message box, then
 * gives the main and tree windows back to the user. The report comes first and the busy state ends
 * after it, whichever catch branch ran.
 */
#include "win/base/boundary.h"

#include <cstdio>
#include <exception>
#include <new>

#include "win/base/app_state.h"
#include "win/base/controls.h"
#include "win/base/win_ports.h"
#include "core/shell/messages.h"

namespace kh::win {

namespace {

void endBusyState() noexcept {
    if (!gApp) return;
    gApp->bBusy = gApp->bImporting = false;
    if (gApp->hWndMain) EnableWindow(gApp->hWndMain, TRUE);
    if (gApp->hWndTree) {
        EnableWindow(gApp->hWndTree, TRUE);
        InvalidateRect(gApp->hWndTree, nullptr, TRUE);
    }
    if (gApp->hCurArrow) setCursor(gApp->hCurArrow);
    // An exception leaving this noexcept function would end the program, so a failure to clear the
    // pane is dropped.
    try {
        setInfo(1, "");
    } catch (...) {}
}

void show(const char* what) noexcept {
    char text[600];
    std::snprintf(text, sizeof text, "The command could not be completed:\n%s", what);
    MessageBoxA(gApp ? gApp->hWndMain : nullptr, text, kAppCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void reportEscaped() noexcept {
    try {
        // Rethrows the exception being handled so that the catch clauses below can sort it by
        // type.
        throw;
    } catch (const std::bad_alloc&) {
        try {
            errors().FatalError(IDS_NOMEMORY, nullptr, 0, false);
        } catch (...) {
            show("not enough memory");
        }
    } catch (const std::exception& e) {
        show(e.what());
    } catch (...) {
        show("an unknown failure");
    }
    endBusyState();
}

}  // namespace kh::win
