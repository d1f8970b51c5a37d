// The 3-D controls library's entry points. Windows 3.x needed it to give
// dialogs their sunken look; later systems draw them so themselves, so the
// program calls these only under Windows 3.x.
#pragma once
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

BOOL WINAPI Ctl3dRegister(HINSTANCE hInstance);
BOOL WINAPI Ctl3dAutoSubclass(HINSTANCE hInstance);
BOOL WINAPI Ctl3dUnregister(HINSTANCE hInstance);

#ifdef __cplusplus
}
#endif
