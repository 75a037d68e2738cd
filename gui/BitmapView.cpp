// gui/BitmapView.cpp: holding and drawing the bitmap.
#include "gui/BitmapView.h"

#include "gui/Bitmap.h"
#include "gui/Drawing.h"

BitmapView::BitmapView(Bitmap* bitmap_, int32_t x, int32_t y)
    : View(Rect(x, y, bitmap_ ? bitmap_->width : 0, bitmap_ ? bitmap_->height : 0), false),
      bitmap(bitmap_) {
    // Balanced by the release in the destructor; a null bitmap gets neither.
    if (bitmap) bitmap->addRef();
}

BitmapView::~BitmapView() {
    if (bitmap) bitmap->release();
}

void BitmapView::draw(Surface& surface) {
    if (!bitmap) return;
    // Copies the whole bitmap from its origin to the view's top-left corner.
    drawBitmap(*bitmap, surface, 0, 0, bounds.x, bounds.y, bitmap->width, bitmap->height);
}
