// tests/clap/ClapEditorTest.cpp: the CLAP build's editor in a real X server, opened as CLAP hosts
// open it (gui extension: create, scale, size, parent, show) and kept alive by the host's timer:
// it paints the panel the VST 2 build's editor paints, and a drag made with the X server's real
// pointer (XTest) reaches the host as a gesture begin, value changes and a gesture end, through
// params flush and through process. Skips without a display (CI runs it under xvfb-run).

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame/SynthParameterSet.h"
#include "host/ClapHost.h"
#include "host/PluginHost.h"
#include "tests/editor/TestDisplay.h"

namespace {

// The size getSize must report and the area shot() reads from a window, so each shot holds 868 ×
// 507 = 440,076 pixels.
constexpr int kWidth = 868;
constexpr int kHeight = 507;
// In the editor window's own coordinates; moveTo translates them to the root window before XTest
// moves the pointer.
constexpr int kCutoffX = 42, kCutoffY = 396;  // the F1Cutoff knob's centre

// Each test gets its own display connection, host window and fresh ClapHost. TearDown checks every
// member before undoing it, because a skip or a failed assertion in SetUp can leave some of them
// unset.
class ClapEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = TestDisplay::open();
        // GTEST_SKIP returns from SetUp, and TearDown still runs, which is why TearDown tests
        // display, clap and gui before using them.
        if (!display) GTEST_SKIP() << "no X display; run under xvfb-run -a";
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
            GTEST_SKIP() << "the X server has no XTest extension";
        // TearDown closes the descriptor returned here only when it is not negative.
        lockFile = TestDisplay::lock(display);
        // Moves the pointer to root (1200, 1000), outside the 900 × 540 host window, so the editor
        // sees no pointer until a drag moves it in.
        parkPointer();
        // The host window has to exist before the editor is parented into it in openEditor.
        hostWindow = makeHostWindow();
        clap = std::make_unique<ClapHost>(QV_CLAP_PATH);
        gui = clap->gui();
        ASSERT_NE(gui, nullptr);
    }

    void TearDown() override {
        // Destroys the editor while clap->raw() is still valid; resetting clap first would leave
        // nothing to pass.
        if (clap && gui) gui->destroy(clap->raw());
        clap.reset();
        if (display) {
            // Releases buttons 1 to 3, so a test that fails halfway through a drag does not leave
            // a button held on the shared server.
            for (unsigned b = 1; b <= 3; ++b) XTestFakeButtonEvent(display, b, False, CurrentTime);
            if (hostWindow) XDestroyWindow(display, hostWindow);
            if (vstWindow) XDestroyWindow(display, vstWindow);
            XCloseDisplay(display);
        }
        if (lockFile >= 0) close(lockFile);
    }

    Window makeHostWindow() {
        const int screen = DefaultScreen(display);
        Window w = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 900, 540, 0,
                                       BlackPixel(display, screen), BlackPixel(display, screen));
        XMapWindow(display, w);
        XSync(display, False);
        return w;
    }

    // The embedding sequence CLAP hosts follow.
    void openEditor() {
        // Order: check the API, create, scale, confirm a fixed size, get the size, set the parent,
        // show. The editor is then expected to be the host window's only child.
        ASSERT_TRUE(gui->isApiSupported(clap->raw(), "x11", false));
        ASSERT_TRUE(gui->create(clap->raw(), "x11", false));
        gui->setScale(clap->raw(), 1.0);
        ASSERT_FALSE(gui->canResize(clap->raw()));
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE(gui->getSize(clap->raw(), &w, &h));
        EXPECT_EQ(w, static_cast<std::uint32_t>(kWidth));
        EXPECT_EQ(h, static_cast<std::uint32_t>(kHeight));
        clap::Window parent{};
        parent.api = "x11";
        parent.x11 = hostWindow;
        ASSERT_TRUE(gui->setParent(clap->raw(), &parent));
        ASSERT_TRUE(gui->show(clap->raw()));
        // Roughly 30 timer rounds, giving the editor time to map and paint before its window is
        // looked up.
        pump(300);
        const std::vector<Window> children = TestDisplay::childrenOf(display, hostWindow);
        ASSERT_EQ(children.size(), 1u);
        editor = children[0];
    }

    // The host's main loop: its timers fire every 10 ms for a while.
    void pump(int milliseconds) {
        // do/while runs at least one round of timers even for 0 ms; XSync pushes out each round's
        // X requests before the sleep.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            clap->fireTimers();
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < end);
    }

    void parkPointer() {
        XTestFakeMotionEvent(display, DefaultScreen(display), 1200, 1000, CurrentTime);
        XSync(display, False);
    }
    void moveTo(int x, int y) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        // XTestFakeMotionEvent takes screen coordinates, so the knob's position inside the editor
        // is translated through the root window first.
        XTranslateCoordinates(display, editor, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        pump(30);
    }
    void button(bool down) {
        // Press or release of Button1, followed by 30 ms of timer rounds so the editor handles it
        // before the next step.
        XTestFakeButtonEvent(display, Button1, down ? True : False, CurrentTime);
        pump(30);
    }

    std::vector<std::uint32_t> shot(Window w) {
        XSync(display, False);
        std::vector<std::uint32_t> pixels;
        // On failure an empty vector is returned, which the callers' size assertions then catch.
        // Each pixel is masked to its 24 RGB bits.
        XImage* image = XGetImage(display, w, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (!image) return pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return pixels;
    }
    static std::string save(const std::vector<std::uint32_t>& pixels, const char* name) {
        // Writes a binary PPM (P6) into the temp directory and returns the path even when the file
        // could not be opened.
        const auto path = std::filesystem::temp_directory_path() / (std::string("quorvelan-clap-") + name + ".ppm");
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
            for (std::uint32_t p : pixels) {
                const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                              static_cast<unsigned char>(p)};
                std::fwrite(rgb, 1, 3, f);
            }
            std::fclose(f);
        }
        return path.string();
    }

    // The events for one parameter among those pushed, as (type, value) in order.
    static std::vector<std::pair<std::uint16_t, double>> eventsFor(const ClapEventCapture& out, clap::Id id) {
        // Keeps value events and gesture begin/end events for this id, in arrival order; gestures
        // carry 0.0 as their value. Events of any other type are skipped.
        std::vector<std::pair<std::uint16_t, double>> seen;
        for (std::uint32_t i = 0; i < out.size(); ++i) {
            const clap::EventHeader* h = out.at(i);
            if (h->type == clap::kEventParamValue) {
                const auto* v = reinterpret_cast<const clap::EventParamValue*>(h);
                if (v->paramId == id) seen.emplace_back(h->type, v->value);
            } else if (h->type == clap::kEventParamGestureBegin || h->type == clap::kEventParamGestureEnd) {
                if (reinterpret_cast<const clap::EventParamGesture*>(h)->paramId == id) seen.emplace_back(h->type, 0.0);
            }
        }
        return seen;
    }

    // A drag on the cutoff knob: press, up in steps, release.
    void dragCutoff(int pixels) {
        // Press at the knob's centre, then six moves of pixels/6 each. With 30 the pointer goes to
        // y 391, 386 and so on up to 366; a negative count drags downward.
        moveTo(kCutoffX, kCutoffY);
        button(true);
        for (int step = 1; step <= 6; ++step) moveTo(kCutoffX, kCutoffY - pixels * step / 6);
        button(false);
        // Parking and pumping after the release lets the editor finish the gesture before the test
        // reads values or flushes.
        parkPointer();
        pump(100);
    }

    static void expectGesture(const std::vector<std::pair<std::uint16_t, double>>& seen, double finalValue) {
        // At least begin, one value and end. Every entry between them must be a value event, and
        // the last value must equal the parameter's final value.
        ASSERT_GE(seen.size(), 3u);
        EXPECT_EQ(seen.front().first, clap::kEventParamGestureBegin);
        EXPECT_EQ(seen.back().first, clap::kEventParamGestureEnd);
        for (std::size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i].first, clap::kEventParamValue) << i;
        EXPECT_NEAR(seen[seen.size() - 2].second, finalValue, 1e-6);
    }

    Display* display = nullptr;
    int lockFile = -1;
    // vstWindow is set only by the first test and is zeroed once destroyed there, so TearDown
    // destroys it only if that test stopped early.
    Window hostWindow = 0, vstWindow = 0, editor = 0;
    std::unique_ptr<ClapHost> clap;
    const clap::PluginGui* gui = nullptr;
};

