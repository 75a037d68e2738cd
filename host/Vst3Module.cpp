// host/Vst3Module.cpp
#include "host/Vst3Module.h"

#include <sys/stat.h>

#include "host/HostError.h"

using namespace vst3;

std::string Vst3Module::libraryInBundle(const std::string& bundle) {
    struct stat info {};
    // A path that cannot be stat'd, or is not a directory, is taken to be the library itself and
    // returned unchanged.
    if (stat(bundle.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return bundle;
    std::string name = bundle;
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    const size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.size() > 5 && base.compare(base.size() - 5, 5, ".vst3") == 0) base.resize(base.size() - 5);
#if defined(_WIN32)
    // On Windows the architecture folder is chosen by pointer size, and the library keeps the
    // .vst3 extension.
    return name + (sizeof(void*) == 8 ? "\\Contents\\x86_64-win\\" : "\\Contents\\x86-win\\") + base + ".vst3";
#elif defined(__x86_64__)
    return name + "/Contents/x86_64-linux/" + base + ".so";
#elif defined(__i386__)
    return name + "/Contents/i386-linux/" + base + ".so";
#else
    return name + "/Contents/" + base + ".so";
#endif
}

Vst3Module::Vst3Module(const std::string& bundle) : path(libraryInBundle(bundle)) {
    std::string error;
    if (!sharedLibrary.open(path, error)) throw HostError("cannot load " + path + ": " + error);
#if defined(_WIN32)
    // Optional on Windows.
    if (auto init = reinterpret_cast<InitDllProc>(sharedLibrary.symbol("InitDll"))) {
        if (!init()) throw HostError("InitDll refused");
        entered = true;
    }
#else
    auto entry = reinterpret_cast<ModuleEntryProc>(sharedLibrary.symbol("ModuleEntry"));
    if (!entry) throw HostError("no ModuleEntry in " + path);
    if (!entry(sharedLibrary.nativeHandle())) throw HostError("ModuleEntry refused");
    // entered is set only after the entry function succeeds, so leave calls the exit function only
    // for a module that was entered.
    entered = true;
#endif
    auto getFactory = reinterpret_cast<GetFactoryProc>(sharedLibrary.symbol("GetPluginFactory"));
    pluginFactory = getFactory ? getFactory() : nullptr;
    // The entry function has already run here, and a constructor that throws gets no destructor
    // call. So leave must release and exit before the throw.
    if (!pluginFactory) {
        leave();
        throw HostError("no plug-in factory in " + path);
    }
}

Vst3Module::~Vst3Module() {
    leave();
}

void Vst3Module::leave() {
    // The factory is released before the exit function runs. entered is cleared before the exit
    // call, so calling leave a second time does nothing more.
    if (pluginFactory) pluginFactory->release();
    pluginFactory = nullptr;
    if (!entered) return;
    entered = false;
#if defined(_WIN32)
    if (auto exitDll = reinterpret_cast<ExitDllProc>(sharedLibrary.symbol("ExitDll"))) exitDll();
#else
    if (auto exitModule = reinterpret_cast<ModuleExitProc>(sharedLibrary.symbol("ModuleExit"))) exitModule();
#endif
}
