// plugin/platform/LibraryHooksLinux.cpp: the library's load and unload hooks on ELF systems.
#include "plugin/PluginLibrary.h"

namespace {
// A failed attach cannot refuse the load here; the entry points then answer null.
__attribute__((constructor)) void onLibraryLoad() {
    libraryAttach();
}
__attribute__((destructor)) void onLibraryUnload() {
    libraryDetach();
}
}  // namespace
