// tests/gui/HoverHintTest.cpp: when the hint appears and disappears; focus through a decorator.
#include "gui/HoverHint.h"

#include <gtest/gtest.h>

#include "FakeHostWindow.h"
#include "Filmstrip.h"
#include "ProbeView.h"
#include "TestSources.h"
#include "gui/Knob.h"
#include "gui/Layer.h"

namespace {

MouseEvent mouse(int32_t x, int32_t y, uint8_t flags = 0) {
    MouseEvent e;
    e.x = x;
    e.y = y;
    e.flags = flags;
    return e;
}

// A hinted knob at (100, 100, 40, 40), a plain knob at (300, 100), and the hint in a layer
// above them.
struct HintRig {
    FakeHostWindow host;
    RootFrame& frame = host.rootFrame();
    std::vector<std::string> log;
    TestValueSource value{0.5f};
    TestValueSource otherValue{0.5f};
    Knob* knob = new Knob(&value, makeFilmstrip(40, 40, 3), 100, 100, 40, 40);
    Knob* other = new Knob(&otherValue, makeFilmstrip(40, 40, 3), 300, 100, 40, 40);
    ProbeView* hint = new ProbeView(log, "hint", Rect(100, 80, 30, 15), colours::white);
    HoverHint* hover = new HoverHint(knob, hint);

    HintRig() {
        auto* controls = new Layer(hover);
        controls->addView(other);
        host.rootProxy()->addLayer(controls);
        host.rootProxy()->addLayer(new Layer(hint));
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) frame.tick();
    }
};

}  // namespace

TEST(HoverHint, ShowsAfterTwentyTicksOfHoverAndHidesOnLeaving) {
    HintRig rig;
    EXPECT_FALSE(rig.hint->isVisible());
    EXPECT_TRUE(rig.hover->canFocus());  // as the knob it wraps

    rig.frame.mouseMove(mouse(110, 110));
    rig.ticks(19);
    EXPECT_FALSE(rig.hint->isVisible());
    rig.host.invalidated.clear();
    rig.ticks(1);
    EXPECT_TRUE(rig.hint->isVisible());
    EXPECT_EQ(rig.host.invalidated, (std::vector<Rect>{Rect(100, 80, 30, 15)}));

    rig.frame.mouseMove(mouse(200, 110));
    EXPECT_FALSE(rig.hint->isVisible());

    // Leaving starts the count again.
    rig.frame.mouseMove(mouse(110, 110));
    rig.ticks(10);
    rig.frame.mouseMove(mouse(200, 110));
    rig.frame.mouseMove(mouse(110, 110));
    rig.ticks(19);
    EXPECT_FALSE(rig.hint->isVisible());
    rig.ticks(1);
    EXPECT_TRUE(rig.hint->isVisible());
}

TEST(HoverHint, CountRunsWhileThePointerIsElsewhere) {
    HintRig rig;
    rig.ticks(25);  // no move outside has reset the count
    rig.frame.mouseMove(mouse(110, 110));
    EXPECT_FALSE(rig.hint->isVisible());
    rig.ticks(1);
    EXPECT_TRUE(rig.hint->isVisible());
}

TEST(HoverHint, PressShowsAtOnceAndHoldsTheHintUntilReleasedAndLeft) {
    HintRig rig;
    rig.frame.leftDown(mouse(110, 110, MouseEvent::kLeft));
    EXPECT_TRUE(rig.hint->isVisible());
    EXPECT_EQ(rig.frame.focus(), rig.hover);  // the knob gave its focus to the decorator
    EXPECT_TRUE(rig.knob->isDragging());

    rig.frame.mouseMove(mouse(110, 300, MouseEvent::kLeft));  // dragged out: still shown
    EXPECT_TRUE(rig.hint->isVisible());
    EXPECT_LT(rig.value.value, 0.5f);
    rig.frame.mouseMove(mouse(110, 120, MouseEvent::kLeft));  // back in, released inside
    rig.frame.leftUp(mouse(110, 120));
    EXPECT_FALSE(rig.knob->isDragging());
    EXPECT_TRUE(rig.hint->isVisible());
    rig.frame.mouseMove(mouse(110, 301));
    EXPECT_FALSE(rig.hint->isVisible());
}

