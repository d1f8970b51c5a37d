/*
 * Carries the privacy mode between the settings and a combo box, whose list position serves as
 * index into two parallel tables.
 */
#include "win/editing/living_choice.h"

#include "core/privacy/privacy_settings.h"
#include "reslib/resource_ids.h"
#include "win/base/app_state.h"
#include "win/base/settings_file.h"
#include "win/base/win_ports.h"

namespace kh::win {

namespace {
// In the order of the list.
constexpr LivingMode kModes[] = {LivingMode::Show, LivingMode::NameOnly, LivingMode::LeaveOut};
// One index picks both text and mode, so the order must match kModes.
constexpr int kTexts[] = {IDS_LIVINGSHOW, IDS_LIVINGNAMEONLY, IDS_LIVINGLEAVEOUT};
}  // namespace

void initLivingChoice(HWND hDlg) {
    HWND list = GetDlgItem(hDlg, IDC_CFG_LIVING);
    // A mode not in kModes leaves the first entry selected.
    int selected = 0;
    for (int i = 0; i < 3; ++i) {
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strings().get(kTexts[i]).c_str()));
        if (kModes[i] == gApp->settings.privacy.mode) selected = i;
    }
    SendMessageA(list, CB_SETCURSEL, WPARAM(selected), 0);
}

bool saveLivingChoice(HWND hDlg) {
    LRESULT i = SendDlgItemMessageA(hDlg, IDC_CFG_LIVING, CB_GETCURSEL, 0, 0);
    // Without a selection CB_GETCURSEL gives -1; the setting stays and this counts as success.
    if (i < 0 || i > 2) return true;
    gApp->settings.privacy.mode = kModes[i];
    return writeSetting(kPrivacy.name, kPrivacy.living.name, livingModeText(kModes[i]));
}

}  // namespace kh::win
