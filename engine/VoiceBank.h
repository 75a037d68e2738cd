// engine/VoiceBank.h: renders the sounding voices of one control block together, through the
// same steps as a voice on its own (Voice::renderBlock). Each voice runs its control update and
// its sources (oscillators, noise, ring, external input, mixer) into its own buffer; then the
// routing's filters and shaper run across all of them at once, one voice per lane of the widest
// vector unit the processor offers, and the amplifiers run in the same lanes. All voices share
// one parameter set, so mode, warmth, routing and shaper are the same in every lane.
#pragma once

#include "dsp/LaneKernels.h"
#include "dsp/VectorUnit.h"
#include "engine/Voice.h"

class VoiceBank {
public:
    // Construction thread: takes VectorUnit::level() as it stands.
    VoiceBank();
    explicit VoiceBank(VectorUnit::Level level);

    // Audio thread. Renders voices[0..count) for one block of n samples into outs[j] (n is
    // limited to Voice::kMaxBlock); groups of up to LaneKernels::kMaxLanes voices share a pass.
    // A voice whose parameter set differs from the first one's, a lone voice (unless its
    // filters step together, see stepsFiltersTogether) and every voice without a vector unit
    // take the voice's own (reference) path.
    void render(Voice* const* voices, int count, float* const* outs, int n, const float* ext) noexcept;

    VectorUnit::Level level() const { return isa; }

    // The instruction set (at most `level`) and the vectors stepped together for a group of
    // `voices` voices; oneFilter: exactly one of the two filters is on.
    struct Plan {
        VectorUnit::Level level;
        int vectors;
    };
    static Plan planFor(VectorUnit::Level level, int voices, bool oneFilter = false);
    // Both filters on in the order A->S->B: the lanes step them together, so even a lone voice
    // renders faster there than on its own path.
    static bool stepsFiltersTogether(const VoiceParams& p);

private:
    void renderGroup(Voice* const* voices, int count, float* const* outs, int n, const float* ext) noexcept;
    // The voices' mixed sources into the rows of data (stride a multiple of 4).
    void interleave(Voice* const* voices, int count, int stride, int n) noexcept;

    VectorUnit::Level isa;
    alignas(64) float data[Voice::kMaxBlock * LaneKernels::kMaxLanes] = {};
    alignas(64) float work[Voice::kMaxBlock * LaneKernels::kMaxLanes] = {};
};
