// host/SharedLibrary.h: a loaded plug-in library and its exported symbols. The only part of the
// host library that differs between operating systems (platform/).
#pragma once

#include <string>

class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    // Never unloads by itself: a plug-in may have started threads that still run code of the
    // library. Callers that know better call close().
    ~SharedLibrary() = default;

    // Loads the library at path; on failure returns false and fills error with the loader's text.
    bool open(const std::string& path, std::string& error);
    // The address of an exported function, or null.
    void* symbol(const char* name) const;
    bool isOpen() const { return handle != nullptr; }
    // The loader's handle (HMODULE on Windows), for platform calls of the caller's own.
    void* nativeHandle() const { return handle; }
    // Gives the library back to the loader; it unloads when nothing else holds it. Only once no
    // code of the library can run any more (every effect closed, its threads and timers gone).
    void close();

private:
    void* handle = nullptr;
};
