// tests/editor/PlatformWindowX11Test.cpp: the X11 window system under an editor binding built in
// this process: exact pixels, input translation from X events, and the drawn popup menus.
#include <X11/keysym.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "XHostFixture.h"
#include "gui/ColourRect.h"
#include "gui/EditorBinding.h"
#include "gui/Layer.h"
#include "gui/NativeMenu.h"
#include "gui/RootProxy.h"
#include "gui/platform/KeyMapX11.h"
#include "gui/platform/PlatformWindow.h"

namespace {

// The menu tests drive the menu from a second thread with its own connection.
const bool xlibThreads = XInitThreads() != 0;

// Holds focus and capture, so every event reaches it; logs what the binding made of X's input.
class InputLog : public View {
public:
    // Keeps a reference to the caller's vector rather than a copy, so that vector has to stay
    // alive for as long as the binding can still deliver events to this view.
    explicit InputLog(std::vector<std::string>& log_) : View(Rect(0, 0, 10, 10), true), log(log_) {}
    void leftDown(const MouseEvent& e) override { mouse("leftDown", e); }
    void leftUp(const MouseEvent& e) override { mouse("leftUp", e); }
    void rightDown(const MouseEvent& e) override { mouse("rightDown", e); }
    void rightUp(const MouseEvent& e) override { mouse("rightUp", e); }
    void mouseMove(const MouseEvent& e) override { mouse("move", e); }
    // Only the wheel's delta and modifiers are logged, not its position: a Button4 press with
    // ControlMask is expected to come out as "wheel 120 mods 2".
    void wheel(WheelEvent& e) override {
        log.push_back("wheel " + std::to_string(e.delta) + " mods " + std::to_string(e.modifiers));
    }
    // Key presses log the key code and modifiers, but releases log only the code. The test sends
    // presses only, so no keyUp entry is expected.
    void keyDown(KeyEvent& e) override {
        log.push_back("keyDown " + std::to_string(e.keyCode) + " mods " + std::to_string(e.modifiers));
    }
    void keyUp(KeyEvent& e) override { log.push_back("keyUp " + std::to_string(e.keyCode)); }

private:
    // Produces one line per mouse event, for example "leftDown 10,20 flags 9". The tests compare
    // these lines as exact text, so changing this format changes every expected string.
    void mouse(const char* what, const MouseEvent& e) {
        log.push_back(std::string(what) + " " + std::to_string(e.x) + "," + std::to_string(e.y) + " flags " +
                      std::to_string(e.flags));
    }
    std::vector<std::string>& log;
};

// Builds an EditorBinding directly in this process at the plug-in's panel size, together with one
// host window. Each test then opens the binding into that window itself, so the X11 window system
// is exercised without the plug-in binary.
class X11Binding : public XHostFixture {
protected:
    void SetUp() override {
        XHostFixture::SetUp();
        // When the base fixture skipped or failed fatally, there is no display to use, so neither
        // the binding nor the host window is created.
        if (IsSkipped() || HasFatalFailure()) return;
        binding = std::make_unique<EditorBinding>(868, 507, createPlatformWindow());
        parent = makeHostWindow();
    }
    void TearDown() override {
        // The binding is destroyed first, while everything the base fixture set up is still in
        // place.
        binding.reset();
        XHostFixture::TearDown();
    }
    // The loop is do-while, so idle runs at least once even for zero milliseconds. Each round
    // syncs so that the binding's requests reach the server, then sleeps 5 ms; pump(30) therefore
    // gives about six idle calls.
    void pump(int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            binding->idle();
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
    }
    // The binding hands out the X window id as a void pointer, so it is converted back to a Window
    // through uintptr_t.
    Window editorWindow() { return static_cast<Window>(reinterpret_cast<uintptr_t>(binding->nativeWindow())); }

    std::unique_ptr<EditorBinding> binding;
    Window parent = 0;
};

// The buffer is row-major with a fixed width of 868. The last pixel, (867, 506), is at index 506 *
// 868 + 867 = 440075, which is 868 * 507 - 1.
uint32_t pixelAt(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(y) * 868 + x];
}

