// gui/LineView.h: a straight anti-aliased line between two points, for panel decoration.
#pragma once

#include <cstdint>

#include "gui/Colour.h"
#include "gui/View.h"

class LineView : public View {
public:
    static constexpr int32_t kAntiAliased = 2;  // the one style that draws

    // Bounds are (x0, y0, x1 - x0, y1 - y0): width or height may be 0 or negative, as the
    // line may run in any direction. Styles other than kAntiAliased draw nothing.
    LineView(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Colour& colour, int32_t style);

    void draw(Surface& surface) override;

private:
    Colour colour;
    int32_t style;
};
