// The main window's command table. Each subsystem lists the commands it
// carries out, in id order, in its register*Commands (file_commands.cpp,
// tree_commands.cpp, person_commands.cpp, print_commands.cpp,
// interchange_commands.cpp); mainproc.cpp's registerShellCommands calls
// them all. MAINPROC looks commands up and ignores ids without a handler.
// Registering again replaces an id's entry, so every register*Commands may
// run more than once.
#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>

namespace kh::win {

using CommandHandler = std::function<void(HWND hWnd, WPARAM wParam, LPARAM lParam)>;

// Whether a command's menu item is enabled once a family is open.
enum class Needs { Nothing, Family };

struct Command {
    int id;
    CommandHandler handler;
    Needs needs = Needs::Nothing;
};

void registerCommands(std::initializer_list<Command> commands);
void registerCommand(int id, CommandHandler handler, Needs needs = Needs::Nothing);
// True when a handler ran.
bool runCommand(HWND hWnd, int id, WPARAM wParam, LPARAM lParam);

// Run when the main window gets the settings-changed message (the printing
// code refreshes its page data there); a handler is kept once.
void onSettingsChanged(void (*handler)());

// Menu availability: the commands registered with Needs::Family, enabled
// whenever a family comes into being (New, Open, import).
void enableFamilyCommands();
void enableCommand(int id, bool enabled);

// The status text while a menu dialog is open (string 26), cleared afterwards.
class DialogStatus {
public:
    DialogStatus();
    ~DialogStatus();
};

}  // namespace kh::win
