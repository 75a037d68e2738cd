// gui/Zoom.h: the editor's zoom levels and the arithmetic that takes the panel's 100 % layout
// to window pixels at a level.
#pragma once

#include <cstdint>

// A level is a whole percentage; every length of the 100 % layout is multiplied by it and
// rounded to the nearest pixel (halves away from zero), so a layout position and a length both
// land on the same pixels as the artwork drawn or resampled for that level.
class Zoom {
public:
    static constexpr int32_t kLevels[] = {100, 125, 150, 175, 200, 250, 300};
    static constexpr int kLevelCount = 7;
    static constexpr int32_t kDefault = 100;

    static bool isLevel(int32_t percent);
    // Index of a level in kLevels, or -1.
    static int levelIndex(int32_t percent);
    // The level nearest a scale factor (1.0 is 100 %; 1.4 gives 150, 1.3 gives 125). A factor
    // that is not finite, not positive or absurd (above 8) gives kDefault.
    static int32_t levelFor(double factor);
    // v at the level, to the nearest pixel.
    static int32_t scale(int32_t v, int32_t percent) {
        const int64_t p = static_cast<int64_t>(v) * percent;
        return static_cast<int32_t>(p >= 0 ? (p + 50) / 100 : -((-p + 50) / 100));
    }
};
