// plugin/lv2/Lv2Entry.cpp: the LV2 library's one exported function, lv2_descriptor: the
// synthesizer without its editor, run by the LV2 adapter.
#include <new>

#include <lv2/core/lv2.h>

#include "frame/lv2/Lv2Adapter.h"
#include "plugin/PluginLibrary.h"
#include "plugin/SynthPlugin.h"

// The LV2 build shares the first variant's identity ("176x"); hosts know it by its URI.
extern const std::int32_t kPluginUniqueId = 0x31373678;

namespace {

const char* const kPluginUri = "urn:quorvelan:synth";
const char* const kStateKey = "urn:quorvelan:synth#chunk";

Instrument* createSynth(InstrumentHost* host, const ParameterSet** table) {
    if (!isLibraryReady()) return nullptr;
    auto* synth = new (std::nothrow) SynthPlugin(nullptr, host);
    if (synth) *table = &synth->getSynthParameters();
    return synth;
}

LV2_Handle instantiate(const LV2_Descriptor*, double rateHz, const char*, const LV2_Feature* const* features) {
    return Lv2Adapter::instantiate(&createSynth, rateHz, kStateKey, features);
}

const LV2_Descriptor kDescriptor = {
    kPluginUri,
    instantiate,
    Lv2Adapter::connectPort,
    Lv2Adapter::activate,
    Lv2Adapter::run,
    Lv2Adapter::deactivate,
    Lv2Adapter::cleanup,
    Lv2Adapter::extensionData,
};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