TEST_F(ClapEditorTest, OpensThroughTheGuiExtensionAndPaintsTheVst2Panel) {
    // Floating windows, win32 and a null API are all refused: only embedded X11 is offered.
    EXPECT_FALSE(gui->isApiSupported(clap->raw(), "x11", true)) << "embedded only";
    EXPECT_FALSE(gui->isApiSupported(clap->raw(), "win32", false));
    EXPECT_FALSE(gui->isApiSupported(clap->raw(), nullptr, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->getPreferredApi(clap->raw(), &api, &floating));
    EXPECT_STREQ(api, "x11");
    EXPECT_FALSE(floating);
    openEditor();
    // Opening the editor registers exactly one host timer, whose period (the pair's second member)
    // is positive.
    ASSERT_EQ(clap->timers().size(), 1u) << "the editor lives on the host's timer";
    EXPECT_GT(clap->timers()[0].second, 0u);
    std::uint32_t w = 100, h = 100;
    // The fixed-size editor rejects any other size; adjustSize gives its own size back.
    EXPECT_FALSE(gui->setSize(clap->raw(), 100, 100));
    EXPECT_TRUE(gui->setSize(clap->raw(), kWidth, kHeight));
    ASSERT_TRUE(gui->adjustSize(clap->raw(), &w, &h));
    EXPECT_EQ(w, static_cast<std::uint32_t>(kWidth));

    const std::vector<std::uint32_t> painted = shot(editor);
    ASSERT_EQ(painted.size(), static_cast<std::size_t>(kWidth) * kHeight);
    save(painted, "editor");

    // The VST 2 build's editor of a fresh instance, in a window of its own, paints the same.
    PluginHost vst(QV_PLUGIN_PATH);
    // A window at the origin, raised so that nothing covers the part XGetImage reads; the contents
    // of obscured regions are undefined in X.
    vstWindow = makeHostWindow();
    XMoveWindow(display, vstWindow, 0, 0);
    XRaiseWindow(display, vstWindow);
    ASSERT_TRUE(vst.openEditor(reinterpret_cast<void*>(vstWindow)));
    // Thirty idle rounds of 10 ms, the same 300 ms the CLAP editor gets from pump.
    for (int i = 0; i < 30; ++i) {
        vst.idleEditor();
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::vector<Window> vstChildren = TestDisplay::childrenOf(display, vstWindow);
    ASSERT_EQ(vstChildren.size(), 1u);
    const std::vector<std::uint32_t> reference = shot(vstChildren[0]);
    vst.closeEditor();
    XDestroyWindow(display, vstWindow);
    // Zeroed so that TearDown does not destroy it a second time; the host window is then raised
    // back on top.
    vstWindow = 0;
    XRaiseWindow(display, hostWindow);
    ASSERT_EQ(reference.size(), painted.size());
    int differing = 0;
    for (std::size_t i = 0; i < painted.size(); ++i) {
        // A pixel counts as differing once if any of its three channels is off by more than 3. For
        // example, 0x808080 against 0x848080 differs by 4 in red and adds one.
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d =
                static_cast<int>((painted[i] >> shift) & 0xFF) - static_cast<int>((reference[i] >> shift) & 0xFF);
            if (d > 3 || d < -3) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "see " << save(painted, "editor") << " and " << save(reference, "vst2-editor");

    // Hidden, the window goes; shown again, it is back; destroyed, the timer goes too.
    ASSERT_TRUE(gui->hide(clap->raw()));
    // Each step gets its own timer rounds so the window changes reach the server before the
    // children are counted.
    pump(50);
    EXPECT_TRUE(TestDisplay::childrenOf(display, hostWindow).empty());
    ASSERT_TRUE(gui->show(clap->raw()));
    pump(100);
    EXPECT_EQ(TestDisplay::childrenOf(display, hostWindow).size(), 1u);
    gui->destroy(clap->raw());
    pump(50);
    EXPECT_TRUE(TestDisplay::childrenOf(display, hostWindow).empty());
    EXPECT_TRUE(clap->timers().empty());
    // The host records any callback made on the wrong thread, and none may appear.
    EXPECT_TRUE(clap->calls().wrongThread.empty());
}

// A drag reaches the host as one gesture: through params flush while nothing processes, and
// through process once the host runs the audio.
TEST_F(ClapEditorTest, ADragReachesTheHostAsGestureBeginValuesAndEnd) {
    openEditor();
    double before = 0.0;
    // Reads the parameter value before the drag, to compare against later.
    ASSERT_TRUE(clap->paramValue(kF1Cutoff, before));
    const int flushRequests = clap->calls().requestFlush;
    // The drag direction depends on the current value: above 6.0 the pointer moves down (pixels
    // -30), otherwise it moves up.
    dragCutoff(before > 6.0 ? -30 : 30);
    // With nothing processing, the plug-in has to ask the host for a flush to deliver the edit, so
    // the request count must rise.
    EXPECT_GT(clap->calls().requestFlush, flushRequests) << "the plug-in asked for no flush";
    double after = 0.0;
    ASSERT_TRUE(clap->paramValue(kF1Cutoff, after));
    EXPECT_NE(after, before) << "the drag did not move the knob";
    ClapEventList none;
    ClapEventCapture out;
    // Flushing with an empty input list collects the gesture the drag produced.
    clap->flush(none, out);
    expectGesture(eventsFor(out, kF1Cutoff), after);

    // Again, with the audio running: the next process call carries them.
    ASSERT_TRUE(clap->activate(44100.0, 1, 512));
    ASSERT_TRUE(clap->startProcessing());
    dragCutoff(after > 6.0 ? -30 : 30);
    double third = 0.0;
    ASSERT_TRUE(clap->paramValue(kF1Cutoff, third));
    EXPECT_NE(third, after);
    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    out.clear();
    // Null inputs and no input events: the call only renders and returns the queued edits.
    clap->process(512, outputs, nullptr, none, out);
    expectGesture(eventsFor(out, kF1Cutoff), third);
    out.clear();
    // A second block must carry nothing, so queued edits are cleared once they have been sent.
    clap->process(512, outputs, nullptr, none, out);
    EXPECT_EQ(out.size(), 0u) << "each edit is sent once";
    EXPECT_TRUE(clap->calls().wrongThread.empty());
}

}  // namespace
