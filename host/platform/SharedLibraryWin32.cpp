// host/platform/SharedLibraryWin32.cpp: library loading on Windows.
#include "host/SharedLibrary.h"

#include <windows.h>

// A failed load leaves handle null, so symbol() then returns null and close() does nothing.
bool SharedLibrary::open(const std::string& path, std::string& error) {
    handle = LoadLibraryA(path.c_str());
    if (!handle) {
        char text[512] = {};
        const DWORD code = GetLastError();
        // At most sizeof text - 1 characters are written, so the zeroed last byte keeps the text
        // terminated; when the system gives no text, the numeric code is reported instead.
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                       sizeof text - 1, nullptr);
        error = text[0] ? text : "error " + std::to_string(code);
        // Trailing line breaks and spaces are trimmed so the error reads as one line.
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r' || error.back() == ' '))
            error.pop_back();
        return false;
    }
    return true;
}

void* SharedLibrary::symbol(const char* name) const {
    return handle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)) : nullptr;
}

void SharedLibrary::close() {
    if (handle) FreeLibrary(static_cast<HMODULE>(handle));
    handle = nullptr;
}
