// tests/artwork/PanelArtTest.cpp: the panel's printed labels and frames against the layout
// table the panel builds its controls from: every control named, nothing covered, all inside.
#include <cairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ArtManifest.h"
#include "ArtPainter.h"
#include "PanelArt.h"
#include "editor/PanelLayout.h"

namespace {
using Box = PanelLayout::Box;

// Strict comparisons mean boxes that only share an edge do not overlap: {0,0,10,10} and {10,0,5,5}
// give 10 < 10, which is false.
bool overlaps(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
// Edges are inclusive, so a box equal to the outer one counts as inside.
bool inside(const Box& inner, const Box& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}
std::string show(const Box& b) {
    return "{" + std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.width) + ", " +
           std::to_string(b.height) + "}";
}

// Relative luminance and contrast ratio as the web accessibility guidelines define them.
double luminance(const ArtColour& c) {
    // lin turns a gamma-encoded channel into linear light before the weighted sum.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double contrast(const ArtColour& a, const ArtColour& b) {
    const double la = luminance(a), lb = luminance(b);
    // The ratio runs from 1 for equal colours to 21 for black against white: (1 + 0.05) / (0 +
    // 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct PanelArtFixture : testing::Test {
    // The manifest, painter and art are built once for the whole suite rather than per case.
    static void SetUpTestSuite() {
        manifest = std::make_unique<ArtManifest>(QV_ARCHIVE_MANIFEST);
        painter = std::make_unique<ArtPainter>(QV_CONDENSED_FONT_DIR, QV_BRAND_FONT);
        art = std::make_unique<PanelArt>(*painter, *manifest);
    }
    static void TearDownTestSuite() {
        // The art is dropped before the painter and manifest it was built from.
        art.reset();
        painter.reset();
        manifest.reset();
    }
    static std::unique_ptr<ArtManifest> manifest;
    static std::unique_ptr<ArtPainter> painter;
    static std::unique_ptr<PanelArt> art;

    // Boxes come in rows() order, so boxes[c] belongs to rows()[c] in the failure messages.
    std::vector<Box> controls() const {
        std::vector<Box> boxes;
        for (int i = 0; i < PanelLayout::rowCount(); ++i) boxes.push_back(art->controlBox(PanelLayout::rows()[i]));
        return boxes;
    }
    // The section whose frame holds a box, or null.
    const PanelSection* sectionOf(const Box& b) const {
        // This returns the first frame that wholly holds the box; another case checks that frames
        // do not overlap.
        for (const PanelSection& s : art->sections())
            if (inside(b, s.frame)) return &s;
        return nullptr;
    }
};
std::unique_ptr<ArtManifest> PanelArtFixture::manifest;
std::unique_ptr<ArtPainter> PanelArtFixture::painter;
std::unique_ptr<PanelArt> PanelArtFixture::art;

TEST_F(PanelArtFixture, EveryControlHasOneReadableLabel) {
    // The row count is pinned, so any added or removed control shows up here.
    ASSERT_EQ(PanelLayout::rowCount(), 83);
    for (int i = 0; i < PanelLayout::rowCount(); ++i) {
        const std::string name = PanelLayout::rows()[i].name;
        SCOPED_TRACE(name);
        int count = 0;
        for (const PanelText& t : art->texts()) {
            // Labels are matched to their control by parameter name, and exactly one match is
            // required.
            if (t.parameter != name) continue;
            ++count;
            EXPECT_FALSE(t.text.empty());
            EXPECT_GE(t.size, 11.0);
            // Capitals at 11 pixels stand at least 7 pixels tall (or wide, turned).
            EXPECT_GE(t.vertical ? t.box.width : t.box.height, 7);
        }
        EXPECT_EQ(count, 1);
    }
    // Light text on the dark plates.
    EXPECT_GE(contrast(ArtPainter::kLabel, ArtPainter::kSection), 7.0);
    EXPECT_GE(contrast(ArtPainter::kLabel, ArtPainter::kPanelTop), 7.0);
    // The accent on the title bar has a lower bar, 4.5, than the labels' 7.
    EXPECT_GE(contrast(ArtPainter::kAccent, ArtPainter::kTitleBar), 4.5);
}

TEST_F(PanelArtFixture, NoTextCoversAControlOrAnotherText) {
    const std::vector<Box> boxes = controls();
    const std::vector<PanelText>& texts = art->texts();
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].text + " " + show(texts[i].box));
        for (int c = 0; c < PanelLayout::rowCount(); ++c)
            EXPECT_FALSE(overlaps(texts[i].box, boxes[c])) << "covers " << PanelLayout::rows()[c].name;
        // Starting j at i + 1 checks each pair of texts once.
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(overlaps(texts[i].box, texts[j].box))
                << "meets " << texts[j].text << " " << show(texts[j].box);
    }
    // Controls do not overlap each other either, or a label could not sit between them.
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b)
            EXPECT_FALSE(overlaps(boxes[a], boxes[b]))
                << PanelLayout::rows()[a].name << " and " << PanelLayout::rows()[b].name;
}

