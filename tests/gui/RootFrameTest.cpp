// tests/gui/RootFrameTest.cpp: tile painting, top-down dispatch, focus, Tab order and capture.
#include "gui/RootFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FakeHostWindow.h"
#include "ProbeView.h"
#include "gui/FocusPainter.h"
#include "gui/Layer.h"
#include "gui/RootProxy.h"

namespace {

const Colour kBack(10, 20, 30);
const Colour kRed = colours::red;
const Colour kBlue = colours::blue;

// Presses default to the left-button flag; releases and moves pass 0.
MouseEvent at(int32_t x, int32_t y, uint8_t flags = MouseEvent::kLeft) {
    MouseEvent e;
    e.x = x;
    e.y = y;
    e.flags = flags;
    return e;
}

KeyEvent key(int32_t code, uint8_t modifiers = 0) {
    KeyEvent k;
    k.keyCode = code;
    k.modifiers = modifiers;
    return k;
}

// A window with a full-size background in the bottom layer.
struct Tree {
    std::unique_ptr<FakeHostWindow> host = std::make_unique<FakeHostWindow>();
    std::vector<std::string> log;
    // Bound after host because members are initialised in declaration order, so host already
    // exists.
    RootFrame& frame = host->rootFrame();

    // Builds a probe view and adds it to the layer, returning the pointer so the test can inspect
    // or change it.
    ProbeView* add(Layer* layer, const char* name, const Rect& r, Colour c, bool takesFocus) {
        auto* v = new ProbeView(log, name, r, c, takesFocus);
        layer->addView(v);
        return v;
    }
    // The background is 868 by 507, the size FullPaintCoversTheWindowAndClipsViewsToTiles shows
    // the window to have.
    Layer* background() {
        auto* layer = new Layer(new ProbeView(log, "back", Rect(0, 0, 868, 507), kBack));
        host->rootProxy()->addLayer(layer);
        return layer;
    }
};

}  // namespace

struct TileCase {
    const char* name;
    Rect area;
    std::vector<Rect> tiles;
};

// Tiles are 128 square and go left to right, then top to bottom, clipped to the area: 300 wide
// from x 10 gives columns at 10, 138 and 266 of widths 128, 128 and 44, and 130 high gives rows of
// 128 and 2.
TEST(RootFrame, PaintVisitsTilesRowByRow) {
    const TileCase cases[] = {
        {"full rows, then the bottom remainder row",
         {10, 20, 300, 130},
         {{10, 20, 128, 128},
          {138, 20, 128, 128},
          {266, 20, 44, 128},
          {10, 148, 128, 2},
          {138, 148, 128, 2},
          {266, 148, 44, 2}}},
        {"smaller than a tile", {5, 6, 100, 50}, {{5, 6, 100, 50}}},
        {"exact multiple leaves no empty tiles", {0, 0, 256, 128}, {{0, 0, 128, 128}, {128, 0, 128, 128}}},
        {"narrow column", {0, 0, 100, 300}, {{0, 0, 100, 128}, {0, 128, 100, 128}, {0, 256, 100, 44}}},
        {"empty area", {40, 40, 0, 90}, {}},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostWindow host;
        host.rootFrame().paint(&host.canvas, c.area);
        EXPECT_EQ(host.blitted, c.tiles);
    }
}

