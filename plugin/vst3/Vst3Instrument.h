// plugin/vst3/Vst3Instrument.h: what the VST 3 module builds: the synthesizer with its editor,
// and the editor's window-system connection for the host's run loop.
#pragma once

class Instrument;
class InstrumentHost;

// UI thread. Null when it cannot be built; editorContext receives the editor window.
Instrument* createVst3Instrument(InstrumentHost* host, void** editorContext);
// The descriptor of the open editor's display connection, -1 without one (Windows: always).
int vst3EditorDescriptor(void* editorContext);
