// dsp/LiveResamplerTaps.h: the coefficient tables of the live 2x resampler: the decimator from
// the doubled rate to the host rate (one per output channel) and the external input's
// interpolator. The offline filters are designed to follow these.
#pragma once

namespace LiveResamplerTaps {

inline constexpr int kDecimatorCount = 23;
inline constexpr float kDecimator[kDecimatorCount] = {
    0.002209598f,  0.0078314403f,  0.0071068569f, -0.0091839368f, -0.020105133f, 0.0061967252f,
    0.040826395f,  -0.068925031f,  -0.049374063f, 0.17388058f,    0.41613567f,   0.41613567f,
    0.17388058f,   -0.049374063f,  -0.076075442f, 0.0071504135f,  0.040826395f,  0.0061967252f,
    -0.020105133f, -0.0091839368f, 0.0071068569f, 0.0078314403f,  0.002209598f,
};

// Symmetric: the second half mirrors the first.
inline constexpr int kInterpolatorCount = 32;
inline constexpr float kInterpolatorHalf[kInterpolatorCount / 2] = {
    0.0011594621f, 0.0035160235f, 0.0019607269f, -0.0054572034f,   -0.0068869255f, 0.0066482541f,
    0.014984526f,  -0.005582815f, -0.027244311f, -0.000072995135f, 0.045644354f,   0.015151824f,
    -0.077288419f, -0.057415996f, 0.17107649f,   0.42231458f,
};

// Writes the interpolator's kInterpolatorCount taps.
inline void interpolatorTable(float* taps) {
    for (int k = 0; k < kInterpolatorCount / 2; ++k) {
        taps[k] = kInterpolatorHalf[k];
        taps[kInterpolatorCount - 1 - k] = kInterpolatorHalf[k];
    }
}

}  // namespace LiveResamplerTaps
