// plugin/PluginLibrary.cpp: what the library does when it is loaded and unloaded.
#include "plugin/PluginLibrary.h"

#include <atomic>

#include "base/Resources.h"
#include "dsp/StaticTables.h"
#include "frame/SystemMessage.h"
#include "gui/ResourceArchive.h"

namespace {
std::atomic<bool> ready{false};
}

bool libraryAttach() {
    installEmbeddedResources();
    // Only the archive's opening is guarded: it reports failure by exception, and without the
    // archive the editor has nothing to draw, so the library refuses to work.
    try {
        ResourceArchive::openArchive(101, 102);
    } catch (...) {
        showSystemModalWarning("Resource file \"resources.dat\" couldn't be found.", "Tessel error");
        installResources(nullptr, 0);
        return false;
    }
    buildStaticTables();
    ready.store(true);
    return true;
}

void libraryDetach() {
    ready.store(false);
    ResourceArchive::closeArchive();
    installResources(nullptr, 0);
}

bool isLibraryReady() { return ready.load(); }
