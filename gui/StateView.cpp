// gui/StateView.cpp: filmstrip frame per index.
#include "gui/StateView.h"

#include "base/IndexSource.h"
#include "gui/Bitmap.h"
#include "gui/Drawing.h"

StateView::StateView(IndexSource* source_, Bitmap* filmstrip_, int32_t x, int32_t y, int32_t frameWidth_,
                     int32_t frameHeight_)
    : View(Rect(x, y, frameWidth_, frameHeight_), true),
      source(source_),
      filmstrip(filmstrip_),
      frameWidth(frameWidth_),
      frameHeight(frameHeight_) {
    if (filmstrip) filmstrip->addRef();
    listenTo(source);
}

StateView::~StateView() {
    if (filmstrip) filmstrip->release();
}

void StateView::update() {
    const int32_t i = source->getIndex();
    // Notifications that leave the index unchanged cost no repaint.
    if (i == cached) return;
    // The frame covers exactly the bounds, so the whole view is repainted.
    invalidate(bounds);
    cached = i;
}

void StateView::draw(Surface& surface) {
    // Nothing is drawn before the first notification, without a filmstrip, or with a frame height
    // of zero or less.
    if (cached == kUnset || !filmstrip || frameHeight <= 0) return;
    // Checked in 64 bits: a wild index must not wrap round into the strip.
    const int64_t top = static_cast<int64_t>(cached) * frameHeight;
    // Negative indexes, and frames starting at or past the strip's height, draw nothing: with
    // frameHeight 20 and a 60-pixel strip, index 3 gives top 60 and is skipped.
    if (top < 0 || top >= filmstrip->height) return;
    drawBitmap(*filmstrip, surface, 0, static_cast<int32_t>(top), bounds.x, bounds.y, frameWidth, frameHeight);
}
