// frame/vst/InstrumentEffect.h: the VST 2 adapter: an AudioEffectX that owns an Instrument and
// answers every opcode through it. MIDI arrives apart from the audio (effProcessEvents) and is
// handed to the instrument as a block of zero frames; the accumulating process() renders into
// scratch buffers and adds.
#pragma once

#include <cstdint>
#include <memory>

#include "base/EditorRect.h"
#include "frame/InstrumentEvent.h"
#include "frame/vst/AudioEffectX.h"

class Instrument;

class InstrumentEffect : public AudioEffectX {
public:
    static constexpr std::int32_t kInitialScratch = 1024;
    // An announced block size reserves scratch up to this many frames: an absurd one must not
    // take gigabytes.
    static constexpr std::int32_t kMaxAnnouncedScratch = 65536;
    // MIDI events handed over in one call; longer lists go over in several.
    static constexpr std::int32_t kEventCapacity = 256;

    InstrumentEffect(vst::HostCallback audioMaster, std::int32_t programCount, std::int32_t parameterCount);
    ~InstrumentEffect() override;

    // Once, right after construction: takes the instrument (built with this object as its
    // host), takes its identity into the effect record and asks the host for MIDI.
    void attach(std::unique_ptr<Instrument> instrument);
    Instrument& getInstrument() const { return *instrument; }

    vst::intptr dispatcher(std::int32_t opcode, std::int32_t index, vst::intptr value, void* ptr, float opt) override;

    // Parameters (indices outside the table: writes ignored, reads 0 or empty).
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

    void setProgram(std::int32_t program) override;
    std::int32_t getProgram() override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text) override;
    std::int32_t getChunk(void** data, bool isPreset) override;
    std::int32_t setChunk(void* data, std::int32_t byteSize, bool isPreset) override;

    void setSampleRate(float rate) override;
    // UI thread, host suspended: process() gets scratch for blocks of this length now, so that
    // it need not allocate on the audio thread.
    void setBlockSize(std::int32_t size) override;
    void setBlockSizeAndSampleRate(std::int32_t size, float rate) override;
    void suspend() override;
    void resume() override;
    bool getOutputProperties(std::int32_t index, vst::VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    std::int32_t getVendorVersion() override;
    std::int32_t canDo(const char* text) override;
    std::int32_t getTailSize() override;
    // Our render-quality call (RenderQualityCall.h); anything else answers 0.
    vst::intptr vendorSpecific(std::int32_t index, vst::intptr value, void* ptr, float opt) override;

    // InstrumentHost: the initial delay follows the instrument's latency.
    void latencyChanged() override;

    std::int32_t getScratchCapacity() const { return scratchCapacity; }

private:
    // UI thread, from the block-size calls only: grows the scratch buffers to frames; if
    // memory is short, keeps the old ones.
    void reserveScratch(std::int32_t frames);
    // Hands the collected events over in a block of zero frames.
    void flushEvents();

    std::unique_ptr<Instrument> instrument;
    std::int32_t scratchCapacity = 0;
    std::unique_ptr<float[]> scratchLeft;
    std::unique_ptr<float[]> scratchRight;
    std::unique_ptr<InstrumentEvent[]> events;
    std::int32_t eventCount = 0;
    // The editor rectangle the host was last given: hosts keep the pointer, and the size
    // follows the editor's zoom level, so each instance has its own.
    EditorRect editorRect{};
};