TEST_F(X11Binding, TilesReachTheWindowWithTheirExactColours) {
    // The layer and the rectangles are created with new and given to the root proxy, and this test
    // never deletes them.
    auto* layer = new Layer();
    layer->addView(new ColourRect(Rect(0, 0, 868, 507), Colour(0x20, 0x40, 0x60)));
    layer->addView(new ColourRect(Rect(100, 100, 200, 150), Colour(0xFF, 0, 0)));
    layer->addView(new ColourRect(Rect(500, 300, 300, 150), Colour(0, 0, 0xFF)));
    binding->rootProxy()->addLayer(layer);
    ASSERT_TRUE(binding->open(reinterpret_cast<void*>(parent)));
    pump(80);
    std::vector<uint32_t> pixels = pixelsOf(editorWindow(), 868, 507);
    ASSERT_EQ(pixels.size(), 868u * 507u);
    EXPECT_EQ(pixelAt(pixels, 0, 0), 0x204060u);
    EXPECT_EQ(pixelAt(pixels, 867, 506), 0x204060u);
    EXPECT_EQ(pixelAt(pixels, 100, 100), 0xFF0000u);  // tile edge at 128 lies inside this one
    // Rect is x, y, width, height here, so the red area spans columns 100..299 and rows 100..249.
    // Its last pixel is (299, 249), and (300, 250) is already background.
    EXPECT_EQ(pixelAt(pixels, 299, 249), 0xFF0000u);
    EXPECT_EQ(pixelAt(pixels, 300, 250), 0x204060u);
    EXPECT_EQ(pixelAt(pixels, 640, 400), 0x0000FFu);

    // An area the server lost (the host cleared it) is painted again from the view tree.
    XClearArea(display, editorWindow(), 90, 90, 60, 60, True);
    // The cleared 60-pixel square spans 90..149 in both directions. It holds background at (95,
    // 95) and red at (120, 120), so the exact colours at both points show that each part was
    // painted again.
    pump(60);
    pixels = pixelsOf(editorWindow(), 868, 507);
    EXPECT_EQ(pixelAt(pixels, 95, 95), 0x204060u);
    EXPECT_EQ(pixelAt(pixels, 120, 120), 0xFF0000u);
}

TEST_F(X11Binding, XInputBecomesTheViewTreesEvents) {
    std::vector<std::string> log;
    auto* view = new InputLog(log);
    binding->rootProxy()->addLayer(new Layer(view));
    // Focus and capture are set before the window opens, so every event below reaches this view
    // whatever its coordinates.
    binding->rootProxy()->setFocus(view);
    binding->rootProxy()->setCapture(view);
    ASSERT_TRUE(binding->open(reinterpret_cast<void*>(parent)));
    pump(30);
    const Window w = editorWindow();
    sendButton(w, ButtonPress, Button1, 10, 20, ShiftMask);
    sendMotion(w, 15, 25, Button1Mask | Mod1Mask);
    sendButton(w, ButtonRelease, Button1, 16, 26, Button1Mask);
    sendButton(w, ButtonPress, Button3, 5, 6, ControlMask);
    sendButton(w, ButtonRelease, Button3, 5, 6, Button3Mask);
    sendButton(w, ButtonPress, Button2, 1, 1);  // the middle button is not used
    sendButton(w, ButtonPress, Button4, 1, 1, ControlMask);
    sendButton(w, ButtonPress, Button5, 1, 1);
    // Key events are built by hand. XK_Page_Down is the same keysym as XK_Next, which the key map
    // turns into 0x22 = 34. The Shift-modified 'a' becomes 0x41 = 65 with mods 1.
    for (KeySym sym : {XK_Page_Down, XK_a}) {
        XEvent key{};
        key.xkey.type = KeyPress;
        key.xkey.display = display;
        key.xkey.window = w;
        key.xkey.root = DefaultRootWindow(display);
        key.xkey.keycode = XKeysymToKeycode(display, sym);
        key.xkey.state = sym == XK_a ? ShiftMask : 0;
        key.xkey.same_screen = True;
        XSendEvent(display, w, False, KeyPressMask, &key);
    }
    XFlush(display);
    pump(60);
    // Order matters: each X event yields at most one log line. The Button2 press yields none,
    // Button4 gives +120 and Button5 gives -120. Releases report flags 0 even though their X state
    // still carries the button mask.
    const std::vector<std::string> expected = {"leftDown 10,20 flags 9", "move 15,25 flags 33", "leftUp 16,26 flags 0",
                                               "rightDown 5,6 flags 20", "rightUp 5,6 flags 0", "wheel 120 mods 2",
                                               "wheel -120 mods 0",      "keyDown 34 mods 0",   "keyDown 65 mods 1"};
    EXPECT_EQ(log, expected);
}

