// plugin/platform/LibraryHooksWin32.cpp: the DLL's attach and detach notification.
#include <windows.h>

#include "plugin/PluginLibrary.h"

// Runs the library's attach hook when the process loads the DLL, refusing the load when it fails,
// and the detach hook on unload.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH: return libraryAttach() ? TRUE : FALSE;
        case DLL_PROCESS_DETACH: libraryDetach(); return TRUE;
        default: return TRUE;
    }
}
