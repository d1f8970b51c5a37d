// Program entry and exit.
#pragma once
#include <windows.h>

namespace kh::win {

// The whole run: start-up, message loop, shutdown. Returns the exit code.
int KinhavenMain(HINSTANCE hInstance, const char* cmdLine, int nCmdShow);

// Start-up steps up to the message loop; false when the program must end
// (exitCode then holds the code).
bool startup(HINSTANCE hInstance, const char* cmdLine, int nCmdShow, int& exitCode);
// Shutdown after the message loop: undoes start-up in reverse.
void shutdown();

// Loads the resource library; shows the loader error and returns null on failure.
HINSTANCE loadResourceLibrary(const char* name);

LRESULT CALLBACK MAINPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace kh::win
