// plugin/lv2ui/Lv2UiEntry.cpp: the LV2 user interface library's entry point, lv2ui_descriptor,
// and the descriptor's calls.
#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "plugin/SynthPlugin.h"
#include "plugin/lv2ui/Lv2UiInstance.h"

namespace {
constexpr const char* kUiUri = "urn:quorvelan:synth#ui";
constexpr const char* kPluginUri = "urn:quorvelan:synth";

// Walks the null-terminated feature list; a null list, or no feature with this URI, gives null,
// and features with a null URI are skipped.
const void* findFeature(const LV2_Feature* const* features, const char* uri) {
    for (; features && *features; ++features)
        if ((*features)->URI && std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
    return nullptr;
}

// The host's scale for plug-in windows (ui:scaleFactor among the options), 0 when it gives none.
double hostScale(const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(findFeature(features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*>(findFeature(features, LV2_OPTIONS__options));
    // Without the URID map the scale key cannot be named, so the scale counts as absent.
    if (!map || !map->map || !options) return 0.0;
    const LV2_URID scaleKey = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    // The option list ends at an entry whose key is 0 and whose value is null.
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        // Only a float option of float size is read; a scale given in any other type counts as
        // none.
        if (o->key == scaleKey && o->type == floatType && o->size == sizeof(float) && o->value)
            return *static_cast<const float*>(o->value);
    }
    return 0.0;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    // Only this plug-in's URI is accepted, and the host must give somewhere to store the widget.
    if (!pluginUri || std::strcmp(pluginUri, kPluginUri) != 0 || !widget) return nullptr;
    // X11 embedding only: the editor lives inside the host's window.
    void* parent = const_cast<void*>(findFeature(features, LV2_UI__parent));
    if (!parent) return nullptr;
    // The resize feature is optional and may be passed on as null.
    const auto* resize = static_cast<const LV2UI_Resize*>(findFeature(features, LV2_UI__resize));
    Lv2UiInstance* instance = Lv2UiInstance::create(parent, write, controller, hostScale(features), resize);
    if (!instance) return nullptr;
    *widget = instance->widget();
    return instance;
}

void cleanup(LV2UI_Handle handle) {
    delete static_cast<Lv2UiInstance*>(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
    static_cast<Lv2UiInstance*>(handle)->portEvent(port, bufferSize, format, buffer);
}

// Returns 0 so the host keeps calling; the instance's idle does the work.
int idle(LV2UI_Handle handle) {
    static_cast<Lv2UiInstance*>(handle)->idle();
    return 0;
}

const void* extensionData(const char* uri) {
    static const LV2UI_Idle_Interface idleInterface = {&idle};
    // The idle interface is the only extension offered.
    if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, &instantiate, &cleanup, &portEvent, &extensionData};
}  // namespace

// Hosts ask for index 0 and upward until they get null; this library has one UI.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
