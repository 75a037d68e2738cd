// base/platform/CriticalSectionWin32.cpp: the plug-in lock as a Win32 critical section.
#include "base/CriticalSection.h"

#include <windows.h>

CriticalSection::CriticalSection() {
    // Kept on the heap behind the opaque handle, so the header stays free of windows.h; a critical
    // section may be re-entered by its owning thread, as the header requires.
    auto* section = new CRITICAL_SECTION;
    InitializeCriticalSection(section);
    handle = section;
}

CriticalSection::~CriticalSection() {
    auto* section = static_cast<CRITICAL_SECTION*>(handle);
    DeleteCriticalSection(section);
    delete section;
}

void CriticalSection::lock() {
    EnterCriticalSection(static_cast<CRITICAL_SECTION*>(handle));
}

void CriticalSection::unlock() {
    LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(handle));
}
