// frame/PluginBase.h: the framework layer between our VST 2 classes and a concrete
// instrument: parameters, programs and chunks, MIDI intake, identity, and the render wrappers
// (lock, rounding mode, block gate).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/EventQueue.h"
#include "frame/vst/AudioEffectX.h"

class ParameterSet;

class PluginBase : public AudioEffectX {
public:
    static constexpr int kEffectNameSize = 35;
    static constexpr int kProgramNameSize = 32;
    static constexpr std::int32_t kInitialScratch = 1024;
    static constexpr std::int32_t kProgramReadLimit = 4096;  // bytes setProgram lets a blob span
    // An announced block size reserves scratch up to this many frames: an absurd one must not
    // take gigabytes.
    static constexpr std::int32_t kMaxAnnouncedScratch = 65536;

    PluginBase(vst::HostCallback audioMaster, std::int32_t programCount, std::int32_t parameterCount);
    ~PluginBase() override;

    // Audio thread, lock held, rounding toward negative infinity. Replaces the outputs.
    virtual void renderBlock(float** inputs, float** outputs, std::int32_t frames) {}
    // Once, from the concrete constructor: fills every program slot from the set's current
    // state ("Init n"), selects program 0 and asks the host for MIDI. set stays owned by the
    // caller.
    virtual void initFrame(ParameterSet* set, bool stereo, const char* name, const char* bankMagic,
                           const char* programMagic, std::int32_t initialDelay);

    // Parameters (indices outside the set: writes ignored, reads 0 or empty).
    void setParameter(std::int32_t index, float value) override;
    float getParameter(std::int32_t index) override;
    // Only informs the host: the editor path has stored the value already.
    void setParameterAutomated(std::int32_t index, float value) override;
    void getParameterLabel(std::int32_t index, char* label) override;
    void getParameterDisplay(std::int32_t index, char* text) override;
    void getParameterName(std::int32_t index, char* text) override;

    // Audio thread.
    void process(float** inputs, float** outputs, std::int32_t frames) override;
    void processReplacing(float** inputs, float** outputs, std::int32_t frames) override;
    std::int32_t processEvents(vst::VstEvents* events) override;

    // Programs and chunks. setProgram takes the parameter lock (it also runs on the audio
    // thread for MIDI program change) and ignores indices outside the program count.
    void setProgram(std::int32_t program) override;
    // Under the lock: a MIDI program change may be switching programs on the audio thread.
    std::int32_t getProgram() override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text) override;
    std::int32_t getChunk(void** data, bool isPreset) override;
    std::int32_t setChunk(void* data, std::int32_t byteSize, bool isPreset) override;
    // Lock held by the caller or not needed (construction). Reads only [data, data + size).
    void readBankChunk(const std::uint8_t* data, std::int64_t size);

    void setSampleRate(float rate) override;
    // UI thread, host suspended: process() gets scratch for blocks of this length now, so that
    // it need not allocate on the audio thread.
    void setBlockSize(std::int32_t size) override;
    void setBlockSizeAndSampleRate(std::int32_t size, float rate) override;
    void resume() override;
    bool getOutputProperties(std::int32_t index, vst::VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    std::int32_t getVendorVersion() override { return 1000; }
    std::int32_t canDo(const char* text) override;

    ParameterSet* getParameterSet() const { return parameterSet; }
    EventQueue& getEventQueue() { return eventQueue; }
    bool isBlockGateClosed() const { return blockGate.load(std::memory_order_relaxed); }
    std::int32_t getScratchCapacity() const { return scratchCapacity; }
    const char* programNameAt(std::int32_t index) const;

    // A word the editor keeps in the bank chunk (its zoom level), in a header word older
    // versions write as 0 and never read: their chunks load as "nothing kept", and ours load in
    // them unchanged. 0 means nothing kept. Any thread.
    std::int32_t getEditorState() const { return editorState.load(std::memory_order_relaxed); }
    void setEditorState(std::int32_t word) { editorState.store(word, std::memory_order_relaxed); }

private:
    bool validParameter(std::int32_t index) const;
    std::int32_t writeBankChunk(std::uint8_t* out) const;
    // Grows the scratch buffers to frames; if memory is short, keeps the old ones.
    void reserveScratch(std::int32_t frames);

    std::int32_t programCount;
    bool stereo = false;
    char effectName[kEffectNameSize] = {};
    ParameterSet* parameterSet = nullptr;
    EventQueue eventQueue;
    std::unique_ptr<std::uint8_t[]> chunkBuffer;
    // Each slot is as long as the longest blob it has held, and never shorter than one blob of
    // this parameter set, so saving the live state into it (a program change may do so on the
    // audio thread) never allocates. Only a bank entry longer than that grows it.
    std::vector<std::vector<std::uint8_t>> programSlots;
    std::vector<std::int32_t> slotLengths;  // bytes of the blob each slot holds
    std::int32_t slotCapacity = 0;          // the longest blob a slot accepts: four blob sizes
    std::vector<char> programNames;         // programCount entries of kProgramNameSize
    std::atomic<std::int32_t> editorState{0};
    std::atomic<bool> blockGate{true};
    std::atomic<bool> inProcess{false};
    std::int32_t scratchCapacity = 0;
    std::unique_ptr<float[]> scratchLeft;
    std::unique_ptr<float[]> scratchRight;
    char bankMagic[4] = {};
    char programMagic[4] = {};
};
