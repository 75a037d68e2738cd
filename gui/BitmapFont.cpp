// gui/BitmapFont.cpp: measuring and drawing text with a pre-rendered glyph strip.
#include "gui/BitmapFont.h"

#include <algorithm>
#include <cstring>

#include "gui/Drawing.h"
#include "gui/SharedArtwork.h"
#include "gui/Surface.h"

namespace {
// Assembled unsigned and then cast, so a value with the top bit set comes out negative and fails
// the width check below.
int32_t readLe32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// 1024 bytes for each int table and 65536 for kerning.
constexpr size_t kIntTableBytes = BitmapFont::kGlyphs * 4;
constexpr size_t kKerningBytes = BitmapFont::kGlyphs * BitmapFont::kGlyphs;
}  // namespace

BitmapFont::BitmapFont(int32_t stripWidth_, int32_t lineHeight_)
    : stripWidth(stripWidth_),
      height(lineHeight_),
      coverage(new uint8_t[static_cast<size_t>(stripWidth_) * lineHeight_]()) {}

BitmapFont::~BitmapFont() {
    if (shared) SharedArtwork::forget(this);
}

BitmapFont* BitmapFont::fromArchiveData(int32_t stripWidth, int32_t lineHeight, const uint8_t* coverage,
                                        size_t coverageSize, const uint8_t* widthsTable, size_t widthsSize,
                                        const uint8_t* advancesTable, size_t advancesSize, const uint8_t* kerningTable,
                                        size_t kerningSize) {
    // Zero sizes pass and give an empty strip; only negative ones are refused.
    if (stripWidth < 0 || lineHeight < 0) return nullptr;
    if (!coverage || !widthsTable || !advancesTable || !kerningTable) return nullptr;
    // In 64 bits, so the product cannot wrap on the 32-bit target and pass for a short strip.
    const uint64_t stripBytes = static_cast<uint64_t>(stripWidth) * static_cast<uint64_t>(lineHeight);
    if (coverageSize < stripBytes || widthsSize < kIntTableBytes || advancesSize < kIntTableBytes ||
        kerningSize < kKerningBytes) {
        return nullptr;
    }
    // Every glyph image must lie inside the strip, or drawing would read past it.
    int64_t total = 0;
    for (int i = 0; i < kGlyphs; ++i) {
        const int32_t w = readLe32(widthsTable + i * 4);
        if (w < 0) return nullptr;
        total += w;
    }
    if (total > stripWidth) return nullptr;

    BitmapFont* font = new BitmapFont(stripWidth, lineHeight);
    // Only the strip's own bytes are copied; extra coverage data is ignored.
    std::memcpy(font->coverage.get(), coverage, static_cast<size_t>(stripBytes));
    int32_t x = 0;
    // glyphX is the running total: widths 5 and 7 for the first two glyphs give starts 0 and 5,
    // the third starting at 12. Advances are taken as they are and move only the pen.
    for (int i = 0; i < kGlyphs; ++i) {
        font->glyphWidth[i] = readLe32(widthsTable + i * 4);
        font->advance[i] = readLe32(advancesTable + i * 4);
        font->glyphX[i] = x;
        x += font->glyphWidth[i];
    }
    // Copied as signed bytes, so kerning ranges -128..127 pixels.
    std::memcpy(font->kerning, kerningTable, kKerningBytes);
    return font;
}

int32_t BitmapFont::lineWidth(const std::string& line) const {
    // Walks the line with every tab seen as four spaces, without building the expanded copy.
    // Each character but the last adds kerning and advance; the last adds kerning and its
    // image width, so the width ends where the ink ends.
    int32_t width = 0;
    uint8_t prev = 0;
    bool any = false;
    for (char ch : line) {
        const uint8_t c = static_cast<uint8_t>(ch);
        const int repeats = c == '\t' ? 4 : 1;
        const uint8_t glyph = c == '\t' ? ' ' : c;
        for (int r = 0; r < repeats; ++r) {
            // For "ab": a adds nothing yet; b adds advance[a] plus kern(a, b); the end adds
            // glyphWidth[b].
            if (any) width += advance[prev];
            // A zero byte in the text resets kerning like a line start, since kern ignores a
            // previous of 0.
            width += kern(prev, glyph);
            prev = glyph;
            any = true;
        }
    }
    return any ? width + glyphWidth[prev] : 0;
}

int32_t BitmapFont::textWidth(const std::string& text) const {
    int32_t widest = 0;
    size_t start = 0;
    for (;;) {
        // With no line feed left, end is npos and substr takes the rest; a trailing line feed
        // yields an empty last line of width 0.
        const size_t end = text.find('\n', start);
        widest = std::max(widest, lineWidth(text.substr(start, end - start)));
        if (end == std::string::npos) return widest;
        start = end + 1;
    }
}

int32_t BitmapFont::textHeight(const std::string& text) const {
    if (text.empty()) return 0;
    // Counts a trailing line feed as a further line: "a\n" is two line heights.
    const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
    return static_cast<int32_t>(lines) * height;
}

Rect BitmapFont::measure(const std::string& text) const {
    return Rect(0, 0, textWidth(text), textHeight(text));
}

void BitmapFont::drawText(Surface& target, const std::string& line, int32_t x, int32_t y, const Colour& colour,
                          const Rect& clip) const {
    uint8_t* pixels = target.getPixels();
    // Null for 8-bit and shared bitmaps, which are never drawn on.
    if (!pixels) return;
    const Rect area = target.getRect();
    const Rect visible = area.intersection(clip);
    const int32_t stride = target.getStride();
    int32_t pen = x;
    uint8_t prev = 0;
    for (char ch : line) {
        const uint8_t c = static_cast<uint8_t>(ch);
        pen += kern(prev, c);
        const Rect r = Rect(pen, y, glyphWidth[c], height).intersection(visible);
        if (!r.isEmpty()) {
            for (int32_t py = r.y; py < r.bottom(); ++py) {
                // Strip row py - y, column glyphX[c] plus the glyph pixels clipped off on the
                // left.
                const uint8_t* in = coverage.get() + static_cast<size_t>(py - y) * stripWidth + glyphX[c] + (r.x - pen);
                // Target offsets are relative to the surface's own rectangle, four bytes per
                // pixel.
                uint8_t* out =
                    pixels + static_cast<ptrdiff_t>(r.x - area.x) * 4 + static_cast<ptrdiff_t>(py - area.y) * stride;
                for (int32_t i = 0; i < r.width; ++i, ++in, out += 4) {
                    const int32_t a = *in;
                    // Only the three colour bytes are blended by coverage a; the fourth byte is
                    // left untouched.
                    out[0] = blendChannel(out[0], colour.blue, a);
                    out[1] = blendChannel(out[1], colour.green, a);
                    out[2] = blendChannel(out[2], colour.red, a);
                }
            }
        }
        prev = c;
        // Advances even when the glyph was clipped away, so later glyphs stay in place.
        pen += advance[c];
    }
}
