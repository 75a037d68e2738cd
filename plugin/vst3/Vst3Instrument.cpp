// plugin/vst3/Vst3Instrument.cpp: the synthesizer with its editor, for the VST 3 module.
#include "plugin/vst3/Vst3Instrument.h"

#include "gui/EditorBinding.h"
#include "plugin/PluginLibrary.h"
#include "plugin/SynthPlugin.h"

Instrument* createVst3Instrument(InstrumentHost* host, void** editorContext) {
    if (!isLibraryReady()) return nullptr;
    EditorBinding* editor = nullptr;
    SynthPlugin* plugin = SynthPlugin::createWithEditor(host, &editor);
    if (editorContext) *editorContext = plugin ? editor : nullptr;
    return plugin;
}
