// frame/platform/SystemMessageWin32.cpp: failure reports as message boxes.
#include "frame/SystemMessage.h"

#include <windows.h>

// With no owner window, the call blocks the calling thread until the box is dismissed.
void showWarningMessage(const char* text, const char* title) {
    MessageBoxA(nullptr, text, title, MB_OK | MB_ICONWARNING);
}

// MB_SYSTEMMODAL keeps the box above other windows.
void showSystemModalWarning(const char* text, const char* title) {
    MessageBoxA(nullptr, text, title, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}
