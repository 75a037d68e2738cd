// gui/MouseEvent.h: a pointer event in window coordinates, as the window hands it to the view tree.
#pragma once

#include <cstdint>

struct MouseEvent {
    // flags bits; bits 6 and 7 stay zero.
    static constexpr uint8_t kLeft = 1u << 0;
    static constexpr uint8_t kMiddle = 1u << 1;
    static constexpr uint8_t kRight = 1u << 2;
    static constexpr uint8_t kShift = 1u << 3;
    static constexpr uint8_t kControl = 1u << 4;
    static constexpr uint8_t kAlt = 1u << 5;

    int32_t x = 0;
    int32_t y = 0;
    uint8_t flags = 0;

    bool shift() const { return (flags & kShift) != 0; }
    bool control() const { return (flags & kControl) != 0; }
    bool alt() const { return (flags & kAlt) != 0; }
};