TEST(RootFrame, FullPaintCoversTheWindowAndClipsViewsToTiles) {
    Tree t;
    Layer* bottom = t.background();
    // Straddles the tile corner at (128, 128) and the last column/row boundaries.
    t.add(bottom, "a", Rect(100, 100, 60, 60), kRed, false);
    t.add(bottom, "b", Rect(760, 380, 108, 127), kBlue, false);
    t.host->paintAll();

    // 868 is 6 times 128 plus 100 and 507 is 3 times 128 plus 123, hence 7 columns, 4 rows and a
    // last tile of 100 by 123.
    EXPECT_EQ(t.host->blitted.size(), 28u);  // 7 columns x 4 rows
    EXPECT_EQ(t.host->blitted.back(), Rect(768, 384, 100, 123));
    int back = 0, red = 0, blue = 0, other = 0;
    for (int y = 0; y < 507; ++y)
        for (int x = 0; x < 868; ++x) {
            const Colour c = t.host->pixel(x, y);
            const bool inA = x >= 100 && x < 160 && y >= 100 && y < 160;
            // b reaches the window's right and bottom edges, since 760 plus 108 is 868 and 380
            // plus 127 is 507.
            const bool inB = x >= 760 && y >= 380;
            // Each pixel must have its expected colour; anything else counts as other.
            if (c == (inA ? kRed : inB ? kBlue : kBack)) (inA ? red : inB ? blue : back)++;
            else other++;
        }
    EXPECT_EQ(other, 0);
    EXPECT_EQ(red, 60 * 60);
    EXPECT_EQ(blue, 108 * 127);
}

// Paint covers a 20 by 20 area but the only view is 10 by 10, so the uncovered part shows the
// green buffer.
TEST(RootFrame, UncoveredPixelsShowTheGreenBuffer) {
    FakeHostWindow host;
    std::vector<std::string> log;
    host.rootProxy()->addLayer(new Layer(new ProbeView(log, "v", Rect(0, 0, 10, 10), kRed)));
    host.rootFrame().paint(&host.canvas, Rect(0, 0, 20, 20));
    EXPECT_EQ(host.pixel(5, 5), kRed);
    EXPECT_EQ(host.pixel(15, 15), colours::green);
}

TEST(RootFrame, ClickOnAFocusTakingViewStopsDispatch) {
    Tree t;
    Layer* bottom = t.background();
    ProbeView* below = t.add(bottom, "below", Rect(0, 0, 100, 100), kRed, false);
    ProbeView* knob = t.add(bottom, "knob", Rect(10, 10, 40, 40), kBlue, true);
    auto* top = new Layer();
    t.host->rootProxy()->addLayer(top);
    // A hidden view in the top layer covers the whole window, so a hit here would show it is not
    // skipped.
    t.add(top, "plain", Rect(0, 0, 868, 507), kRed, false)->hide(false);

    t.frame.leftDown(at(20, 20));
    // Top layer first (its only view is hidden), then last-added first; the knob takes focus.
    EXPECT_EQ(t.log, (std::vector<std::string>{"knob.leftDown"}));
    EXPECT_EQ(t.frame.focus(), knob);
    EXPECT_TRUE(knob->isFocused());

    // A click outside every focus taker walks all enabled views and then drops the focus.
    t.log.clear();
    below->disable();
    // ProbeView logs every press it receives, so the log shows dispatch reaching knob and back
    // although the point is outside knob; below is disabled and skipped.
    t.frame.leftDown(at(500, 400));
    EXPECT_EQ(t.log, (std::vector<std::string>{"knob.leftDown", "back.leftDown"}));
    EXPECT_EQ(t.frame.focus(), nullptr);
    EXPECT_FALSE(knob->isFocused());
    // Dropping the focus repaints the view that had it.
    EXPECT_EQ(t.host->lastInvalidated(), knob->getBounds());
}

TEST(RootFrame, FocusedViewIsRaisedDrawnOnTopAndHitFirst) {
    Tree t;
    Layer* bottom = t.background();
    ProbeView* a = t.add(bottom, "a", Rect(100, 100, 50, 50), kRed, true);
    ProbeView* b = t.add(bottom, "b", Rect(120, 120, 50, 50), kBlue, true);
    t.host->paintAll();
    // b was added after a, so before any focus change it is drawn on top.
    EXPECT_EQ(t.host->pixel(130, 130), kBlue);

    t.host->invalidated.clear();
    // setFocus moves a to the end of its layer's draw order.
    t.frame.setFocus(a);
    EXPECT_EQ(bottom->getDrawOrder().back(), a);
    EXPECT_EQ(bottom->getTabOrder()[1], a);  // tab order never changes
    // The dirty area covers the newly raised view and the one that was on top.
    EXPECT_EQ(t.host->invalidated, (std::vector<Rect>{Rect(100, 100, 70, 70)}));
    t.host->paintAll();
    EXPECT_EQ(t.host->pixel(130, 130), kRed);
    EXPECT_EQ(t.host->pixel(160, 160), kBlue);

    t.log.clear();
    // Now a is hit first and, taking focus, stops dispatch before b.
    t.frame.leftDown(at(130, 130));
    EXPECT_EQ(t.log, (std::vector<std::string>{"a.leftDown"}));
    EXPECT_EQ(t.frame.focus(), a);
    (void)b;
}

