// gui/WheelEvent.h: a wheel turn; fine-grained wheels send deltas smaller than one notch.
#pragma once

#include <cstdint>

struct WheelEvent {
    // modifiers bits, the same as KeyEvent's.
    static constexpr uint8_t kShift = 1u << 0;
    static constexpr uint8_t kControl = 1u << 1;
    static constexpr uint8_t kAlt = 1u << 2;

    uint8_t modifiers = 0;
    int32_t delta = 0;            // signed; positive turns away from the user
    int32_t deltaPerNotch = 120;  // one click of an ordinary wheel
    bool handled = false;

    bool shift() const { return (modifiers & kShift) != 0; }
    bool control() const { return (modifiers & kControl) != 0; }
};
