// plugin/SynthPlugin.h: the synthesizer's plug-in object: the parameter table, the
// factory programs and the block renderer behind the host interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/SynthEngine.h"
#include "frame/PluginBase.h"
#include "frame/SynthParameterSet.h"
#include "plugin/EngineEventFeed.h"
#include "plugin/EngineSettingsMapper.h"

class EditorBinding;
class SynthPanel;

// The unique identifier of the build variant ("176x" or "k4z9"); one small object per library.
extern const std::int32_t kPluginUniqueId;

class SynthPlugin : public PluginBase {
public:
    static constexpr std::int32_t kProgramCount = 128;
    static constexpr std::int32_t kLiveDelay = 24;  // initial delay reported for the live path
    static constexpr std::int32_t kEditorWidth = 868;
    static constexpr std::int32_t kEditorHeight = 507;

    // UI thread. The plug-in object with its editor window (a native child window of the
    // platform's kind, opened later by the host), the window's timer showing changes made
    // outside the editor. Null when memory is short or the object cannot be built; nothing is
    // left behind then. editor, when given, receives the window, owned by the plug-in object.
    static SynthPlugin* createWithEditor(vst::HostCallback audioMaster,
                                         EditorBinding** editor = nullptr);

    // editorWindow may be null (no editor); the synth panel owns it from here on.
    SynthPlugin(EditorBinding* editorWindow, vst::HostCallback audioMaster);
    ~SynthPlugin() override;

    // UI thread. Reconfigures only when the rate differs from the last integer rate applied.
    void setSampleRate(float rate) override;
    // UI thread, host suspended: the engine sizes its buffers for blocks of this length.
    void setBlockSize(std::int32_t size) override;
    void setBlockSizeAndSampleRate(std::int32_t size, float rate) override;
    void resume() override;
    void suspend() override;
    // Our render-quality call (RenderQualityCall.h); anything else answers 0.
    vst::intptr vendorSpecific(std::int32_t index, vst::intptr value, void* ptr, float opt) override;
    bool getVendorString(char* text) override;
    // Audio thread, lock held, rounding down.
    void renderBlock(float** inputs, float** outputs, std::int32_t frames) override;

    SynthParameterSet& getSynthParameters() { return *parameters; }
    std::int32_t getIntegerSampleRate() const { return integerSampleRate; }
    SynthEngine& getEngine() { return *engine; }

    // The editor window's timer callback: shows changes made outside the editor.
    static void refreshChangedParameters(SynthPlugin* plugin);

private:
    void loadFactoryBank();

    // Deletes the panel, which deletes the editor window, then detaches the window from the
    // SDK base so that it is not deleted a second time (also when the constructor fails).
    struct PanelRelease {
        SynthPlugin* owner;
        void operator()(SynthPanel* panel) const;
    };

    std::unique_ptr<SynthParameterSet> parameters;
    std::unique_ptr<SynthPanel, PanelRelease> panel{nullptr, PanelRelease{this}};
    std::int32_t integerSampleRate = 0;
    // What the engine takes in: settings derived from the parameters, the queued events.
    std::unique_ptr<EngineSettingsMapper> engineSettings;
    std::unique_ptr<EngineEventFeed> engineEvents;
    std::unique_ptr<SynthEngine> engine;
    // From construction to the first resume and after each suspend: the resampling path may
    // change only then, so that no host switches it mid-stream.
    std::atomic<bool> suspended{true};
};
