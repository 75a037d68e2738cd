// engine/RoundingScope.cpp: rounding control through <cfenv>. glibc and mingw-w64 both set the
// x87 control word and the SSE MXCSR together in fesetround, so no platform code is needed.
#include "engine/RoundingScope.h"

RoundingScope::RoundingScope(int mode) noexcept : previous(std::fegetround()) {
    std::fesetround(mode);
}

RoundingScope::~RoundingScope() {
    std::fesetround(previous);
}
