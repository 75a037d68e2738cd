// tools/render/SharedLibrary.h: a loaded plug-in library and its exported symbols.
// The only part of the renderer that differs between operating systems (platform/).
#pragma once

#include <string>

class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    // Never unloads: a plug-in may have started threads that still run code of the library.
    ~SharedLibrary() = default;

    // Loads the library at path; on failure returns false and fills error with the loader's text.
    bool open(const std::string& path, std::string& error);
    // The address of an exported function, or null.
    void* symbol(const char* name) const;
    bool isOpen() const { return handle != nullptr; }

private:
    void* handle = nullptr;
};
