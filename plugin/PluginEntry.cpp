// plugin/PluginEntry.cpp: the library's exported entry points, VSTPluginMain and main.
#include <new>

#include "plugin/PluginLibrary.h"
#include "plugin/SynthPlugin.h"
#include "frame/vst/VstAbi.h"
#include "gui/EditorBinding.h"
#include "gui/platform/PlatformWindow.h"

#if defined(_WIN32)
#define QV_EXPORT  // exports are listed in platform/exports.def
#else
#define QV_EXPORT __attribute__((visibility("default")))
#endif

namespace {
constexpr int32_t kEditorWidth = 868;
constexpr int32_t kEditorHeight = 507;

void refreshFromTimer(void* plugin) { SynthPlugin::refreshChangedParameters(static_cast<SynthPlugin*>(plugin)); }

vst::AEffect* createInstance(vst::HostCallback host) {
    if (!host || !isLibraryReady()) return nullptr;
    if (host(nullptr, vst::kHostVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    EditorBinding* editor = nullptr;
    try {
        editor = new EditorBinding(kEditorWidth, kEditorHeight, createPlatformWindow());
    } catch (...) {
        return nullptr;
    }
    // The object's memory first: without it the window is still ours to destroy. Once the
    // constructor runs it owns the window, and cleans it up itself should it fail.
    void* memory = ::operator new(sizeof(SynthPlugin), std::nothrow);
    if (!memory) {
        delete editor;
        return nullptr;
    }
    SynthPlugin* plugin = nullptr;
    try {
        plugin = new (memory) SynthPlugin(editor, host);
    } catch (...) {
        ::operator delete(memory);
        return nullptr;  // out of memory while building the instance
    }
    editor->setIdleCallback(&refreshFromTimer, plugin);
    return plugin->getAeffect();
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

vst::AEffect* VSTCALL qvEntryMain(vst::HostCallback host) { return createInstance(host); }

vst::AEffect* VSTCALL VSTPluginMain(vst::HostCallback host) { return createInstance(host); }
