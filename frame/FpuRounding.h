// frame/FpuRounding.h: the rounding mode every rendered block runs in. On x86 both the x87
// unit and the SSE unit are set, since the engine's code may use either.
#pragma once

// Sets rounding toward negative infinity for the scope's lifetime, then restores the mode
// found on entry. Audio thread; cheap enough for once per block.
class RoundDownScope {
public:
    RoundDownScope();
    RoundDownScope(const RoundDownScope&) = delete;
    RoundDownScope& operator=(const RoundDownScope&) = delete;
    ~RoundDownScope();

private:
    int previous;
};
