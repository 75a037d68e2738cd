// engine/RoundDownScope.cpp: rounding control through <cfenv>. glibc and mingw-w64 both set the
// x87 control word and the SSE MXCSR together in fesetround, so no platform code is needed.
#include "engine/RoundDownScope.h"

#include <cfenv>

RoundDownScope::RoundDownScope() noexcept : previous(std::fegetround()) { std::fesetround(FE_DOWNWARD); }

RoundDownScope::~RoundDownScope() { std::fesetround(previous); }
