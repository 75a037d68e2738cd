// plugin/SynthPlugin.h: the synthesizer as an instrument: the parameter table, the factory
// programs, the block renderer and the editor, driven by every format's adapter.
#pragma once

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

    // UI thread. The instrument with its editor window (a native child window of the
    // platform's kind, opened later by the host), the window's timer showing changes made
    // outside the editor. Null when memory is short or the object cannot be built; nothing is
    // left behind then. editor, when given, receives the window, owned by the instrument.
    // host (may be null) outlives the instrument.
    static SynthPlugin* createWithEditor(InstrumentHost* host, EditorBinding** editor = nullptr);

    // editorWindow may be null (no editor); the synth panel owns it from here on.
    SynthPlugin(EditorBinding* editorWindow, InstrumentHost* host);
    ~SynthPlugin() override;

    // UI thread. Reconfigures only when the rate differs from the last integer rate applied.
    void setSampleRate(double rateHz) override;
    // UI thread, host suspended: the engine sizes its buffers for blocks of this length.
    void setMaxBlockSize(std::int32_t maxFrames) override;
    RenderQuality renderQuality() const override;
    // Only while inactive (the resampling path may change only then, so that no host switches
    // it mid-stream); the latency follows.
    bool setRenderQuality(RenderQuality quality) override;
    // Audio thread, lock held, rounding down.
    void renderBlock(const float* const* inputs, float* const* outputs, std::int32_t frames) override;

    SynthParameterSet& getSynthParameters() { return *parameters; }

protected:
    bool isKeySounding(std::int32_t key) const override;

public:
    std::int32_t getIntegerSampleRate() const { return integerSampleRate; }
    SynthEngine& getEngine() { return *engine; }

    // The editor window's timer callback: shows changes made outside the editor.
    static void refreshChangedParameters(SynthPlugin* plugin);

private:
    void loadFactoryBank();

    // Deletes the panel, which deletes the editor window, then detaches the window from the
    // core, which no longer drives it.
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
};
