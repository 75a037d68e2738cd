// gui/LineView.cpp: drawing the line.
#include "gui/LineView.h"

#include "gui/Drawing.h"

LineView::LineView(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Colour& colour_, int32_t style_)
    : View(Rect(x0, y0, x1 - x0, y1 - y0), false),
      colour(colour_),
      style(style_) {}

void LineView::draw(Surface& surface) {
    // Any style other than kAntiAliased returns before drawing.
    if (style != kAntiAliased) return;
    drawLine(surface, static_cast<float>(bounds.x), static_cast<float>(bounds.y),
             static_cast<float>(bounds.x + bounds.width), static_cast<float>(bounds.y + bounds.height), colour);
}
