// plugin/clap/ClapEntry.cpp: the CLAP library's one exported symbol, the clap_entry record: the
// synthesizer with its editor, run by the CLAP adapter.
#include "base/ProjectVersion.h"
#include "frame/clap/ClapAbi.h"
#include "frame/clap/ClapFactory.h"
#include "plugin/PluginLibrary.h"
#include "plugin/SynthPlugin.h"

#if defined(_WIN32)
#define QV_CLAP_EXPORT __declspec(dllexport)
#else
#define QV_CLAP_EXPORT __attribute__((visibility("default")))
#endif

// The CLAP build shares the first variant's identity ("176x"); hosts know it by its id.
extern const std::int32_t kPluginUniqueId = 0x31373678;

namespace {

const char* const kFeatures[] = {"instrument", "synthesizer", "stereo", nullptr};

const clap::PluginDescriptor kDescriptor = {
    clap::kVersion,
    "com.marrowbyaudio.quorvelan",  // the instrument's own identifier
    "Quorvelan",
    kVendorName,
    "",
    "",
    "",
    kVersionText,
    "Polyphonic virtual-analog synthesizer",
    kFeatures,
};

Instrument* createInstrument(InstrumentHost* host) {
    if (!isLibraryReady()) return nullptr;
    return SynthPlugin::createWithEditor(host);
}

ClapFactory& factory() {
    static ClapFactory instance(&kDescriptor, &createInstrument, &isLibraryReady);
    return instance;
}

bool CLAPCALL entryInit(const char*) {
    return factory().init();
}
void CLAPCALL entryDeinit() {
    factory().deinit();
}
const void* CLAPCALL entryGetFactory(const char* id) {
    return factory().get(id);
}

}  // namespace

extern "C" QV_CLAP_EXPORT const clap::PluginEntry clap_entry;
extern "C" const clap::PluginEntry clap_entry = {clap::kVersion, &entryInit, &entryDeinit, &entryGetFactory};
