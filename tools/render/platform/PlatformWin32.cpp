// tools/render/platform/PlatformWin32.cpp: library loading and console queries on Windows.
#include "tools/render/SharedLibrary.h"
#include "tools/render/Terminal.h"

#include <io.h>
#include <stdio.h>
#include <windows.h>

bool SharedLibrary::open(const std::string& path, std::string& error) {
    // The path is passed as given, in the ANSI code page.
    handle = LoadLibraryA(path.c_str());
    if (!handle) {
        char text[512] = {};
        const DWORD code = GetLastError();
        // Asks for the system's text for the error code, leaving room for the terminating zero; if
        // no text comes back, the message is "error" and the code.
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                       sizeof text - 1, nullptr);
        error = text[0] ? text : "error " + std::to_string(code);
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r' || error.back() == ' ')) error.pop_back();
        return false;
    }
    return true;
}

void* SharedLibrary::symbol(const char* name) const {
    // GetProcAddress returns a function pointer, which is cast to void* to fit the shared
    // interface.
    return handle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)) : nullptr;
}

namespace terminal {

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace terminal