TEST_F(PanelArtFixture, LabelsStayInTheirControlsSectionAndEverythingInThePanel) {
    const Box panel{0, 0, PanelLayout::kPanelWidth, PanelLayout::kPanelHeight};
    for (const PanelSection& s : art->sections()) {
        SCOPED_TRACE(s.title);
        EXPECT_TRUE(inside(s.frame, panel));
        for (const PanelSection& other : art->sections()) {
            if (&other != &s) {
                EXPECT_FALSE(overlaps(s.frame, other.frame)) << other.title;
            }
        }
    }
    for (int i = 0; i < PanelLayout::rowCount(); ++i) {
        const PanelLayout::Row& row = PanelLayout::rows()[i];
        SCOPED_TRACE(row.name);
        // A control must lie wholly in one section's frame, and each of its labels must lie in
        // that same frame.
        const PanelSection* section = sectionOf(art->controlBox(row));
        ASSERT_NE(section, nullptr) << "the control lies in no section frame";
        for (const PanelText& t : art->texts()) {
            if (t.parameter == row.name) {
                EXPECT_TRUE(inside(t.box, section->frame))
                    << t.text << " " << show(t.box) << " leaves " << section->title;
            }
        }
    }
    for (const PanelText& t : art->texts()) {
        EXPECT_TRUE(inside(t.box, panel)) << t.text;
        // A text with no parameter needs only to lie in some section.
        if (t.parameter.empty()) {
            EXPECT_NE(sectionOf(t.box), nullptr) << t.text << " lies in no section";
        }
    }
}

