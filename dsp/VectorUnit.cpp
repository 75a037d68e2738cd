// dsp/VectorUnit.cpp: run-time detection of the vector instruction sets.
#include "dsp/VectorUnit.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

using VectorUnit::Level;

// Checks run from the widest set down, so the first match is the highest usable level. AVX-512
// counts only if VL is present as well.
Level fromProcessor() {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
    __builtin_cpu_init();
    // libgcc also checks that the operating system saves the wider registers.
    // AVX-512 with its eight-lane forms (VL), which the eight-lane kernels use there.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) return VectorUnit::kAvx512;
    if (__builtin_cpu_supports("avx2")) return VectorUnit::kAvx2;
#if defined(__x86_64__) || defined(_M_X64)
    return VectorUnit::kSse2;  // every x86-64 processor has SSE2
#else
    // 32-bit x86 may lack SSE2, so it is checked here.
    return __builtin_cpu_supports("sse2") ? VectorUnit::kSse2 : VectorUnit::kScalar;
#endif
#else
    return VectorUnit::kScalar;
#endif
}

// The environment variable can only lower the level. Unknown text, or a level above the
// processor's, leaves it unchanged, so "sse2" on an AVX2 machine gives kSse2.
Level detect() {
    Level l = fromProcessor();
    Level cap;
    const char* text = std::getenv("QUORVELAN_SIMD");
    if (text && VectorUnit::parse(text, cap) && cap < l) l = cap;
    return l;
}

// The cap starts at the highest level, so until limit is called, level() equals detected().
std::atomic<int> capLevel{VectorUnit::kAvx512};

}  // namespace

namespace VectorUnit {

// Detection and the environment read happen once, on the first call.
Level detected() {
    static const Level present = detect();
    return present;
}

// The result is the lower of the detected level and the current cap.
Level level() {
    const Level d = detected();
    const int cap = capLevel.load(std::memory_order_relaxed);
    return cap < d ? static_cast<Level>(cap) : d;
}

bool available() {
    return level() >= kSse2;
}

void limit(Level cap) {
    capLevel.store(cap, std::memory_order_relaxed);
}

void allow(bool a) {
    // allow(false) forces the scalar path, and allow(true) lifts the cap back to whatever was
    // detected.
    limit(a ? kAvx512 : kScalar);
}

// Float lanes per register at each level; kScalar gives 1.
int lanes(Level l) {
    switch (l) {
        case kSse2: return 4;
        case kAvx2: return 8;
        case kAvx512: return 16;
        default: return 1;
    }
}

const char* name(Level l) {
    switch (l) {
        case kSse2: return "sse2";
        case kAvx2: return "avx2";
        case kAvx512: return "avx512";
        default: return "scalar";
    }
}

// Accepts only the exact names that name() returns. On no match, out is left untouched and the
// result is false.
bool parse(const char* text, Level& out) {
    for (Level l : {kScalar, kSse2, kAvx2, kAvx512}) {
        if (std::strcmp(text, name(l)) == 0) {
            out = l;
            return true;
        }
    }
    return false;
}

}  // namespace VectorUnit
