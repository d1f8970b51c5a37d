// The main window's command table. Each subsystem registers the commands it
// carries out; MAINPROC looks them up and ignores ids without a handler.
#pragma once
#include <windows.h>

#include <functional>

namespace kh::win {

using CommandHandler = std::function<void(HWND hWnd, WPARAM wParam, LPARAM lParam)>;

void registerCommand(int id, CommandHandler handler);
// True when a handler ran.
bool runCommand(HWND hWnd, int id, WPARAM wParam, LPARAM lParam);

// Run when the main window gets the settings-changed message (the printing
// code refreshes its page data there).
void onSettingsChanged(CommandHandler handler);

// Menu availability: the commands that need a family, enabled whenever one
// comes into being (New, Open, import).
void enableFamilyCommands();
void enableCommand(int id, bool enabled);

// The status text while a menu dialog is open (string 26), cleared afterwards.
class DialogStatus {
public:
    DialogStatus();
    ~DialogStatus();
};

}  // namespace kh::win
