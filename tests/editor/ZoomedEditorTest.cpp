// tests/editor/ZoomedEditorTest.cpp: the editor opened at a host's scale (the VST 2 content-scale
// call) under real pointer input (XTest): the window's size, list selector menus at their
// control, knob drags covering the same range per pixel moved as at 100 %, hover readouts, and
// the program strip (next / previous, the menu by category, MIDI program changes shown).
#include <cmath>

#include "gui/Zoom.h"

#include "XInputHost.h"

namespace {

struct Point {
    int x, y;
};

class ZoomedEditor : public XInputHost, public ::testing::WithParamInterface<int> {
protected:
    float hostScale() const override { return static_cast<float>(GetParam()) / 100.0f; }

    // 100 % panel geometry taken to the editor's pixels.
    Rect zr(int x, int y, int w, int h) const { return Rect(z(x), z(y), z(x + w) - z(x), z(y + h) - z(y)); }
    Point zp(int x, int y) const { return Point{z(x), z(y)}; }
    Rect knobAt(int x, int y) const { return Rect(z(x) - z(20), z(y) - z(20), z(40), z(40)); }
    Rect aroundZ(const Rect& c) const { return Rect(c.x - z(60), c.y - z(40), c.width + z(160), c.height + z(80)); }
    bool readoutShown(const Rect& control) { return differing(reference, shot(), aroundZ(control), control) > 0; }
    Point rootOf(int x, int y) {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, editor, DefaultRootWindow(display), x, y, &rx, &ry, &child);
        return Point{rx, ry};
    }
    void moveToRoot(Point p) {
        XTestFakeMotionEvent(display, DefaultScreen(display), p.x, p.y, CurrentTime);
        waitIdle();
    }
    void clickRoot(Point p) {
        moveToRoot(p);
        button(Button1, true);
        button(Button1, false);
    }
    int program() { return static_cast<int>(dispatch(effect, vst::kEffGetProgram)); }
    // The program strip's window for number and name, and its buttons (100 % from the plate).
    Rect nameArea() const { return zr(796, 352, 58, 82); }
    Point previousButton() const { return zp(810, 453); }
    Point nextButton() const { return zp(840, 453); }
    std::vector<uint32_t> crop(const std::vector<uint32_t>& pixels, const Rect& r) const {
        std::vector<uint32_t> out;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) out.push_back(pixels[static_cast<size_t>(y) * kWidth + x]);
        return out;
    }
    void hostProgram(int p) {
        onGui([this, p] { dispatch(effect, vst::kEffSetProgram, 0, p); });
        waitIdle(150);
    }
};

TEST_P(ZoomedEditor, OpensAtTheHostScaleAndFollowsALaterOne) {
    EXPECT_EQ(kWidth, (868 * GetParam() + 50) / 100);
    EXPECT_EQ(kHeight, (507 * GetParam() + 50) / 100);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(display, editor, &a));
    EXPECT_EQ(a.width, kWidth);
    EXPECT_EQ(a.height, kHeight);
    const auto asked = automation.sizeRequests();
    ASSERT_FALSE(asked.empty()) << "the host was not asked for the window's size";
    EXPECT_EQ(asked.back(), std::make_pair(kWidth, kHeight));
    // The host's scale changes while the editor is open: window, rectangle and host follow.
    onGui([this] {
        dispatch(effect, vst::kEffVendorSpecific, vst::kVendorContentScaleIndex, vst::kVendorContentScaleValue, nullptr,
                 1.0f);
    });
    waitIdle(150);
    ASSERT_TRUE(XGetWindowAttributes(display, editor, &a));
    EXPECT_EQ(a.width, 868);
    EXPECT_EQ(a.height, 507);
    vst::ERect* rect = nullptr;
    onGui([this, &rect] { dispatch(effect, vst::kEffEditGetRect, 0, 0, &rect); });
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 868);
    EXPECT_EQ(rect->bottom - rect->top, 507);
    EXPECT_EQ(automation.sizeRequests().back(), std::make_pair(868, 507));
    // A factor that is no scale changes nothing.
    EXPECT_EQ(dispatch(effect, vst::kEffVendorSpecific, vst::kVendorContentScaleIndex, vst::kVendorContentScaleValue,
                       nullptr, std::nanf("")),
              0);
}

