// gui/Bitmap.h: a decoded picture from the resource archive; also usable as a drawing target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gui/Surface.h"

// In memory 24- and 32-bit pictures hold 4 bytes per pixel in blue, green, red, alpha order (the
// order of the display's surfaces), rows top to bottom; 8-bit pictures hold one palette index
// per pixel and a 256-entry palette of (blue, green, red, 0). The fields are fixed at
// construction; the pixel bytes may be written (artwork is decoded into them, and a 24- or
// 32-bit bitmap can be drawn on) unless the bitmap is shared artwork (see SharedArtwork): shared
// pixels never change, and code that wants to draw on a picture draws on its copy().
class Bitmap : public Surface {
public:
    // A picture of the given depth (8, 24 or 32) and size (both > 0), every byte zero.
    Bitmap(int32_t bitDepth, int32_t width, int32_t height);
    // A shared bitmap leaves the shared artwork when its last holder releases it.
    ~Bitmap() override;

    // Converts archive pixel data: rows top to bottom, per pixel (r, g, b, a) for depth 32,
    // (r, g, b) for 24, an index for 8 with `palette` as 256 entries (r, g, b, unused). Returns
    // null when the depth is unknown, a size is not positive, or a table is shorter than the
    // picture needs. The result has reference count 0.
    static Bitmap* fromArchiveData(int32_t bitDepth, int32_t width, int32_t height, const uint8_t* pixelData,
                                   size_t pixelSize, const uint8_t* paletteData, size_t paletteSize);

    // A private copy (reference count 0, not shared) with the same size, depth and bytes.
    Bitmap* copy() const;
    // True for the decoded artwork that SharedArtwork hands out: read-only.
    bool isShared() const { return shared; }

    // Surface: a bitmap never moves; its rectangle is (0, 0, width, height). An 8-bit bitmap is
    // no drawing target (its rows are one byte per pixel), and neither is shared artwork: they
    // report no pixel memory, so the drawing primitives leave them alone.
    void setRect(const Rect&) override {}
    Rect getRect() const override { return bounds; }
    uint8_t* getPixels() override { return bitDepth == 8 || shared ? nullptr : pixels.get(); }
    int32_t getStride() const override { return width * 4; }

    const int32_t bitDepth;       // 8, 24 or 32
    const int32_t bytesPerPixel;  // 1 for depth 8, otherwise 4
    const int32_t stride;         // width * bytesPerPixel
    const int32_t width;
    const int32_t height;
    const std::unique_ptr<uint8_t[]> pixels;   // width * height * bytesPerPixel
    const std::unique_ptr<uint8_t[]> palette;  // 256 * 4 bytes for depth 8, else null
    const Rect bounds;                         // (0, 0, width, height)

private:
    friend class SharedArtwork;
    bool shared = false;  // set once, before the bitmap is handed to anyone
};
