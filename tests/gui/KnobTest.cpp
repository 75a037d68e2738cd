// tests/gui/KnobTest.cpp: filmstrip frame choice, drag, fine drag, wheel notches and keys.
#include "gui/Knob.h"

#include <gtest/gtest.h>

#include "FakeHostWindow.h"
#include "Filmstrip.h"
#include "ProbeView.h"
#include "TestSources.h"
#include "gui/Layer.h"

namespace {

MouseEvent mouse(int32_t x, int32_t y, uint8_t flags = 0) {
    MouseEvent e;
    e.x = x;
    e.y = y;
    e.flags = flags;
    return e;
}

// A 40 x 40 knob at (100, 50) over a 129-frame strip, not yet in any tree.
struct KnobRig {
    TestValueSource source;
    Knob* knob;
    explicit KnobRig(float start = 0.0f) : source(start) {
        knob = new Knob(&source, makeFilmstrip(40, 40, 129), 100, 50, 40, 40);
    }
    // The knob belongs to no layer, so nothing else deletes it and the rig frees it here.
    ~KnobRig() { delete knob; }
};

}  // namespace

// Frame k of the 129 is chosen as value * 128 rounded, so 0.25 gives 32. The corners (100, 50) and
// (139, 89) are the first and last pixels of the 40 x 40 bounds. (140, 50) and (100, 90) are the
// first pixels past them.
TEST(Knob, DrawsTheFrameNearestTheValue) {
    struct Case {
        float value;
        int32_t frame;
    };
    // 128 * 0.5 is exactly 64; halves round away from zero (0.5/128 lands on frame 1).
    const Case cases[] = {{0.0f, 0}, {0.5f, 64}, {1.0f, 128}, {0.25f, 32}, {0.5f / 128.0f, 1}, {0.49f / 128.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        KnobRig rig;
        // Only a notification makes the knob draw, as the next test shows, so each case sets its
        // value through change().
        rig.source.change(c.value);
        // frameAt reads the green byte, and a fresh target bitmap reads -1 wherever the knob drew
        // nothing.
        Bitmap target(32, 300, 200);
        rig.knob->draw(target);
        EXPECT_EQ(frameAt(target, 100, 50), c.frame);
        EXPECT_EQ(frameAt(target, 139, 89), c.frame);
        EXPECT_EQ(frameAt(target, 140, 50), -1);  // nothing outside the bounds
        EXPECT_EQ(frameAt(target, 100, 90), -1);
    }
}

TEST(Knob, StaysBlankUntilTheSourceFirstNotifies) {
    // The source starts at 0.7 but has never notified, so draw leaves the target untouched.
    KnobRig rig(0.7f);
    Bitmap target(32, 300, 200);
    rig.knob->draw(target);
    EXPECT_EQ(frameAt(target, 110, 60), -1);
}

// 60 pixels up from 0.25 reaching 0.75 means 1/120 per pixel, and with Shift 1/1200 per pixel
// (0.05 for 60 pixels). 30 pixels down from 0.5 gives 0.25. In the top-clamp case 0.9 + 200/120 is
// past 1 and is held at 1.
TEST(Knob, VerticalDragSetsTheValue) {
    struct Case {
        const char* name;
        float start;
        int32_t dx, dy;
        uint8_t flags;
        float expected;
    };
    const Case cases[] = {
        {"60 pixels up from 0.25", 0.25f, 0, -60, 0, 0.75f},
        {"Shift: ten times finer", 0.25f, 0, -60, MouseEvent::kShift, 0.30f},
        {"down lowers it", 0.5f, 0, 30, 0, 0.25f},
        {"sideways motion is ignored", 0.5f, 80, 0, 0, 0.5f},
        {"clamped at the top", 0.9f, 0, -200, 0, 1.0f},
        {"clamped at the bottom", 0.1f, 0, 200, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnobRig rig(c.start);
        // (110, 70) lies inside the bounds, which span x 100..139 and y 50..89, so the drag starts
        // here.
        rig.knob->leftDown(mouse(110, 70, MouseEvent::kLeft));
        // In two steps, so the drag carries on from the previous pointer position.
        rig.knob->mouseMove(mouse(110 + c.dx / 2, 70 + c.dy / 2, MouseEvent::kLeft | c.flags));
        rig.knob->mouseMove(mouse(110 + c.dx, 70 + c.dy, MouseEvent::kLeft | c.flags));
        EXPECT_NEAR(rig.source.value, c.expected, 1e-6f);
        // The first half step of a clamped case already overshoots, so this checks every write
        // along the way and not just the last one.
        for (float w : rig.source.writes) {
            EXPECT_GE(w, 0.0f);
            EXPECT_LE(w, 1.0f);
        }
    }
}

// The press at (10, 10) misses the bounds, so the move after it starts no drag.
TEST(Knob, DragStartsOnlyInsideAndEndsOnRelease) {
    KnobRig rig(0.5f);
    rig.knob->mouseMove(mouse(110, 10));                   // no press yet
    rig.knob->leftDown(mouse(10, 10, MouseEvent::kLeft));  // outside
    rig.knob->mouseMove(mouse(10, 0, MouseEvent::kLeft));
    EXPECT_TRUE(rig.source.writes.empty());

    rig.knob->leftDown(mouse(110, 70, MouseEvent::kLeft));
    // 70 to 58 is 12 pixels up, and 12/120 = 0.1 takes 0.5 to 0.6. The sideways move to x 300 does
    // not count.
    rig.knob->mouseMove(mouse(300, 58, MouseEvent::kLeft));  // outside the bounds: still dragging
    EXPECT_NEAR(rig.source.value, 0.6f, 1e-6f);
    rig.knob->leftUp(mouse(300, 58));
    // After the release a move writes nothing, so the value stays 0.6.
    rig.knob->mouseMove(mouse(300, 0));
    EXPECT_NEAR(rig.source.value, 0.6f, 1e-6f);
}

// 120 of delta make one notch and move the value by 0.02 in the sign's direction. Half notches add
// up: 60 + 60 make one notch, while 60 - 60 + 60 leaves only half a notch and no step. A 480 turn
// still counts as a single step.
TEST(Knob, WheelStepsPerWholeNotch) {
    struct Case {
        const char* name;
        float start;
        std::vector<int32_t> deltas;
        float expected;
    };
    const Case cases[] = {
        {"one notch up", 0.5f, {120}, 0.52f},
        {"one notch down", 0.5f, {-120}, 0.48f},
        {"two half notches make one", 0.5f, {60, 60}, 0.52f},
        {"half notches that cancel make none", 0.5f, {60, -60, 60}, 0.5f},
        {"a big turn is still one step", 0.5f, {480}, 0.52f},
        {"clamped", 0.99f, {120}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnobRig rig(c.start);
        for (int32_t d : c.deltas) {
            WheelEvent w;
            w.delta = d;
            rig.knob->wheel(w);
            EXPECT_TRUE(w.handled);
        }
        EXPECT_NEAR(rig.source.value, c.expected, 1e-6f);
    }
    // A fresh rig, so the write log holds only this one wheel event.
    KnobRig rig(0.5f);
    WheelEvent half;
    half.delta = 60;
    rig.knob->wheel(half);
    // The first half notch already writes, unchanged.
    EXPECT_EQ(rig.source.writes, (std::vector<float>{0.5f}));
}

// Page Up and Page Down move by 1/12, Up and Down by 1/120, Home jumps to 1 and End to 0. Results
// are clamped, so Down from 0.001 stops at 0.
TEST(Knob, KeysStepAndJump) {
    struct Case {
        const char* name;
        float start;
        int32_t key;
        float expected;
        bool handled;
    };
    const Case cases[] = {
        {"Page Up clamps", 0.95f, KeyEvent::kPageUp, 1.0f, true},
        {"Page Up is a twelfth", 0.25f, KeyEvent::kPageUp, 0.25f + 1.0f / 12, true},
        {"Page Down", 0.5f, KeyEvent::kPageDown, 0.5f - 1.0f / 12, true},
        {"End", 0.6f, KeyEvent::kEnd, 0.0f, true},
        {"Home", 0.6f, KeyEvent::kHome, 1.0f, true},
        {"Up", 0.5f, KeyEvent::kUp, 0.5f + 1.0f / 120, true},
        {"Down clamps", 0.001f, KeyEvent::kDown, 0.0f, true},
        {"other keys pass", 0.5f, 'A', 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnobRig rig(c.start);
        KeyEvent k;
        k.keyCode = c.key;
        rig.knob->keyDown(k);
        EXPECT_NEAR(rig.source.value, c.expected, 1e-6f);
        EXPECT_EQ(k.handled, c.handled);
        // A handled key writes exactly once, and a passed-on key writes nothing.
        EXPECT_EQ(rig.source.writes.size(), c.handled ? 1u : 0u);
    }
}

TEST(Knob, InTheTreeTakesFocusStopsTheClickAndRedrawsOnChange) {
    FakeHostWindow host;
    std::vector<std::string> log;
    TestValueSource source(0.5f);
    // The background fills the whole 868 x 507 window and logs each event it receives. The empty
    // log later shows that the press was stopped by the knob.
    auto* layer = new Layer(new ProbeView(log, "back", Rect(0, 0, 868, 507), colours::black));
    auto* knob = new Knob(&source, makeFilmstrip(40, 40, 129), 100, 50, 40, 40);
    layer->addView(knob);
    host.rootProxy()->addLayer(layer);
    RootFrame& frame = host.rootFrame();

    // Adding the layer may already have requested repaints, so only the notification's request is
    // counted.
    host.invalidated.clear();
    // The source already holds 0.5, but this first notification still repaints the knob's bounds.
    source.change(0.5f);
    EXPECT_EQ(host.invalidated, (std::vector<Rect>{Rect(100, 50, 40, 40)}));
    source.change(0.5f);  // same value: no repaint
    EXPECT_EQ(host.invalidated.size(), 1u);
    host.paintAll();
    // 0.5 * 128 = 64.
    EXPECT_EQ(host.pixel(120, 70), Colour(0, 1, 64));  // frame 64: green 1, blue 64

    // The press falls inside the knob, which takes it and the focus, so the background below never
    // sees it.
    frame.leftDown(mouse(120, 70, MouseEvent::kLeft));
    EXPECT_TRUE(log.empty());  // the background below never saw the press
    EXPECT_EQ(frame.focus(), knob);
    // 70 to 10 is 60 pixels up, and 60/120 = 0.5 takes 0.5 to 1.0.
    frame.mouseMove(mouse(120, 10, MouseEvent::kLeft));
    EXPECT_NEAR(source.value, 1.0f, 1e-6f);
    frame.leftUp(mouse(120, 10));
    EXPECT_FALSE(knob->isDragging());

    KeyEvent end;
    end.keyCode = KeyEvent::kEnd;
    // The root frame sends the key to the focused knob.
    frame.keyDown(end);
    EXPECT_EQ(source.value, 0.0f);

    log.clear();
    // A press outside the knob reaches the background and leaves no view focused.
    frame.leftDown(mouse(500, 400, MouseEvent::kLeft));
    EXPECT_EQ(log, (std::vector<std::string>{"back.leftDown"}));
    EXPECT_EQ(frame.focus(), nullptr);
}
