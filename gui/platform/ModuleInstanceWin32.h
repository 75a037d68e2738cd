// gui/platform/ModuleInstanceWin32.h: the instance handle of the module this code is linked into
// (the plug-in DLL, not the host's executable), which owns our window classes.
#pragma once

#include <windows.h>

inline HINSTANCE moduleInstance() {
    static const char anchor = 0;
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, &anchor,
                       &module);
    return module;
}
