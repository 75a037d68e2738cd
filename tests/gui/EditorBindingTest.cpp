// tests/gui/EditorBindingTest.cpp: the editor binding over a fake window system: the editor
// protocol, the translation of window input into the view tree's events, and the timer.
#include <cmath>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/EditorBinding.h"
#include "gui/Layer.h"
#include "gui/RootProxy.h"
#include "gui/Surface.h"
#include "gui/View.h"
#include "gui/platform/PlatformWindow.h"

namespace {

// Stands in for the native window and keeps a log of what the binding asked of it.
class FakePlatformWindow : public PlatformWindow {
public:
    // The fake writes to the same log as RecorderView, so one vector records the order of window
    // calls and view events together.
    explicit FakePlatformWindow(std::vector<std::string>& log_) : log(log_) {}

    bool open(EditorBinding&, void* parent, const Rect& bounds) override {
        log.push_back("open");
        openedParent = parent;
        openedBounds = bounds;
        // The window counts as open only when openSucceeds is true. handle() then returns the
        // address of nativeToken, and returns null otherwise, which is what the nativeWindow()
        // checks see.
        isOpen = openSucceeds;
        return isOpen;
    }
    void close() override {
        log.push_back("close");
        isOpen = false;
    }
    void* handle() const override { return isOpen ? const_cast<int*>(&nativeToken) : nullptr; }
    // Invalidations and blits are kept in their own lists, not in the log. That way the log
    // comparisons see only open, close, idle, capture and release.
    void invalidate(const Rect& area) override { invalidated.push_back(area); }
    void blit(void* nativeContext, Surface& tile) override {
        blitContexts.push_back(nativeContext);
        blitted.push_back(tile.getRect());
    }
    void idle() override { log.push_back("idle"); }
    void captureMouse() override { log.push_back("capture"); }
    void releaseMouse() override { log.push_back("release"); }

    std::vector<std::string>& log;
    bool openSucceeds = true;
    bool isOpen = false;
    int nativeToken = 0;
    void* openedParent = nullptr;
    Rect openedBounds;
    std::vector<Rect> invalidated;
    std::vector<void*> blitContexts;
    std::vector<Rect> blitted;
};

// Receives every event (it holds focus and capture) and writes it to the shared log with the
// fields the binding filled in.
class RecorderView : public View {
public:
    // The view covers the whole 868 x 507 editor.
    explicit RecorderView(std::vector<std::string>& log_) : View(Rect(0, 0, 868, 507), true), log(log_) {}

    void leftDown(const MouseEvent& e) override { mouse("leftDown", e); }
    void rightDown(const MouseEvent& e) override { mouse("rightDown", e); }
    void middleUp(const MouseEvent& e) override { mouse("middleUp", e); }
    void leftUp(const MouseEvent& e) override { mouse("leftUp", e); }
    void rightUp(const MouseEvent& e) override { mouse("rightUp", e); }
    void mouseMove(const MouseEvent& e) override { mouse("move", e); }
    void keyDown(KeyEvent& e) override {
        log.push_back("keyDown " + std::to_string(e.keyCode) + " mods " + std::to_string(e.modifiers));
        // The binding's handleKeyDown, handleKeyUp and handleWheel results follow this flag, so
        // `consume` decides whether they return true.
        e.handled = consume;
    }
    void keyUp(KeyEvent& e) override {
        log.push_back("keyUp " + std::to_string(e.keyCode) + " mods " + std::to_string(e.modifiers));
        e.handled = consume;
    }
    void wheel(WheelEvent& e) override {
        log.push_back("wheel " + std::to_string(e.delta) + "/" + std::to_string(e.deltaPerNotch) + " mods " +
                      std::to_string(e.modifiers));
        e.handled = consume;
    }
    void tick() override { log.push_back("tick"); }

    bool consume = false;

private:
    void mouse(const char* what, const MouseEvent& e) {
        log.push_back(std::string(what) + " " + std::to_string(e.x) + "," + std::to_string(e.y) + " flags " +
                      std::to_string(e.flags));
    }
    std::vector<std::string>& log;
};

class EditorBindingTest : public ::testing::Test {
protected:
    // Members are built in declaration order: log, then the fake window that writes to it, then
    // the binding that takes the window. Destruction runs in reverse, so log is still alive when
    // the binding's destructor closes the window and logs "close".
    EditorBindingTest() : platform(new FakePlatformWindow(log)), binding(868, 507, platform) {
        recorder = new RecorderView(log);
        binding.rootProxy()->addLayer(new Layer(recorder));
        // With focus and capture both on the recorder, every key, wheel and mouse event reaches it
        // wherever it lands. For example, a move at (-3, 600), outside the editor, is still
        // logged.
        binding.rootProxy()->setFocus(recorder);
        binding.rootProxy()->setCapture(recorder);
    }

