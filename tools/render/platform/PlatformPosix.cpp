// tools/render/platform/PlatformPosix.cpp: library loading and console queries on POSIX systems.
#include "tools/render/SharedLibrary.h"
#include "tools/render/Terminal.h"

#include <dlfcn.h>
#include <unistd.h>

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

namespace terminal {

bool stderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace terminal
