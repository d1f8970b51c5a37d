/*
 * Passes process start to KinhavenMain, whose result becomes the exit code.
 */
#include <windows.h>

#include "win/app/startup.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR cmdLine, int nCmdShow) {
    return kh::win::KinhavenMain(hInstance, cmdLine, nCmdShow);
}
