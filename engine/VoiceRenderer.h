// engine/VoiceRenderer.h: what both renderers share: the block frame that steps through a host
// block in 32-sample control blocks at the doubled rate, takes the queued events on time, and
// mixes the sounding voices into two accumulation buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/AbstractVoice.h"
#include "engine/EngineEventSource.h"
#include "engine/VoicePass.h"

class VoiceRenderer {
public:
    static constexpr int kControlBlock = 32;  // doubled-rate samples per control block
    static constexpr int kMaxVoices = 12;
    static constexpr int kInitialPassFrames = 1200;  // host frames per pass until told otherwise

    // voices: totalVoices pointers (not owned), all valid for the renderer's life.
    // accumulationSize: the most doubled-rate samples an accumulation buffer may grow to. The
    // buffers start sized for passes of kInitialPassFrames and grow through reservePass.
    // pass: how each control block's voices render (not owned; nullptr: each on its own).
    VoiceRenderer(int hostRate, int factor, AbstractVoice* const* voices, int totalVoices, int accumulationSize,
                  VoicePass* pass);
    virtual ~VoiceRenderer() = default;
    VoiceRenderer(const VoiceRenderer&) = delete;
    VoiceRenderer& operator=(const VoiceRenderer&) = delete;

    // Audio thread. Writes factor x count samples to dstL and dstR (count >= 0; a negative count
    // does nothing) and applies the events of the block, each at the first control block that
    // starts after its frame offset. extIn, when not null, holds the external input at the
    // doubled rate: factor x count + 32 samples, the first 32 being the carry of the previous
    // block. frameBase and lastPiece let the caller render one host block in pieces: event
    // offsets count from the host block's start, frameBase is the piece's first frame in it,
    // and only the last piece takes the events still pending at its end.
    void renderVoices(EngineEventSource& events, float* dstL, float* dstR, const float* extIn, int count,
                      int frameBase = 0, bool lastPiece = true);

    virtual void setVoiceCount(int n) = 0;
    virtual void clearControllers() = 0;

    int activeVoices() const { return activeCount; }
    int pendingSamples() const { return leftover; }
    // Host frames one pass of the frame takes with the buffers as they are; longer calls are
    // split into passes with the same result.
    int maxFramesPerPass() const { return (static_cast<int>(accL.size()) - kControlBlock) / factor; }
    // The most host frames a pass can be given room for.
    int passLimit() const { return (accumulationSize - kControlBlock) / factor; }
    // Not concurrently with renderVoices (allocates): room for passes of `frames` host frames,
    // up to passLimit. Never shrinks.
    void reservePass(int frames);

protected:
    // One event out of the source.
    virtual void applyEvent(const EngineEvent& event) = 0;
    // After each batch of events taken at one point of the block.
    virtual void endOfBatch() {}

    // Bend value -8192..8191 to -1..1, with 8191 taken as full bend up.
    static float scaleBend(std::int32_t value);
    // Controller value 0..127 to 0..1.
    static float scaleController(std::int32_t value);
    // Pitch bend, channel pressure and the mod wheel go to every voice, sounding or not, so a
    // voice taken later starts from the current value. Returns false for any other event.
    bool sendChannelController(const EngineEvent& event);

    AbstractVoice* voice(int index) const { return voices[static_cast<std::size_t>(index)]; }

    int hostRate;
    int factor;
    int totalVoices;
    int activeCount;

private:
    void renderPass(EngineEventSource& events, float* dstL, float* dstR, const float* extIn, int count, int frameBase,
                    bool lastPiece);
    // Takes every event whose frame offset (relative to frameBase) is below limit.
    void drainEvents(EngineEventSource& events, std::int32_t limit, int frameBase);
    // One control block of the active voices: the free ones tick, the sounding ones render
    // through the pass and are mixed into the accumulation buffers at pos.
    void renderControlBlock(int pos, const float* ext);
    void addVoice(const AbstractVoice& v, const float* samples, int pos);

    std::vector<AbstractVoice*> voices;
    int accumulationSize;
    std::vector<float> accL, accR;
    int leftover = 0;      // samples rendered ahead, waiting at the start of accL/accR
    VoicePass separately;  // the pass when none is given
    VoicePass* pass;
    alignas(64) float scratch[kMaxVoices][kControlBlock] = {};
};
