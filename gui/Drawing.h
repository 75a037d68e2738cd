// gui/Drawing.h: the drawing primitives every view paints with: bitmap copy and blend, rectangle
// fill and blend, anti-aliased line.
#pragma once

#include <cstdint>

#include "gui/Colour.h"
#include "gui/Rect.h"

class Bitmap;
class Surface;

// Each primitive clips once to the target's rectangle (the line clips per pixel) and does nothing
// when the target has no pixel memory. Blends never touch the target's alpha byte.

// One colour channel d moved towards s by weight a (0-255): d + ((s - d) * a) >> 8, with an
// arithmetic shift, so the quotient rounds towards minus infinity and weight 255 stops one short.
inline uint8_t blendChannel(int32_t d, int32_t s, int32_t a) {
    return static_cast<uint8_t>(d + (((s - d) * a) >> 8));
}

// Copies (24-bit), blends by straight alpha (32-bit) or looks up the palette (8-bit) the part of
// `bitmap` that starts at (sourceX, sourceY), width x height pixels, to window position
// (destX, destY) of the target. Only the part that lies inside the bitmap is drawn, so a
// filmstrip frame index past the end draws nothing.
void drawBitmap(const Bitmap& bitmap, Surface& target, int32_t sourceX, int32_t sourceY, int32_t destX, int32_t destY,
                int32_t width, int32_t height);

// Opaque fill: blue, green, red of the colour and alpha 255.
void fillRect(Surface& target, const Rect& rect, const Colour& colour);

// Translucent fill: colour bytes blended towards the colour with weight alpha (0-255).
void blendRect(Surface& target, const Rect& rect, const Colour& colour, int32_t alpha);

// Anti-aliased line between two points, two pixels across the minor axis. Non-finite or
// absurdly distant coordinates (beyond any window) draw nothing.
void drawLine(Surface& target, float x0, float y0, float x1, float y1, const Colour& colour);
