// tests/gui/SwitchTest.cpp: cycle areas, state views and the switch built from both.
#include "gui/SwitchButton.h"

#include <gtest/gtest.h>

#include "FakeHostWindow.h"
#include "Filmstrip.h"
#include "ProbeView.h"
#include "TestSources.h"
#include "gui/CycleArea.h"
#include "gui/Layer.h"
#include "gui/StateView.h"

namespace {
// Builds a plain left-button press with no modifier flags, the only kind of press these tests
// send.
MouseEvent click(int32_t x, int32_t y) {
    MouseEvent e;
    e.x = x;
    e.y = y;
    e.flags = MouseEvent::kLeft;
    return e;
}
}  // namespace

// A CycleArea steps its index on each press and leaves the press to the views beneath it, so a
// ProbeView underneath still logs every press.
TEST(CycleArea, StepsRoundItsStatesAndLetsTheClickThrough) {
    FakeHostWindow host;
    std::vector<std::string> log;
    TestIndexSource source(0);
    auto* layer = new Layer(new ProbeView(log, "below", Rect(0, 0, 100, 100), colours::black));
    layer->addView(new CycleArea(&source, Rect(10, 10, 20, 20), 3));
    host.rootProxy()->addLayer(layer);

    // Three presses inside the 10..29 square move the index 0 to 1 to 2 and then wrap back to 0,
    // because the area has 3 states.
    for (int i = 0; i < 3; ++i) host.rootFrame().leftDown(click(15, 15));
    EXPECT_EQ(source.writes, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(log.size(), 3u);  // the view below saw every press
    // x = 40 is past the area's right edge at 29, so this press writes nothing.
    host.rootFrame().leftDown(click(40, 15));
    EXPECT_EQ(source.writes.size(), 3u);
}

TEST(SwitchButton, ClickCyclesAndTheNotificationRedrawsTheNewFrame) {
    FakeHostWindow host;
    TestIndexSource source(0);
    auto* sw = new SwitchButton(&source, makeFilmstrip(30, 20, 2), Rect(200, 100, 30, 20), 2);
    host.rootProxy()->addLayer(new Layer(sw));
    // Adding the switch's layer also places its inner state view under the root frame.
    EXPECT_EQ(sw->stateView().getParent(), &host.rootFrame());

    // setIndex counts as a write and notifies, so writes and invalidations are cleared afterwards
    // and only the click's effects get checked.
    source.setIndex(0);
    source.writes.clear();
    host.invalidated.clear();
    host.rootFrame().leftDown(click(210, 110));
    EXPECT_EQ(source.writes, (std::vector<int32_t>{1}));
    EXPECT_EQ(host.invalidated, (std::vector<Rect>{Rect(200, 100, 30, 20)}));
    host.rootFrame().paint(&host.canvas, Rect(200, 100, 30, 20));
    EXPECT_EQ(host.pixel(229, 119), Colour(0, 1, 1));  // frame 1
    // With 2 states, a second click wraps the index from 1 back to 0.
    host.rootFrame().leftDown(click(210, 110));
    EXPECT_EQ(source.index, 0);
}

TEST(StateView, IndexOutsideTheFilmstripDrawsNothing) {
    TestIndexSource source(0);
    StateView view(&source, makeFilmstrip(30, 20, 3), 0, 0, 30, 20);
    struct Case {
        int32_t index;
        int32_t frame;
    };
    // Index 2 is the last of 3 frames. Indices 3, -5 and INT32_MAX lie outside the filmstrip, and
    // frameAt reports -1 for them, as it does where nothing was drawn.
    for (const Case& c : {Case{2, 2}, Case{3, -1}, Case{-5, -1}, Case{INT32_MAX, -1}}) {
        SCOPED_TRACE(c.index);
        source.setIndex(c.index);
        Bitmap target(32, 40, 40);
        view.draw(target);
        EXPECT_EQ(frameAt(target, 0, 0), c.frame);
        EXPECT_EQ(frameAt(target, 29, 19), c.frame);
    }
}