TEST(RootFrame, TabAndShiftTabFollowInsertionOrderAcrossLayers) {
    Tree t;
    Layer* bottom = t.background();
    ProbeView* a = t.add(bottom, "a", Rect(0, 0, 10, 10), kRed, true);
    ProbeView* hidden = t.add(bottom, "hidden", Rect(0, 0, 10, 10), kRed, true);
    hidden->hide(false);
    auto* upper = new Layer();
    t.host->rootProxy()->addLayer(upper);
    ProbeView* b = t.add(upper, "b", Rect(0, 0, 10, 10), kRed, true);
    ProbeView* off = t.add(upper, "disabled", Rect(0, 0, 10, 10), kRed, true);
    off->disable();
    ProbeView* c = t.add(upper, "c", Rect(0, 0, 10, 10), kRed, true);
    // Shift with Tab walks the tab order backwards.
    const uint8_t shift = KeyEvent::kShift;

    struct Step {
        const char* name;
        uint8_t modifiers;
        View* expected;
    };
    const Step steps[] = {
        {"Shift+Tab without focus takes the last", shift, c},
        {"Tab wraps from the last to the first", 0, a},
        {"Tab skips hidden views and crosses layers", 0, b},
        {"Tab skips disabled views", 0, c},
        {"Shift+Tab goes back", shift, b},
        {"Shift+Tab skips hidden views", shift, a},
        {"Shift+Tab wraps from the first to the last", shift, c},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        KeyEvent k = key(KeyEvent::kTab, s.modifiers);
        t.frame.keyDown(k);
        // Tab is marked handled when it moves the focus.
        EXPECT_TRUE(k.handled);
        EXPECT_EQ(t.frame.focus(), s.expected);
    }
    // Tab never reaches the focused view's keyDown.
    EXPECT_TRUE(std::none_of(t.log.begin(), t.log.end(),
                             [](const std::string& s) { return s.find("keyDown") != std::string::npos; }));
}

TEST(RootFrame, TabWithTheOnlyCandidateFocusedKeepsIt) {
    Tree t;
    Layer* bottom = t.background();  // the background cannot take focus
    ProbeView* only = t.add(bottom, "only", Rect(0, 0, 10, 10), kRed, true);
    KeyEvent k = key(KeyEvent::kTab);
    t.frame.keyDown(k);
    EXPECT_EQ(t.frame.focus(), only);
    t.frame.keyDown(k);
    EXPECT_EQ(t.frame.focus(), only);
    only->disable();
    // focusLost clears the focus, so the next Tab searches afresh and finds no enabled candidate.
    t.frame.focusLost();
    t.frame.keyDown(k);  // no candidate at all: focus stays empty
    EXPECT_EQ(t.frame.focus(), nullptr);
}

