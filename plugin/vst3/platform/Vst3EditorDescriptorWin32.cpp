// plugin/vst3/platform/Vst3EditorDescriptorWin32.cpp: Windows editors run on their own window
// messages and timer; there is no descriptor for a run loop to watch.
#include "plugin/vst3/Vst3Instrument.h"

int vst3EditorDescriptor(void*) {
    return -1;
}
