// tools/artgen/PamFile.cpp: premultiplied cairo pixels to straight-alpha Netpbm.
#include "PamFile.h"

#include <cairo.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

// Rows are read through the surface's stride, not w * 4, since the stride can be larger than the
// visible width; each pixel is one native 32-bit word, with alpha in the top byte and red, green
// and blue below it.
void PamFile::write(cairo_surface_t* surface, int depth, const std::string& path) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Any depth other than 24 writes four channels.
    const int channels = depth == 24 ? 3 : 4;
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];  // premultiplied ARGB in a native word
            const uint32_t a = p >> 24;
            uint32_t rgb[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
            if (channels == 4) {
                if (a == 0) {
                    // A fully transparent pixel has no colour to recover, so it is written as
                    // white with alpha 0.
                    rgb[0] = rgb[1] = rgb[2] = 255;
                } else if (a < 255) {
                    // The premultiplied channel is divided back by alpha, rounded to nearest and
                    // capped at 255: a = 128 and c = 64 gives (16320 + 64) / 128 = 128.
                    for (uint32_t& c : rgb) c = std::min<uint32_t>(255, (c * 255 + a / 2) / a);
                }
            }
            for (uint32_t c : rgb) out.push_back(static_cast<uint8_t>(c));
            if (channels == 4) out.push_back(static_cast<uint8_t>(a));
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (channels == 3) {
        file << "P6\n" << w << " " << h << "\n255\n";
    } else {
        file << "P7\nWIDTH " << w << "\nHEIGHT " << h << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    }
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A file that failed to open also leaves the stream failed, so this single check covers both
    // opening and writing.
    if (!file) throw std::runtime_error("cannot write " + path);
}
