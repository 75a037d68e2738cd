// tests/gui/BitmapFontTest.cpp: text measuring and drawing, the text label and the value readout.
#include "gui/BitmapFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "FakeHostWindow.h"
#include "FixtureFont.h"
#include "base/TextSource.h"
#include "gui/Bitmap.h"
#include "gui/Layer.h"
#include "gui/RootProxy.h"
#include "gui/TextView.h"
#include "gui/TileSurface.h"
#include "gui/ValueReadout.h"

namespace {

// Each test gets the fixture font with one reference added here and dropped in the destructor.
// TextViewShowsTabsAsSpacesAndStacksLines counts on this: with a live view the count is 2, this
// reference plus the view's.
struct FontFixture : testing::Test {
    BitmapFont* font = makeFixtureFont();
    FontFixture() { font->addRef(); }
    ~FontFixture() override { font->release(); }
};

// Blue byte of a surface at window position (x, y).
uint8_t blueAt(Surface& s, int32_t x, int32_t y) {
    // Subtracting the surface's origin turns window coordinates into buffer coordinates. Each
    // pixel is 4 bytes and rows are getStride() bytes apart, so the first byte of a pixel is its
    // blue channel.
    const Rect r = s.getRect();
    return s.getPixels()[(x - r.x) * 4 + (y - r.y) * s.getStride()];
}

// Which columns of row `y` changed from the initial black, as '#' (254: full ink), '+' (127:
// half ink) or '.' (untouched); anything else as '?'.
std::string row(Surface& s, int32_t y, int32_t x0, int32_t x1) {
    std::string out;
    for (int32_t x = x0; x < x1; ++x) {
        const uint8_t b = blueAt(s, x, y);
        // 254 is white blended over black at full weight and 127 at half weight (see blendChannel
        // in DrawingTest), so '#' and '+' show how much ink a glyph pixel carried.
        out += b == 254 ? '#' : b == 127 ? '+' : b == 0 ? '.' : '?';
    }
    return out;
}

// The test writes `text` directly and calls notifyAll() itself. setText discards its argument, so
// getText only ever returns what the test stored.
class FixedText : public TextSource {
public:
    void setText(const std::string&) override {}
    std::string getText() const override { return text; }
    std::string text;
};

}  // namespace

TEST_F(FontFixture, MeasuresWithKerningTabsAndTheLastImageWidth) {
    struct Case {
        const char* name;
        std::string text;
        int32_t width;
        int32_t height;
    };
    // Widths come from the fixture font's numbers: A advances 4 and has an image 3 wide, T has an
    // image 3 wide, a space advances 2, 'i' advances 2, and kerning is -1 for AT and -2 for TA.
    // Every character but the last adds its advance plus kerning, and the last adds its image
    // width. For example, "AT" is 4 - 1 + 3 = 6. Each line is 3 high, and a text with n line feeds
    // has n + 1 lines, so "\n\n" is 9 high.
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"one character counts its image, not its advance", "A", 3, 3},
        {"start-of-line kerning never applies", "AA", 4 + 3, 3},
        {"pair kerning, previous character as the high byte", "AT", 4 - 1 + 3, 3},
        {"the reverse pair has its own entry", "TA", 3 - 2 + 3, 3},
        {"tab is four spaces", "\tA", 4 * 2 + 3, 3},
        {"trailing tab ends on a zero-width space", "i\t", 2 + 3 * 2 + 0, 3},
        {"widest line wins", "AT\nA\tA", 4 + 4 * 2 + 3, 6},
        {"a trailing line feed adds an empty line", "A\n", 3, 6},
        {"only line feeds", "\n\n", 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(font->measure(c.text).width, c.width);
        EXPECT_EQ(font->measure(c.text).height, c.height);
    }
    // Unlike measure, lineWidth does not stop at a line feed. "A\nA" is A's advance 4, the line
    // feed's advance 5, then the last A's image 3, giving 12.
    EXPECT_EQ(font->lineWidth("A\nA"), 4 + 5 + 3) << "lineWidth takes a line feed as a glyph";
}

