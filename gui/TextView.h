// gui/TextView.h: a static label of one or more lines in a bitmap font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/Colour.h"
#include "gui/View.h"

class BitmapFont;

// Never changes after construction. Tabs show as four spaces; line feeds start new lines.
class TextView : public View {
public:
    // Takes a counted reference to font; bounds are (x, y, textWidth, textHeight) of text.
    // A null font gives an empty view that draws nothing.
    TextView(BitmapFont* font, const std::string& text, int32_t x, int32_t y, const Colour& colour);
    ~TextView() override;

    void draw(Surface& surface) override;

    const std::vector<std::string>& getLines() const { return lines; }

private:
    BitmapFont* font;
    Colour colour;
    std::vector<std::string> lines;
};
