// engine/RoundDownScope.h: the rounding mode the engine's sound is rendered in.
//
// The instrument's sound was tuned, and its renders are pinned sample for sample, with every
// float operation rounding toward negative infinity. Round-to-nearest gives a different sound in
// the last bits, and the differences feed back through the recursive blocks: WHICH_BLOCKS.
// So the engine sets the mode itself around each render, whatever thread or host calls it, and
// the project compiles with -frounding-math so the compiler neither folds nor moves float
// arithmetic across the mode change. Table indices that must round down use floorToInt, the
// ones that must round to nearest TableLookup::roundHalfEven: both are independent of the mode.
#pragma once

// Sets rounding toward negative infinity for the scope's lifetime, then restores the mode
// found on entry. On x86 both the SSE unit (MXCSR) and the x87 unit are set, since compiled
// code and the maths library may use either. Audio thread; cheap enough for once per block.
class RoundDownScope {
public:
    RoundDownScope() noexcept;
    RoundDownScope(const RoundDownScope&) = delete;
    RoundDownScope& operator=(const RoundDownScope&) = delete;
    ~RoundDownScope();

private:
    int previous;
};