TEST(HoverHint, ReleaseOutsideTheControlHidesTheHint) {
    // A drag may end outside the window, where no later move reaches the view tree.
    HintRig rig;
    rig.frame.leftDown(mouse(110, 110, MouseEvent::kLeft));
    rig.frame.mouseMove(mouse(110, 600, MouseEvent::kLeft));
    rig.frame.leftUp(mouse(110, 600));
    EXPECT_FALSE(rig.hint->isVisible());
    rig.ticks(40);  // and it does not come back by itself
    EXPECT_FALSE(rig.hint->isVisible());
}

// The release belongs to the control that took the press, wherever the focus went meanwhile:
// on X11 the editor's window hears it lost the keyboard right after a press, and a drag that
// missed its release went on following the pointer with no button held.
TEST(HoverHint, DragEndsAtTheReleaseAlsoWhenTheFocusWentAwayDuringIt) {
    struct Case {
        const char* name;
        void (*interrupt)(HintRig&);
    };
    const Case cases[] = {
        {"window lost the keyboard", [](HintRig& r) { r.frame.focusLost(); }},
        {"Tab moved the focus on",
         [](HintRig& r) {
             KeyEvent tab;
             tab.keyCode = KeyEvent::kTab;
             r.frame.keyDown(tab);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HintRig rig;
        rig.frame.leftDown(mouse(120, 120, MouseEvent::kLeft));
        c.interrupt(rig);
        ASSERT_NE(rig.frame.focus(), rig.hover);
        rig.frame.mouseMove(mouse(120, 114, MouseEvent::kLeft));
        rig.frame.leftUp(mouse(120, 114));
        EXPECT_FALSE(rig.knob->isDragging());
        EXPECT_FALSE(rig.hover->isPressed());
        const float released = rig.value.value;
        EXPECT_NEAR(released, 0.55f, 1e-5f);
        // Moves after the release change nothing and take the hint down on leaving.
        rig.frame.mouseMove(mouse(120, 300));
        rig.frame.mouseMove(mouse(120, 50));
        EXPECT_EQ(rig.value.value, released);
        EXPECT_EQ(rig.otherValue.value, 0.5f);
        EXPECT_FALSE(rig.hint->isVisible());
        // A later release elsewhere is not sent to it again.
        rig.frame.leftDown(mouse(500, 500, MouseEvent::kLeft));
        rig.frame.leftUp(mouse(500, 500));
        EXPECT_EQ(rig.frame.getPressTarget(), nullptr);
    }
}

TEST(HoverHint, DraggingAnotherControlAcrossItDoesNotArmIt) {
    HintRig rig;
    rig.frame.leftDown(mouse(310, 110, MouseEvent::kLeft));
    ASSERT_EQ(rig.frame.focus(), rig.other);
    rig.frame.mouseMove(mouse(110, 110, MouseEvent::kLeft));
    rig.ticks(40);
    EXPECT_FALSE(rig.hint->isVisible());
    // Once the button is up, resting there arms it again.
    rig.frame.leftUp(mouse(110, 110));
    rig.frame.mouseMove(mouse(111, 110));
    rig.ticks(1);
    EXPECT_TRUE(rig.hint->isVisible());
}

TEST(HoverHint, KeysAndWheelReachTheWrappedKnob) {
    HintRig rig;
    KeyEvent tab;
    tab.keyCode = KeyEvent::kTab;
    rig.frame.keyDown(tab);
    ASSERT_EQ(rig.frame.focus(), rig.hover);
    KeyEvent home;
    home.keyCode = KeyEvent::kHome;
    rig.frame.keyDown(home);
    EXPECT_TRUE(home.handled);
    EXPECT_EQ(rig.value.value, 1.0f);
    WheelEvent w;
    w.delta = -120;
    rig.frame.wheel(w);
    EXPECT_NEAR(rig.value.value, 0.98f, 1e-6f);

    // Disabled, the decorator passes keys straight on.
    rig.hover->disable();
    KeyEvent end;
    end.keyCode = KeyEvent::kEnd;
    rig.frame.keyDown(end);
    EXPECT_EQ(rig.value.value, 0.0f);
}
