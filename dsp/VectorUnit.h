// dsp/VectorUnit.h: which vector instruction sets the processor offers the signal kernels.
// Detected once; the voice bank's lane width and the four-lane kernels are chosen from it.
// The environment variable QUORVELAN_SIMD (scalar, sse2, avx2, avx512) caps the detected level,
// so every path can be run on a processor that has the widest one.
#pragma once

namespace VectorUnit {

// Ordered: each level includes the ones below it.
enum Level : int {
    kScalar = 0,  // no vector unit: the scalar reference paths
    kSse2 = 1,    // 4 single-precision lanes
    kAvx2 = 2,    // 8 lanes
    kAvx512 = 3,  // 16 lanes (AVX-512F and VL)
};

// The level the kernels use now: the processor's, capped by QUORVELAN_SIMD and by limit().
// Detected on first call; any thread.
Level level();
// What the processor (and operating system) offers, capped by QUORVELAN_SIMD only.
Level detected();
// True when the four-lane vector paths may be used (level() >= kSse2).
bool available();

// Tests and benchmarks cap the level (kAvx512 restores detection). Not for the audio thread.
void limit(Level cap);
// Shorthand: false caps at kScalar, true restores detection.
void allow(bool allowed);

// Lanes of one vector at a level (1 for kScalar), and its name ("scalar", "sse2", ...).
int lanes(Level l);
const char* name(Level l);
// The level named by text (the QUORVELAN_SIMD spellings); false when unknown.
bool parse(const char* text, Level& out);

}  // namespace VectorUnit
