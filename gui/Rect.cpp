// gui/Rect.cpp: rectangle overlap and bounding box.
#include "gui/Rect.h"

#include <algorithm>

Rect Rect::intersection(const Rect& other) const {
    const int32_t left = std::max(x, other.x);
    const int32_t top = std::max(y, other.y);
    const int32_t r = std::min(right(), other.right());
    const int32_t b = std::min(bottom(), other.bottom());
    // Touching edges are no overlap: (0, 0, 10, 10) and (10, 0, 5, 5) give r = left = 10, so the
    // result is empty.
    if (r <= left || b <= top) return Rect();
    return Rect(left, top, r - left, b - top);
}

Rect Rect::unionWith(const Rect& other) const {
    const int32_t left = std::min(x, other.x);
    const int32_t top = std::min(y, other.y);
    const int32_t r = std::max(right(), other.right());
    const int32_t b = std::max(bottom(), other.bottom());
    // For example, (0, 0, 0, 0) with (20, 30, 10, 10) gives (0, 0, 30, 40).
    return Rect(left, top, r - left, b - top);
}
