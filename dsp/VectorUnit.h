// dsp/VectorUnit.h: whether the processor has a four-lane single-precision vector unit (SSE2).
// Detected once; paired voice rendering and the vector kernels are chosen from it.
#pragma once

namespace VectorUnit {

// True when the vector paths may be used. Detected on first call; any thread.
bool available();

// Tests force the scalar paths (false) or restore detection (true). Not for the audio thread.
void allow(bool allowed);

}  // namespace VectorUnit