TEST_P(ZoomedEditor, ListSelectorMenuOpensAtTheControlAndTheChoiceSetsItsParameter) {
    const int playMode = parameter("PlayMode");
    const float before = value(playMode);
    const int choice = std::lround(before * 3) == 1 ? 2 : 1;
    const Rect selector = zr(395, 237, 44, 16);
    moveTo(selector.x + selector.width / 2, selector.y + selector.height / 2);
    menuOpen = true;
    const size_t mark = automation.size();
    button(Button1, true);
    button(Button1, false);
    XWindowAttributes pane{};
    ASSERT_TRUE(waitForMenu(pane)) << "no menu on a click";
    // The menu opens at the control's corner, in the zoomed window's pixels.
    const Point corner = rootOf(selector.x, selector.y);
    EXPECT_LE(std::abs(pane.x - corner.x), 2) << "menu at " << pane.x << ", control at " << corner.x;
    EXPECT_LE(std::abs(pane.y - corner.y), 2) << "menu at " << pane.y << ", control at " << corner.y;
    const int h = pane.height / 4;
    clickRoot(Point{pane.x + pane.width / 2, pane.y + 1 + h * choice + h / 2});
    EXPECT_TRUE(waitForNoMenu());
    menuOpen = false;
    waitIdle(60);
    EXPECT_FLOAT_EQ(value(playMode), static_cast<float>(choice) / 3.0f);
    EXPECT_EQ(automation.valuesFor(playMode, mark).size(), automation.size() - mark) << "another parameter changed";
    expectUntouchedPanel("list selector");
}

// The menu is drawn at the panel's size: its items and the glyphs of their text are the level's
// multiple of the same menu's with the editor back at 100 % (text of a fixed-size screen font
// would leave them unchanged).
TEST_P(ZoomedEditor, ListSelectorMenuGrowsWithThePanel) {
    struct Measured {
        int itemHeight = 0, inkHeight = 0, width = 0;
    };
    // Opens the PlayMode menu at the editor's present level, reads it back and closes it by key.
    auto measure = [this](int level, const char* name) {
        Measured m;
        const Rect selector(Zoom::scale(395, level), Zoom::scale(237, level), Zoom::scale(44, level),
                            Zoom::scale(16, level));
        moveTo(selector.x + selector.width / 2, selector.y + selector.height / 2);
        menuOpen = true;
        button(Button1, true);
        button(Button1, false);
        XWindowAttributes pane{};
        if (!waitForMenu(pane)) {
            ADD_FAILURE() << "no menu at " << level << " %";
            menuOpen = false;
            return m;
        }
        m.itemHeight = pane.height / 4;
        m.width = pane.width;
        // Dark text on the light items; the pointer rests on the first, which is lit, and the
        // check mark's column is left out. The tallest ink of the other three items.
        XImage* image = XGetImage(display, menuWindows().back(), 0, 0, static_cast<unsigned>(pane.width),
                                  static_cast<unsigned>(pane.height), AllPlanes, ZPixmap);
        if (image) {
            for (int item = 1; item < 4; ++item) {
                int first = -1, last = -1;
                for (int y = item * m.itemHeight; y < (item + 1) * m.itemHeight; ++y)
                    for (int x = Zoom::scale(22, level); x < pane.width; ++x)
                        if (((XGetPixel(image, x, y) >> 8) & 0xFF) < 0x80) {
                            if (first < 0) first = y;
                            last = y;
                            break;
                        }
                if (first >= 0) m.inkHeight = std::max(m.inkHeight, last - first + 1);
            }
            if (m.inkHeight == 0)
                ADD_FAILURE() << "no text in the menu at " << level << " % (" << pane.width << " x " << pane.height
                              << ")";
            XDestroyImage(image);
        }
        tap(XK_Escape);
        EXPECT_TRUE(waitForNoMenu()) << name;
        menuOpen = false;
        waitIdle(60);
        return m;
    };
    const int level = GetParam();
    const Measured zoomed = measure(level, "zoomed");
    onGui([this] {
        dispatch(effect, vst::kEffVendorSpecific, vst::kVendorContentScaleIndex, vst::kVendorContentScaleValue, nullptr,
                 1.0f);
    });
    waitIdle(150);
    const Measured plain = measure(100, "100 %");
    ASSERT_GT(plain.itemHeight, 0);
    ASSERT_GT(plain.inkHeight, 0);
    const double ratio = level / 100.0;
    EXPECT_NEAR(zoomed.itemHeight, plain.itemHeight * ratio, 2.0)
        << "item heights " << zoomed.itemHeight << " and " << plain.itemHeight;
    EXPECT_NEAR(zoomed.inkHeight, plain.inkHeight * ratio, 1.0 + plain.inkHeight * ratio * 0.15)
        << "text heights " << zoomed.inkHeight << " and " << plain.inkHeight;
    EXPECT_NEAR(zoomed.width, plain.width * ratio, plain.width * ratio * 0.15)
        << "widths " << zoomed.width << " and " << plain.width;
}

