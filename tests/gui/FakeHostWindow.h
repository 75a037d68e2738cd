// tests/gui/FakeHostWindow.h: a headless editor window: records repaint requests and collects
// painted tiles in a window-sized pixel canvas.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "gui/Colour.h"
#include "gui/HostWindow.h"
#include "gui/RootFrame.h"
#include "gui/RootProxy.h"
#include "gui/Surface.h"

class FakeHostWindow : public HostWindow {
public:
    static constexpr int32_t kWidth = 868;
    static constexpr int32_t kHeight = 507;
    static constexpr uint32_t kUnpainted = 0xDEADBEEF;

    FakeHostWindow() : canvas(static_cast<size_t>(kWidth) * kHeight, kUnpainted) {}

    void invalidate(const Rect& area) override { invalidated.push_back(area); }
    void* nativeWindow() override { return &canvas; }
    void blit(void* nativeContext, Surface& tile) override {
        const Rect r = tile.getRect();
        blitted.push_back(r);
        if (nativeContext != &canvas) return;
        for (int32_t row = 0; row < r.height; ++row)
            std::memcpy(&canvas[static_cast<size_t>(r.y + row) * kWidth + r.x],
                        tile.getPixels() + row * tile.getStride(), static_cast<size_t>(r.width) * 4);
    }

    void paintAll() { rootFrame().paint(&canvas, Rect(0, 0, kWidth, kHeight)); }
    // The canvas pixel as (red, green, blue); the alpha byte is ignored.
    Colour pixel(int32_t x, int32_t y) const {
        const uint32_t p = canvas[static_cast<size_t>(y) * kWidth + x];
        return Colour(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
    }
    Rect lastInvalidated() const { return invalidated.empty() ? Rect() : invalidated.back(); }

    std::vector<uint32_t> canvas;  // blue, green, red, alpha bytes per pixel (little-endian word)
    std::vector<Rect> invalidated;
    std::vector<Rect> blitted;
};
