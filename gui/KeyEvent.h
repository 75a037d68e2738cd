// gui/KeyEvent.h: a key press or release; keyCode is a Windows virtual-key code on every platform.
#pragma once

#include <cstdint>

struct KeyEvent {
    // modifiers bits, shared with WheelEvent.
    static constexpr uint8_t kShift = 1u << 0;
    static constexpr uint8_t kControl = 1u << 1;
    static constexpr uint8_t kAlt = 1u << 2;

    // The virtual-key codes the toolkit reacts to.
    static constexpr int32_t kTab = 0x09;
    static constexpr int32_t kReturn = 0x0D;
    static constexpr int32_t kSpace = 0x20;
    static constexpr int32_t kPageUp = 0x21;
    static constexpr int32_t kPageDown = 0x22;
    static constexpr int32_t kEnd = 0x23;
    static constexpr int32_t kHome = 0x24;
    static constexpr int32_t kLeft = 0x25;
    static constexpr int32_t kUp = 0x26;
    static constexpr int32_t kRight = 0x27;
    static constexpr int32_t kDown = 0x28;

    uint8_t modifiers = 0;
    int32_t keyCode = 0;
    bool handled = false;  // set by the view that used the key, so the window swallows it

    bool shift() const { return (modifiers & kShift) != 0; }
    bool control() const { return (modifiers & kControl) != 0; }
    bool alt() const { return (modifiers & kAlt) != 0; }
};
