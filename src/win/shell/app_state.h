// The program's single state block and its program-wide flags.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "core/data/collection.h"

namespace kh::win {

// startup gives gApp the address of the single instance, so gApp is null before that.
struct AppState {
    HINSTANCE hInstance = nullptr;
    HINSTANCE hResLib = nullptr;
    HMENU hMenu = nullptr;
    HWND hWndMain = nullptr;
    HWND hWndTree = nullptr;
    HWND hWndInfo1 = nullptr, hWndInfo2 = nullptr, hWndInfo3 = nullptr;
    HWND hDlgActive = nullptr;
    DWORD dwHelpContext = 0;
    bool bHelpUsed = false;
    bool bBusy = false;
    const char* szVersion = "v1.4";

    // Made by buildWindows before the first initkdf; shutdown resets it.
    std::unique_ptr<Collection> collection;
};

extern AppState* gApp;
// bConverted sends Save on to Save As.
extern bool bModified, bConverted, bSnapToGrid;
extern std::string szFileName;

}  // namespace kh::win
