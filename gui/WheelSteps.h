// gui/WheelSteps.h: turns wheel deltas into whole notches; fine-grained wheels send less than a
// notch per event, and the remainder is kept until it adds up.
#pragma once

#include <cstdint>

#include "gui/WheelEvent.h"

// Returns +1 or -1 when the accumulated movement reached a notch (and starts over), else 0.
inline int wheelNotch(int32_t& accumulator, const WheelEvent& event) {
    // Saturate instead of overflowing when a wheel reports no notch size.
    const int64_t sum = static_cast<int64_t>(accumulator) + event.delta;
    accumulator = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
    if (accumulator >= event.deltaPerNotch) {
        accumulator = 0;
        return 1;
    }
    if (accumulator <= -event.deltaPerNotch) {
        accumulator = 0;
        return -1;
    }
    return 0;
}
