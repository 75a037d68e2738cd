// gui/Surface.h: a drawing target, 32-bit pixels (blue, green, red, alpha) over a window rectangle.
#pragma once

#include <cstdint>

#include "base/RefCounted.h"
#include "gui/Rect.h"

// The target's first pixel is the window pixel at getRect()'s origin; window pixel (x, y) lies at
// getPixels() + (x - rect.x) * 4 + (y - rect.y) * getStride(). A target without pixel memory
// returns null from getPixels, and every drawing primitive then leaves it alone.
class Surface : public RefCounted {
public:
    ~Surface() override = default;
    // Places the target over a window rectangle; only the tile surface moves, others ignore it.
    virtual void setRect(const Rect& rect) = 0;
    virtual Rect getRect() const = 0;
    virtual uint8_t* getPixels() = 0;
    virtual int32_t getStride() const = 0;
};
