// gui/ValueReadout.cpp: following the source's text and drawing it.
#include "gui/ValueReadout.h"

#include <cmath>

#include "base/TextSource.h"
#include "gui/BitmapFont.h"
#include "gui/Drawing.h"

ValueReadout::ValueReadout(TextSource* source_, BitmapFont* font_, int32_t x, int32_t y, bool showBackground_)
    : View(Rect(x, y, 0, 0), false),
      source(source_),
      font(font_),
      showBackground(showBackground_) {
    if (font) font->addRef();
    listenTo(source);
}

ValueReadout::~ValueReadout() {
    if (font) font->release();
}

void ValueReadout::update() {
    // A source that has let this part go is not read; text and size stay as they were.
    if (!sourceAlive()) return;
    text = source->getText();
    // Without a font the box is just twice the padding; with padding 2 and a 30 x 10 text it
    // becomes 34 x 14.
    const Rect size = font ? font->measure(text) : Rect();
    const Rect old = bounds;
    bounds = Rect(bounds.x, bounds.y, size.width + 2 * padding, size.height + 2 * padding);
    // The union repaints the area the old box covered as well as the new one, so a shrinking box
    // is repainted where it used to be.
    if (parent) invalidate(old.unionWith(bounds));
}

void ValueReadout::draw(Surface& surface) {
    // The box is blended with backgroundAlpha over what the tile already holds, then the text is
    // drawn inset by the padding.
    if (showBackground) blendRect(surface, bounds, backgroundColour, backgroundAlpha);
    if (font) {
        font->drawText(surface, text, bounds.x + padding, bounds.y + padding, textColour, bounds);
    }
}

void ValueReadout::setBackgroundColour(const Colour& colour) {
    backgroundColour = colour;
    // Colour and transparency changes leave the size alone, so repainting the current bounds is
    // enough.
    redraw();
}

void ValueReadout::setTransparency(float t) {
    // In double: (1 - 0.1f) * 255 is 229.4999996 and rounds to 229, where single precision
    // would land on 229.5 exactly and round up to 230.
    double opacity = (1.0 - static_cast<double>(t)) * 255.0;
    if (!(opacity > 0.0)) opacity = 0.0;  // also NaN
    if (opacity > 255.0) opacity = 255.0;
    // t = 0 gives 255 and t = 1 gives 0; t = 0.5 gives 127.5, which lround takes away from zero to
    // 128.
    backgroundAlpha = static_cast<uint8_t>(std::lround(opacity));
    redraw();
}

void ValueReadout::redraw() {
    if (parent) invalidate(bounds);
}
