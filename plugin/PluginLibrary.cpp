// plugin/PluginLibrary.cpp: what the library does when it is loaded and unloaded.
#include "plugin/PluginLibrary.h"

#include <atomic>
#include <string>

#include "base/ProjectVersion.h"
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
        // The archive is embedded in this library (it has no file of its own): a library that
        // lacks it, or holds it damaged, was built or copied wrongly.
        const std::string text = std::string(kProductName) +
                                 " cannot start: the artwork archive built into its library is missing or damaged. "
                                 "Install " +
                                 kProductName + " again.";
        showSystemModalWarning(text.c_str(), kProductName);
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

bool isLibraryReady() {
    return ready.load();
}
