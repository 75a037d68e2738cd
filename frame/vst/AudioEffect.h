// frame/vst/AudioEffect.h: the base plug-in class of our VST 2 layer: owns the effect record,
// routes the host's dispatcher opcodes to virtual operations, and keeps the defaults hosts
// expect from a VST 2 plug-in. As an InstrumentHost it passes editor writes on to the host.
#pragma once

#include <cstdint>

#include "frame/InstrumentHost.h"
#include "frame/vst/AEffEditor.h"
#include "frame/vst/VstAbi.h"

class AudioEffect : public InstrumentHost {
public:
    AudioEffect(vst::HostCallback audioMaster, std::int32_t numPrograms, std::int32_t numParams);
    // Deletes an editor that is still attached.
    ~AudioEffect() override;

    vst::AEffect* getAeffect() { return &cEffect; }
    // The plug-in object behind an effect record, or null.
    static AudioEffect* fromEffect(vst::AEffect* effect);

    // Host dispatcher entry; each opcode maps to one virtual operation below.
    virtual vst::intptr dispatcher(std::int32_t opcode, std::int32_t index, vst::intptr value, void* ptr, float opt);

    // UI thread unless marked.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual float getVu() { return 0.0f; }

    // Programs. setProgram is reached from the host only with 0 <= program < numPrograms.
    virtual void setProgram(std::int32_t program) { curProgram = program; }
    virtual std::int32_t getProgram() { return curProgram; }
    // Text buffers handed to these hold at least 256 bytes; the layer copies to the host only
    // what the host's buffer is known to hold.
    virtual void setProgramName(char* name) {}
    virtual void getProgramName(char* name) { name[0] = '\0'; }
    virtual void getParameterLabel(std::int32_t index, char* label) { label[0] = '\0'; }
    virtual void getParameterDisplay(std::int32_t index, char* text) { text[0] = '\0'; }
    virtual void getParameterName(std::int32_t index, char* text) { text[0] = '\0'; }
    // Returns the chunk size and stores a pointer the plug-in keeps alive.
    virtual std::int32_t getChunk(void** data, bool isPreset) { return 0; }
    virtual std::int32_t setChunk(void* data, std::int32_t byteSize, bool isPreset) { return 0; }

    // Any thread.
    virtual void setParameter(std::int32_t index, float value) {}
    virtual float getParameter(std::int32_t index) { return 0.0f; }
    // Stores the value and tells the host about it.
    virtual void setParameterAutomated(std::int32_t index, float value);
    // InstrumentHost: an editor write is automation (VST 2 has no gestures to report).
    void performEdit(std::int32_t index, float value) override { setParameterAutomated(index, value); }
    // InstrumentHost: the editor's new size, as audioMasterSizeWindow (width in index, height in
    // value).
    bool requestEditorResize(std::int32_t width, std::int32_t height) override {
        return callHost(vst::kHostSizeWindow, width, height) != 0;
    }

    // Audio thread.
    virtual void process(float** inputs, float** outputs, std::int32_t sampleFrames) {}
    virtual void processReplacing(float** inputs, float** outputs, std::int32_t sampleFrames) {}

    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(std::int32_t size) { blockSize = size; }

    // Set-up helpers (construction).
    void setUniqueID(std::int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(std::int32_t n) { cEffect.numInputs = n; }
    void setNumOutputs(std::int32_t n) { cEffect.numOutputs = n; }
    void setInitialDelay(std::int32_t delay) { cEffect.initialDelay = delay; }
    void hasVu(bool state = true) { setFlag(vst::kFlagHasVu, state); }
    void hasClip(bool state = true) { setFlag(vst::kFlagHasClip, state); }
    void canMono(bool state = true) { setFlag(vst::kFlagCanMono, state); }
    void canProcessReplacing(bool state = true) { setFlag(vst::kFlagCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(vst::kFlagProgramChunks, state); }
    // Attaches an editor (owned from now on) and sets the has-editor flag; null detaches
    // without deleting.
    void setEditor(AEffEditor* e);
    AEffEditor* getEditor() const { return editor; }

    float getSampleRate() const { return sampleRate; }
    std::int32_t getBlockSize() const { return blockSize; }
    std::int32_t getNumPrograms() const { return numPrograms; }
    std::int32_t getNumParams() const { return numParams; }
    vst::HostCallback getHostCallback() const { return audioMaster; }

    // Calls the host; 0 without a host.
    vst::intptr callHost(std::int32_t opcode, std::int32_t index = 0, vst::intptr value = 0, void* ptr = nullptr,
                         float opt = 0.0f);

protected:
    void setFlag(std::int32_t flag, bool state) {
        if (state) cEffect.flags |= flag;
        else cEffect.flags &= ~flag;
    }

    float sampleRate = 44100.0f;
    AEffEditor* editor = nullptr;
    vst::HostCallback audioMaster;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t curProgram = 0;
    std::int32_t blockSize = 1024;
    vst::AEffect cEffect;
};
