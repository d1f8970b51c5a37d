// "kinhaven.ini" through the private-profile API, on its full path in the
// user's application-data folder.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "core/shell/settings.h"

namespace kh::win {

// %APPDATA%\Kinhaven\kinhaven.ini, or the path set for tests.
std::string iniPath();
// Tests point the program at a file of their own; "" restores the default.
void setIniPath(const std::string& path);

std::optional<std::string> readSetting(const char* section, const char* key);
// The settings file as the core reads it.
ProfileReader profileReader();
int readSettingInt(const char* section, const char* key, int def);
// A number key of the tables with its default.
int readSettingInt(const char* section, const IniKey& key);
// Creates the folder on the first write; false when the write failed.
bool writeSetting(const char* section, const char* key, const std::string& value);

// Ends a settings dialog that was confirmed; first tells the user when a
// key could not be written (the values stay in use for this session).
void endSettingsDialog(HWND hDlg, bool writeFailed);

// Start-up: every key except "sw", "wp" and "mp" into gApp->settings.
void loadSettings();
// The main window's rectangle into "wp" unless it is maximised or minimised.
void saveWinPos(HWND hWnd);

// Rebuilds the recent files after Exit in the File menu; with bAdd first
// records path as the most recent file.
void updrecent(bool bAdd, const std::string& path);

}  // namespace kh::win
