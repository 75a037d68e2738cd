// engine/BlockCoefficient.h: the per-control-block step of a one-pole approach (envelopes,
// glide, bend), shared by the voices and the state they share.
#pragma once

#include <cmath>

namespace BlockCoefficient {

constexpr int kControlBlock = 32;  // doubled-rate samples per control block

// 1 - exp(-1 / (time in control blocks)): the share of the remaining distance a one-pole
// approach covers per block. In double: at 10 s a float 1 - exp would keep only 3 digits.
inline float forBlocks(double blocks) {
    return blocks > 0.0 ? static_cast<float>(-std::expm1(-1.0 / blocks)) : 1.0f;
}

inline float forTime(float rateHz, float seconds) {
    return forBlocks(static_cast<double>(rateHz) * seconds / kControlBlock);
}

}  // namespace BlockCoefficient
