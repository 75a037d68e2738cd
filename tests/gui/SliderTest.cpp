// tests/gui/SliderTest.cpp: handle geometry, click-to-jump, grab and drag, fine drag, no travel.
#include "gui/Slider.h"

#include <gtest/gtest.h>

#include "FakeHostWindow.h"
#include "Filmstrip.h"
#include "TestSources.h"
#include "gui/Layer.h"

namespace {

MouseEvent mouse(int32_t x, int32_t y, uint8_t flags = MouseEvent::kLeft) {
    MouseEvent e;
    e.x = x;
    e.y = y;
    e.flags = flags;
    return e;
}

const Rect kVTrack(10, 20, 20, 100);  // handle 20 x 30: 70 pixels of travel
const Rect kHTrack(10, 20, 200, 20);  // handle 40 x 20: 160 pixels of travel

struct SliderRig {
    TestValueSource source;
    Slider* slider;
    SliderRig(float start, bool vertical, const Rect& track = Rect(), int32_t hw = 0, int32_t hh = 0) : source(start) {
        const Rect t = track.width ? track : (vertical ? kVTrack : kHTrack);
        const int32_t w = hw ? hw : (vertical ? 20 : 40), h = hh ? hh : (vertical ? 30 : 20);
        slider = new Slider(&source, makeFilmstrip(w, h, 1), t, w, h,
                            vertical ? SliderBase::kVertical : SliderBase::kHorizontal);
        source.change(start);  // the slider learns its value as it would from the port
        source.writes.clear();
    }
    ~SliderRig() { delete slider; }
};

}  // namespace

