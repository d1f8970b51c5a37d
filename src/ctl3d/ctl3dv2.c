// ctl3dv2.dll: the 3-D controls entry points. Dialogs on every system this
// runs on are already drawn three-dimensional, so registering, subclassing
// and unregistering have nothing to do and succeed.
#include "ctl3d.h"

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(hInstance);
    return TRUE;
}

BOOL WINAPI Ctl3dRegister(HINSTANCE hInstance) {
    (void)hInstance;
    return TRUE;
}

BOOL WINAPI Ctl3dAutoSubclass(HINSTANCE hInstance) {
    (void)hInstance;
    return TRUE;
}

BOOL WINAPI Ctl3dUnregister(HINSTANCE hInstance) {
    (void)hInstance;
    return TRUE;
}