TEST(RootFrame, KeysWheelAndReleasesGoToFocusCaptureTakesEverything) {
    Tree t;
    Layer* bottom = t.background();
    ProbeView* a = t.add(bottom, "a", Rect(0, 0, 50, 50), kRed, true);
    ProbeView* grab = t.add(bottom, "grab", Rect(600, 0, 50, 50), kRed, false);

    KeyEvent k = key('A');
    WheelEvent w;
    t.frame.keyDown(k);  // no focus: nowhere
    t.frame.wheel(w);
    t.frame.leftUp(at(1, 1, 0));
    EXPECT_TRUE(t.log.empty());

    t.frame.setFocus(a);
    t.frame.keyDown(k);
    t.frame.keyUp(k);
    t.frame.wheel(w);
    t.frame.leftUp(at(700, 300, 0));  // released anywhere: still the focused view
    EXPECT_EQ(t.log, (std::vector<std::string>{"a.keyDown", "a.keyUp", "a.wheel", "a.leftUp"}));

    t.log.clear();
    // While grab holds the capture, keys, wheel, presses and moves all go to it, even Tab.
    t.frame.setCapture(grab);
    KeyEvent tab = key(KeyEvent::kTab);
    t.frame.keyDown(tab);
    t.frame.wheel(w);
    t.frame.rightDown(at(10, 10, MouseEvent::kRight));
    t.frame.mouseMove(at(10, 10, 0));
    t.frame.leftUp(at(10, 10, 0));
    // The release still reaches a, the view that holds the focus, not grab.
    EXPECT_EQ(t.log,
              (std::vector<std::string>{"grab.keyDown", "grab.wheel", "grab.rightDown", "grab.move", "a.leftUp"}));
    EXPECT_EQ(t.frame.focus(), a);  // the captured Tab did not move focus
}

// b was added last, so it is visited first.
TEST(RootFrame, MovesReachEveryViewUntilOneMarksThemHandled) {
    Tree t;
    Layer* bottom = t.background();
    t.add(bottom, "a", Rect(0, 0, 50, 50), kRed, false);
    ProbeView* b = t.add(bottom, "b", Rect(0, 0, 20, 20), kRed, false);
    b->stopsMoves = true;
    t.frame.mouseMove(at(30, 30, 0));
    // (30, 30) lies outside b, which spans 0 to 20, so b does not stop the move and a and back
    // still receive it.
    EXPECT_EQ(t.log, (std::vector<std::string>{"b.move", "a.move", "back.move"}));
    t.log.clear();
    t.frame.mouseMove(at(10, 10, 0));
    // Inside b the move is marked handled and goes no further.
    EXPECT_EQ(t.log, (std::vector<std::string>{"b.move"}));
}

TEST(RootFrame, HiddenViewIsSkippedButKeepsFocus) {
    Tree t;
    Layer* bottom = t.background();
    ProbeView* v = t.add(bottom, "v", Rect(0, 0, 50, 50), kRed, true);
    t.frame.setFocus(v);
    t.host->invalidated.clear();
    v->hide();
    // Hiding repaints the view's bounds once; hiding an already hidden view repaints nothing.
    EXPECT_EQ(t.host->invalidated, (std::vector<Rect>{v->getBounds()}));
    v->hide();  // no change, no repaint
    EXPECT_EQ(t.host->invalidated.size(), 1u);

    t.log.clear();
    t.frame.tick();
    t.frame.mouseMove(at(10, 10, 0));
    t.host->paintAll();
    // The hidden view gets neither tick nor move and is not painted, yet keys still reach it
    // because it keeps the focus.
    EXPECT_EQ(t.log, (std::vector<std::string>{"back.tick", "back.move"}));
    EXPECT_EQ(t.host->pixel(10, 10), kBack);
    EXPECT_EQ(t.frame.focus(), v);
    KeyEvent k = key('A');
    t.frame.keyDown(k);
    EXPECT_EQ(t.log.back(), "v.keyDown");
}

TEST(RootFrame, LayerAddedLaterBringsItsPendingViewsAndBounds) {
    FakeHostWindow host;
    std::vector<std::string> log;
    auto* layer = new Layer(new ProbeView(log, "first", Rect(10, 10, 10, 10), kRed));
    layer->addView(new ProbeView(log, "second", Rect(40, 30, 10, 10), kRed));
    // Views added before the layer joins a root are held back, so the draw order is still empty.
    EXPECT_TRUE(layer->getDrawOrder().empty());
    host.rootProxy()->addLayer(layer);
    ASSERT_EQ(layer->getTabOrder().size(), 2u);
    EXPECT_EQ(layer->getTabOrder()[0]->getParent(), &host.rootFrame());
    // Bounds grow from (0, 0, 0, 0), so they include the origin.
    EXPECT_EQ(layer->getBounds(), Rect(0, 0, 50, 40));
    EXPECT_EQ(host.lastInvalidated(), Rect(0, 0, 50, 40));
}

