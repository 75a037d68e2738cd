// engine/RoundingScope.h: the rounding modes the engine computes its sound in.
//
// The instrument's sound is defined, and its renders are pinned sample for sample, with every
// float operation of a render rounding toward negative infinity. Under round-to-nearest nearly
// every block gives other samples in the last bits, measured block by block: the ladder filters
// (all modes, clean and warm), the shaper's curves, the oscillators (the band-limited edges:
// a pulse edge moved by up to 0.006), the noise, the LFOs (all waves but the two squares), the
// envelopes, the chorus, the DC blockers and both resamplers (live and offline). The filters,
// envelopes, chorus and DC blockers feed their output back, so a difference, once made, stays.
// The set-up work (the offline filters' design, the rate-dependent coefficients) was always
// done in the host's default mode, round-to-nearest, and its results differ under round-down.
//
// So the engine sets the mode itself, kRender around each render and kSetUp around the set-up
// calls that compute coefficients, and restores the caller's mode afterwards: its results do not
// depend on the thread or host that calls it. The project compiles with -frounding-math so the
// compiler neither folds nor moves float arithmetic across a mode change. Table indices that
// must round down use floorToInt, those that must round to nearest TableLookup::roundHalfEven:
// both give the same index in every mode. The denormal flags (flush to zero, denormals are zero)
// are left as the caller has them: neither the engine nor the plug-in frame ever set them.
#pragma once

#include <cfenv>

// Sets a rounding mode for the scope's lifetime, then restores the mode found on entry. On x86
// both the SSE unit (MXCSR) and the x87 unit are set, since compiled code and the maths library
// may use either. Cheap enough for once per block.
class RoundingScope {
public:
    static constexpr int kRender = FE_DOWNWARD;
    static constexpr int kSetUp = FE_TONEAREST;

    explicit RoundingScope(int mode) noexcept;
    RoundingScope(const RoundingScope&) = delete;
    RoundingScope& operator=(const RoundingScope&) = delete;
    ~RoundingScope();

private:
    int previous;
};
