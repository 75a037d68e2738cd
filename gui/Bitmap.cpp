// gui/Bitmap.cpp: picture storage and the conversion from archive pixel order.
#include "gui/Bitmap.h"

#include <cstring>

#include "gui/SharedArtwork.h"

namespace {
int32_t bytesFor(int32_t bitDepth) {
    return bitDepth == 8 ? 1 : 4;
}

std::unique_ptr<uint8_t[]> zeroed(size_t size) {
    return std::unique_ptr<uint8_t[]>(new uint8_t[size]());
}
}  // namespace

Bitmap::Bitmap(int32_t bitDepth_, int32_t width_, int32_t height_)
    : bitDepth(bitDepth_),
      bytesPerPixel(bytesFor(bitDepth_)),
      stride(width_ * bytesFor(bitDepth_)),
      width(width_),
      height(height_),
      pixels(zeroed(static_cast<size_t>(width_) * height_ * bytesFor(bitDepth_))),
      palette(bitDepth_ == 8 ? zeroed(256 * 4) : nullptr),
      bounds(0, 0, width_, height_) {}

Bitmap::~Bitmap() {
    if (shared) SharedArtwork::forget(this);
}

Bitmap* Bitmap::copy() const {
    auto* twin = new Bitmap(bitDepth, width, height);
    std::memcpy(twin->pixels.get(), pixels.get(), static_cast<size_t>(stride) * height);
    if (palette) std::memcpy(twin->palette.get(), palette.get(), 256 * 4);
    return twin;
}

Bitmap* Bitmap::fromArchiveData(int32_t bitDepth, int32_t width, int32_t height, const uint8_t* pixelData,
                                size_t pixelSize, const uint8_t* paletteData, size_t paletteSize) {
    if (bitDepth != 8 && bitDepth != 24 && bitDepth != 32) return nullptr;
    if (width <= 0 || height <= 0 || !pixelData) return nullptr;
    // In 64 bits: on the 32-bit target a size_t product of a damaged directory's sizes could
    // wrap to a small count, pass the check and leave a bitmap larger than its pixel array.
    const uint64_t pixelCount = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const size_t sourceBytes = static_cast<size_t>(bitDepth / 8);
    if (pixelSize / sourceBytes < pixelCount) return nullptr;
    const size_t count = static_cast<size_t>(pixelCount);  // fits: no more than pixelSize
    if (bitDepth == 8 && (!paletteData || paletteSize < 256 * 4)) return nullptr;

    Bitmap* bitmap = new Bitmap(bitDepth, width, height);
    uint8_t* out = bitmap->pixels.get();
    const uint8_t* in = pixelData;
    switch (bitDepth) {
        case 32:
            for (size_t i = 0; i < count; ++i, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
            break;
        case 24:
            // The display ignores the fourth byte of an opaque picture; it is 0 by definition.
            for (size_t i = 0; i < count; ++i, in += 3, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 0;
            }
            break;
        default:
            std::memcpy(out, in, count);
            for (int i = 0; i < 256; ++i) {
                const uint8_t* entry = paletteData + i * 4;
                uint8_t* dest = bitmap->palette.get() + i * 4;
                dest[0] = entry[2];
                dest[1] = entry[1];
                dest[2] = entry[0];
                dest[3] = 0;
            }
            break;
    }
    return bitmap;
}
