/*
 * Reads and writes the program's settings in one private-profile file and rebuilds the recent
 * files in the File menu. Reads end in readSetting and writes in writeSetting; both ask iniPath
 * for the file each time, so a path set with setIniPath takes effect at once. profileReader wraps
 * readSetting for the core's readSettings and readRecentFiles.
 */
#include "win/base/settings_file.h"

#include <shlobj.h>

#include "reslib/resource_ids.h"
#include "win/base/app_state.h"
#include "win/base/win_ports.h"
#include "core/shell/messages.h"

namespace kh::win {

namespace {
std::string theIniOverride;
// Given as the default for a lookup, so that a key that is absent can be told from one that is
// present but empty: the first gives nullopt, the second an empty string.
const char kMissing[] = "\x01";

std::string appDataDir() {
    char dir[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, dir))) return dir;
    DWORD n = GetEnvironmentVariableA("APPDATA", dir, sizeof dir);
    // When the buffer is too small, n is the size needed and dir is not usable, hence the upper
    // limit. The current folder is the last resort.
    return n > 0 && n < sizeof dir ? dir : ".";
}
}  // namespace

std::string iniPath() {
    if (!theIniOverride.empty()) return theIniOverride;
    return appDataDir() + "\\Kinhaven\\kinhaven.ini";
}

void setIniPath(const std::string& path) { theIniOverride = path; }

std::optional<std::string> readSetting(const char* section, const char* key) {
    // A longer value is cut to 299 characters and the terminating null.
    char buf[300];
    std::string path = iniPath();
    GetPrivateProfileStringA(section, key, kMissing, buf, sizeof buf, path.c_str());
    if (std::string(buf) == kMissing) return std::nullopt;
    return std::string(buf);
}

int readSettingInt(const char* section, const char* key, int def) {
    auto v = readSetting(section, key);
    return v ? profileInt(*v) : def;
}

int readSettingInt(const char* section, const IniKey& key) { return readSettingInt(section, key.name, key.def); }

bool writeSetting(const char* section, const char* key, const std::string& value) {
    std::string path = iniPath();
    size_t slash = path.find_last_of("\\/");
    // Only the last folder of the path is created. The result is ignored because the folder
    // usually exists already; a real failure shows up in the write that follows.
    if (slash != std::string::npos) CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    return WritePrivateProfileStringA(section, key, value.c_str(), path.c_str()) != 0;
}

ProfileReader profileReader() {
    return [](std::string_view section, std::string_view key) {
        return readSetting(std::string(section).c_str(), std::string(key).c_str());
    };
}

void endSettingsDialog(HWND hDlg, bool writeFailed) {
    if (writeFailed)
        MessageBoxA(hDlg, strings().get(IDS_SETTINGSWRITE).c_str(), kAppCaption, MB_OK | MB_ICONEXCLAMATION);
    EndDialog(hDlg, 1);
}

void loadSettings() { gApp->settings = readSettings(profileReader()); }

void saveWinPos(HWND hWnd) {
    // A maximised or minimised window does not have its normal rectangle, so the position saved
    // before stays in the file.
    if (IsZoomed(hWnd) || IsIconic(hWnd)) return;
    RECT r;
    GetWindowRect(hWnd, &r);
    WindowPos p{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
    if (!writeSetting(kSetup.name, kSetup.winPos.name, formatWindowPos(p)))
        MessageBoxA(hWnd, msg::kCannotWriteSettings, "SaveWinPos", MB_OK);
}

void updrecent(bool bAdd, const std::string& path) {
    if (!gApp || !gApp->hMenu) return;
    HMENU file = GetSubMenu(gApp->hMenu, 0);
    if (!file) return;
    int count = GetMenuItemCount(file);
    for (int i = 0; i < count; ++i) {
        // Position i + 1 is deleted again and again because the later items move up each time.
        // With Exit at position 7 of 12 items, position 8 is deleted four times.
        if (GetMenuItemID(file, i) == IDM_EXIT) {
            while (GetMenuItemCount(file) > i + 1) DeleteMenu(file, i + 1, MF_BYPOSITION);
            break;
        }
    }
    RecentFiles files = readRecentFiles(profileReader());
    if (bAdd) {
        addRecent(files, path);
        for (int i = 0; i < 4; ++i) {
            // Turns i from 0 to 3 into the key names "1" to "4".
            char key[2] = {char('1' + i), 0};
            writeSetting("Files", key, files[size_t(i)]);  // results ignored
        }
    }
    auto items = recentItems(files);
    if (items[0]) AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    for (auto& item : items)
        if (item) AppendMenuA(file, MF_STRING, UINT_PTR(item->id), item->text.c_str());
    if (gApp->hWndMain) DrawMenuBar(gApp->hWndMain);
}

}  // namespace kh::win
