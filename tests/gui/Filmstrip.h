// tests/gui/Filmstrip.h: filmstrips whose frames can be told apart by one pixel.
#pragma once

#include <cstdint>

#include "gui/Bitmap.h"

// A 24-bit strip of `frames` frames of w x h; every pixel of frame i has blue = i % 256,
// green = i / 256 + 1 (so an untouched, all-zero target reads as "no frame").
inline Bitmap* makeFilmstrip(int32_t w, int32_t h, int32_t frames) {
    auto* strip = new Bitmap(24, w, h * frames);
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t y = f * h; y < (f + 1) * h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = strip->pixels.get() + (static_cast<size_t>(y) * w + x) * 4;
                p[0] = static_cast<uint8_t>(f % 256);
                p[1] = static_cast<uint8_t>(f / 256 + 1);
            }
    return strip;
}

// The frame index drawn at window pixel (x, y) of a target, or -1 where nothing was drawn.
inline int32_t frameAt(Surface& target, int32_t x, int32_t y) {
    const Rect r = target.getRect();
    const uint8_t* p = target.getPixels() + (x - r.x) * 4 + (y - r.y) * target.getStride();
    return p[1] == 0 ? -1 : (p[1] - 1) * 256 + p[0];
}
