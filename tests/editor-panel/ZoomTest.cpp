// tests/editor-panel/ZoomTest.cpp: the editor's zoom below the window: the remembered level's
// settings file and its bad cases, the artwork of each level (drawn sets decoded, the others
// resampled once and shared), drawn 200 % against an enlarged 100 % picture, the panel rebuilt
// at a level, and the program strip's steps and menus.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "PanelFixture.h"
#include "editor/ProgramStrip.h"
#include "frame/PluginBase.h"
#include "editor/ZoomPreference.h"
#include "gui/ArtResampler.h"
#include "gui/Bitmap.h"
#include "gui/HeadlessMenu.h"
#include "gui/BitmapView.h"
#include "gui/Knob.h"
#include "gui/MenuItem.h"
#include "gui/PopupMenu.h"
#include "gui/SharedArtwork.h"
#include "gui/Zoom.h"

namespace {
namespace fs = std::filesystem;
using panel_test::PanelFixture;

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("quorvelan-zoom-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

TEST(ZoomLevels, FactorsGoToTheNearestLevelAndNonsenseToOneHundred) {
    struct Case {
        double factor;
        int32_t level;
    };
    for (const Case& c : {Case{1.0, 100}, Case{1.25, 125}, Case{1.3, 125}, Case{1.4, 150}, Case{1.5, 150},
                          Case{2.0, 200}, Case{2.2, 200}, Case{3.0, 300}, Case{6.0, 300}, Case{0.5, 100},
                          Case{0.0, 100}, Case{-2.0, 100}, Case{NAN, 100}, Case{INFINITY, 100}, Case{9.0, 100}}) {
        EXPECT_EQ(Zoom::levelFor(c.factor), c.level) << c.factor;
    }
    EXPECT_EQ(Zoom::scale(868, 150), 1302);
    EXPECT_EQ(Zoom::scale(507, 150), 761);  // 760.5 rounds up
    EXPECT_EQ(Zoom::scale(-3, 150), -5);
}

// The settings file: whatever is wrong with it, the editor falls back (read gives 0) and
// nothing but a level ever replaces it.
TEST(ZoomPreferenceFile, BadFilesFallBackAndAreNeverOverwrittenWithNonsense) {
    TempDir dir;
    const fs::path file = dir.path / "quorvelan" / "editor.conf";
    const ZoomPreference preference(file.string());
    EXPECT_EQ(preference.read(), 0) << "missing";
    struct Case {
        const char* name;
        std::string content;
        int32_t level;
    };
    const Case cases[] = {
        {"a level", "zoom=150\n", 150},
        {"windows line ends and other keys", "theme=dark\r\nzoom=250\r\n", 250},
        {"not a level", "zoom=160\n", 0},
        {"not a number", "zoom=big\n", 0},
        {"trailing junk", "zoom=200x\n", 0},
        {"empty", "", 0},
        {"binary garbage", std::string("\x00\xff\x13zoom=\x01", 8), 0},
        {"far too long", std::string(4000, 'z') + "\nzoom=200\n", 0},
    };
    fs::create_directories(file.parent_path());
    for (const Case& c : cases) {
        writeAll(file, c.content);
        EXPECT_EQ(preference.read(), c.level) << c.name;
        // No level: nothing is written, the file stays as it was.
        EXPECT_FALSE(preference.write(160)) << c.name;
        EXPECT_FALSE(preference.write(0)) << c.name;
        EXPECT_EQ(readAll(file), c.content) << c.name;
    }
    // Unreadable: a folder where the file should be. Reading falls back; writing fails.
    fs::remove(file);
    fs::create_directories(file);
    EXPECT_EQ(preference.read(), 0);
    EXPECT_FALSE(preference.write(200));
    fs::remove_all(file);
    // A good level replaces garbage whole.
    writeAll(file, "zoom=big\n");
    EXPECT_TRUE(preference.write(175));
    EXPECT_EQ(readAll(file), "zoom=175\n");
    EXPECT_EQ(preference.read(), 175);
    EXPECT_FALSE(fs::exists(file.string() + ".new")) << "the fresh file was left beside it";
    // Read-only place: the folder cannot be made (a file stands where it would go).
    const ZoomPreference blocked((dir.path / "plain-file" / "editor.conf").string());
    writeAll(dir.path / "plain-file", "x");
    EXPECT_FALSE(blocked.write(200));
    EXPECT_EQ(blocked.read(), 0);
    EXPECT_EQ(readAll(dir.path / "plain-file"), "x");
    // Nowhere to keep it at all.
    EXPECT_FALSE(ZoomPreference(std::string()).write(200));
    EXPECT_EQ(ZoomPreference(std::string()).read(), 0);
}

// ---- the resampler ----

Bitmap* strip(int32_t w, int32_t h, int32_t frames, uint32_t (*pixel)(int32_t x, int32_t y, int32_t frame)) {
    auto* b = new Bitmap(32, w, h * frames);
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = pixel(x, y, f);  // 0xAARRGGBB
                uint8_t* out = b->pixels.get() + (static_cast<size_t>(f * h + y) * w + x) * 4;
                out[0] = p & 0xFF;
                out[1] = (p >> 8) & 0xFF;
                out[2] = (p >> 16) & 0xFF;
                out[3] = p >> 24;
            }
    return b;
}

TEST(ArtResamplerTest, FramesStayApartFlatAreasStayFlatAndTransparentColourDoesNotBleed) {
    // Frame 0 opaque red, frame 1 opaque blue: no frame borrows from its neighbour.
    std::unique_ptr<Bitmap> two(
        strip(8, 8, 2, [](int32_t, int32_t, int32_t f) { return f == 0 ? 0xFFFF0000u : 0xFF0000FFu; }));
    for (int32_t size : {6, 12, 20}) {
        std::unique_ptr<Bitmap> out(ArtResampler::resample(*two, 2, size, size));
        ASSERT_TRUE(out);
        ASSERT_EQ(out->width, size);
        ASSERT_EQ(out->height, 2 * size);
        for (int32_t y = 0; y < out->height; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const uint8_t* p = out->pixels.get() + (static_cast<size_t>(y) * size + x) * 4;
                const bool top = y < size;
                ASSERT_EQ(p[2], top ? 255 : 0) << size << " at " << x << ", " << y;
                ASSERT_EQ(p[0], top ? 0 : 255) << size << " at " << x << ", " << y;
                ASSERT_EQ(p[3], 255);
            }
    }
    // Left half opaque white, right half fully transparent "green": the edge must not turn green.
    std::unique_ptr<Bitmap> edge(
        strip(8, 4, 1, [](int32_t x, int32_t, int32_t) { return x < 4 ? 0xFFFFFFFFu : 0x0000FF00u; }));
    std::unique_ptr<Bitmap> out(ArtResampler::resample(*edge, 1, 12, 6));
    ASSERT_TRUE(out);
    for (int32_t x = 0; x < 12; ++x) {
        const uint8_t* p = out->pixels.get() + static_cast<size_t>(x) * 4;
        if (p[3] > 8) {
            EXPECT_GE(std::min(p[0], p[2]) + 8, p[1]) << "green bled in at " << x;
        }
    }
    // Refused: palette pictures, frames that do not divide the height, empty sizes.
    EXPECT_EQ(ArtResampler::resample(*two, 3, 4, 4), nullptr);
    EXPECT_EQ(ArtResampler::resample(*two, 2, 0, 4), nullptr);
    Bitmap palette(8, 4, 4);
    EXPECT_EQ(ArtResampler::resample(palette, 1, 8, 8), nullptr);
}

// ---- artwork per level ----

struct ZoomArtwork : testing::Test {
    void SetUp() override {
        panel_test::openShippedArchive();
        ASSERT_EQ(SharedArtwork::liveCount(), 0) << "artwork left over from an earlier test";
    }
    void TearDown() override { ResourceArchive::closeArchive(); }
};

TEST_F(ZoomArtwork, DrawnLevelsDecodeOthersAreResampledOnceAndOnlyTheShownLevelIsHeld) {
    struct Case {
        int32_t zoom;
        int32_t width, frameHeight;
        int64_t decodes;  // a drawn level: its record; any other: the source and the result
    };
    for (const Case& c : {Case{200, 80, 80, 1}, Case{150, 60, 60, 2}, Case{125, 50, 50, 2}, Case{250, 100, 100, 2},
                          Case{300, 120, 120, 2}}) {
        SCOPED_TRACE(c.zoom);
        const int64_t before = SharedArtwork::decodeCount();
        CountedRef<Bitmap> knob = SharedArtwork::bitmap("knob", c.zoom, 129);
        ASSERT_TRUE(knob);
        EXPECT_EQ(knob->width, c.width);
        EXPECT_EQ(knob->height, c.frameHeight * 129);
        EXPECT_TRUE(knob->isShared());
        EXPECT_EQ(SharedArtwork::decodeCount() - before, c.decodes);
        EXPECT_EQ(SharedArtwork::liveCount(), 1) << "the source set is still held";
        CountedRef<Bitmap> again = SharedArtwork::bitmap("knob", c.zoom, 129);
        EXPECT_EQ(again.get(), knob.get());
        EXPECT_EQ(SharedArtwork::decodeCount() - before, c.decodes) << "made twice";
    }
    EXPECT_EQ(SharedArtwork::liveCount(), 0);
    // Fonts: rendered per level, never the 100 % glyphs.
    for (int32_t zoom : Zoom::kLevels) {
        CountedRef<BitmapFont> font = SharedArtwork::font("arial11", zoom);
        ASSERT_TRUE(font) << zoom;
        EXPECT_EQ(font->lineHeight(), Zoom::scale(13, zoom)) << zoom;
    }
}

// The share of "pure" pixels on edges: for every pixel whose 3 x 3 neighbourhood spans a
// luminance range of at least 96, where it lies in that range; pure when within the outer
// sixth at either end. Glyphs and lines drawn at the size shown are mostly pure; an enlarged
// picture turns every edge into a ramp.
double edgePurity(const Bitmap& b, const Rect& area) {
    auto lum = [&](int32_t x, int32_t y) {
        const uint8_t* p = b.pixels.get() + (static_cast<size_t>(y) * b.width + x) * 4;
        return 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
    };
    int64_t edges = 0, pure = 0;
    for (int32_t y = area.y + 1; y < area.bottom() - 1; ++y)
        for (int32_t x = area.x + 1; x < area.right() - 1; ++x) {
            double lo = 255, hi = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    lo = std::min(lo, lum(x + dx, y + dy));
                    hi = std::max(hi, lum(x + dx, y + dy));
                }
            if (hi - lo < 96) continue;
            ++edges;
            const double t = (lum(x, y) - lo) / (hi - lo);
            pure += t <= 1.0 / 6 || t >= 5.0 / 6;
        }
    return edges ? static_cast<double>(pure) / static_cast<double>(edges) : 0.0;
}