struct KeyCase {
    unsigned long keysym;
    int32_t virtualKey;
};
// Letters map to one code whatever their case ('a' and 'z' to 0x41 and 0x5A, 'Q' to 0x51). Both
// Tab keysyms map to 0x09 and both Enter keys to 0x0D, while keysyms without a mapping, such as
// eacute and VoidSymbol, give 0.
TEST(KeyMapX11, KeysymsBecomeTheVirtualKeysTheControlsExpect) {
    const KeyCase cases[] = {
        {XK_Left, 0x25},    {XK_Up, 0x26},       {XK_Right, 0x27},
        {XK_Down, 0x28},    {XK_Tab, 0x09},      {XK_ISO_Left_Tab, 0x09},
        {XK_Shift_L, 0x10}, {XK_Shift_R, 0x10},  {XK_Home, 0x24},
        {XK_End, 0x23},     {XK_Prior, 0x21},    {XK_Next, 0x22},
        {XK_Return, 0x0D},  {XK_KP_Enter, 0x0D}, {XK_Escape, 0x1B},
        {XK_0, 0x30},       {XK_9, 0x39},        {XK_a, 0x41},
        {XK_z, 0x5A},       {XK_Q, 0x51},        {XK_space, 0x20},
        {XK_KP_7, 0x67},    {XK_F5, 0x74},       {XK_eacute, 0},
        {XK_VoidSymbol, 0},
    };
    for (const KeyCase& c : cases) {
        // XKeysymToString may return null, so the trace falls back to "?".
        SCOPED_TRACE(XKeysymToString(c.keysym) ? XKeysymToString(c.keysym) : "?");
        EXPECT_EQ(virtualKeyForKeysym(c.keysym), c.virtualKey);
    }
}

// ---- popup menus ----

// The mapped override-redirect window on the root: the open menu. Waits up to two seconds.
Window findMenu(Display* d) {
    // 200 tries with a 10 ms sleep between them make the two-second limit. If several windows
    // match, the last one listed wins, and the child list is freed on every try.
    for (int tries = 0; tries < 200; ++tries) {
        Window root = 0, parentOfRoot = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parentOfRoot, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(d, children[i], &a) && a.override_redirect && a.map_state == IsViewable)
                    found = children[i];
            }
            if (children) XFree(children);
        }
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// What the user does to the open menu, from another connection. rowHeight is the menu's height
// divided among its items.
struct MenuCase {
    const char* name;
    std::function<void(Display*, Window, int rowHeight)> act;
    int32_t chosen;
};

// A press outside closes the menu at once, so only the press is sent there.
void click(Display* d, Window menu, int x, int y, bool withRelease = true) {
    // The press is always sent; with withRelease false the loop stops before the release.
    for (int type : {ButtonPress, ButtonRelease}) {
        if (type == ButtonRelease && !withRelease) break;
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = d;
        e.xbutton.window = menu;
        e.xbutton.root = DefaultRootWindow(d);
        e.xbutton.x = x;
        e.xbutton.y = y;
        Window child = 0;
        // The event carries both menu-relative and root coordinates, so the root position is
        // computed from the menu's own. A click at (-40, -40) thus lands outside the menu.
        XTranslateCoordinates(d, menu, DefaultRootWindow(d), x, y, &e.xbutton.x_root, &e.xbutton.y_root, &child);
        e.xbutton.button = Button1;
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        e.xbutton.same_screen = True;
        XSendEvent(d, menu, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    XFlush(d);
}

// Sends a key press with no modifiers and flushes at once, so it reaches the server before the
// user thread moves on or closes its connection.
void press(Display* d, Window menu, KeySym sym) {
    XEvent e{};
    e.xkey.type = KeyPress;
    e.xkey.display = d;
    e.xkey.window = menu;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.keycode = XKeysymToKeycode(d, sym);
    e.xkey.same_screen = True;
    XSendEvent(d, menu, False, KeyPressMask, &e);
    XFlush(d);
}

// track blocks the test thread, so a second thread with its own connection plays the user; this is
// why XInitThreads is called at the top. For a menu 60 pixels high the row is 20, so the "third
// item" click lands at y = 20 * 2 + 10 = 50, the middle of the last row.
TEST_F(X11Binding, PopupMenusReportTheClickedItemAndNothingWhenDismissed) {
    ASSERT_TRUE(binding->open(reinterpret_cast<void*>(parent)));
    int ticks = 0;
    // The callback counts idle ticks through the void pointer. Each case requires at least two
    // ticks while track runs, so the menu loop has to keep the editor's idle running.
    binding->setIdleCallback([](void* count) { ++*static_cast<int*>(count); }, &ticks);
    pump(30);
    const MenuCase cases[] = {
        {"a click on the third item chooses it",
         [](Display* d, Window m, int row) { click(d, m, 30, row * 2 + row / 2); }, 3},
        {"a click on the first item chooses it", [](Display* d, Window m, int row) { click(d, m, 30, row / 2); }, 1},
        {"Escape dismisses", [](Display* d, Window m, int) { press(d, m, XK_Escape); }, 0},
        {"a click outside dismisses", [](Display* d, Window m, int) { click(d, m, -40, -40, false); }, 0},
        {"arrows and Return choose",
         [](Display* d, Window m, int) {
             press(d, m, XK_Down);
             press(d, m, XK_Down);
             press(d, m, XK_Return);
         },
         2},
    };
    std::unique_ptr<NativeMenu> menu(NativeMenu::create());
    menu->appendItem(1, "Saw", nullptr);
    menu->appendItem(2, "Square", nullptr);
    menu->appendItem(3, "Triangle", nullptr);
    // setChecked reports whether the id exists: 2 is one of the items, 7 is not.
    EXPECT_TRUE(menu->setChecked(2, true));
    EXPECT_FALSE(menu->setChecked(7, true));
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int ticksBefore = ticks;
        std::atomic<bool> acted{false};
        // The thread captures the case and flags by reference. It is joined before the iteration
        // ends, so those references stay valid.
        std::thread user([&] {
            Display* d = XOpenDisplay(DisplayString(display));
            if (!d) return;
            if (Window m = findMenu(d)) {
                XWindowAttributes a;
                XGetWindowAttributes(d, m, &a);
                // Long enough for the editor's timer to tick while the menu is open.
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                // The height is split three ways because exactly three items were appended.
                c.act(d, m, a.height / 3);
                acted = true;
            }
            XCloseDisplay(d);
        });
        // Returns the id of the chosen item, or 0 when the menu is dismissed.
        const int32_t chosen = menu->track(binding->nativeWindow(), 20, 30);
        user.join();
        ASSERT_TRUE(acted) << "the menu never appeared";
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_GE(ticks - ticksBefore, 2) << "the editor's timer stopped while the menu was open";
    }
    // Closed menus leave nothing on screen.
    pump(30);
    // Once every case has finished, any viewable override-redirect child of the root would be a
    // menu left on screen.
    Window root = 0, rootParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(display, DefaultRootWindow(display), &root, &rootParent, &children, &count));
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a)) {
            EXPECT_FALSE(a.override_redirect && a.map_state == IsViewable);
        }
    }
    if (children) XFree(children);
}

