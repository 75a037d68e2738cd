// plugin/vst3/Vst3Entry.cpp: the VST 3 module's exported functions: GetPluginFactory, and the
// entry and exit calls each platform makes (ModuleEntry/ModuleExit on Linux, InitDll/ExitDll on
// Windows). The library's own load hook has set everything up by then; the entry calls only
// count, and refuse when that set-up failed.
#include <atomic>

#include "base/ProjectVersion.h"
#include "frame/vst3/Vst3Factory.h"
#include "plugin/PluginLibrary.h"
#include "plugin/vst3/Vst3Instrument.h"

#if defined(_WIN32)
#define QV_EXPORT __declspec(dllexport)  // 32-bit: linked with --kill-at, so the names stay plain
#else
#define QV_EXPORT __attribute__((visibility("default")))
#endif

namespace {
// One set of words on every platform; Vst3Abi lays them out per platform.
const Vst3ClassConfig kClass{
    vst3::makeUid(0x5176C3A1, 0x7E2B4F0D, 0x9A61D3C4, 0x0B8E5F27),
    "Quorvelan",
    kVendorName,
    kVersionText,
    "",
    "",
    "Instrument|Synth",
    &createVst3Instrument,
    &vst3EditorDescriptor,
};

Vst3Factory& theFactory() {
    static Vst3Factory factory(kClass);
    return factory;
}

std::atomic<int> entries{0};

bool enter() {
    entries.fetch_add(1);
    return isLibraryReady();
}

bool leave() {
    entries.fetch_sub(1);
    return true;
}
}  // namespace

extern "C" {
QV_EXPORT vst3::IPluginFactory* VST3CALL GetPluginFactory() {
    if (!isLibraryReady()) return nullptr;
    Vst3Factory& factory = theFactory();
    factory.addRef();
    return &factory;
}

#if defined(_WIN32)
QV_EXPORT bool VST3CALL InitDll() {
    return enter();
}
QV_EXPORT bool VST3CALL ExitDll() {
    return leave();
}
#else
QV_EXPORT bool ModuleEntry(void*) {
    return enter();
}
QV_EXPORT bool ModuleExit() {
    return leave();
}
#endif
}