TEST(Slider, HandlePositionAlongTheTrack) {
    struct Case {
        const char* name;
        bool vertical;
        float value;
        Rect handle;
    };
    const Case cases[] = {
        {"vertical top at 1", true, 1.0f, {10, 20, 20, 30}},
        {"vertical bottom at 0", true, 0.0f, {10, 90, 20, 30}},
        {"vertical middle", true, 0.5f, {10, 55, 20, 30}},
        {"vertical truncates", true, 0.99f, {10, 20, 20, 30}},  // 0.7 pixels down rounds to 0
        {"horizontal right at 1", false, 1.0f, {170, 20, 40, 20}},
        {"horizontal left at 0", false, 0.0f, {10, 20, 40, 20}},
        {"horizontal truncates", false, 0.999f, {169, 20, 40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderRig rig(c.value, c.vertical);
        EXPECT_EQ(rig.slider->handleRect(c.value), c.handle);
        Bitmap target(32, 300, 200);
        rig.slider->draw(target);
        EXPECT_EQ(frameAt(target, c.handle.x, c.handle.y), 0);
        EXPECT_EQ(frameAt(target, c.handle.right() - 1, c.handle.bottom() - 1), 0);
        EXPECT_EQ(frameAt(target, c.handle.right(), c.handle.y), -1);
    }
}

TEST(Slider, ClickOnTheTrackCentresTheHandleUnderThePointer) {
    struct Case {
        const char* name;
        bool vertical;
        float start;
        int32_t x, y;
        float expected;
    };
    const Case cases[] = {
        {"vertical: 1 - (50 - 15) / 70", true, 1.0f, 15, 70, 0.5f},
        {"vertical near the bottom clamps", true, 1.0f, 15, 119, 0.0f},
        {"horizontal: (100 - 20) / 160", false, 0.0f, 110, 25, 0.5f},
        {"horizontal near the right clamps", false, 0.0f, 209, 25, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderRig rig(c.start, c.vertical);
        rig.slider->leftDown(mouse(c.x, c.y));
        ASSERT_EQ(rig.source.writes.size(), 1u);
        EXPECT_NEAR(rig.source.value, c.expected, 1e-6f);
        EXPECT_TRUE(rig.slider->isDragging());
    }
}

TEST(Slider, GrabbingTheHandleKeepsTheValueAndDragFollowsThePointer) {
    SliderRig rig(0.5f, true);  // handle rows 55 .. 84
    rig.slider->leftDown(mouse(15, 60));
    EXPECT_TRUE(rig.source.writes.empty());
    rig.slider->mouseMove(mouse(15, 67));  // 7 pixels down from the grab point
    EXPECT_NEAR(rig.source.value, 0.4f, 1e-6f);
    rig.slider->mouseMove(mouse(15, -500));
    EXPECT_EQ(rig.source.value, 1.0f);

    // A jump keeps the grab at the handle's centre, so the drag continues from there.
    SliderRig jump(1.0f, true);
    jump.slider->leftDown(mouse(15, 70));  // 0.5
    jump.slider->mouseMove(mouse(15, 77));
    EXPECT_NEAR(jump.source.value, 0.4f, 1e-6f);
    jump.slider->leftUp(mouse(15, 77));
    jump.slider->mouseMove(mouse(15, 20));
    EXPECT_NEAR(jump.source.value, 0.4f, 1e-6f);
}

TEST(Slider, HorizontalDragFollowsThePointerAcrossTheTrack) {
    // Handle 40 wide on 160 pixels of travel; at 0.5 it spans x 90 .. 129.
    SliderRig grab(0.5f, false);
    grab.slider->leftDown(mouse(100, 25));  // 10 pixels into the handle
    EXPECT_TRUE(grab.source.writes.empty());
    grab.slider->mouseMove(mouse(116, 300));  // handle at 106: (106 - 10) / 160; y is ignored
    EXPECT_NEAR(grab.source.value, 0.6f, 1e-6f);
    grab.slider->mouseMove(mouse(5, 25));
    EXPECT_EQ(grab.source.value, 0.0f);

    // A jump centres the handle (grab 20 pixels in), and the drag continues from there.
    SliderRig jump(0.0f, false);
    jump.slider->leftDown(mouse(110, 38));  // (110 - 10 - 20) / 160
    EXPECT_NEAR(jump.source.value, 0.5f, 1e-6f);
    jump.slider->mouseMove(mouse(126, 0));
    EXPECT_NEAR(jump.source.value, 0.6f, 1e-6f);
}

TEST(Slider, ShiftDragIsFineAndVerticalForBothOrientations) {
    struct Case {
        const char* name;
        bool vertical;
        float expected;
    };
    // 50 pixels up over 10 track heights: 50 / 1000 for the vertical track, 50 / 200 horizontal.
    const Case cases[] = {{"vertical", true, 0.55f}, {"horizontal", false, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderRig rig(0.5f, c.vertical);
        const Rect h = rig.slider->handleRect(0.5f);
        rig.slider->leftDown(mouse(h.x + 1, h.y + 1));
        rig.slider->mouseMove(mouse(h.x + 90, h.y - 24, MouseEvent::kLeft | MouseEvent::kShift));
        rig.slider->mouseMove(mouse(h.x + 1, h.y - 49, MouseEvent::kLeft | MouseEvent::kShift));
        EXPECT_NEAR(rig.source.value, c.expected, 1e-6f);
    }
}

TEST(Slider, WithoutTravelTheValueStaysPut) {
    // Track exactly as long as the handle, and one shorter than it. The track is wider than
    // the handle so that the click misses it and takes the jump path.
    for (int32_t trackHeight : {30, 20}) {
        SCOPED_TRACE(trackHeight);
        SliderRig rig(0.3f, true, Rect(10, 20, 40, trackHeight), 20, 30);
        rig.slider->leftDown(mouse(45, 20 + trackHeight - 1));
        EXPECT_TRUE(rig.slider->isDragging());
        rig.slider->mouseMove(mouse(15, 21));
        rig.slider->mouseMove(mouse(15, 0));
        EXPECT_TRUE(rig.source.writes.empty());
        EXPECT_EQ(rig.source.value, 0.3f);
    }
}

TEST(Slider, KeysAndWheel) {
    struct Case {
        const char* name;
        float start;
        int32_t key;
        int32_t wheel;
        float expected;
    };
    const Case cases[] = {
        {"Page Up", 0.5f, KeyEvent::kPageUp, 0, 0.6f}, {"Page Down clamps", 0.05f, KeyEvent::kPageDown, 0, 0.0f},
        {"Up", 0.5f, KeyEvent::kUp, 0, 0.52f},         {"Home", 0.5f, KeyEvent::kHome, 0, 1.0f},
        {"End", 0.5f, KeyEvent::kEnd, 0, 0.0f},        {"wheel notch down", 0.5f, 0, -120, 0.48f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderRig rig(c.start, false);
        if (c.key) {
            KeyEvent k;
            k.keyCode = c.key;
            rig.slider->keyDown(k);
            EXPECT_TRUE(k.handled);
        } else {
            WheelEvent w;
            w.delta = c.wheel;
            rig.slider->wheel(w);
            EXPECT_TRUE(w.handled);
        }
        EXPECT_NEAR(rig.source.value, c.expected, 1e-6f);
    }
}

TEST(Slider, NotificationRepaintsOldAndNewHandle) {
    FakeHostWindow host;
    TestValueSource source(0.0f);
    auto* slider = new Slider(&source, makeFilmstrip(20, 30, 1), kVTrack, 20, 30, SliderBase::kVertical);
    host.rootProxy()->addLayer(new Layer(slider));
    host.invalidated.clear();
    source.change(0.0f);  // first value: only the new handle
    source.change(1.0f);
    source.change(1.0f);  // repaints even without a change
    EXPECT_EQ(host.invalidated, (std::vector<Rect>{Rect(10, 90, 20, 30), Rect(10, 20, 20, 100), Rect(10, 20, 20, 30)}));
}
