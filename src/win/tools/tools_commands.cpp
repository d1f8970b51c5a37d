// The Tools menu's commands in the main window's command table.
#include "reslib/resource_ids.h"
#include "win/base/commands.h"
#include "win/tools/tools.h"

namespace kh::win {

void registerToolsCommands() {
    registerCommands({
        // Enabled with the current person (setcurid), as the reports that
        // start from it.
        {IDM_RELATIONSHIP, [](HWND hWnd, WPARAM, LPARAM) { runRelationDlg(hWnd); }},
        {IDM_CHECKFAMILY, [](HWND h, WPARAM, LPARAM) { cmdCheckFamily(h); }, Needs::Family},
        {IDM_FINDDUPLICATES, [](HWND h, WPARAM, LPARAM) { cmdFindDuplicates(h); }, Needs::Family},
    });
}

}  // namespace kh::win