TEST_F(FontFixture, DrawsGlyphsAtKernedPensClippedToTargetAndClip) {
    TileSurface tile;
    tile.setRect(Rect(100, 50, 16, 4));
    // 128 * 512 bytes is the whole 128 x 128 tile buffer. This clears the tile's initial green to
    // black with alpha 0, so row() reads '.' wherever nothing was drawn.
    std::fill(tile.getPixels(), tile.getPixels() + 128 * 512, 0);
    // "ATA": A at 101, T at 101 + 4 - 1 = 104, A at 104 + 3 - 2 = 105 (over T's ink).
    font->drawText(tile, "ATA", 101, 50, colours::white, Rect(0, 0, 1000, 1000));
    EXPECT_EQ(row(tile, 50, 100, 109), ".###+###.");
    // The expected value starts from T's half ink of 127 at x = 105. A's full ink raises it to 127
    // + (128 * 255 >> 8) = 254, which row() above also shows as '#'.
    EXPECT_EQ(blueAt(tile, 105, 50), 127 + ((255 - 127) * 255 >> 8)) << "A blended over T";
    EXPECT_EQ(row(tile, 52, 100, 109), ".###+###.");
    // The tile covers rows 50..53 and the font is 3 rows high, so the glyphs stop at row 52.
    EXPECT_EQ(row(tile, 53, 100, 109), ".........") << "below the line height";
    // The byte at offset 3 is alpha. Text drawing leaves it at the cleared 0.
    EXPECT_EQ(tile.getPixels()[(101 - 100) * 4 + 3], 0) << "alpha untouched";

    // A clip that hides the first glyph entirely: the pen still advances past it, and the
    // target's own edge cuts the last glyph.
    std::fill(tile.getPixels(), tile.getPixels() + 128 * 512, 0);
    // Pens: the first A at 106 (drawn in 106..108, all left of the clip at 110), the second A at
    // 110, and T at 110 + 4 - 1 = 113. That gives '###' at 110..112 and T's '+++' at 113..115.
    font->drawText(tile, "AAT", 106, 51, colours::white, Rect(110, 0, 100, 100));
    EXPECT_EQ(row(tile, 51, 100, 116), "..........###+++");
    EXPECT_EQ(row(tile, 50, 100, 116), "................");
    font->drawText(tile, "AAAA", 111, 50, colours::white, Rect(0, 0, 1000, 1000));
    // Pens at 111, 115, 119 and 123. Only the first column of the second A, at 115, is still
    // inside the tile, which ends at x = 116.
    EXPECT_EQ(row(tile, 50, 110, 116), ".###.#") << "clipped at the tile's right edge";
}

TEST_F(FontFixture, TextViewShowsTabsAsSpacesAndStacksLines) {
    Bitmap target(32, 24, 8);
    TextView view(font, "A\tT\nAT", 2, 1, colours::white);
    // The first line decides the width: A advances 4, the tab is four spaces of 2, and T's image
    // is 3, giving 15. "AT" is only 6. Two lines of 3 give a height of 6.
    EXPECT_EQ(view.getBounds(), Rect(2, 1, 4 + 4 * 2 + 3, 6));
    EXPECT_EQ(view.getLines().size(), 2u);
    EXPECT_EQ(view.getLines()[0], "A    T");
    view.draw(target);
    // Line one at y = 1: A at x 2..4, and T's pen at 2 + 4 + 8 = 14.
    EXPECT_EQ(row(target, 1, 0, 18), "..###.........+++.");
    EXPECT_EQ(row(target, 4, 0, 18), "..###+++..........") << "second line, T kerned by -1";
    // Line two takes rows 4..6, so row 7 is below both lines.
    EXPECT_EQ(row(target, 7, 0, 18), "..................");
    EXPECT_EQ(font->getRefCount(), 2) << "the view holds a reference";

    TextView empty(font, "", 0, 0, colours::white);
    EXPECT_EQ(empty.getBounds(), Rect(0, 0, 0, 0));
    // Empty text still makes one (empty) line but has no size.
    EXPECT_EQ(empty.getLines().size(), 1u);
}

TEST_F(FontFixture, ReadoutSizesToItsTextAndRepaintsOldAndNewArea) {
    FixedText source;
    FakeHostWindow host;
    auto* readout = new ValueReadout(&source, font, 30, 40, true);
    // The readout sits in the host's view tree, so its repaint requests reach
    // host.lastInvalidated().
    host.rootProxy()->addLayer(new Layer(readout));
    EXPECT_EQ(readout->getBounds(), Rect(30, 40, 0, 0)) << "no size before the first notification";

    source.text = "ATA";
    source.notifyAll();
    EXPECT_EQ(readout->getText(), "ATA");
    // The box is the text's measure plus 4 on each axis. For "ATA" that is 4 - 1 + 3 - 2 + 3 = 7
    // wide plus 4, giving 11, and 3 + 4 = 7 high.
    EXPECT_EQ(readout->getBounds(), Rect(30, 40, 4 - 1 + 3 - 2 + 3 + 4, 3 + 4));
    source.text = "A";
    source.notifyAll();
    EXPECT_EQ(readout->getBounds(), Rect(30, 40, 3 + 4, 3 + 4));
    // Shrinking from 11 to 7 wide invalidates the union of the old and new boxes. Both start at
    // (30, 40), so the union keeps the old width of 11.
    EXPECT_EQ(host.lastInvalidated(), Rect(30, 40, 11, 7)) << "the union keeps the old width";
}

