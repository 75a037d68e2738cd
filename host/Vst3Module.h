// host/Vst3Module.h: a VST 3 module loaded as a host loads it: the library inside the bundle for
// this platform, its entry function (ModuleEntry on Linux, InitDll on Windows), the factory, and
// the exit function when done.
#pragma once

#include <string>

#include "frame/vst3/Vst3Abi.h"
#include "host/SharedLibrary.h"

class Vst3Module {
public:
    // The library file inside a bundle folder for this platform and word size, or path itself
    // when it is not a folder.
    static std::string libraryInBundle(const std::string& path);

    // Loads path (a bundle or the library itself); throws HostError when it cannot, the entry
    // function refuses, or there is no factory.
    explicit Vst3Module(const std::string& path);
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;
    // Releases the factory and calls the exit function; the library stays loaded (SharedLibrary).
    ~Vst3Module();

    vst3::IPluginFactory* factory() const { return pluginFactory; }
    SharedLibrary& library() { return sharedLibrary; }
    const std::string& libraryPath() const { return path; }

private:
    void leave();

    std::string path;
    SharedLibrary sharedLibrary;
    vst3::IPluginFactory* pluginFactory = nullptr;
    bool entered = false;
};
