// frame/plugin/SynthPlugin.h: the synthesizer's plug-in object: the parameter table, the
// factory programs and the block renderer behind the host interface.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/SynthEngine.h"
#include "frame/PluginBase.h"
#include "frame/SynthParameterSet.h"

class AEffEditor;

// The unique identifier of the build variant ("176x" or "k4z9"); one small object per library.
extern const std::int32_t kPluginUniqueId;

class SynthPlugin : public PluginBase {
public:
    static constexpr std::int32_t kProgramCount = 128;

    // editorWindow may be null (no editor yet); the plug-in owns it from here on.
    SynthPlugin(AEffEditor* editorWindow, vst::HostCallback audioMaster);
    ~SynthPlugin() override;

    // UI thread. Reconfigures only when the rate differs from the last integer rate applied.
    void setSampleRate(float rate) override;
    // UI thread, host suspended: the engine sizes its buffers for blocks of this length.
    void setBlockSize(std::int32_t size) override;
    void setBlockSizeAndSampleRate(std::int32_t size, float rate) override;
    void resume() override;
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

    std::unique_ptr<SynthParameterSet> parameters;
    std::int32_t integerSampleRate = 0;
    std::unique_ptr<SynthEngine> engine;
};
