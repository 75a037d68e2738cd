// plugin/lv2ui/Lv2UiInstance.h: one open LV2 editor: a plug-in object that only holds the
// parameters and the panel (it never renders), its editor window inside the host's parent
// window, and the bridge to the host's control ports.
#pragma once

#include <cstdint>
#include <memory>

#include <lv2/ui/ui.h>

#include "base/EditorPort.h"
#include "frame/InstrumentHost.h"
#include "frame/lv2/Lv2UiBridge.h"

class EditorBinding;
class SynthPlugin;

// UI thread only.
class Lv2UiInstance : public InstrumentHost {
public:
    // Null when the library is not ready, memory is short or no window could be opened in
    // parent (an X11 Window id). hostScale: the host's ui:scaleFactor, 0 when it gave none.
    // resize (may be null): the host's ui:resize, told the editor's size now and on every zoom.
    static Lv2UiInstance* create(void* parent, Lv2UiBridge::WriteFunction write, void* controller,
                                 double hostScale = 0.0, const LV2UI_Resize* resize = nullptr);
    ~Lv2UiInstance() override;
    Lv2UiInstance(const Lv2UiInstance&) = delete;
    Lv2UiInstance& operator=(const Lv2UiInstance&) = delete;

    // The editor's own window (an X11 Window id), a child of the parent.
    void* widget() const;
    void portEvent(std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format, const void* buffer);
    // The host's idle call: window events, the editor's timer, painting.
    void idle();

    SynthPlugin& getPlugin() { return *plugin; }

    // The instrument's host: what the editor tells it goes to the ports.
    void performEdit(std::int32_t index, float normalized) override;
    void parametersChanged() override;

private:
    Lv2UiInstance() = default;

    struct PluginRelease {
        void operator()(SynthPlugin* plugin) const;
    };
    std::unique_ptr<SynthPlugin, PluginRelease> plugin;
    // The editor's resize requests to the host's ui:resize.
    class ResizeLink : public EditorHost {
    public:
        bool requestEditorResize(std::int32_t width, std::int32_t height) override;
        const LV2UI_Resize* resize = nullptr;
    };
    ResizeLink resizeLink;
    EditorBinding* editor = nullptr;  // owned by the plug-in object
    std::unique_ptr<Lv2UiBridge> bridge;
};
