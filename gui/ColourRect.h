// gui/ColourRect.h: a plain rectangle of one colour, opaque or translucent.
#pragma once

#include <cstdint>

#include "gui/Colour.h"
#include "gui/View.h"

class ColourRect : public View {
public:
    // alpha 255 fills opaquely; anything less blends over what lies below.
    ColourRect(const Rect& bounds, const Colour& colour, uint8_t alpha = 255);

    void draw(Surface& surface) override;

private:
    Colour colour;
    uint8_t alpha;
};
