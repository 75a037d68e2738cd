// gui/TextView.cpp: splitting and drawing the label's lines.
#include "gui/TextView.h"

#include "gui/BitmapFont.h"

namespace {
// Bounds come from the font's measure of the whole text; without a font the view is empty at (x,
// y).
Rect measured(const BitmapFont* font, const std::string& text, int32_t x, int32_t y) {
    if (!font) return Rect(x, y, 0, 0);
    const Rect size = font->measure(text);
    return Rect(x, y, size.width, size.height);
}
}  // namespace

TextView::TextView(BitmapFont* font_, const std::string& text, int32_t x, int32_t y, const Colour& colour_)
    : View(measured(font_, text, x, y), false),
      font(font_),
      colour(colour_) {
    if (font) font->addRef();
    // Splits on line feeds, so a text ending in one gets an empty last line: "a\n" yields the
    // lines "a" and "".
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c == '\t') {
            line += "    ";
        } else {
            line += c;
        }
    }
    lines.push_back(line);  // an empty text is one empty line
}

TextView::~TextView() {
    if (font) font->release();
}

void TextView::draw(Surface& surface) {
    if (!font) return;
    int32_t y = bounds.y;
    for (const std::string& line : lines) {
        font->drawText(surface, line, bounds.x, y, colour, bounds);
        // Lines are stacked lineHeight apart from the top of the bounds, each drawn with the
        // bounds passed to drawText.
        y += font->lineHeight();
    }
}
