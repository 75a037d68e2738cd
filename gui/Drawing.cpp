// gui/Drawing.cpp: the drawing primitives on 32-bit pixel memory.
#include "gui/Drawing.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "gui/Bitmap.h"
#include "gui/Surface.h"

namespace {
// Window pixel (x, y) of a target whose rectangle is `area`; (x, y) must lie inside it.
uint8_t* pixelAt(uint8_t* pixels, int32_t stride, const Rect& area, int32_t x, int32_t y) {
    return pixels + static_cast<ptrdiff_t>(x - area.x) * 4 + static_cast<ptrdiff_t>(y - area.y) * stride;
}

void blendPixel(uint8_t* p, const Colour& c, int32_t weight) {
    p[0] = blendChannel(p[0], c.blue, weight);
    p[1] = blendChannel(p[1], c.green, weight);
    p[2] = blendChannel(p[2], c.red, weight);
}

// Lines farther out than this lie beyond any window; refusing them keeps the integer
// conversions defined and the loop short.
constexpr double kLineLimit = 1 << 20;
}  // namespace

void drawBitmap(const Bitmap& bitmap, Surface& target, int32_t sourceX, int32_t sourceY, int32_t destX, int32_t destY,
                int32_t width, int32_t height) {
    uint8_t* pixels = target.getPixels();
    if (!pixels) return;
    const Rect area = target.getRect();
    // The bitmap itself, placed where the requested part lands, bounds the copy as well.
    const Rect placed(destX - sourceX, destY - sourceY, bitmap.width, bitmap.height);
    const Rect c = Rect(destX, destY, width, height).intersection(area).intersection(placed);
    if (c.isEmpty()) return;

    const int32_t stride = target.getStride();
    const int32_t srcX0 = c.x - placed.x;
    for (int32_t y = c.y; y < c.bottom(); ++y) {
        uint8_t* out = pixelAt(pixels, stride, area, c.x, y);
        const uint8_t* in = bitmap.pixels.get() + static_cast<ptrdiff_t>(y - placed.y) * bitmap.stride +
                            static_cast<ptrdiff_t>(srcX0) * bitmap.bytesPerPixel;
        switch (bitmap.bitDepth) {
            case 24:
                // Opaque: the stored (b, g, r, 0) go over as they are, alpha byte included.
                std::memmove(out, in, static_cast<size_t>(c.width) * 4);
                break;
            case 32:
                for (int32_t i = 0; i < c.width; ++i, in += 4, out += 4) {
                    const int32_t a = in[3];
                    out[0] = blendChannel(out[0], in[0], a);
                    out[1] = blendChannel(out[1], in[1], a);
                    out[2] = blendChannel(out[2], in[2], a);
                }
                break;
            default:
                for (int32_t i = 0; i < c.width; ++i, ++in, out += 4) {
                    const uint8_t* entry = bitmap.palette.get() + *in * 4;
                    out[0] = entry[0];
                    out[1] = entry[1];
                    out[2] = entry[2];
                }
                break;
        }
    }
}

void fillRect(Surface& target, const Rect& rect, const Colour& colour) {
    uint8_t* pixels = target.getPixels();
    if (!pixels) return;
    const Rect area = target.getRect();
    const Rect c = rect.intersection(area);
    if (c.isEmpty()) return;
    const int32_t stride = target.getStride();
    for (int32_t y = c.y; y < c.bottom(); ++y) {
        uint8_t* out = pixelAt(pixels, stride, area, c.x, y);
        for (int32_t i = 0; i < c.width; ++i, out += 4) {
            out[0] = colour.blue;
            out[1] = colour.green;
            out[2] = colour.red;
            out[3] = 255;
        }
    }
}

void blendRect(Surface& target, const Rect& rect, const Colour& colour, int32_t alpha) {
    uint8_t* pixels = target.getPixels();
    if (!pixels) return;
    const Rect area = target.getRect();
    const Rect c = rect.intersection(area);
    if (c.isEmpty()) return;
    const int32_t stride = target.getStride();
    for (int32_t y = c.y; y < c.bottom(); ++y) {
        uint8_t* out = pixelAt(pixels, stride, area, c.x, y);
        for (int32_t i = 0; i < c.width; ++i, out += 4) blendPixel(out, colour, alpha);
    }
}

void drawLine(Surface& target, float x0f, float y0f, float x1f, float y1f, const Colour& colour) {
    uint8_t* pixels = target.getPixels();
    if (!pixels) return;
    double x0 = x0f, y0 = y0f, x1 = x1f, y1 = y1f;
    for (double v : {x0, y0, x1, y1}) {
        if (!(std::fabs(v) < kLineLimit)) return;  // also catches NaN
    }
    const Rect area = target.getRect();
    const int32_t stride = target.getStride();
    auto plot = [&](int32_t x, int32_t y, int32_t weight) {
        if (area.contains(x, y)) blendPixel(pixelAt(pixels, stride, area, x, y), colour, weight);
    };

    // Walks the major axis one pixel at a time and splits each step's ink between the two
    // pixels straddling the exact position on the minor axis. The minor position is floored
    // (not truncated) so a coordinate left of or above 0 still splits into weights 0..255.
    // `minor` and `major` name the axes; `steep` says whether major is y.
    const double dx = x1 - x0, dy = y1 - y0;
    const bool steep = std::fabs(dy) > std::fabs(dx);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // A zero-length line has no slope; it is drawn as a flat two-pixel dot.
    const double g = x1 != x0 ? (y1 - y0) / (x1 - x0) : 0.0;
    const int32_t start = static_cast<int32_t>(std::trunc(x0 + 0.5));
    int32_t end = static_cast<int32_t>(std::trunc(x1 + 0.5));
    if (start == end) end = start + 1;
    double minor = y0 + g * (start - x0);
    for (int32_t major = start; major <= end; ++major, minor += g) {
        const double whole = std::floor(minor);
        const int32_t mi = static_cast<int32_t>(whole);
        const double f = minor - whole;
        const int32_t near = static_cast<int32_t>((1.0 - f) * 255.0);
        const int32_t far = static_cast<int32_t>(f * 255.0);
        if (steep) {
            plot(mi, major, near);
            plot(mi + 1, major, far);
        } else {
            plot(major, mi, near);
            plot(major, mi + 1, far);
        }
    }
}
