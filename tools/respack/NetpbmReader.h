// tools/respack/NetpbmReader.h: reads the pictures the packer stores (drawn by tools/artgen) and
// checks them against the size, depth and frame layout the manifest gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ArtRequest {
    int depth = 32;  // 24 or 32
    int width = 0;
    int height = 0;
    int frames = 1;  // frames stacked top to bottom, height / frames rows each
};

// Reads a binary Netpbm picture: P6 (RGB) for depth 24, P7 with TUPLTYPE RGB_ALPHA for depth
// 32, maximum value 255; returns archive-order pixels. Throws std::runtime_error when the file
// cannot be read or its size or kind differ from the request.
std::vector<uint8_t> readNetpbm(const std::string& path, const ArtRequest& request);
