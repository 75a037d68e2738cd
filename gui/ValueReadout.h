// gui/ValueReadout.h: a parameter's display text on an optional translucent box; the box
// follows the text's size, its top-left corner stays put.
#pragma once

#include <cstdint>
#include <string>

#include "gui/Colour.h"
#include "gui/SourceListener.h"
#include "gui/View.h"

class BitmapFont;
class TextSource;

// Starts empty at (x, y, 0, 0) and takes its text and size from the source's first
// notification. Normally hidden and shown by a hover hint.
class ValueReadout : public View, public SourceListener {
public:
    // Listens to source and takes a counted reference to font (either may be null).
    ValueReadout(TextSource* source, BitmapFont* font, int32_t x, int32_t y, bool showBackground);
    ~ValueReadout() override;

    // The source's notification: fetch the text, resize to it plus the padding on every side,
    // and repaint the old and new area.
    void update() override;
    void draw(Surface& surface) override;

    void setBackgroundColour(const Colour& colour);
    // Pixels between the text and the box's edge (kPadding unless set); takes effect with the
    // next text.
    void setPadding(int32_t pixels) { padding = pixels > 0 ? pixels : 0; }
    // t = 0 is an opaque box, 1 an invisible one; out-of-range values are clamped.
    void setTransparency(float t);

    const std::string& getText() const { return text; }
    uint8_t getBackgroundAlpha() const { return backgroundAlpha; }

    static constexpr int32_t kPadding = 2;

private:
    void redraw();

    TextSource* source;
    BitmapFont* font;
    bool showBackground;
    Colour backgroundColour = colours::black;
    uint8_t backgroundAlpha = 255;
    Colour textColour = colours::white;
    std::string text;
    int32_t padding = kPadding;
};