TEST_F(ZoomArtwork, TwoHundredIsDrawnNotAnEnlargedHundred) {
    CountedRef<Bitmap> drawn = SharedArtwork::bitmap("background", 200, 1);
    CountedRef<Bitmap> small = SharedArtwork::bitmap("background");
    ASSERT_TRUE(drawn && small);
    std::unique_ptr<Bitmap> enlarged(ArtResampler::resample(*small, 1, drawn->width, drawn->height));
    ASSERT_TRUE(enlarged);
    // The whole panel, and the labels of the oscillator sections alone (small text).
    for (const Rect& area : {drawn->bounds, Rect(16, 380, 640, 180)}) {
        const double sharp = edgePurity(*drawn, area), soft = edgePurity(*enlarged, area);
        std::printf("edge purity over %d x %d at (%d, %d): drawn 200 %% %.3f, 100 %% enlarged %.3f\n", area.width,
                    area.height, area.x, area.y, sharp, soft);
        EXPECT_GT(sharp, soft + 0.10);
    }
}

// ---- the panel at a level ----

struct ZoomedPanel : PanelFixture {
    TempDir dir;
};

TEST_F(ZoomedPanel, ChosenLevelRebuildsThePanelAndIsRememberedForNewEditors) {
    const std::string path = (dir.path / "editor.conf").string();
    auto* host = new FakeHostWindow();
    SynthPanel zoomed(nullptr, parameters, host, nullptr, ZoomPreference(path));
    EXPECT_EQ(zoomed.getZoom(), 100);
    zoomed.chooseZoom(150);
    EXPECT_EQ(zoomed.getZoom(), 150);
    EXPECT_EQ(readAll(path), "zoom=150\n");
    auto* background = dynamic_cast<BitmapView*>(host->rootFrame().getLayers().at(0)->getDrawOrder().at(0));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getBounds().width, 1302);
    EXPECT_EQ(background->getBounds().height, 761);
    // Every control lands where the 100 % one does, scaled: the F1Cutoff knob's centre.
    bool found = false;
    for (View* v : host->rootFrame().getLayers().at(1)->getDrawOrder()) {
        auto* hint = dynamic_cast<HoverHint*>(v);
        auto* knob = hint ? dynamic_cast<Knob*>(&hint->wrappedView()) : nullptr;
        if (!knob) continue;
        const Rect b = knob->getBounds();
        if (b.x + b.width / 2 == Zoom::scale(42, 150) && b.y + b.height / 2 == Zoom::scale(396, 150)) found = true;
        EXPECT_EQ(b.width, 60);
    }
    EXPECT_TRUE(found) << "no knob at the zoomed F1Cutoff position";
    // A new editor starts at the remembered level; a level that is none is ignored.
    auto* next = new FakeHostWindow();
    SynthPanel later(nullptr, parameters, next, nullptr, ZoomPreference(path));
    EXPECT_EQ(later.getZoom(), 150);
    later.chooseZoom(160);
    EXPECT_EQ(later.getZoom(), 150);
    EXPECT_EQ(readAll(path), "zoom=150\n");
}

