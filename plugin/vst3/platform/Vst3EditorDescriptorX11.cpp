// plugin/vst3/platform/Vst3EditorDescriptorX11.cpp: the open editor window's display
// connection, which the host's run loop watches so that input is handled as it arrives.
#include <X11/Xlib.h>

#include <cstdint>

#include "gui/EditorBinding.h"
#include "gui/platform/PlatformWindowX11.h"
#include "plugin/vst3/Vst3Instrument.h"

int vst3EditorDescriptor(void* editorContext) {
    auto* binding = static_cast<EditorBinding*>(editorContext);
    void* handle = binding ? binding->nativeWindow() : nullptr;
    if (!handle) return -1;
    PlatformWindowX11* window =
        PlatformWindowX11::find(static_cast<::Window>(reinterpret_cast<std::uintptr_t>(handle)));
    return window && window->getDisplay() ? ConnectionNumber(window->getDisplay()) : -1;
}
