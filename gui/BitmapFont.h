// gui/BitmapFont.h: a pre-rendered anti-aliased font: a strip of glyph images with per-character
// widths, pen advances and a full 256 x 256 kerning table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/RefCounted.h"
#include "gui/Colour.h"
#include "gui/Rect.h"

class Surface;

// Text is a byte string; each byte (0-255) indexes the tables directly. The glyph images stand
// side by side in the strip in character order, one coverage byte per pixel (0 none, 255 ink).
// The three int tables and the kerning table live inside the object; only the strip is separate.
class BitmapFont : public RefCounted {
public:
    static constexpr int kGlyphs = 256;

    // Builds a font from archive tables: `coverage` holds stripWidth * lineHeight bytes, the
    // width and advance tables 256 little-endian int32 each, `kerning` 65536 signed bytes
    // (previous * 256 + current). Returns null when a table is shorter than that, a size is
    // negative, or the glyph images do not fit in the strip (a negative width, or widths summing
    // past stripWidth), so drawing can never read outside the strip. Reference count 0.
    static BitmapFont* fromArchiveData(int32_t stripWidth, int32_t lineHeight, const uint8_t* coverage,
                                       size_t coverageSize, const uint8_t* widthsTable, size_t widthsSize,
                                       const uint8_t* advancesTable, size_t advancesSize, const uint8_t* kerningTable,
                                       size_t kerningSize);

    int32_t lineHeight() const { return height; }
    // Width of one line: tabs count as four spaces; the last character counts with its image
    // width, not its advance. Line feeds are not treated specially here.
    int32_t lineWidth(const std::string& line) const;
    // The widest line of a text split at line feeds.
    int32_t textWidth(const std::string& text) const;
    // 0 for an empty text, else one line height per line.
    int32_t textHeight(const std::string& text) const;
    // (textWidth, textHeight) as a size; x and y of the result are 0.
    Rect measure(const std::string& text) const;
    // Draws one line with its top-left at (x, y), clipped to the target and to `clip`, blending
    // the target's colour bytes towards `colour` by each glyph pixel's coverage. No tab or line
    // feed handling: every byte is drawn as its glyph. A glyph wholly outside still advances.
    void drawText(Surface& target, const std::string& line, int32_t x, int32_t y, const Colour& colour,
                  const Rect& clip) const;

    // Kerning between two neighbours; 0 at the start of a line (previous 0).
    int32_t kern(uint8_t previous, uint8_t current) const {
        return previous != 0 ? kerning[previous * 256 + current] : 0;
    }

    const int32_t stripWidth;
    // Read-only after construction; public so the toolkit's tests and tools can inspect them.
    int32_t glyphWidth[kGlyphs] = {};
    int32_t glyphX[kGlyphs] = {};  // running sum of glyphWidth: glyph c starts at glyphX[c]
    int32_t advance[kGlyphs] = {};
    int8_t kerning[kGlyphs * kGlyphs] = {};
    const uint8_t* coverageData() const { return coverage.get(); }

    // A shared font (see SharedArtwork) leaves the shared artwork with its last holder.
    ~BitmapFont() override;
    bool isShared() const { return shared; }

private:
    friend class SharedArtwork;
    BitmapFont(int32_t stripWidth, int32_t lineHeight);

    bool shared = false;  // set once, before the font is handed to anyone

    const int32_t height;                 // the line height, also the strip's height
    std::unique_ptr<uint8_t[]> coverage;  // stripWidth * height bytes
};
