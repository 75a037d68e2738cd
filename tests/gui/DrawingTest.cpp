// tests/gui/DrawingTest.cpp: blend arithmetic, fills, bitmap copy and blend, clipping, lines.
#include "gui/Drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "FakeHostWindow.h"
#include "gui/Bitmap.h"
#include "gui/BitmapView.h"
#include "gui/ColourRect.h"
#include "gui/Layer.h"
#include "gui/LineView.h"
#include "gui/RootProxy.h"
#include "gui/TileSurface.h"

namespace {

// Pixel bytes (blue, green, red, alpha) of a surface at window position (x, y).
const uint8_t* at(Surface& s, int32_t x, int32_t y) {
    const Rect r = s.getRect();
    return s.getPixels() + (x - r.x) * 4 + (y - r.y) * s.getStride();
}

void setPixel(Bitmap& b, int32_t x, int32_t y, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
    uint8_t* p = b.pixels.get() + y * b.stride + x * 4;
    p[0] = blue;
    p[1] = green;
    p[2] = red;
    p[3] = alpha;
}

// A 32-bit bitmap target of w x h with every pixel set to (v, v, v, alpha).
std::unique_ptr<Bitmap> canvas(int32_t w, int32_t h, uint8_t v, uint8_t alpha) {
    auto b = std::make_unique<Bitmap>(32, w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) setPixel(*b, x, y, v, v, v, alpha);
    return b;
}

}  // namespace

TEST(Blend, RoundsTowardsMinusInfinity) {
    struct Case {
        const char* name;
        int d, s, a, expected;
    };
    const Case cases[] = {
        {"white over black, full weight stops one short", 0, 255, 255, 254},
        {"white over black, half weight", 0, 255, 128, 127},
        {"black over white, half weight", 255, 0, 128, 127},
        {"black over white, full weight reaches it", 255, 0, 255, 0},  // floor(-254.004) = -255
        {"weight 0 leaves the target", 77, 200, 0, 77},
        {"downwards rounds away from the target", 100, 99, 1, 99},  // floor(-1/256) = -1
        {"upwards rounds towards the target", 99, 100, 255, 99},    // floor(255/256) = 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blendChannel(c.d, c.s, c.a), c.expected);
    }
}

TEST(FillAndBlendRect, ClipToTheTargetAndTreatAlphaAsDocumented) {
    TileSurface tile;
    tile.setRect(Rect(100, 50, 8, 8));
    // Reaches past the tile on the left and top: only the overlap (100..102, 50..51) changes.
    fillRect(tile, Rect(96, 40, 7, 12), Colour(10, 20, 30));
    const uint8_t* p = at(tile, 102, 51);
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
    EXPECT_EQ(p[3], 255);  // a fill is opaque
    EXPECT_EQ(at(tile, 103, 51)[1], 255) << "right of the rect keeps the initial green";
    EXPECT_EQ(at(tile, 102, 52)[1], 255) << "below the rect keeps the initial green";

    // Blending never changes alpha: the initial tile alpha is 0 and the filled one 255.
    blendRect(tile, Rect(100, 50, 8, 8), colours::white, 128);
    EXPECT_EQ(at(tile, 101, 50)[0], 30 + ((255 - 30) * 128 >> 8));
    EXPECT_EQ(at(tile, 101, 50)[3], 255);
    EXPECT_EQ(at(tile, 105, 55)[1], 255 + ((255 - 255) * 128 >> 8));
    EXPECT_EQ(at(tile, 105, 55)[0], 127);
    EXPECT_EQ(at(tile, 105, 55)[3], 0);
}

TEST(FillAndBlendRect, TileStartsGreenAndNeverExceedsItsBuffer) {
    TileSurface tile;
    tile.setRect(Rect(0, 0, 500, 500));
    EXPECT_EQ(tile.getRect(), Rect(0, 0, 128, 128));
    const uint8_t* p = at(tile, 127, 127);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 0);
    fillRect(tile, Rect(0, 0, 1000, 1000), colours::red);  // would overrun a 500-wide rect
    EXPECT_EQ(at(tile, 127, 127)[2], 255);
}

