// engine/FloorToInt.h: float-to-int conversion that rounds down whatever the FPU rounding mode.
// The engine's table lookups rely on rounding down; a plain cast truncates toward zero and
// lrint follows the current mode, so neither may be used where the floor is meant.
#pragma once

#include <cmath>

// value within the int range.
inline int floorToInt(float value) noexcept {
    return static_cast<int>(std::floor(value));
}
inline int floorToInt(double value) noexcept {
    return static_cast<int>(std::floor(value));
}
