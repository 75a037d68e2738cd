// gui/Slider.cpp: redrawing and drawing the fader's handle.
#include "gui/Slider.h"

#include "base/ValueSource.h"
#include "gui/Bitmap.h"
#include "gui/Drawing.h"

Slider::Slider(ValueSource* source_, Bitmap* handle_, const Rect& track_, int32_t handleWidth_, int32_t handleHeight_,
               int32_t orientation_)
    : SliderBase(source_, track_, handleWidth_, handleHeight_, orientation_),
      handle(handle_) {
    if (handle) handle->addRef();
}

Slider::~Slider() {
    if (handle) handle->release();
}

void Slider::update() {
    const float old = cached;
    cached = source->getValue();
    Rect dirty = handleRect(cached);
    // Before the first notification cached is kUnset, so there is no old handle to erase and only
    // the new rectangle is repainted.
    if (old != kUnset) dirty = dirty.unionWith(handleRect(old));
    invalidate(dirty);
}

void Slider::draw(Surface& surface) {
    if (cached == kUnset || !handle) return;
    const Rect h = handleRect(cached);
    // Copies the whole bitmap from its top-left corner, so the bitmap's own size, not handleWidth
    // and handleHeight, sets the painted area.
    drawBitmap(*handle, surface, 0, 0, h.x, h.y, handle->width, handle->height);
}
