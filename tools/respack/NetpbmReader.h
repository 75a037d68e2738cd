// tools/respack/PlaceholderArt.h: plain stand-in pictures of the exact size, depth and frame
// layout the editor expects, until the real artwork replaces them; and the reader for that art.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ArtRequest {
    std::string style;   // "panel", "knob", "fader" or "stepped"
    int depth = 32;      // 24 or 32
    int width = 0;
    int height = 0;
    int frames = 1;      // frames stacked top to bottom, height / frames rows each
};

// Pixels in archive order: rows top to bottom, (r, g, b, a) for depth 32, (r, g, b) for 24.
// Fully transparent pixels carry white. Frame k of a multi-frame picture shows k visibly (a
// knob pointer turning, a bar growing), so a filmstrip control can be checked by eye. Throws
// std::runtime_error for an unknown style.
std::vector<uint8_t> placeholderArt(const ArtRequest& request);

// Reads a binary Netpbm picture: P6 (RGB) for depth 24, P7 with TUPLTYPE RGB_ALPHA for depth
// 32, maximum value 255; returns archive-order pixels. Throws std::runtime_error when the file
// cannot be read or its size or kind differ from the request.
std::vector<uint8_t> readNetpbm(const std::string& path, const ArtRequest& request);