    std::vector<std::string> log;
    FakePlatformWindow* platform;  // owned by the binding
    EditorBinding binding;
    RecorderView* recorder;
};

// From the logs below, Shift is 1, Control 2 and Alt 4. In mouse flags they sit three bits up,
// above the button bits.
constexpr uint8_t kShift = KeyEvent::kShift, kControl = KeyEvent::kControl, kAlt = KeyEvent::kAlt;

// Hosts keep the rectangle's pointer: bindings at one level share one, a binding at another
// level answers another, and neither changes the other's.
TEST(EditorBindingRect, EachZoomLevelHasOneRectangleSharedByItsBindings) {
    // These bindings have no platform window. EditorBindingHeadless shows that such a binding
    // cannot open a window.
    EditorBinding first(868, 507);
    EditorBinding second(868, 507);
    EditorBinding zoomed(868, 507);
    zoomed.setZoom(200);
    EditorRect* a = nullptr;
    EditorRect* b = nullptr;
    EditorRect* c = nullptr;
    ASSERT_TRUE(first.getRect(&a));
    ASSERT_TRUE(second.getRect(&b));
    ASSERT_TRUE(zoomed.getRect(&c));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(first.getZoom(), 100) << "without a window system the desktop says nothing: 100 %";
    EXPECT_EQ(a->top, 0);
    EXPECT_EQ(a->left, 0);
    EXPECT_EQ(a->bottom, 507);
    EXPECT_EQ(a->right, 868);
    // At zoom 200 both edges double: 507 x 2 = 1014 and 868 x 2 = 1736.
    EXPECT_EQ(c->bottom, 1014);
    EXPECT_EQ(c->right, 1736);
    // A host scale: the nearest level; nonsense changes nothing.
    EXPECT_TRUE(second.setContentScale(1.5));
    EXPECT_EQ(second.getZoom(), 150);
    EXPECT_TRUE(second.hasHostScale());
    EXPECT_FALSE(second.setContentScale(std::nan("")));
    EXPECT_FALSE(second.setContentScale(-1.0));
    EXPECT_EQ(second.getZoom(), 150);
    ASSERT_TRUE(second.getRect(&b));
    // Scale 1.5 selects zoom 150: 868 x 1.5 = 1302, and 507 x 1.5 = 760.5 shows as 761.
    EXPECT_EQ(b->right, 1302);
    EXPECT_EQ(b->bottom, 761);
    EXPECT_EQ(a->right, 868) << "another level's rectangle changed";
}

TEST(EditorBindingHeadless, WithoutAWindowSystemTheTreeWorksButOpenFails) {
    EditorBinding binding(868, 507);
    int parent = 0;
    // With no platform window to ask, open fails and nativeWindow stays null. postUpdate, idle and
    // close then have nothing to act on.
    EXPECT_FALSE(binding.open(&parent));
    EXPECT_EQ(binding.nativeWindow(), nullptr);
    binding.postUpdate();  // nothing to repaint, nothing to crash
    binding.idle();
    binding.close();
    ASSERT_NE(binding.rootProxy(), nullptr);
}

TEST_F(EditorBindingTest, OpenCloseAndReopen) {
    int parent = 0;
    ASSERT_TRUE(binding.open(&parent));
    EXPECT_EQ(platform->openedParent, &parent);
    EXPECT_EQ(platform->openedBounds, Rect(0, 0, 868, 507));
    EXPECT_NE(binding.nativeWindow(), nullptr);
    binding.postUpdate();
    binding.invalidate(Rect(10, 20, 30, 40));
    binding.close();
    EXPECT_EQ(binding.nativeWindow(), nullptr);
    binding.invalidate(Rect(1, 1, 1, 1));  // closed: must not reach the window
    binding.postUpdate();
    // While the window was open it received exactly these two areas, the whole editor and then the
    // explicit one. Nothing sent after close arrives.
    const std::vector<Rect> expected = {Rect(0, 0, 868, 507), Rect(10, 20, 30, 40)};
    EXPECT_EQ(platform->invalidated, expected);

    ASSERT_TRUE(binding.open(&parent));
    // Opening again without a close (some hosts do) replaces the window.
    ASSERT_TRUE(binding.open(&parent));
    // Sequence: the first open, the explicit close, the reopen, then the close and open that the
    // second open performs back to back.
    const std::vector<std::string> calls = {"open", "close", "open", "close", "open"};
    EXPECT_EQ(log, calls);
}

TEST_F(EditorBindingTest, FailedOpenLeavesNoWindow) {
    // The fake refuses to open, so the binding must not treat the window as present. A later
    // postUpdate then sends it no invalidation.
    platform->openSucceeds = false;
    int parent = 0;
    EXPECT_FALSE(binding.open(&parent));
    EXPECT_EQ(binding.nativeWindow(), nullptr);
    binding.postUpdate();
    EXPECT_TRUE(platform->invalidated.empty());
}

TEST(EditorBindingLifetime, DestroyingTheBindingClosesItsWindow) {
    std::vector<std::string> log;
    {
        EditorBinding binding(868, 507, new FakePlatformWindow(log));
        int parent = 0;
        ASSERT_TRUE(binding.open(&parent));
    }
    // Leaving scope destroys the binding, which closes its open window; no explicit close call is
    // made.
    const std::vector<std::string> expected = {"open", "close"};
    EXPECT_EQ(log, expected);
}

// One step of window input, as the platform delivers it.
struct Input {
    // Each kind maps to one binding handler in MouseButtonsAndModifiers. CaptureLost stands for
    // the window system taking the mouse away.
    enum Kind { Move, LeftDown, LeftUp, RightDown, RightUp, CaptureLost } kind;
    int32_t x, y;
    uint8_t modifiers;
};
struct ButtonCase {
    const char* name;
    std::vector<Input> inputs;
    std::vector<std::string> expected;  // the recorder's and the fake window's log
};

// Flags: left 1, middle 2, right 4, Shift 8, Control 16, Alt 32.
const ButtonCase kButtonCases[] = {
    {"a left click carries its modifiers; the release carries no button",
     {{Input::LeftDown, 5, 6, kShift | kControl}, {Input::LeftUp, 7, 8, kShift}},
     {"capture", "leftDown 5,6 flags 25", "leftUp 7,8 flags 8", "release"}},
    {"moves report the held button and Alt",
     {{Input::Move, 1, 2, 0}, {Input::LeftDown, 1, 2, 0}, {Input::Move, -3, 600, kAlt}, {Input::LeftUp, 0, 0, 0}},
     {"move 1,2 flags 0", "capture", "leftDown 1,2 flags 1", "move -3,600 flags 33", "leftUp 0,0 flags 0", "release"}},
    {"a right press ends a held left press first",
     {{Input::LeftDown, 1, 1, 0}, {Input::RightDown, 2, 2, kControl}, {Input::Move, 3, 3, 0}},
     {"capture", "leftDown 1,1 flags 1", "leftUp 2,2 flags 16", "release", "capture", "rightDown 2,2 flags 20",
      "move 3,3 flags 4"}},
    {"a left press ends a held right press; the right release later arrives with no button",
     {{Input::RightDown, 1, 1, 0}, {Input::LeftDown, 2, 2, 0}, {Input::RightUp, 3, 3, 0}, {Input::Move, 4, 4, 0}},
     {"capture", "rightDown 1,1 flags 4", "rightUp 2,2 flags 0", "release", "capture", "leftDown 2,2 flags 1",
      "rightUp 3,3 flags 0", "release", "move 4,4 flags 1"}},
    {"another window takes the mouse mid-press (a menu, the host): the release is delivered then, "
     "the capture is left to its new owner, and later moves carry no button",
     {{Input::LeftDown, 1, 1, 0},
      {Input::CaptureLost, 5, 5, kShift},
      {Input::Move, 6, 6, 0},
      {Input::CaptureLost, 7, 7, 0}},
     {"capture", "leftDown 1,1 flags 1", "leftUp 5,5 flags 8", "move 6,6 flags 0"}},
};

TEST_F(EditorBindingTest, MouseButtonsAndModifiers) {
    for (const ButtonCase& c : kButtonCases) {
        SCOPED_TRACE(c.name);
        log.clear();
        for (const Input& in : c.inputs) {
            switch (in.kind) {
                case Input::Move: binding.handleMouseMove(in.x, in.y, in.modifiers); break;
                case Input::LeftDown: binding.handleLeftDown(in.x, in.y, in.modifiers); break;
                case Input::LeftUp: binding.handleLeftUp(in.x, in.y, in.modifiers); break;
                case Input::RightDown: binding.handleRightDown(in.x, in.y, in.modifiers); break;
                case Input::RightUp: binding.handleRightUp(in.x, in.y, in.modifiers); break;
                case Input::CaptureLost: binding.handleCaptureLost(in.x, in.y, in.modifiers); break;
            }
        }
        EXPECT_EQ(log, c.expected);
        // Leave no button held for the next case.
        binding.handleLeftUp(0, 0, 0);
        binding.handleRightUp(0, 0, 0);
    }
}

TEST_F(EditorBindingTest, KeysAndWheelCarryModifiersAndReportWhetherTheyWereUsed) {
    // Until consume is set the recorder leaves `handled` false, so these three calls report the
    // input as unused. The log shows kLeft as 37 and 'A' as 65.
    EXPECT_FALSE(binding.handleKeyDown(KeyEvent::kLeft, kShift));
    EXPECT_FALSE(binding.handleKeyUp('A', kControl | kAlt));
    EXPECT_FALSE(binding.handleWheel(120, 0));
    recorder->consume = true;
    EXPECT_TRUE(binding.handleWheel(-120, kShift));
    // Only the three modifier bits survive: 0xFF arrives as mods 7. Every wheel event in this test
    // reports 120 per notch, including the fine step of 30.
    EXPECT_TRUE(binding.handleWheel(30, 0xFF));  // a fine wheel; stray bits dropped
    EXPECT_TRUE(binding.handleKeyDown(KeyEvent::kPageDown, 0));
    const std::vector<std::string> expected = {"keyDown 37 mods 1",     "keyUp 65 mods 6",     "wheel 120/120 mods 0",
                                               "wheel -120/120 mods 1", "wheel 30/120 mods 7", "keyDown 34 mods 0"};
    EXPECT_EQ(log, expected);
}

TEST_F(EditorBindingTest, TimerCallsTheIdleCallbackBeforeTheViewTick) {
    struct Context {
        std::vector<std::string>* log;
    } context{&log};
    // Expected order: the first timer only ticks. With a callback set, the callback runs before
    // the tick. After clearing it with nullptr, the timer ticks alone again.
    binding.handleTimer();
    binding.setIdleCallback([](void* c) { static_cast<Context*>(c)->log->push_back("callback"); }, &context);
    binding.handleTimer();
    binding.setIdleCallback(nullptr, nullptr);
    binding.handleTimer();
    const std::vector<std::string> expected = {"tick", "callback", "tick", "tick"};
    EXPECT_EQ(log, expected);
}

TEST_F(EditorBindingTest, IdleGoesToTheWindowSystem) {
    // idle is forwarded to the platform window and does not tick the view tree.
    binding.idle();
    EXPECT_EQ(log, std::vector<std::string>{"idle"});
}

TEST_F(EditorBindingTest, PaintSendsEveryTileOfTheAreaToTheWindowWithItsContext) {
    int parent = 0;
    ASSERT_TRUE(binding.open(&parent));
    int context = 0;
    const Rect area(100, 50, 300, 140);
    binding.handlePaint(&context, area);
    ASSERT_FALSE(platform->blitted.empty());
    Rect covered = platform->blitted.front();
    long pixels = 0;
    for (size_t i = 0; i < platform->blitted.size(); ++i) {
        EXPECT_EQ(platform->blitContexts[i], &context);
        covered = covered.unionWith(platform->blitted[i]);
        pixels += static_cast<long>(platform->blitted[i].width) * platform->blitted[i].height;
    }
    // The union of the blitted rectangles equals the area, and their total pixel count equals 300
    // x 140 = 42000. Together these show the tiles cover the area exactly and none overlap.
    EXPECT_EQ(covered, area);
    EXPECT_EQ(pixels, 300L * 140L);  // tiles do not overlap
}

}  // namespace
