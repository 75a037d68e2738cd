// gui/Rect.h: an axis-aligned rectangle in window pixels (origin top-left, y downwards).
#pragma once

#include <cstdint>

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    Rect() = default;
    Rect(int32_t x_, int32_t y_, int32_t width_, int32_t height_) : x(x_), y(y_), width(width_), height(height_) {}

    int32_t right() const { return x + width; }    // first column past the rectangle
    int32_t bottom() const { return y + height; }  // first row past the rectangle
    bool isEmpty() const { return width <= 0 || height <= 0; }

    // Half-open: the right and bottom edges are outside.
    bool contains(int32_t px, int32_t py) const { return px >= x && px < x + width && py >= y && py < y + height; }

    // The overlap; an empty overlap comes back as (0, 0, 0, 0) so callers can test one field.
    Rect intersection(const Rect& other) const;
    // The smallest rectangle holding both. An empty operand counts as a point at its origin,
    // which is how the layer grows its bounds from (0, 0, 0, 0).
    Rect unionWith(const Rect& other) const;

    bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};