TEST(DrawBitmap, EachDepthWritesItsOwnWay) {
    // Source pixel (r 200, g 100, b 50) with alpha 128 for 32 bits, palette index 3 for 8 bits.
    Bitmap b32(32, 2, 1), b24(24, 2, 1), b8(8, 2, 1);
    setPixel(b32, 0, 0, 50, 100, 200, 128);
    setPixel(b24, 0, 0, 50, 100, 200, 0);
    b8.pixels[0] = 3;
    std::memcpy(b8.palette.get() + 3 * 4, "\x32\x64\xC8\x00", 4);

    struct Case {
        const char* name;
        const Bitmap& bitmap;
        uint8_t blue, green, red, alpha;
    };
    const Case cases[] = {
        // Target (0, 0, 0, alpha 77): 32-bit blends by the source alpha and keeps alpha 77.
        {"32-bit blends by straight alpha", b32, 25, 50, 100, 77},
        {"24-bit copies all four bytes, alpha 0 included", b24, 50, 100, 200, 0},
        {"8-bit writes the palette colour and keeps alpha", b8, 50, 100, 200, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = canvas(4, 4, 0, 77);
        drawBitmap(c.bitmap, *target, 0, 0, 1, 2, 1, 1);
        const uint8_t* p = at(*target, 1, 2);
        EXPECT_EQ(p[0], c.blue);
        EXPECT_EQ(p[1], c.green);
        EXPECT_EQ(p[2], c.red);
        EXPECT_EQ(p[3], c.alpha);
        EXPECT_EQ(at(*target, 2, 2)[3], 77) << "only the requested size is drawn";
    }
}

TEST(DrawBitmap, ClipsToTargetAndToTheBitmap) {
    // A 24-bit filmstrip of three 2 x 2 frames whose pixels carry (x + 10 * y) in blue.
    Bitmap strip(24, 2, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 2; ++x) setPixel(strip, x, y, static_cast<uint8_t>(x + 10 * y), 0, 0, 0);

    TileSurface tile;
    tile.setRect(Rect(10, 10, 8, 8));
    // Frame 1 drawn half off the tile's left edge: its right column lands on x = 10.
    drawBitmap(strip, tile, 0, 2, 9, 11, 2, 2);
    EXPECT_EQ(at(tile, 10, 11)[0], 21);
    EXPECT_EQ(at(tile, 10, 12)[0], 31);
    EXPECT_EQ(at(tile, 10, 11)[3], 0);
    EXPECT_EQ(at(tile, 11, 11)[1], 255) << "nothing beyond the requested size";

    // Wholly outside the tile, or a frame index past the strip's end: nothing changes.
    const std::vector<uint8_t> before(tile.getPixels(), tile.getPixels() + 128 * 512);
    drawBitmap(strip, tile, 0, 0, 20, 20, 2, 2);
    drawBitmap(strip, tile, 0, 6, 12, 12, 2, 2);  // frame 3 of a 3-frame strip
    EXPECT_EQ(std::memcmp(before.data(), tile.getPixels(), before.size()), 0);

    // Frame 2 asked for 4 rows: the 2 that exist are drawn, the rows below stay green.
    drawBitmap(strip, tile, 0, 4, 12, 12, 2, 4);
    EXPECT_EQ(at(tile, 12, 12)[0], 40);
    EXPECT_EQ(at(tile, 13, 13)[0], 51);
    EXPECT_EQ(at(tile, 12, 14)[1], 255);
    EXPECT_EQ(at(tile, 13, 15)[1], 255);
}

TEST(Drawing, NoPixelMemoryMeansNothingDrawnAndNoCrash) {
    TileSurface tile(false);
    tile.setRect(Rect(0, 0, 64, 64));
    Bitmap b(24, 4, 4);
    Bitmap indexed(8, 4, 4);
    EXPECT_EQ(indexed.getPixels(), nullptr) << "an 8-bit bitmap is no target";
    drawBitmap(b, tile, 0, 0, 0, 0, 4, 4);
    drawBitmap(b, indexed, 0, 0, 0, 0, 4, 4);
    fillRect(tile, Rect(0, 0, 10, 10), colours::red);
    blendRect(indexed, Rect(0, 0, 10, 10), colours::red, 100);
    drawLine(tile, 0, 0, 10, 10, colours::red);
    EXPECT_EQ(indexed.pixels[15], 0);
}

// Blue channel of a black canvas after drawing a white line: each plotted weight w shows as
// blendChannel(0, 255, w), so 255 reads 254 and 0 reads 0.
TEST(DrawLine, HorizontalLineViewPlotsFullWeightOnItsRow) {
    auto target = canvas(32, 32, 0, 0);
    LineView line(10, 20, 20, 20, colours::white, LineView::kAntiAliased);
    EXPECT_EQ(line.getBounds(), Rect(10, 20, 10, 0));
    line.draw(*target);
    for (int32_t x = 0; x < 32; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(at(*target, x, 20)[0], (x >= 10 && x <= 20) ? 254 : 0);
        EXPECT_EQ(at(*target, x, 21)[0], 0);
        EXPECT_EQ(at(*target, x, 19)[0], 0);
    }
    LineView hidden(10, 22, 20, 22, colours::white, 1);
    hidden.draw(*target);
    EXPECT_EQ(at(*target, 15, 22)[0], 0) << "only style 2 draws";
}

TEST(DrawLine, SplitsInkAcrossTheMinorAxis) {
    struct Plot {
        int32_t x, y;
        uint8_t blue;
    };
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        std::vector<Plot> plots;
    };
    const Case cases[] = {
        // Steep, drawn bottom to top: swapped to run downwards; x = 2 + 0.5 * (y - 1).
        // Rows 1..3: x 2.0, 2.5, 3.0 -> weights (255, 0), (127, 127), (255, 0).
        {"steep line with half steps",
         3,
         3,
         2,
         1,
         {{2, 1, 254}, {3, 1, 0}, {2, 2, 126}, {3, 2, 126}, {3, 3, 254}, {4, 3, 0}}},
        // Diagonal counts as shallow: x 1..4 with y = x exactly.
        {"45 degrees", 1, 1, 4, 4, {{1, 1, 254}, {2, 2, 254}, {4, 4, 254}, {2, 1, 0}, {1, 2, 0}}},
        // Zero length: one row, the start pixel and its right neighbour.
        {"zero length is a two-pixel dot", 5, 5, 5, 5, {{5, 5, 254}, {6, 5, 254}, {5, 6, 0}}},
        // Quarter-pixel offset: y = 2.25 on every column -> weights 191 and 63.
        {"fractional row", 1, 2.25f, 3, 2.25f, {{2, 2, 190}, {2, 3, 62}}},
        // Starting left of the window: x = -0.5 + 0.5 * (y - 0) on rows 0..2. Row 1 sits at
        // x = 0 exactly: all ink on column 0 (weight 255), none on column 1.
        {"left of zero still splits 0..255",
         -0.5f,
         0,
         0.5f,
         2,
         {{0, 0, 126}, {0, 1, 254}, {1, 1, 0}, {0, 2, 126}, {1, 2, 126}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = canvas(8, 8, 0, 0);
        drawLine(*target, c.x0, c.y0, c.x1, c.y1, colours::white);
        for (const Plot& p : c.plots) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            EXPECT_EQ(at(*target, p.x, p.y)[0], p.blue);
            EXPECT_EQ(at(*target, p.x, p.y)[3], 0);
        }
    }
}

TEST(DrawLine, NonFiniteOrFarAwayCoordinatesDrawNothing) {
    auto target = canvas(8, 8, 0, 0);
    drawLine(*target, 0, 0, NAN, 4, colours::white);
    drawLine(*target, -1e30f, 3, 1e30f, 3, colours::white);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(at(*target, x, y)[0], 0);
}

TEST(SimpleViews, PaintAtTheirWindowPositionAcrossTiles) {
    // A 24-bit 868 x 507 background of (r 10, g 20, b 30), a translucent white box straddling
    // the first tile boundary (x = 128), and a 32-bit half-transparent red bitmap over both.
    Bitmap* background = new Bitmap(24, 868, 507);
    for (int32_t y = 0; y < 507; ++y)
        for (int32_t x = 0; x < 868; ++x) setPixel(*background, x, y, 30, 20, 10, 0);
    Bitmap* overlay = new Bitmap(32, 4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) setPixel(*overlay, x, y, 0, 0, 255, 128);
    {
        FakeHostWindow host;
        auto* layer = new Layer(new BitmapView(background, 0, 0));
        layer->addView(new ColourRect(Rect(120, 10, 16, 4), colours::white, 128));
        layer->addView(new ColourRect(Rect(300, 200, 2, 2), colours::yellow));
        layer->addView(new BitmapView(overlay, 126, 12));
        host.rootProxy()->addLayer(layer);
        EXPECT_EQ(background->getRefCount(), 1);
        host.paintAll();

        struct Case {
            const char* name;
            int32_t x, y;
            Colour c;
        };
        const Case cases[] = {
            {"background", 0, 0, Colour(10, 20, 30)},
            {"background, last pixel", 867, 506, Colour(10, 20, 30)},
            // 10 + (245 * 128 >> 8) = 132, 20 + (235 * 128 >> 8) = 137, 30 + (225 * 128 >> 8) = 142
            {"box, left tile", 127, 10, Colour(132, 137, 142)},
            {"box, right tile", 128, 10, Colour(132, 137, 142)},
            {"box ends", 136, 10, Colour(10, 20, 30)},
            // red over the box: 132 + (123 * 128 >> 8) = 193; green and blue halve
            {"overlay over the box", 128, 13, Colour(193, 68, 71)},
            // red over the background: 10 + (245 * 128 >> 8) = 132
            {"overlay below the box", 129, 15, Colour(132, 10, 15)},
            {"opaque fill", 301, 201, colours::yellow},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(host.pixel(c.x, c.y), c.c);
        }
    }
    // The views released their references with the window; nothing to check but that ASan
    // sees no leak and no double delete.
}