TEST(RootFrame, RemovingTheLayerThatHoldsFocusAndCaptureForgetsThem) {
    Tree t;
    t.background();
    auto* layer = new Layer();
    t.host->rootProxy()->addLayer(layer);
    ProbeView* v = t.add(layer, "v", Rect(0, 0, 50, 50), kRed, true);
    t.frame.setFocus(v);
    t.frame.setCapture(v);
    t.host->rootProxy()->removeLayer(layer);
    // Removing the layer clears both the focus and the capture that pointed into it.
    EXPECT_EQ(t.frame.focus(), nullptr);
    EXPECT_EQ(t.frame.getCapture(), nullptr);
    KeyEvent k = key('A');
    t.frame.keyDown(k);  // would reach a deleted view otherwise
    t.frame.leftDown(at(10, 10));
    EXPECT_EQ(t.log, (std::vector<std::string>{"back.leftDown"}));
}

// The view that took a press is remembered until the release, apart from the focus.
TEST(RootFrame, ReleaseReachesTheViewThatTookThePressWhereverTheFocusWent) {
    Tree t;
    Layer* bottom = t.background();
    ProbeView* a = t.add(bottom, "a", Rect(0, 0, 50, 50), kRed, true);
    ProbeView* b = t.add(bottom, "b", Rect(100, 0, 50, 50), kBlue, true);

    t.frame.leftDown(at(10, 10));
    t.frame.focusLost();  // focus gone between press and release
    t.log.clear();
    // With the focus gone, the release still goes to a.
    t.frame.leftUp(at(300, 300, 0));
    t.frame.leftUp(at(300, 300, 0));  // a second release has no press to end
    EXPECT_EQ(t.log, (std::vector<std::string>{"a.leftUp"}));

    t.frame.leftDown(at(10, 10));
    t.frame.setFocus(b);  // focus moved on: both hear the release, each once
    t.log.clear();
    t.frame.leftUp(at(10, 10, 0));
    // The focused view hears the release first, then the pressed view, and neither twice.
    EXPECT_EQ(t.log, (std::vector<std::string>{"b.leftUp", "a.leftUp"}));

    // A click on the background owes nobody a release.
    t.frame.leftDown(at(400, 400));
    t.log.clear();
    t.frame.leftUp(at(400, 400, 0));
    EXPECT_TRUE(t.log.empty());

    // The pressed view's layer removed before the release: nothing reaches the deleted view.
    auto* layer = new Layer();
    t.host->rootProxy()->addLayer(layer);
    t.add(layer, "v", Rect(200, 200, 50, 50), kRed, true);
    // v takes the focus and the press, then the focus moves to a.
    t.frame.leftDown(at(210, 210));
    t.frame.setFocus(a);
    t.host->rootProxy()->removeLayer(layer);
    // Removing the pressed view's layer also forgets it as the press target.
    EXPECT_EQ(t.frame.getPressTarget(), nullptr);
    t.log.clear();
    t.frame.leftUp(at(210, 210, 0));
    EXPECT_EQ(t.log, (std::vector<std::string>{"a.leftUp"}));
}

