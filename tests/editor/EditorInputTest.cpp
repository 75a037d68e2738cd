// tests/editor/EditorInputTest.cpp: the editor under real pointer and keyboard input (XTest),
// program 46 loaded: drags end at the release wherever it happens, the wheel, keys, hover
// readouts, list selector menus and switches; after every case the panel reads back untouched.
#include <cmath>

#include "XInputHost.h"

namespace {

struct Point {
    int x, y;
};

// Panel geometry: knobs are 40 x 40 around their centre, faders 11 x 135 with a 30-pixel handle
// and 105 pixels of travel, list selectors and switches 44 x 16 from their corner.
constexpr Point kCutoff{42, 396};                                          // F1Cutoff knob
constexpr Point kGlide{442, 150};                                          // Glide knob
constexpr int kMixX = 574, kMixTop = 127, kMixTravel = 105, kHandle = 30;  // Mix1 fader
const Rect kPlayMode(395, 237, 44, 16);
constexpr int kPlayModeEntries = 4;
const Rect kWarm(19, 353, 44, 16);      // F1Warm switch
constexpr Point kBackground{820, 480};  // panel without controls

Rect knobRect(Point p) {
    return Rect(p.x - 20, p.y - 20, 40, 40);
}
const Rect kMixRect(kMixX - 5, kMixTop, 11, 135);

// A control that holds a continuous value: where it is, and where a press grabs it.
struct ValueControl {
    const char* name;
    Rect area;
    bool fader;
};
const ValueControl kValueControls[] = {
    {"F1Cutoff", knobRect(kCutoff), false},
    {"Mix1", kMixRect, true},
};

class EditorInput : public XInputHost {
protected:
    // The knob's centre, or the middle of the fader's handle where it now stands.
    Point grabPoint(const ValueControl& c) {
        if (!c.fader) return Point{c.area.x + 20, c.area.y + 20};
        const float v = value(parameter(c.name));
        return Point{kMixX, kMixTop + static_cast<int>(static_cast<float>(kMixTravel) * (1.0f - v)) + kHandle / 2};
    }
    // The readout shows: pixels changed near the control, outside its own picture.
    bool readoutShown(const Rect& control) { return differing(reference, shot(), around(control), control) > 0; }

