// tests/gui/FixtureFont.h: a tiny hand-made bitmap font whose measurements can be worked out
// on paper, and a target bitmap to draw it into.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/BitmapFont.h"

// Line height 3. Glyph images: 'A' 3 wide (full ink), 'T' 3 wide (half ink, 128), 'i' 1 wide
// (full ink), space 0 wide; every other character has no image. Advances: 'A' 4, 'T' 3, 'i' 2,
// space 2, line feed 5. Kerning: ('A','T') -1, ('T','A') -2, and a (0,'A') entry of +5 that
// must never apply because 0 means "start of line".
inline BitmapFont* makeFixtureFont() {
    const int32_t lineHeight = 3;
    std::vector<int32_t> widths(256, 0), advances(256, 0);
    widths['A'] = 3;
    widths['T'] = 3;
    widths['i'] = 1;
    advances['A'] = 4;
    advances['T'] = 3;
    advances['i'] = 2;
    advances[' '] = 2;
    advances['\n'] = 5;
    const int32_t stripWidth = 7;  // images in character order: 'A' at 0, 'T' at 3, 'i' at 6
    std::vector<uint8_t> strip(stripWidth * lineHeight, 0);
    for (int y = 0; y < lineHeight; ++y) {
        for (int x = 0; x < 3; ++x) strip[y * stripWidth + x] = 255;
        for (int x = 3; x < 6; ++x) strip[y * stripWidth + x] = 128;
        strip[y * stripWidth + 6] = 255;
    }
    std::vector<uint8_t> kerning(65536, 0);
    kerning['A' * 256 + 'T'] = static_cast<uint8_t>(-1);
    kerning['T' * 256 + 'A'] = static_cast<uint8_t>(-2);
    kerning[0 * 256 + 'A'] = 5;
    auto le = [](const std::vector<int32_t>& v) {
        std::vector<uint8_t> out;
        for (int32_t x : v)
            for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> s));
        return out;
    };
    const std::vector<uint8_t> w = le(widths), a = le(advances);
    return BitmapFont::fromArchiveData(stripWidth, lineHeight, strip.data(), strip.size(), w.data(), w.size(), a.data(),
                                       a.size(), kerning.data(), kerning.size());
}
