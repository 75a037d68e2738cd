// gui/BitmapView.h: a whole bitmap drawn at a fixed position (the panel background, labels).
#pragma once

#include <cstdint>

#include "gui/View.h"

class Bitmap;

class BitmapView : public View {
public:
    // Takes a counted reference to bitmap; bounds are (x, y, bitmap width, bitmap height).
    // A null bitmap gives an empty view that draws nothing.
    BitmapView(Bitmap* bitmap, int32_t x, int32_t y);
    ~BitmapView() override;

    void draw(Surface& surface) override;

private:
    Bitmap* bitmap;
};