TEST_F(FontFixture, ReadoutDrawsTranslucentBoxThenText) {
    FixedText source;
    source.text = "A";
    ValueReadout readout(&source, font, 1, 1, true);
    source.notifyAll();
    readout.setBackgroundColour(colours::black);
    readout.setTransparency(0.1f);
    auto target = std::make_unique<Bitmap>(32, 12, 9);
    // This fills all 12 x 9 pixels with opaque white, so the translucent black box shows as a drop
    // from 255.
    std::fill(target->pixels.get(), target->pixels.get() + 12 * 9 * 4, 255);
    readout.draw(*target);
    // Box: 255 blended towards 0 with weight 229 -> 255 + floor(-255 * 229 / 256) = 26.
    EXPECT_EQ(blueAt(*target, 1, 1), 26);
    EXPECT_EQ(blueAt(*target, 7, 7), 26);
    // The box for "A" is 3 + 4 = 7 square from (1, 1), covering x and y 1..7, so (8, 8) lies just
    // outside it.
    EXPECT_EQ(blueAt(*target, 8, 8), 255) << "outside the box";
    // Text at (1 + 2, 1 + 2) in white over the box: 26 + ((255 - 26) * 255 >> 8) = 254.
    EXPECT_EQ(blueAt(*target, 3, 3), 254);
    // A's image takes x 3..5, so x = 6 shows only the box.
    EXPECT_EQ(blueAt(*target, 6, 3), 26);
}

TEST(ValueReadout, TransparencyRoundsInDoublePrecision) {
    struct Case {
        const char* name;
        float t;
        int alpha;
    };
    const Case cases[] = {
        // The float nearest 0.1 is a hair above it: (1 - t) * 255 = 229.4999996 in double; in
        // single precision it would be 229.5 exactly and round to 230.
        {"0.1 gives 229", 0.1f, 229},
        {"opaque", 0.0f, 255},
        {"invisible", 1.0f, 0},
        {"half rounds away from zero", 0.5f, 128},  // 127.5
        {"below 0 clamps", -3.0f, 255},
        {"above 1 clamps", 7.0f, 0},
        {"NaN is invisible rather than undefined", NAN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No source or font is needed: only the mapping from transparency to background alpha is
        // checked.
        ValueReadout readout(nullptr, nullptr, 0, 0, true);
        readout.setTransparency(c.t);
        EXPECT_EQ(readout.getBackgroundAlpha(), c.alpha);
    }
}

TEST(BitmapFont, RejectsTablesThatWouldReadOutsideTheStrip) {
    const std::vector<uint8_t> strip(20, 0), kerning(65536, 0), advances(1024, 0);
    // `first` is written as four little-endian bytes into entry 0, and `second` is written as the
    // low byte of entry 1. The other 254 32-bit entries stay 0. So widths(4, 6) describes glyph 0
    // as 4 wide and glyph 1 as 6 wide.
    auto widths = [](int32_t first, int32_t second) {
        std::vector<uint8_t> t(1024, 0);
        t[0] = static_cast<uint8_t>(first);
        t[1] = static_cast<uint8_t>(first >> 8);
        t[2] = static_cast<uint8_t>(first >> 16);
        t[3] = static_cast<uint8_t>(first >> 24);
        t[4] = static_cast<uint8_t>(second);
        return t;
    };
    struct Case {
        const char* name;
        int32_t stripWidth, lineHeight;
        std::vector<uint8_t> widths;
        size_t stripSize, kerningSize;
        bool loads;
    };
    // The strip holds one byte per pixel: stripWidth * lineHeight must fit in stripSize, so 10 x 2
    // = 20 loads and 10 x 3 = 30 does not. The glyph widths must sum to no more than stripWidth,
    // so 4 + 6 = 10 loads and 5 + 6 = 11 does not. The kerning table needs 256 x 256 bytes, and
    // the widths table needs 256 entries of 4 bytes.
    const Case cases[] = {
        {"widths fill the strip", 10, 2, widths(4, 6), 20, 65536, true},
        {"widths past the strip", 10, 2, widths(5, 6), 20, 65536, false},
        {"a negative width", 10, 2, widths(-1, 6), 20, 65536, false},
        {"strip table too short", 10, 3, widths(4, 6), 20, 65536, false},
        {"kerning table too short", 10, 2, widths(4, 6), 20, 65535, false},
        {"short widths table", 10, 2, std::vector<uint8_t>(1020, 0), 20, 65536, false},
        // A 32-bit size_t product of these sizes wraps to 0, which any strip would satisfy.
        {"strip size past 32 bits", 65536, 65536, widths(4, 6), 20, 65536, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BitmapFont> font(BitmapFont::fromArchiveData(
            c.stripWidth, c.lineHeight, strip.data(), c.stripSize, c.widths.data(), c.widths.size(), advances.data(),
            advances.size(), kerning.data(), c.kerningSize));
        EXPECT_EQ(font != nullptr, c.loads);
        if (font) {
            // Glyph x positions are running sums of the widths: glyph 2 starts at 4 + 6 = 10.
            EXPECT_EQ(font->glyphX[2], 10);
        }
    }
}
