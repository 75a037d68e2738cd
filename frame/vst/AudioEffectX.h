// frame/vst/AudioEffectX.h: the extended plug-in class of our VST 2 layer: events, pins,
// identity strings, capabilities, with the defaults hosts expect.
#pragma once

#include <cstdint>

#include "frame/vst/AudioEffect.h"

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(vst::HostCallback audioMaster, std::int32_t numPrograms, std::int32_t numParams);

    vst::intptr dispatcher(std::int32_t opcode, std::int32_t index, vst::intptr value, void* ptr, float opt) override;

    // Audio thread. Answers 1 when the events were taken.
    virtual std::int32_t processEvents(vst::VstEvents* events) { return 0; }
    virtual bool canParameterBeAutomated(std::int32_t index) { return true; }
    virtual bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text) { return false; }
    virtual bool getInputProperties(std::int32_t index, vst::VstPinProperties* properties) { return false; }
    virtual bool getOutputProperties(std::int32_t index, vst::VstPinProperties* properties) { return false; }
    virtual std::int32_t getPlugCategory();
    virtual void setBlockSizeAndSampleRate(std::int32_t size, float rate) {
        blockSize = size;
        sampleRate = rate;
    }
    // Text buffers: at least 256 bytes, cut to the host's size by the layer.
    virtual bool getEffectName(char* name) { return false; }
    virtual bool getVendorString(char* text) { return false; }
    virtual bool getProductString(char* text) { return false; }
    virtual std::int32_t getVendorVersion() { return 0; }
    // Answers 1 (yes), 0 (don't know) or -1 (no).
    virtual std::int32_t canDo(const char* text) { return 0; }
    virtual std::int32_t getTailSize() { return 0; }
    virtual std::int32_t getVstVersion() { return 2300; }
    // effVendorSpecific: calls of a vendor's own; 0 means not understood.
    virtual vst::intptr vendorSpecific(std::int32_t index, vst::intptr value, void* ptr, float opt) { return 0; }

    // Set-up helpers.
    void isSynth(bool state = true) { setFlag(vst::kFlagIsSynth, state); }
    void noTail(bool state = true) { setFlag(vst::kFlagNoSoundInStop, state); }
    // Asks the host for MIDI (audioMasterWantMidi).
    void wantEvents(std::int32_t filter = 1);
    // Asks the host to re-read names and values (audioMasterUpdateDisplay).
    bool updateDisplay();
    // Tells the host that the pins or the initial delay changed (audioMasterIOChanged).
    bool ioChanged();

    // InstrumentHost: many values changed at once.
    void parametersChanged() override { updateDisplay(); }
};