// Knobs take 120 pixels of pointer travel for their range at every level: the same hand movement
// (the pointer's pixels do not grow with the panel) does the same as at 100 %.
TEST_P(ZoomedEditor, KnobDragOfTheSameDistanceMovesTheSameAmountAndTheReleaseEndsIt) {
    const int cutoff = parameter("F1Cutoff");
    const float before = value(cutoff);
    const Point c = zp(42, 396);
    const int dy = before > 0.5f ? 30 : -30;  // towards the farther end, so nothing clamps
    moveTo(c.x, c.y);
    button(Button1, true);
    glideTo(c.x, c.y, c.x, c.y + dy, 5);
    button(Button1, false);
    const float moved = value(cutoff) - before;
    EXPECT_NEAR(moved, -dy / 120.0f, 1e-3f) << "30 pixels are a quarter of the range at 100 %";
    const size_t mark = automation.size();
    glideTo(c.x, c.y + dy, c.x, c.y + 3 * dy, 4);
    EXPECT_EQ(automation.size(), mark) << "the knob followed the pointer after the release";
    expectUntouchedPanel("knob drag");
}

TEST_P(ZoomedEditor, HoverReadoutAppearsAfterItsDelayAndGoes) {
    const Rect glide = knobAt(442, 150);
    const Point away = zp(560, 20);  // the header: no control
    moveTo(away.x, away.y);
    moveTo(glide.x + glide.width / 2 - 5, glide.y + glide.height / 2);
    moveTo(glide.x + glide.width / 2, glide.y + glide.height / 2);
    waitIdle(1300);
    EXPECT_TRUE(readoutShown(glide)) << "not shown after resting on the knob; see " << save(shot(), "zoomed readout");
    moveTo(away.x, away.y);
    waitIdle(100);
    EXPECT_FALSE(readoutShown(glide)) << "left on the panel";
    expectUntouchedPanel("readout");
}

TEST_P(ZoomedEditor, ProgramStripStepsAndWrapsAndTheHostHears) {
    hostProgram(127);
    const int updates = automation.updateDisplayCalls();
    struct Step {
        Point at;
        int expected;
    };
    for (const Step& s : {Step{nextButton(), 0}, Step{previousButton(), 127}, Step{previousButton(), 126}}) {
        const std::vector<uint32_t> before = shot();
        moveTo(s.at.x, s.at.y);
        button(Button1, true);
        button(Button1, false);
        waitIdle(100);
        EXPECT_EQ(program(), s.expected);
        EXPECT_GT(differing(before, shot(), nameArea()), 0) << "the strip still shows the old program";
    }
    EXPECT_GE(automation.updateDisplayCalls(), updates + 3) << "the host was not told of the program changes";
}

TEST_P(ZoomedEditor, ProgramMenuChoosesByCategory) {
    hostProgram(0);
    const int updates = automation.updateDisplayCalls();
    const Rect name = nameArea();
    moveTo(name.x + name.width / 2, name.y + name.height / 2);
    menuOpen = true;
    button(Button1, true);
    button(Button1, false);
    XWindowAttributes pane{};
    ASSERT_TRUE(waitForMenu(pane)) << "no program menu";
    const int categories = 10;
    const int h = pane.height / categories;
    // "Pads" (slots 46 to 63): its submenu opens beside, and its third entry is program 48.
    moveToRoot(Point{pane.x + pane.width / 2, pane.y + 1 + h * 3 + h / 2});
    std::vector<Window> menus;
    for (int i = 0; i < 100 && (menus = menuWindows()).size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(menus.size(), 2u) << "the category did not open its programs";
    XWindowAttributes sub{};
    ASSERT_TRUE(XGetWindowAttributes(display, menus.back(), &sub));
    const int sh = sub.height / 18;
    moveToRoot(Point{sub.x + sub.width / 2, pane.y + 1 + h * 3 + h / 2});  // into the submenu on the same row
    clickRoot(Point{sub.x + sub.width / 2, sub.y + 1 + sh * 2 + sh / 2});
    EXPECT_TRUE(waitForNoMenu());
    menuOpen = false;
    waitIdle(100);
    EXPECT_EQ(program(), 48);
    EXPECT_GT(automation.updateDisplayCalls(), updates);
}

TEST_P(ZoomedEditor, MidiProgramChangeShowsItsNameWithinATick) {
    hostProgram(20);
    const std::vector<uint32_t> shown20 = crop(shot(), nameArea());
    hostProgram(0);
    ASSERT_NE(crop(shot(), nameArea()), shown20);
    onGui([this] {
        plugin->resume();
        BlockMidiEvent change;
        change.bytes[0] = 0xC0;
        change.bytes[1] = 20;
        std::vector<float> left(256), right(256);
        float* outs[2] = {left.data(), right.data()};
        float* ins[2] = {left.data(), right.data()};
        plugin->processBlock({change}, ins, outs, 256);
    });
    waitIdle(120);  // two timer ticks at most
    EXPECT_EQ(program(), 20);
    EXPECT_EQ(crop(shot(), nameArea()), shown20)
        << "the strip does not show program 20; see " << save(shot(), "midi program");
}

INSTANTIATE_TEST_SUITE_P(Levels, ZoomedEditor, ::testing::Values(150, 200),
                         [](const ::testing::TestParamInfo<int>& info) { return "Zoom" + std::to_string(info.param); });

}  // namespace
