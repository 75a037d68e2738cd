// tools/respack/FontRasterizer.h: renders the 256 characters of a TrueType font at one pixel size
// into the archive's font tables (glyph strip, image widths, advances, kerning).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FontTables {
    int32_t stripWidth = 0;
    int32_t lineHeight = 0;
    std::vector<int32_t> glyphWidths;  // 256
    std::vector<int32_t> advances;     // 256
    std::vector<int8_t> kerning;       // 65536, previous * 256 + current
    std::vector<uint8_t> strip;        // stripWidth * lineHeight coverage bytes, rows top down
    int kerningPairs = 0;              // non-zero entries
    int clippedGlyphs = 0;             // glyphs whose ink reached outside their image
};

struct FontRequest {
    std::string fontPath;
    int pixelSize = 11;    // em size in pixels
    int lineHeight = 13;   // strip height
    int controlWidth = 7;  // image width and advance of characters the font does not draw
};

// Bytes 32-126 and 160-255 are read as Latin-1, 128-159 as Windows-1252 (the encoding the
// editor's texts are in); control codes, DEL and the code page's holes get a blank image of
// controlWidth. Anti-aliased 8-bit coverage with the font's own hinting. Throws
// std::runtime_error when FreeType cannot open the font.
FontTables rasterizeFont(const FontRequest& request);
