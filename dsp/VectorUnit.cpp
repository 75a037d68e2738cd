// dsp/VectorUnit.cpp: run-time detection of the vector unit.
#include "dsp/VectorUnit.h"

#include <atomic>

namespace {

bool detect() {
#if defined(__x86_64__) || defined(_M_X64)
    return true;  // every x86-64 processor has SSE2
#elif defined(__i386__) || defined(_M_IX86)
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

std::atomic<bool> allowed{true};

}  // namespace

namespace VectorUnit {

bool available() {
    static const bool present = detect();
    return present && allowed.load(std::memory_order_relaxed);
}

void allow(bool a) { allowed.store(a, std::memory_order_relaxed); }

}  // namespace VectorUnit
