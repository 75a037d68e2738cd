// frame/plugin/PluginLibrary.cpp: what the library does when it is loaded and unloaded.
#include "frame/plugin/PluginLibrary.h"

#include <atomic>

#include "dsp/StaticTables.h"
#include "frame/Resources.h"

namespace {
std::atomic<bool> ready{false};
}

bool libraryAttach() {
    installEmbeddedResources();
    buildStaticTables();
    ready.store(true);
    return true;
}

void libraryDetach() {
    ready.store(false);
    installResources(nullptr, 0);
}

bool isLibraryReady() { return ready.load(); }