// Neither null nor a plain host window is the binding's open editor window, so track returns 0 at
// once, with no user thread needed to end it.
TEST_F(X11Binding, AMenuForAWindowThatIsNotAnOpenEditorTracksNothing) {
    std::unique_ptr<NativeMenu> menu(NativeMenu::create());
    menu->appendItem(1, "Only", nullptr);
    EXPECT_EQ(menu->track(nullptr, 0, 0), 0);
    EXPECT_EQ(menu->track(reinterpret_cast<void*>(parent), 0, 0), 0);
}

}  // namespace

// The host's window can go away while a menu holds the pointer (another client destroys it, or
// the host tears it down from a callback). The menu must end by itself rather than wait for a
// click the user has no reason to make, and the next idle call must let go of the window.
TEST_F(X11Binding, AMenuEndsWhenTheHostDestroysTheEditorsParent) {
    ASSERT_TRUE(binding->open(reinterpret_cast<void*>(parent)));
    pump(30);
    std::unique_ptr<NativeMenu> menu(NativeMenu::create());
    menu->appendItem(1, "Saw", nullptr);
    std::atomic<bool> destroyed{false};
    std::atomic<bool> fallbackUsed{false};
    std::atomic<bool> trackReturned{false};
    // This thread destroys the editor's parent from another connection as soon as the menu shows.
    // It then polls trackReturned for up to two seconds, and sends Escape only as a fallback so
    // that a failing menu cannot hang the test.
    std::thread host([&] {
        Display* d = XOpenDisplay(DisplayString(display));
        if (!d) return;
        if (Window m = findMenu(d)) {
            XDestroyWindow(d, parent);
            XSync(d, False);
            destroyed = true;
            // A menu that does not notice would wait for this forever; send it after two seconds.
            for (int i = 0; i < 200 && !trackReturned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!trackReturned) {
                fallbackUsed = true;
                press(d, m, XK_Escape);
            }
        }
        XCloseDisplay(d);
    });
    const int32_t chosen = menu->track(binding->nativeWindow(), 20, 30);
    // Set only after track has returned; the host thread reads it to decide whether the fallback
    // Escape is needed.
    trackReturned = true;
    host.join();
    // The window is already destroyed, so its id is cleared from the fixture.
    parent = 0;
    ASSERT_TRUE(destroyed) << "the menu never appeared";
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(fallbackUsed) << "the menu kept running over a destroyed editor window";
    pump(30);
    // The idle calls in pump must notice the dead parent and let go of the editor window, leaving
    // no native window behind.
    EXPECT_EQ(binding->nativeWindow(), nullptr);
    binding->close();  // and a later close has nothing left to do
}
