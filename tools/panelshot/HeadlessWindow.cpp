// tools/panelshot/HeadlessWindow.cpp: tiles into a canvas.
#include "HeadlessWindow.h"

#include <algorithm>

#include "gui/EditorBinding.h"
#include "gui/Surface.h"

// The canvas starts as width × height black pixels, so a window painted before open still has its
// constructor size.
HeadlessWindow::HeadlessWindow(int32_t width_, int32_t height_)
    : width(width_),
      height(height_),
      canvas(static_cast<size_t>(width_) * height_, 0) {}

// The parent handle is ignored; bounds with a zero or negative side leave the current size,
// because resize skips them.
bool HeadlessWindow::open(EditorBinding& b, void*, const Rect& bounds) {
    binding = &b;
    isOpen = true;
    resize(bounds.width, bounds.height);
    return true;
}

void HeadlessWindow::resize(int32_t width_, int32_t height_) {
    if (width_ <= 0 || height_ <= 0) return;
    width = width_;
    height = height_;
    canvas.assign(static_cast<size_t>(width) * height, 0);
}

// Only tiles painted for this window are drawn. Each pixel is clipped against the canvas, so a
// tile lying partly outside keeps only its overlapping part.
void HeadlessWindow::blit(void* nativeContext, Surface& tile) {
    if (nativeContext != this) return;
    const Rect r = tile.getRect();
    for (int32_t row = 0; row < r.height; ++row) {
        const int32_t y = r.y + row;
        if (y < 0 || y >= height) continue;
        const uint8_t* source = tile.getPixels() + row * tile.getStride();
        for (int32_t col = 0; col < r.width; ++col) {
            const int32_t x = r.x + col;
            if (x < 0 || x >= width) continue;
            // Blue, green, red, unused: the display's pixel order.
            const uint8_t* p = source + col * 4;
            // Bytes 10, 20, 30 (blue, green, red) become the word 0x001E140A.
            canvas[static_cast<size_t>(y) * width + x] =
                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
        }
    }
}

void HeadlessWindow::paintAll() {
    if (binding && isOpen) binding->handlePaint(this, Rect(0, 0, width, height));
}
