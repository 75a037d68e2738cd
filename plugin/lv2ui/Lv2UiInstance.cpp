// plugin/lv2ui/Lv2UiInstance.cpp: building, feeding and tearing down one LV2 editor.
#include "plugin/lv2ui/Lv2UiInstance.h"

#include <new>

#include <lv2/ui/ui.h>

#include "plugin/PluginLibrary.h"
#include "plugin/SynthPlugin.h"
#include "gui/EditorBinding.h"

void Lv2UiInstance::PluginRelease::operator()(SynthPlugin* p) const {
    delete p;
}

bool Lv2UiInstance::ResizeLink::requestEditorResize(std::int32_t width, std::int32_t height) {
    return resize && resize->ui_resize && resize->ui_resize(resize->handle, width, height) == 0;
}

Lv2UiInstance* Lv2UiInstance::create(void* parent, Lv2UiBridge::WriteFunction write, void* controller, double hostScale,
                                     const LV2UI_Resize* resize) {
    if (!parent || !isLibraryReady()) return nullptr;
    std::unique_ptr<Lv2UiInstance> instance(new (std::nothrow) Lv2UiInstance);
    if (!instance) return nullptr;
    EditorBinding* binding = nullptr;
    instance->plugin.reset(SynthPlugin::createWithEditor(instance.get(), &binding));
    if (!instance->plugin) return nullptr;
    instance->editor = binding;
    try {
        instance->bridge =
            std::make_unique<Lv2UiBridge>(*instance->plugin, instance->plugin->getSynthParameters(), write, controller);
    } catch (...) {
        return nullptr;  // the instance takes the plug-in object with it
    }
    instance->resizeLink.resize = resize;
    instance->editor->setEditorHost(&instance->resizeLink);
    if (hostScale > 0.0) instance->editor->setContentScale(hostScale);
    if (!instance->editor->open(parent)) return nullptr;
    // The host sizes its window to the editor's (whatever level the editor settled on).
    instance->resizeLink.requestEditorResize(instance->editor->getWidth(), instance->editor->getHeight());
    // The window reaches the server now, before the host asks for it.
    instance->editor->idle();
    return instance.release();
}

Lv2UiInstance::~Lv2UiInstance() {
    if (editor) editor->close();
    plugin.reset();
}

void* Lv2UiInstance::widget() const {
    return editor->nativeWindow();
}

void Lv2UiInstance::portEvent(std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format, const void* buffer) {
    bridge->portEvent(port, bufferSize, format, buffer);
}

void Lv2UiInstance::idle() {
    editor->idle();
}

void Lv2UiInstance::performEdit(std::int32_t index, float normalized) {
    if (bridge) bridge->parameterEdited(index, normalized);
}

void Lv2UiInstance::parametersChanged() {
    // Many values changed at once (a program change): the ports follow them all.
    if (bridge) bridge->writeAllPorts();
}
