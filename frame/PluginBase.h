// frame/PluginBase.h: the instrument core every format adapter drives: parameters, programs and
// the bank chunk, event intake into the engine's queue, identity, and the render wrapper (lock,
// block gate). A concrete instrument adds the block render and its editor.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ProjectVersion.h"
#include "base/EditorPort.h"
#include "frame/EventQueue.h"
#include "frame/Instrument.h"
#include "frame/NoteTracker.h"

class EditorPort;
class InstrumentHost;
class ParameterSet;

class PluginBase : public Instrument {
public:
    static constexpr int kEffectNameSize = 35;
    static constexpr int kProgramNameSize = 32;
    static constexpr std::int32_t kProgramReadLimit = 4096;  // bytes setProgram lets a blob span

    // host may be null (nobody to tell); it outlives the instrument.
    PluginBase(InstrumentHost* host, std::int32_t programCount, std::int32_t parameterCount);
    ~PluginBase() override;

    // Audio thread, lock held, in the caller's floating-point environment (the engine sets the
    // rounding its sound needs itself). Replaces frames > 0 frames of both outputs; inputs (or
    // either channel) may be null.
    virtual void renderBlock(const float* const* inputs, float* const* outputs, std::int32_t frames) {}
    // Once, from the concrete constructor: fills every program slot from the set's current
    // state ("Init n") and selects program 0. set stays owned by the caller.
    virtual void initFrame(ParameterSet* set, bool stereo, const char* name, const char* bankMagic,
                           const char* programMagic, std::int32_t initialDelay);

    // ---- Instrument ----
    const InstrumentInfo& info() const override { return identity; }

    std::int32_t parameterCount() const override;
    bool parameterInfo(std::int32_t index, ParameterInfo& info) const override;
    float getParameter(std::int32_t index) const override;
    void setParameter(std::int32_t index, float value) override;
    bool parameterText(std::int32_t index, float normalized, char* text, std::int32_t size) const override;
    bool parameterValue(std::int32_t index, const char* text, float& normalized) const override;

    std::int32_t programCount() const override { return static_cast<std::int32_t>(programSlots.size()); }
    // Under the lock: a MIDI program change may be switching programs on the audio thread.
    std::int32_t getProgram() override;
    // Takes the parameter lock (it also runs on the audio thread for MIDI program change).
    void setProgram(std::int32_t program) override;
    void getProgramName(char* text, std::int32_t size) override;
    void setProgramName(const char* name) override;
    bool getProgramNameIndexed(std::int32_t program, char* text, std::int32_t size) override;

    std::int32_t getState(const std::uint8_t** data, StateScope scope) override;
    void setState(const std::uint8_t* data, std::int32_t size, StateScope scope) override;
    // Lock held by the caller or not needed (construction). Reads only [data, data + size).
    void readBankChunk(const std::uint8_t* data, std::int64_t size);

    void setSampleRate(double rateHz) override { sampleRateHz = rateHz; }
    void setMaxBlockSize(std::int32_t maxFrames) override { maxBlockFrames = maxFrames; }
    // The block gate opens at the first activate and stays open: VST 2 hosts render between
    // suspend and resume too, and have always been served.
    void activate() override;
    void deactivate() override { active.store(false, std::memory_order_relaxed); }
    bool isActive() const override { return active.load(std::memory_order_relaxed); }

    void process(ProcessBlock& block) override;

    std::int32_t latency() const override { return latencyFrames.load(std::memory_order_relaxed); }
    RenderQuality renderQuality() const override { return RenderQuality::Live; }
    bool setRenderQuality(RenderQuality quality) override { return quality == RenderQuality::Live; }

    bool hasEditor() const override { return editorPort != nullptr; }
    bool getEditorSize(std::int32_t& width, std::int32_t& height) override;
    bool openEditor(void* parent) override;
    void closeEditor() override;
    void editorIdle() override;
    // The host's scale for plug-in windows: the editor shows at the nearest zoom level.
    bool setEditorScale(double scale) override;

    // ---- The core's own ----
    ParameterSet* getParameterSet() const { return parameterSet; }
    EventQueue& getEventQueue() { return eventQueue; }
    InstrumentHost* getHost() const { return host; }
    bool isBlockGateClosed() const { return blockGate.load(std::memory_order_relaxed); }
    double getSampleRate() const { return sampleRateHz; }
    std::int32_t getMaxBlockSize() const { return maxBlockFrames; }
    const char* programNameAt(std::int32_t index) const;
    // A word the editor keeps in the bank chunk (its zoom level), in a header word older
    // versions write as 0 and never read: their chunks load as "nothing kept", and ours load in
    // them unchanged. 0 means nothing kept. Any thread.
    std::int32_t getEditorState() const { return editorState.load(std::memory_order_relaxed); }
    void setEditorState(std::int32_t word) { editorState.store(word, std::memory_order_relaxed); }

protected:
    // The editor the adapters drive; not owned (null: none). Its resize requests go to the host
    // from now on.
    void setEditor(EditorPort* editor);
    EditorPort* getEditor() const { return editorPort; }
    void setLatency(std::int32_t frames) { latencyFrames.store(frames, std::memory_order_relaxed); }
    // Audio thread, lock held, after a render: whether a voice still sounds the key. A note
    // ends once released and no longer sounding; the default ends it at its release.
    virtual bool isKeySounding(std::int32_t key) const { return false; }

    InstrumentInfo identity;

private:
    bool validParameter(std::int32_t index) const;
    std::int32_t writeBankChunk(std::uint8_t* out) const;
    // Audio thread, lock held: one input event into the queue (or a program or parameter
    // change), its frame already relative to the part about to render.
    void takeEvent(const InstrumentEvent& event, std::int32_t offset);
    // Frames [start, end) of the block, with what is queued.
    // Then reports the notes that ended, at the part's last frame.
    void renderPart(ProcessBlock& block, std::int32_t start, std::int32_t end);

    InstrumentHost* host;
    std::int32_t programCountValue;
    bool stereo = false;
    char effectName[kEffectNameSize] = {};
    ParameterSet* parameterSet = nullptr;
    EditorPort* editorPort = nullptr;
    // The editor's resize requests, passed on to the host.
    class ResizeLink : public EditorHost {
    public:
        explicit ResizeLink(PluginBase& plugin) : owner(plugin) {}
        bool requestEditorResize(std::int32_t width, std::int32_t height) override;

    private:
        PluginBase& owner;
    };
    ResizeLink resizeLink{*this};
    EventQueue eventQueue;
    NoteTracker notes;
    std::unique_ptr<std::uint8_t[]> chunkBuffer;
    // Each slot is as long as the longest blob it has held, and never shorter than one blob of
    // this parameter set, so saving the live state into it (a program change may do so on the
    // audio thread) never allocates. Only a bank entry longer than that grows it.
    std::vector<std::vector<std::uint8_t>> programSlots;
    std::vector<std::int32_t> slotLengths;  // bytes of the blob each slot holds
    std::int32_t slotCapacity = 0;          // the longest blob a slot accepts: four blob sizes
    std::vector<char> programNames;         // programCount entries of kProgramNameSize
    std::int32_t curProgram = 0;
    std::atomic<std::int32_t> editorState{0};
    std::atomic<bool> blockGate{true};
    std::atomic<bool> inProcess{false};
    std::atomic<bool> active{false};
    std::atomic<std::int32_t> latencyFrames{0};
    double sampleRateHz = 44100.0;
    std::int32_t maxBlockFrames = 1024;
    char bankMagic[4] = {};
    char programMagic[4] = {};
};
