// tools/panelshot/HeadlessWindow.h: a window system without a screen: the editor binding
// paints its tiles into a panel-sized pixel canvas.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/platform/PlatformWindow.h"

class HeadlessWindow : public PlatformWindow {
public:
    HeadlessWindow(int32_t width, int32_t height);

    bool open(EditorBinding& binding, void* parent, const Rect& bounds) override;
    void close() override { isOpen = false; }
    void* handle() const override { return isOpen ? const_cast<HeadlessWindow*>(this) : nullptr; }
    void invalidate(const Rect&) override {}
    // nativeContext must be this window (what paintAll passes).
    void blit(void* nativeContext, Surface& tile) override;
    void idle() override {}
    void captureMouse() override {}
    void releaseMouse() override {}
    // The canvas takes the window's new size (cleared).
    void resize(int32_t width, int32_t height) override;

    // Paints the whole window through the binding, as a window system's expose would.
    void paintAll();
    // Pixels as 0x00RRGGBB words, rows top to bottom (the alpha byte cleared).
    const std::vector<uint32_t>& pixels() const { return canvas; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }

private:
    int32_t width, height;
    std::vector<uint32_t> canvas;
    EditorBinding* binding = nullptr;
    bool isOpen = false;
};
