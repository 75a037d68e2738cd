// gui/TileSurface.cpp: the portable back buffer.
#include "gui/TileSurface.h"

#include <algorithm>
#include <new>

TileSurface::TileSurface(bool withPixels) : wantsPixels(withPixels) {}

uint8_t* TileSurface::getPixels() {
    // The buffer is made on the first call only; later calls return the same pixels, and a tile
    // made without pixels always returns null.
    if (pixels || !wantsPixels) return pixels;
    memory.reset(new (std::nothrow) uint8_t[static_cast<size_t>(kSize) * kStride]);
    // A failed allocation leaves pixels null, so the next call tries again.
    if (!memory) return nullptr;
    pixels = memory.get();
    for (int32_t i = 0; i < kSize * kSize; ++i) {
        uint8_t* p = pixels + i * 4;
        p[0] = 0;    // blue
        p[1] = 255;  // green
        p[2] = 0;    // red
        p[3] = 0;    // alpha
    }
    return pixels;
}

TileSurface::~TileSurface() = default;

void TileSurface::setRect(const Rect& r) {
    // Only the size is clamped; x and y are kept as given.
    rect = Rect(r.x, r.y, std::clamp(r.width, 0, kSize), std::clamp(r.height, 0, kSize));
}