// The drawn picture carries each text where its box says: light ink inside every box.
TEST_F(PanelArtFixture, TextsAreDrawnInsideTheirBoxes) {
    cairo_surface_t* picture = art->draw();
    ASSERT_EQ(cairo_image_surface_get_width(picture), PanelLayout::kPanelWidth);
    ASSERT_EQ(cairo_image_surface_get_height(picture), PanelLayout::kPanelHeight);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    // Each pixel is read as a native 32-bit word, as cairo's ARGB32 surfaces store it: alpha in
    // the top byte, red in bits 16–23, green in bits 8–15.
    auto pixel = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(data + y * stride)[x]; };
    for (const PanelText& t : art->texts()) {
        SCOPED_TRACE(t.text);
        int lit = 0;
        for (int y = t.box.y; y < t.box.y + t.box.height; ++y)
            for (int x = t.box.x; x < t.box.x + t.box.width; ++x) {
                const uint32_t p = pixel(x, y);
                // A pixel counts as light ink when red exceeds 150 and green exceeds 100; blue is
                // not checked.
                if (((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 100) ++lit;
            }
        // A box needs at least as many light pixels as it has rows: a box 10 tall needs 10.
        EXPECT_GE(lit, t.box.height) << show(t.box);
    }
    // Opaque everywhere: the background is the bottom of every tile.
    for (int y = 0; y < PanelLayout::kPanelHeight; ++y)
        for (int x = 0; x < PanelLayout::kPanelWidth; ++x) ASSERT_EQ(pixel(x, y) >> 24, 0xFFu) << x << ", " << y;
    // The surface returned by draw is destroyed here once the checks are done.
    cairo_surface_destroy(picture);
}

// Every zoom level: the texts as they land at the level's size (measured at the zoomed size, not
// scaled boxes) still cover no control and no other text, stay in their sections, and grow with
// the level.
TEST_F(PanelArtFixture, AtEveryZoomLevelTextsGrowAndNeitherCoverNorLeaveTheirPlace) {
    const auto at = [](const Box& b, int zoom) {
        // Scaling by a percentage rounds half up: 7 at 125 % gives (875 + 50) / 100 = 9.
        const auto sc = [zoom](int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) * zoom + 50) / 100); };
        // Width and height come from the scaled edges, not scaled sizes, so boxes that touch at
        // 100 % still touch and do not overlap after rounding: x 3, width 3 at 150 % gives edges 5
        // and 9, width 4.
        return Box{sc(b.x), sc(b.y), sc(b.x + b.width) - sc(b.x), sc(b.y + b.height) - sc(b.y)};
    };
    for (int zoom : {100, 125, 150, 175, 200, 250, 300}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        const std::vector<PanelText> texts = art->textsAt(zoom);
        // Each zoom level must produce as many texts as the 100 % layout.
        ASSERT_EQ(texts.size(), art->texts().size());
        std::vector<Box> boxes;
        for (const Box& b : controls()) boxes.push_back(at(b, zoom));
        const Box panel = at(Box{0, 0, PanelLayout::kPanelWidth, PanelLayout::kPanelHeight}, zoom);
        for (size_t i = 0; i < texts.size(); ++i) {
            const PanelText& t = texts[i];
            SCOPED_TRACE(t.text + " " + show(t.box));
            // Capitals at 11 pixels stand at least 7 tall at 100 %: the height scales with the level.
            if (!t.parameter.empty()) EXPECT_GE(t.vertical ? t.box.width : t.box.height, 7 * zoom / 100);
            EXPECT_TRUE(inside(t.box, panel));
            for (const Box& c : boxes) EXPECT_FALSE(overlaps(t.box, c)) << "covers " << show(c);
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(overlaps(t.box, texts[j].box)) << "meets " << texts[j].text << " " << show(texts[j].box);
            if (!t.parameter.empty()) {
                // The control is looked up by name, its section is found at 100 %, and the frame
                // is then scaled to this level.
                const PanelSection* section = sectionOf(art->controlBox(*PanelLayout::find(t.parameter)));
                ASSERT_NE(section, nullptr);
                EXPECT_TRUE(inside(t.box, at(section->frame, zoom))) << "leaves " << section->title;
            }
        }
    }
    // The drawn 200 % picture has its ink where the 200 % boxes say.
    cairo_surface_t* picture = art->draw(200);
    // At 200 % the picture is exactly twice the panel size in each direction.
    ASSERT_EQ(cairo_image_surface_get_width(picture), 2 * PanelLayout::kPanelWidth);
    ASSERT_EQ(cairo_image_surface_get_height(picture), 2 * PanelLayout::kPanelHeight);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (const PanelText& t : art->textsAt(200)) {
        int lit = 0;
        for (int y = t.box.y; y < t.box.y + t.box.height; ++y)
            for (int x = t.box.x; x < t.box.x + t.box.width; ++x) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
                if (((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 100) ++lit;
            }
        // This is the same light-ink count as at 100 %, using the boxes measured at 200 %.
        EXPECT_GE(lit, t.box.height) << t.text << " " << show(t.box);
    }
    cairo_surface_destroy(picture);
}
}  // namespace
