// frame/platform/FpuRoundingFenv.cpp: rounding control through <cfenv>. glibc and mingw-w64
// both set the x87 control word and the SSE MXCSR together in fesetround.
#include "frame/FpuRounding.h"

#include <cfenv>

RoundDownScope::RoundDownScope() : previous(std::fegetround()) { std::fesetround(FE_DOWNWARD); }

RoundDownScope::~RoundDownScope() { std::fesetround(previous); }
