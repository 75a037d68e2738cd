// plugin/PluginEntry.cpp: the library's exported entry points, VSTPluginMain and main: the
// synthesizer inside the VST 2 adapter.
#include <memory>
#include <new>

#include "frame/vst/InstrumentEffect.h"
#include "frame/vst/VstAbi.h"
#include "plugin/PluginLibrary.h"
#include "plugin/SynthPlugin.h"

#if defined(_WIN32)
#define QV_EXPORT  // exports are listed in platform/exports.def
#else
#define QV_EXPORT __attribute__((visibility("default")))
#endif

namespace {
vst::AEffect* createInstance(vst::HostCallback host) {
    if (!host || !isLibraryReady()) return nullptr;
    if (host(nullptr, vst::kHostVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    // The adapter first: the instrument reports to it from its construction on.
    std::unique_ptr<InstrumentEffect> effect;
    try {
        effect = std::make_unique<InstrumentEffect>(host, SynthPlugin::kProgramCount, kSynthParamCount);
    } catch (...) {
        return nullptr;
    }
    std::unique_ptr<Instrument> synth(SynthPlugin::createWithEditor(effect.get()));
    if (!synth) return nullptr;
    effect->attach(std::move(synth));
    return effect.release()->getAeffect();
}
}  // namespace

// C++ cannot name a function main. On ELF an assembler label gives the symbol that name; a
// Windows DLL exports it under that name through its module-definition file instead.
#if defined(_WIN32)
extern "C" vst::AEffect* VSTCALL qvEntryMain(vst::HostCallback host);
#else
extern "C" QV_EXPORT vst::AEffect* VSTCALL qvEntryMain(vst::HostCallback host) __asm__("main");
#endif
extern "C" QV_EXPORT vst::AEffect* VSTCALL VSTPluginMain(vst::HostCallback host);

vst::AEffect* VSTCALL qvEntryMain(vst::HostCallback host) {
    return createInstance(host);
}

vst::AEffect* VSTCALL VSTPluginMain(vst::HostCallback host) {
    return createInstance(host);
}
