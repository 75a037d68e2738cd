// gui/Slider.h: a fader drawn as a handle bitmap over the panel's own track artwork.
#pragma once

#include "gui/SliderBase.h"

class Bitmap;

class Slider : public SliderBase {
public:
    // handle: drawn whole at the handle rectangle; a counted reference is taken. Its size is
    // the handle size.
    Slider(ValueSource* source, Bitmap* handle, const Rect& track, int32_t handleWidth, int32_t handleHeight,
           int32_t orientation);
    ~Slider() override;

    // Repaints the union of the old and new handle rectangles on every notification.
    void update() override;
    void draw(Surface& surface) override;

private:
    Bitmap* handle;
};
