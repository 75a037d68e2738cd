// plugin/vst3/Vst3Instrument.cpp: the synthesizer with its editor, for the VST 3 module.
#include "plugin/vst3/Vst3Instrument.h"

#include "plugin/PluginLibrary.h"
#include "plugin/SynthPlugin.h"

Instrument* createVst3Instrument(InstrumentHost* host) {
    if (!isLibraryReady()) return nullptr;
    return SynthPlugin::createWithEditor(host);
}
