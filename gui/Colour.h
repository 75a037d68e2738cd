// gui/Colour.h: an opaque RGB colour and the toolkit's named colours.
#pragma once

#include <cstdint>

struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    constexpr Colour() = default;
    constexpr Colour(uint8_t r, uint8_t g, uint8_t b) : red(r), green(g), blue(b) {}

    constexpr bool operator==(const Colour& o) const { return red == o.red && green == o.green && blue == o.blue; }
    constexpr bool operator!=(const Colour& o) const { return !(*this == o); }
};

// The named colours controls and panels pick from.
namespace colours {
inline constexpr Colour black{0, 0, 0};
inline constexpr Colour white{255, 255, 255};
inline constexpr Colour red{255, 0, 0};
inline constexpr Colour green{0, 255, 0};
inline constexpr Colour blue{0, 0, 255};
inline constexpr Colour magenta{255, 0, 255};
inline constexpr Colour yellow{255, 255, 0};
inline constexpr Colour cyan{0, 255, 255};
inline constexpr Colour orange{255, 127, 0};
}  // namespace colours
