// host/platform/SharedLibraryPosix.cpp: library loading on POSIX systems.
#include "host/SharedLibrary.h"

#include <dlfcn.h>

bool SharedLibrary::open(const std::string& path, std::string& error) {
    // A bare file name would make dlopen search the library path instead of the current folder.
    const std::string name = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        error = text ? text : "unknown loader error";
        return false;
    }
    return true;
}

void* SharedLibrary::symbol(const char* name) const {
    return handle ? dlsym(handle, name) : nullptr;
}

void SharedLibrary::close() {
    if (handle) dlclose(handle);
    handle = nullptr;
}
