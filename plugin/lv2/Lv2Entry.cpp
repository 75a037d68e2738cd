// plugin/lv2/Lv2Entry.cpp: the LV2 library's one exported function, lv2_descriptor: the
// synthesizer without its editor, run by the LV2 adapter.
#include <new>

#include <lv2/core/lv2.h>

#include "frame/lv2/Lv2Adapter.h"
#include "plugin/PluginLibrary.h"
#include "plugin/SynthPlugin.h"

// The LV2 build shares the first variant's identity; hosts know it by its URI.
extern const std::int32_t kPluginUniqueId = vst::fourCc('1', '7', '6', 'x');

namespace {

const char* const kPluginUri = "urn:quorvelan:synth";
const char* const kStateKey = "urn:quorvelan:synth#chunk";

PluginBase* createSynth(vst::HostCallback host) {
    if (!isLibraryReady()) return nullptr;
    return new (std::nothrow) SynthPlugin(nullptr, host);
}

LV2_Handle instantiate(const LV2_Descriptor*, double rateHz, const char*, const LV2_Feature* const* features) {
    return Lv2Adapter::instantiate(&createSynth, rateHz, kStateKey, features);
}

const LV2_Descriptor kDescriptor = {
    kPluginUri,           instantiate,         Lv2Adapter::connectPort, Lv2Adapter::activate,
    Lv2Adapter::run,      Lv2Adapter::deactivate, Lv2Adapter::cleanup,  Lv2Adapter::extensionData,
};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