TEST(RootFrame, FocusPainterHearsFocusChangesAndDrawsOverEveryTile) {
    // Outlines the focused view's top-left pixel in white, over everything else.
    struct Marker : FocusPainter {
        // Each view passed to setFocusView, in call order.
        std::vector<View*> seen;
        int draws = 0, ticks = 0;
        void setFocusView(View* v) override {
            FocusPainter::setFocusView(v);
            seen.push_back(v);
        }
        void draw(Surface& s) override {
            ++draws;
            // focusView is set by the base setFocusView, so after a focus loss the marker draws
            // nothing.
            if (focusView) fillRect(s, Rect(focusView->getBounds().x, focusView->getBounds().y, 1, 1), colours::white);
        }
        void tick() override { ++ticks; }
    };
    Tree t;
    Layer* bottom = t.background();
    ProbeView* a = t.add(bottom, "a", Rect(130, 130, 10, 10), kRed, true);
    auto* marker = new Marker();
    t.host->rootProxy()->setFocusPainter(marker);

    t.frame.leftDown(at(131, 131));
    t.frame.leftDown(at(131, 131));  // already focused: told again, nothing else changes
    t.frame.leftDown(at(600, 400));
    t.frame.setFocus(a);
    // The click on a, the second click on a, the click on the background and the explicit setFocus
    // give a, a, null, a.
    EXPECT_EQ(marker->seen, (std::vector<View*>{a, a, nullptr, a}));
    t.host->paintAll();
    t.frame.tick();
    // The full paint covers 28 tiles and the painter draws once per tile.
    EXPECT_EQ(marker->draws, 28);
    EXPECT_EQ(marker->ticks, 1);
    EXPECT_EQ(t.host->pixel(130, 130), colours::white);
    // Only the top-left pixel of a is overdrawn; the next one is still red.
    EXPECT_EQ(t.host->pixel(131, 131), kRed);
}

TEST(RootFrame, ClickThatRemovesLayersBelowGoesOnBelowThemOnce) {
    // Its first press removes the given layers, then lets the press pass on.
    struct Remover : View {
        Remover(std::vector<std::string>& log_, RootBase& root_)
            : View(Rect(0, 0, 868, 507), false),
              log(log_),
              root(root_) {}
        void leftDown(const MouseEvent&) override {
            log.push_back("remover.leftDown");
            for (Layer* layer : doomed) root.removeLayer(layer);
            doomed.clear();
        }
        void mouseMove(const MouseEvent&) override { log.push_back("remover.move"); }
        std::vector<std::string>& log;
        RootBase& root;
        std::vector<Layer*> doomed;
    };
    struct Case {
        const char* name;
        bool removeBottom, removeMiddle;
        std::vector<std::string> log;
    };
    // The press goes on to whichever layers below are left, and to none when both are gone.
    const Case cases[] = {
        {"the middle layer", false, true, {"remover.leftDown", "bottom.leftDown"}},
        {"the bottom layer", true, false, {"remover.leftDown", "middle.leftDown"}},
        {"both layers below", true, true, {"remover.leftDown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        auto* bottom = new Layer(new ProbeView(t.log, "bottom", Rect(0, 0, 868, 507), kBack));
        auto* middle = new Layer(new ProbeView(t.log, "middle", Rect(0, 0, 868, 507), kRed));
        auto* remover = new Remover(t.log, *t.host->rootProxy());
        if (c.removeBottom) remover->doomed.push_back(bottom);
        if (c.removeMiddle) remover->doomed.push_back(middle);
        t.host->rootProxy()->addLayer(bottom);
        t.host->rootProxy()->addLayer(middle);
        t.host->rootProxy()->addLayer(new Layer(remover));
        t.frame.leftDown(at(10, 10));
        EXPECT_EQ(t.log, c.log);
        t.log.clear();
        t.frame.mouseMove(at(10, 10, 0));  // the tree left behind: one move per view
        // Each view left in the tree logs one move, so the count equals the press log's.
        EXPECT_EQ(t.log.size(), c.log.size());
    }
}

TEST(RootFrame, FocusMovingOnClearsTheOldViewAndRepaintsBoth) {
    Tree t;
    t.background();
    auto* left = new Layer();
    auto* right = new Layer();
    t.host->rootProxy()->addLayer(left);
    t.host->rootProxy()->addLayer(right);
    ProbeView* a = t.add(left, "a", Rect(10, 10, 20, 20), kRed, true);
    ProbeView* b = t.add(right, "b", Rect(100, 50, 30, 10), kBlue, true);
    t.frame.setFocus(a);
    t.host->invalidated.clear();
    // Moving the focus clears the old view's focus flag and sets the new one's.
    t.frame.setFocus(b);
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());
    // b is alone in its layer, so only the old focus widens the area: (10, 10) to (130, 60).
    EXPECT_EQ(t.host->invalidated, (std::vector<Rect>{Rect(10, 10, 120, 50)}));
}
