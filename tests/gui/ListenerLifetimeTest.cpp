// tests/gui/ListenerLifetimeTest.cpp: a control and its source may die in either order; run
// under AddressSanitizer, these catch a double delete or a call into freed memory.
#include <gtest/gtest.h>

#include <memory>

#include "FakeHostWindow.h"
#include "Filmstrip.h"
#include "TestSources.h"
#include "gui/Knob.h"
#include "gui/Layer.h"
#include "gui/Slider.h"
#include "gui/StateView.h"
#include "gui/SwitchButton.h"

namespace {
MouseEvent mouse(int32_t x, int32_t y, uint8_t flags) {
    MouseEvent e;
    e.x = x;
    e.y = y;
    e.flags = flags;
    return e;
}
}  // namespace

TEST(ListenerLifetime, ControlsDestroyedWhileAttachedLeaveTheirSources) {
    TestValueSource value(0.5f);
    TestIndexSource index(0);
    {
        FakeHostWindow host;
        auto* layer = new Layer(new Knob(&value, makeFilmstrip(10, 10, 2), 0, 0, 10, 10));
        layer->addView(new Slider(&value, makeFilmstrip(10, 10, 1), Rect(20, 0, 10, 50), 10, 10, 1));
        layer->addView(new SwitchButton(&index, makeFilmstrip(10, 10, 2), Rect(40, 0, 10, 10), 2));
        host.rootProxy()->addLayer(layer);
        EXPECT_EQ(value.listenerCount(), 2);
        EXPECT_EQ(index.listenerCount(), 1);
    }  // the window deletes the frame, the layer and the controls
    EXPECT_EQ(value.listenerCount(), 0);
    EXPECT_EQ(index.listenerCount(), 0);
    value.setValue(0.7f);  // notifies nobody
    index.setIndex(1);
}

TEST(ListenerLifetime, SourceDestroyedFirstLeavesTheControlsWorking) {
    FakeHostWindow host;
    auto value = std::make_unique<TestValueSource>(0.5f);
    auto index = std::make_unique<TestIndexSource>(1);
    auto* knob = new Knob(value.get(), makeFilmstrip(10, 10, 2), 0, 0, 10, 10);
    auto* state = new StateView(index.get(), makeFilmstrip(10, 10, 2), 40, 0, 10, 10);
    auto* layer = new Layer(knob);
    layer->addView(state);
    host.rootProxy()->addLayer(layer);
    value->change(1.0f);
    index->setIndex(1);

    value.reset();  // releases its reference: the knob lives on, owned by its layer
    index.reset();
    EXPECT_EQ(knob->getRefCount(), 1);

    // Input no longer reaches the dead source; what was last seen is still drawn.
    host.rootFrame().leftDown(mouse(5, 5, MouseEvent::kLeft));
    host.rootFrame().mouseMove(mouse(5, 0, MouseEvent::kLeft));
    WheelEvent w;
    w.delta = 120;
    host.rootFrame().wheel(w);
    KeyEvent k;
    k.keyCode = KeyEvent::kHome;
    host.rootFrame().keyDown(k);
    host.paintAll();
    EXPECT_EQ(host.pixel(5, 5), Colour(0, 1, 1));
    EXPECT_EQ(host.pixel(45, 5), Colour(0, 1, 1));
}