// A level chosen while the editor is open draws what an editor opened at that level draws: the
// rebuilt controls show their parameters' values although none changed since the first refresh.
TEST_F(ZoomedPanel, RebuiltAtALevelDrawsAsAPanelBuiltAtIt) {
    const std::string path = (dir.path / "editor.conf").string();
    writeAll(path, "zoom=200\n");
    AudioEffect otherEffect{&panel_test::recordingHost, 1, kSynthParamCount};
    SynthParameterSet otherParameters{&otherEffect};
    auto* direct = new FakeHostWindow();
    SynthPanel opened(nullptr, otherParameters, direct, nullptr, ZoomPreference(path));
    ASSERT_EQ(opened.getZoom(), 200);
    otherParameters.refreshChanged();
    direct->paintAll();

    panel->chooseZoom(200);  // the fixture's panel: built at 100 % and refreshed once
    ASSERT_EQ(panel->getZoom(), 200);
    window->paintAll();
    // The top left quarter of the 200 % panel: oscillator knobs, a wave selector, the title.
    size_t differing = 0;
    for (size_t i = 0; i < window->canvas.size(); ++i) differing += window->canvas[i] != direct->canvas[i];
    EXPECT_EQ(differing, 0u) << "of " << window->canvas.size() << " pixels";
    EXPECT_EQ(layer(1).getDrawOrder().size(), direct->rootFrame().getLayers().at(1)->getDrawOrder().size());
}

