// gui/ColourRect.cpp: drawing the rectangle.
#include "gui/ColourRect.h"

#include "gui/Drawing.h"

ColourRect::ColourRect(const Rect& bounds_, const Colour& colour_, uint8_t alpha_)
    : View(bounds_, false),
      colour(colour_),
      alpha(alpha_) {}

void ColourRect::draw(Surface& surface) {
    // A fully opaque colour is filled directly; lower alpha mixes with the pixels below.
    if (alpha == 255) {
        fillRect(surface, bounds, colour);
    } else {
        blendRect(surface, bounds, colour, alpha);
    }
}
