// tools/respack/FontRasterizer.cpp: FreeType rendering of the bitmap fonts.
#include "FontRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {
// Windows-1252 at 0x80-0x9F; 0 marks the code page's unassigned bytes.
constexpr uint32_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t codePointOf(int byte) {
    if (byte < 32 || byte == 127) return 0;
    if (byte >= 128 && byte < 160) return kWindows1252High[byte - 128];
    return static_cast<uint32_t>(byte);
}

struct Image {
    int width = 0;
    int advance = 0;
    std::vector<uint8_t> pixels;  // width * lineHeight, filled once the baseline is known
    // The rendered ink as FreeType placed it relative to the pen and the baseline.
    bool rendered = false;
    int left = 0, top = 0, rows = 0, inkWidth = 0;
    std::vector<uint8_t> ink;
};

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeLibrary() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Starts FreeType and opens the font at the requested size; ft owns both.
FT_Face openFace(FreeTypeLibrary& ft, const FontRequest& request) {
    if (FT_Init_FreeType(&ft.library) != 0) throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(ft.library, request.fontPath.c_str(), 0, &ft.face) != 0) {
        throw std::runtime_error("cannot open font " + request.fontPath);
    }
    if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(request.pixelSize)) != 0) {
        throw std::runtime_error("font " + request.fontPath + " has no size " + std::to_string(request.pixelSize));
    }
    return ft.face;
}

// Renders one byte's character. A character the font does not draw gets a blank image of
// controlWidth, complete already, and glyph index 0, so that it takes no part in kerning.
Image renderGlyph(FT_Face face, int byte, const FontRequest& request, FT_UInt& glyphIndex) {
    Image image;
    const uint32_t cp = codePointOf(byte);
    glyphIndex = cp ? FT_Get_Char_Index(face, cp) : 0;
    if (glyphIndex == 0 || FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        glyphIndex = 0;
        image.width = image.advance = request.controlWidth;
        image.pixels.assign(static_cast<size_t>(image.width) * request.lineHeight, 0);
        return image;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    image.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // The strip image starts at the pen position and ends where the ink ends, so a text's
    // measured width stops at its last pixel of ink.
    image.width = bm.width ? std::max(slot->bitmap_left + static_cast<int>(bm.width), 0) : 0;
    image.rendered = true;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.rows = static_cast<int>(bm.rows);
    image.ink.resize(static_cast<size_t>(bm.rows) * bm.width);
    for (unsigned r = 0; r < bm.rows; ++r) {
        std::copy_n(bm.buffer + static_cast<int>(r) * bm.pitch, bm.width,
                    image.ink.begin() + static_cast<ptrdiff_t>(r) * bm.width);
    }
    image.inkWidth = static_cast<int>(bm.width);
    return image;
}

// Copies a rendered glyph's ink into its strip image with the baseline at row `baseline`.
// Returns whether ink fell outside the image and was lost.
bool placeInk(Image& image, int baseline, int lineHeight) {
    image.pixels.assign(static_cast<size_t>(image.width) * lineHeight, 0);
    bool clipped = false;
    for (int r = 0; r < image.rows; ++r) {
        const int y = baseline - image.top + r;
        for (int col = 0; col < image.inkWidth; ++col) {
            const int x = image.left + col;
            const uint8_t v = image.ink[static_cast<size_t>(r) * image.inkWidth + col];
            // Ink left of the pen cannot be shown in a strip image; it is cut.
            if (y < 0 || y >= lineHeight || x < 0 || x >= image.width) {
                clipped = clipped || v != 0;
                continue;
            }
            image.pixels[static_cast<size_t>(y) * image.width + x] = v;
        }
    }
    return clipped;
}

// Lays the 256 images side by side in byte order into the strip, with their widths and advances.
void packStrip(const std::vector<Image>& images, int lineHeight, FontTables& tables) {
    for (const Image& image : images) tables.stripWidth += image.width;
    tables.strip.assign(static_cast<size_t>(tables.stripWidth) * lineHeight, 0);
    int x = 0;
    for (int c = 0; c < 256; ++c) {
        const Image& image = images[c];
        tables.glyphWidths[c] = image.width;
        tables.advances[c] = image.advance;
        for (int y = 0; y < lineHeight; ++y) {
            std::copy_n(image.pixels.begin() + static_cast<ptrdiff_t>(y) * image.width, image.width,
                        tables.strip.begin() + static_cast<ptrdiff_t>(y) * tables.stripWidth + x);
        }
        x += image.width;
    }
}

// The font's pair adjustments, scaled from font units and rounded to whole pixels.
void readKerning(FT_Face face, const std::vector<FT_UInt>& glyphIndex, double unitsToPixels, FontTables& tables) {
    if (!FT_HAS_KERNING(face)) return;
    for (int p = 0; p < 256; ++p) {
        if (!glyphIndex[p]) continue;
        for (int c = 0; c < 256; ++c) {
            if (!glyphIndex[c]) continue;
            FT_Vector k{0, 0};
            if (FT_Get_Kerning(face, glyphIndex[p], glyphIndex[c], FT_KERNING_UNSCALED, &k) != 0) continue;
            const long px = std::lround(k.x * unitsToPixels);
            const int8_t v = static_cast<int8_t>(std::clamp(px, -128L, 127L));
            tables.kerning[p * 256 + c] = v;
            if (v != 0) ++tables.kerningPairs;
        }
    }
}
}  // namespace

FontTables rasterizeFont(const FontRequest& request) {
    FreeTypeLibrary ft;
    FT_Face face = openFace(ft, request);
    const int lineHeight = request.lineHeight;
    const double unitsToPixels = static_cast<double>(request.pixelSize) / face->units_per_EM;
    const int ascender = static_cast<int>(std::lround(face->ascender * unitsToPixels));

    FontTables tables;
    tables.lineHeight = lineHeight;
    tables.glyphWidths.assign(256, 0);
    tables.advances.assign(256, 0);
    tables.kerning.assign(256 * 256, 0);

    std::vector<FT_UInt> glyphIndex(256, 0);
    std::vector<Image> images(256);
    for (int c = 0; c < 256; ++c) images[c] = renderGlyph(face, c, request, glyphIndex[c]);

    // The font's own ascender places the baseline, leaving the descenders' room below it;
    // accents over capitals reach one row above the strip and lose that row.
    const int baseline = ascender;
    for (Image& image : images) {
        if (image.rendered && placeInk(image, baseline, lineHeight)) ++tables.clippedGlyphs;
    }

    packStrip(images, lineHeight, tables);
    readKerning(face, glyphIndex, unitsToPixels, tables);
    return tables;
}