// ---- the program strip ----

struct StripPlugin : PluginBase {
    StripPlugin() : PluginBase(nullptr, 128, kSynthParamCount) {
        parameters = std::make_unique<SynthParameterSet>(nullptr);
        initFrame(parameters.get(), true, "Strip", SynthParameterSet::kBankMagic, SynthParameterSet::kProgramMagic, 0);
        for (int i = 0; i < 128; ++i) {
            setProgram(i);
            char name[32];
            std::snprintf(name, sizeof name, "Sound %d", i);
            setProgramName(name);
        }
        setProgram(0);
    }
    std::unique_ptr<SynthParameterSet> parameters;
};

TEST(ProgramStripTest, StepsWrapTheMenuGroupsByCategoryAndOutsideChangesShow) {
    StripPlugin plugin;
    ProgramStrip strip(&plugin, nullptr, 100, nullptr, nullptr);
    EXPECT_EQ(strip.shownProgram(), 0);
    strip.step(-1);
    EXPECT_EQ(plugin.getProgram(), 127);
    strip.step(1);
    EXPECT_EQ(plugin.getProgram(), 0);
    strip.step(1);
    EXPECT_EQ(plugin.getProgram(), 1);
    EXPECT_EQ(strip.shownName(), "Sound 1");
    // A change made elsewhere (the host, a MIDI program change) shows at the next tick.
    plugin.setProgram(77);
    strip.tick();
    EXPECT_EQ(strip.shownProgram(), 77);
    EXPECT_EQ(strip.shownName(), "Sound 77");
    // The menu: one submenu per category, every program once, the current one ticked.
    std::unique_ptr<PopupMenu> menu(strip.buildProgramMenu());
    auto* top = dynamic_cast<HeadlessMenu*>(menu->nativeMenu());
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->items.size(), ProgramStrip::categories().size());
    int32_t next = 0;
    for (size_t k = 0; k < top->items.size(); ++k) {
        const ProgramStrip::Category& c = ProgramStrip::categories()[k];
        EXPECT_EQ(top->items[k].title, c.name);
        auto* sub = dynamic_cast<HeadlessMenu*>(top->items[k].submenu);
        ASSERT_NE(sub, nullptr) << c.name;
        for (const HeadlessMenu::Item& item : sub->items) {
            EXPECT_EQ(item.id, next + 1) << c.name << ": programs in slot order, each once";
            EXPECT_NE(item.title.find("Sound " + std::to_string(next)), std::string::npos) << item.title;
            EXPECT_EQ(item.checked, next == 77) << item.title;
            ++next;
        }
    }
    EXPECT_EQ(next, 128);
    // The zoom menu: every level, the strip's own ticked.
    std::unique_ptr<PopupMenu> zoomMenu(strip.buildZoomMenu());
    auto* levels = dynamic_cast<HeadlessMenu*>(zoomMenu->nativeMenu());
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->items.size(), static_cast<size_t>(Zoom::kLevelCount));
    for (const HeadlessMenu::Item& item : levels->items) EXPECT_EQ(item.checked, item.id == 100) << item.title;
    // Out-of-range choices change nothing.
    strip.choose(128);
    strip.choose(-1);
    EXPECT_EQ(plugin.getProgram(), 77);
}

}  // namespace