    // Opens the list selector's menu with a click and returns its pane.
    bool openMenu(const Rect& selector, XWindowAttributes& pane) {
        moveTo(selector.x + selector.width / 2, selector.y + selector.height / 2);
        menuOpen = true;
        button(Button1, true);
        button(Button1, false);
        return waitForMenu(pane);
    }
    // Root position of entry k's middle.
    static Point entryPoint(const XWindowAttributes& pane, int k, int entries) {
        const int h = pane.height / entries;
        return Point{pane.x + pane.width / 2, pane.y + 1 + h * k + h / 2};
    }
    void moveToRoot(Point p) {
        XTestFakeMotionEvent(display, DefaultScreen(display), p.x, p.y, CurrentTime);
        waitIdle();
    }
    void closeMenuExpected(const char* how) {
        EXPECT_TRUE(waitForNoMenu()) << how << ": the menu stayed open";
        menuOpen = false;
        waitIdle(60);
    }
};

// The reported fault: after press, a small drag and the release, the control went on following
// the pointer (to 0 and back to 1 on F1Cutoff; Mix1 changed over the Glide knob).
TEST_F(EditorInput, DragStopsAtTheReleaseAndLaterMovesChangeNothing) {
    for (const ValueControl& c : kValueControls) {
        SCOPED_TRACE(c.name);
        const int index = parameter(c.name);
        const float before = value(index);
        const Point p = grabPoint(c);
        moveTo(p.x, p.y);
        button(Button1, true);
        const int dy = before > 0.5f ? 6 : -6;  // away from the nearer end
        glideTo(p.x, p.y, p.x, p.y + dy, 3);
        button(Button1, false);
        const float released = value(index);
        EXPECT_NE(released, before) << "the drag did not move the control";
        const size_t mark = automation.size();
        glideTo(p.x, p.y + dy, p.x, 500);       // down and away over the panel
        glideTo(p.x, 500, kGlide.x, kGlide.y);  // over another control
        glideTo(kGlide.x, kGlide.y, kBackground.x, kBackground.y);
        glideTo(kBackground.x, kBackground.y, p.x, 5);  // and up again
        EXPECT_EQ(value(index), released);
        EXPECT_EQ(automation.size(), mark) << "automation after the release";
        expectUntouchedPanel(c.name);
    }
}

TEST_F(EditorInput, PressOnOneControlAndReleaseOverAnotherEndsTheDrag) {
    const int cutoff = parameter("F1Cutoff");
    const int glide = parameter("Glide");
    const float glideBefore = value(glide);
    struct Target {
        const char* name;
        Point at;
    };
    for (const Target& t :
         {Target{"Glide knob", kGlide}, Target{"PlayMode selector", {kPlayMode.x + 20, kPlayMode.y + 8}},
          Target{"Mix1 fader", {kMixX, kMixTop + 60}}}) {
        SCOPED_TRACE(t.name);
        moveTo(kCutoff.x, kCutoff.y);
        button(Button1, true);
        glideTo(kCutoff.x, kCutoff.y, t.at.x, t.at.y, 8);
        button(Button1, false);
        const float released = value(cutoff);
        const size_t mark = automation.size();
        EXPECT_TRUE(menuWindows().empty()) << "a release opened a menu";
        glideTo(t.at.x, t.at.y, kCutoff.x, 500);
        glideTo(kCutoff.x, 500, kBackground.x, kBackground.y);
        EXPECT_EQ(value(cutoff), released);
        EXPECT_EQ(value(glide), glideBefore);
        EXPECT_EQ(automation.size(), mark);
        expectUntouchedPanel(t.name);
    }
}

TEST_F(EditorInput, SecondButtonDuringADragEndsIt) {
    const int cutoff = parameter("F1Cutoff");
    const float before = value(cutoff);
    const int dy = before > 0.5f ? 6 : -6;
    moveTo(kCutoff.x, kCutoff.y);
    button(Button1, true);
    glideTo(kCutoff.x, kCutoff.y, kCutoff.x, kCutoff.y + dy, 3);
    button(Button3, true);  // the right button joins in: the left drag is over
    const float ended = value(cutoff);
    EXPECT_NE(ended, before);
    const size_t mark = automation.size();
    glideTo(kCutoff.x, kCutoff.y + dy, kCutoff.x, kCutoff.y + 5 * dy, 3);
    button(Button3, false);
    glideTo(kCutoff.x, kCutoff.y + 5 * dy, kCutoff.x, kCutoff.y - 5 * dy, 3);
    button(Button1, false);
    glideTo(kCutoff.x, kCutoff.y - 5 * dy, kBackground.x, kBackground.y);
    EXPECT_EQ(value(cutoff), ended);
    EXPECT_EQ(automation.size(), mark);
    expectUntouchedPanel("second button");
}

TEST_F(EditorInput, DragLeavingTheWindowAndReleasedOutsideEndsThere) {
    for (const ValueControl& c : kValueControls) {
        SCOPED_TRACE(c.name);
        const int index = parameter(c.name);
        const Point p = grabPoint(c);
        moveTo(p.x, p.y);
        button(Button1, true);
        glideTo(p.x, p.y, p.x, 620, 6);  // below the editor and the host window
        const float outside = value(index);
        button(Button1, false);
        const size_t mark = automation.size();
        glideTo(p.x, 620, 1000, 300);                      // about outside
        glideTo(1000, 300, kBackground.x, kBackground.y);  // back in over the panel
        glideTo(kBackground.x, kBackground.y, p.x, 5);
        EXPECT_EQ(value(index), outside);
        EXPECT_EQ(automation.size(), mark);
        // The readout went when the drag ended outside, not only after a later move.
        parkPointer();
        waitIdle(120);
        EXPECT_FALSE(readoutShown(c.area)) << "readout left on the panel; see " << save(shot(), c.name);
        expectUntouchedPanel(c.name);
    }
}

TEST_F(EditorInput, ShiftDragTakesFineSteps) {
    for (const ValueControl& c : kValueControls) {
        SCOPED_TRACE(c.name);
        const int index = parameter(c.name);
        const float before = value(index);
        const Point p = grabPoint(c);
        const int dy = before > 0.5f ? 60 : -60;  // 60 pixels towards the far end
        moveTo(p.x, p.y);
        key(XK_Shift_L, true);
        button(Button1, true);
        glideTo(p.x, p.y, p.x, p.y + dy, 6);
        button(Button1, false);
        key(XK_Shift_L, false);
        // Knob: a tenth of 60/120; fader: 60 pixels of ten track heights (135).
        const float expected = c.fader ? 60.0f / 1350.0f : 60.0f / 1200.0f;
        EXPECT_NEAR(std::fabs(value(index) - before), expected, 0.004f);
        expectUntouchedPanel(c.name);
    }
}

TEST_F(EditorInput, ClickWithoutMotionChangesNothingThenWheelAndKeysStepTheControl) {
    for (const ValueControl& c : kValueControls) {
        SCOPED_TRACE(c.name);
        const int index = parameter(c.name);
        const float before = value(index);
        const Point p = grabPoint(c);
        const size_t mark = automation.size();
        click(p.x, p.y);
        EXPECT_EQ(value(index), before);
        EXPECT_TRUE(automation.valuesFor(index, mark).empty());

        // The click gave the control the keyboard and the wheel.
        const bool up = before < 0.5f;
        button(up ? Button4 : Button5, true);
        button(up ? Button4 : Button5, false);
        EXPECT_NEAR(value(index), before + (up ? 0.02f : -0.02f), 1e-4f);
        const float wheeled = value(index);
        tap(up ? XK_Up : XK_Down);
        const float arrow = c.fader ? 0.02f : 1.0f / 120.0f;
        EXPECT_NEAR(value(index), wheeled + (up ? arrow : -arrow), 1e-4f);
        tap(XK_End);
        EXPECT_EQ(value(index), 0.0f);
        tap(XK_Home);
        EXPECT_EQ(value(index), 1.0f);
        expectUntouchedPanel(c.name);
    }
}

TEST_F(EditorInput, HoverReadoutAppearsAfterItsDelayAndGoesWhenThePointerLeaves) {
    const Rect glide = knobRect(kGlide);
    struct Exit {
        const char* name;
        Point to;  // window coordinates
    };
    for (const Exit& exit : {Exit{"onto the panel", kBackground}, Exit{"straight out of the window", {1100, 900}}}) {
        SCOPED_TRACE(exit.name);
        // The delay counts from the last move outside the knob (it runs on while the pointer
        // is elsewhere), so the pointer comes over the panel first.
        moveTo(kBackground.x, kBackground.y);
        moveTo(kGlide.x - 5, kGlide.y);
        moveTo(kGlide.x, kGlide.y);
        waitIdle(400);
        EXPECT_FALSE(readoutShown(glide)) << "shown before its delay";
        waitIdle(900);  // the delay is one second of 50 ms ticks
        EXPECT_TRUE(readoutShown(glide)) << "not shown after resting on the knob";
        moveTo(exit.to.x, exit.to.y);
        waitIdle(100);
        EXPECT_FALSE(readoutShown(glide)) << "left on the panel; see " << save(shot(), exit.name);
        expectUntouchedPanel(exit.name);
    }
}

TEST_F(EditorInput, ReadoutShowsAtThePressFollowsTheDragAndGoesAfterIt) {
    const int cutoff = parameter("F1Cutoff");
    const Rect knob = knobRect(kCutoff);
    const int dy = value(cutoff) > 0.5f ? 24 : -24;
    moveTo(kCutoff.x, kCutoff.y);
    button(Button1, true);
    EXPECT_TRUE(readoutShown(knob)) << "no readout at the press";
    const std::vector<uint32_t> first = shot();
    glideTo(kCutoff.x, kCutoff.y, kCutoff.x, kCutoff.y + dy, 4);
    const std::vector<uint32_t> dragged = shot();
    EXPECT_GT(differing(first, dragged, around(knob), knob), 0) << "the readout did not follow the value";
    glideTo(kCutoff.x, kCutoff.y + dy, kCutoff.x, kCutoff.y, 4);  // back inside, then released
    button(Button1, false);
    EXPECT_TRUE(readoutShown(knob)) << "released inside: the readout stays while the pointer does";
    glideTo(kCutoff.x, kCutoff.y, kBackground.x, kBackground.y);
    EXPECT_FALSE(readoutShown(knob)) << "left on the panel after the drag; see " << save(shot(), "after drag");
    // Coming back and leaving again, with the hover delay run out on the way.
    moveTo(kCutoff.x, kCutoff.y);
    waitIdle(1200);
    moveTo(kBackground.x, kBackground.y);
    EXPECT_FALSE(readoutShown(knob));
    expectUntouchedPanel("readout during a drag");
}

TEST_F(EditorInput, ListSelectorMenuTakesAChoiceByMouseOrKeysAndClosesOnEscapeOrAClickOutside) {
    const int playMode = parameter("PlayMode");
    const float before = value(playMode);
    auto entryValue = [](int k) { return static_cast<float>(k) / (kPlayModeEntries - 1); };
    // The entry to choose: one that is not the current one.
    const int choice = std::lround(before * (kPlayModeEntries - 1)) == 1 ? 2 : 1;
    struct Case {
        const char* name;
        bool chooses;
    };
    for (const Case& c :
         {Case{"mouse", true}, Case{"keys", true}, Case{"Escape", false}, Case{"click outside", false}}) {
        SCOPED_TRACE(c.name);
        XWindowAttributes pane{};
        ASSERT_TRUE(openMenu(kPlayMode, pane)) << "no menu on a click";
        EXPECT_EQ(value(playMode), before) << "the opening click chose something";
        const std::string name = c.name;
        if (name == "mouse") {
            const Point e = entryPoint(pane, choice, kPlayModeEntries);
            moveToRoot(e);
            button(Button1, true);
            button(Button1, false);
        } else if (name == "keys") {
            for (int k = 0; k <= choice; ++k) tap(XK_Down);  // the first Down lights entry 0
            tap(XK_Return);
        } else if (name == "Escape") {
            tap(XK_Down);
            tap(XK_Escape);
        } else {
            moveToRoot(Point{kBackground.x, kBackground.y});
            button(Button1, true);
            button(Button1, false);
        }
        closeMenuExpected(c.name);
        EXPECT_FLOAT_EQ(value(playMode), c.chooses ? entryValue(choice) : before);
        // The view tree is not left believing a button is held: a hover readout still comes
        // and goes.
        moveTo(kGlide.x, kGlide.y);
        waitIdle(1300);
        EXPECT_TRUE(readoutShown(knobRect(kGlide))) << "no hover readout after the menu";
        moveTo(kBackground.x, kBackground.y);
        EXPECT_FALSE(readoutShown(knobRect(kGlide)));
        expectUntouchedPanel(c.name);
    }
}

TEST_F(EditorInput, SwitchTogglesOncePerClick) {
    const int warm = parameter("F1Warm");
    const float before = value(warm);
    const Point centre{kWarm.x + kWarm.width / 2, kWarm.y + kWarm.height / 2};
    const size_t mark = automation.size();
    click(centre.x, centre.y);
    EXPECT_EQ(value(warm), 1.0f - before);
    // A click that wobbles a little inside the switch is still one click.
    moveTo(centre.x, centre.y);
    button(Button1, true);
    moveTo(centre.x + 3, centre.y + 2);
    moveTo(centre.x - 2, centre.y);
    button(Button1, false);
    EXPECT_EQ(value(warm), before);
    // Pressed, dragged off over a knob and released there: one toggle, at the press.
    moveTo(centre.x, centre.y);
    button(Button1, true);
    glideTo(centre.x, centre.y, kCutoff.x, kCutoff.y, 4);
    button(Button1, false);
    EXPECT_EQ(value(warm), 1.0f - before);
    EXPECT_EQ(automation.valuesFor(warm, mark).size(), 3u);
    const size_t released = automation.size();
    glideTo(kCutoff.x, kCutoff.y, centre.x, centre.y, 3);
    glideTo(centre.x, centre.y, kBackground.x, kBackground.y);
    EXPECT_EQ(value(warm), 1.0f - before);
    EXPECT_EQ(automation.size(), released);
    expectUntouchedPanel("switch");
}

}  // namespace
