// gui/TileSurface.h: the 128 x 128 back buffer the view tree paints each tile into.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/Surface.h"

// The tile stands for whatever window rectangle it was last placed over; its first pixel is
// always that rectangle's origin. The buffer is never cleared between tiles: at creation every
// pixel is pure green (blue 0, green 255, red 0, alpha 0) so uncovered areas are easy to spot.
// Every instance's panel has a tile, but most editors are never opened: the buffer is made on
// the first request for the pixels (the first paint), not with the tile.
class TileSurface : public Surface {
public:
    static constexpr int32_t kSize = 128;          // pixels per side
    static constexpr int32_t kStride = kSize * 4;  // 512 bytes per row

    // withPixels false models a platform that could not create the buffer: the tile then
    // reports no pixel memory and all drawing into it does nothing.
    explicit TileSurface(bool withPixels = true);
    ~TileSurface() override;

    // Accepts any rectangle; width and height are clamped to 0..128 so drawing stays in the
    // buffer.
    void setRect(const Rect& r) override;
    Rect getRect() const override { return rect; }
    // Null when the tile was made without pixels, or the buffer could not be allocated.
    uint8_t* getPixels() override;
    int32_t getStride() const override { return stride; }

private:
    bool wantsPixels;           // false: a tile that reports no pixel memory
    uint8_t* pixels = nullptr;  // kSize * kStride bytes, or null until first asked for
    Rect rect;                  // initially (0, 0, 0, 0)
    int32_t stride = kStride;
    std::unique_ptr<uint8_t[]> memory;  // owns the pixels until a native buffer replaces it
};
