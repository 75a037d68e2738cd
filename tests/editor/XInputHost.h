// tests/editor/XInputHost.h: a host that uses the editor as a person does. The built plug-in's
// editor runs in an X11 host window on its own GUI thread (the host's idle loop); the test
// drives the X server's real pointer and keyboard through XTest, so presses, motion, releases,
// grabs and focus follow the server's own rules. Every automation call is recorded, and the
// window is read back and compared with the untouched panel.
#pragma once

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/Rect.h"
#include "tests/editor/TestDisplay.h"
#include "tests/plugin/PluginLoader.h"

// What the plug-in told the host, in order. Written on the GUI thread, read by the test.
class AutomationLog : public HostListener {
public:
    struct Call {
        int32_t index;
        float value;
    };
    void add(int32_t index, float value) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back({index, value});
    }
    // Calls for one parameter from position `from` of the whole log on.
    std::vector<float> valuesFor(int32_t index, size_t from = 0) const {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<float> values;
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].index == index) values.push_back(calls[i].value);
        return values;
    }
    size_t size() const {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size();
    }

    void hostCalled(int32_t opcode, int32_t index, vst::intptr value, void*, float opt) override {
        if (opcode == vst::kHostAutomate) add(index, opt);
        std::lock_guard<std::mutex> lock(mutex);
        if (opcode == vst::kHostSizeWindow) sizes.push_back({index, static_cast<int32_t>(value)});
        if (opcode == vst::kHostUpdateDisplay) ++displayUpdates;
    }
    // The editor's audioMasterSizeWindow requests (width, height), in order.
    std::vector<std::pair<int32_t, int32_t>> sizeRequests() const {
        std::lock_guard<std::mutex> lock(mutex);
        return sizes;
    }
    int updateDisplayCalls() const {
        std::lock_guard<std::mutex> lock(mutex);
        return displayUpdates;
    }

private:
    mutable std::mutex mutex;
    std::vector<Call> calls;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    int displayUpdates = 0;
};

class XInputHost : public ::testing::Test {
protected:
    // The editor's size: the panel's at 100 %, the zoomed one when hostScale() asks for a level.
    int kWidth = 868;
    int kHeight = 507;
    static constexpr int kProgram = 46;
    // A host scale sent with the content-scale vendor call before the editor opens; 0 sends none.
    virtual float hostScale() const { return 0.0f; }
    // The editor's pixels for a 100 % panel coordinate.
    int z(int v) const { return (v * kWidth + 434) / 868; }

    void SetUp() override {
        display = TestDisplay::open();
        if (!display) GTEST_SKIP() << "no X display; run under xvfb-run -a";
        // No remembered zoom of the person running the tests: a settings folder of our own.
        configDir = std::filesystem::temp_directory_path() / ("quorvelan-input-config-" + std::to_string(getpid()));
        setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
            GTEST_SKIP() << "the X server has no XTest extension";
        lockFile = TestDisplay::lock(display);
        HostOptions options;
        options.entryName = "VSTPluginMain";
        options.open = false;
        options.listener = &automation;
        ASSERT_NO_THROW(plugin = std::make_unique<PluginHost>(QV_PLUGIN_PATH, options));
        effect = plugin->rawEffect();
        ASSERT_NE(effect, nullptr);
        if (hostScale() > 0.0f)
            dispatch(effect, vst::kEffVendorSpecific, vst::kVendorContentScaleIndex, vst::kVendorContentScaleValue,
                     nullptr, hostScale());
        vst::ERect* rect = nullptr;
        ASSERT_EQ(dispatch(effect, vst::kEffEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        kWidth = rect->right - rect->left;
        kHeight = rect->bottom - rect->top;
        const int screen = DefaultScreen(display);
        if (kWidth + 32 > DisplayWidth(display, screen) || kHeight + 32 > DisplayHeight(display, screen))
            GTEST_SKIP()
                << "the screen is smaller than the editor at this zoom; run xvfb-run with -screen 0 2800x1700x24";
        parkPointer();
        hostWindow = makeHostWindow();
        gui = std::thread([this] { guiLoop(); });
        onGui([this] {
            dispatch(effect, vst::kEffSetProgram, 0, kProgram);
            dispatch(effect, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(hostWindow));
        });
        waitIdle(300);
        const std::vector<Window> children = childrenOf(hostWindow);
        ASSERT_EQ(children.size(), 1u);
        editor = children[0];
        for (int i = 0; i < effect->numParams; ++i) initialValues.push_back(effect->getParameter(effect, i));
        reference = shot();
        ASSERT_EQ(reference.size(), static_cast<size_t>(kWidth) * kHeight);
    }

    void TearDown() override {
        if (gui.joinable()) {
            // A menu a failed case left open holds the GUI thread in its loop: Escape ends it.
            for (int i = 0; i < 20 && display && !menuWindows().empty(); ++i) {
                XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), True, CurrentTime);
                XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), False, CurrentTime);
                XSync(display, False);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            onGui([this] {
                dispatch(effect, vst::kEffEditClose);
                plugin->close();
                effect = nullptr;  // gone: the loop stops idling it
            });
            stopping = true;
            gui.join();
        }
        if (display) {
            // Leave the devices as a person would: nothing held.
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), False, CurrentTime);
            for (unsigned b = 1; b <= 3; ++b) XTestFakeButtonEvent(display, b, False, CurrentTime);
            if (hostWindow) XDestroyWindow(display, hostWindow);
            XCloseDisplay(display);
        }
        if (lockFile >= 0) close(lockFile);
        if (!configDir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(configDir, ignored);
        }
    }

    // ---- the host's GUI thread ----

    // Runs fn on the GUI thread between two idle calls and waits for it.
    void onGui(std::function<void()> fn) {
        std::unique_lock<std::mutex> lock(mutex);
        const uint64_t ticket = ++tasksPosted;
        tasks.push_back(std::move(fn));
        done.wait(lock, [&] { return tasksRun >= ticket; });
    }

    void guiLoop() {
        while (!stopping) {
            std::vector<std::function<void()>> batch;
            {
                std::lock_guard<std::mutex> lock(mutex);
                batch.swap(tasks);
            }
            for (auto& task : batch) task();
            if (!batch.empty()) {
                std::lock_guard<std::mutex> lock(mutex);
                tasksRun += batch.size();
            }
            if (effect) dispatch(effect, vst::kEffEditIdle);  // may sit in a popup menu's loop a while
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++idleCalls;
            }
            done.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Lets the editor take everything sent so far: the server has it, and the GUI thread has
    // since finished three whole idle calls. At least `milliseconds` pass.
    // While a popup menu is open the idle call does not return (the menu runs its own loop),
    // so there the server's round trip and a short pause stand in.
    void waitIdle(int milliseconds = 0) {
        XSync(display, False);
        if (menuOpen) milliseconds = std::max(milliseconds, 40);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        if (menuOpen) {
            std::this_thread::sleep_until(until);
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        const uint64_t target = idleCalls + 3;
        done.wait_for(lock, std::chrono::seconds(3), [&] { return idleCalls >= target; });
        lock.unlock();
        std::this_thread::sleep_until(until);
    }

    // ---- the person at the mouse and keyboard (window coordinates of the editor) ----

    void moveTo(int x, int y) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, editor, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        waitIdle();
    }
    // A hand moves in steps, not in one jump.
    void glideTo(int fromX, int fromY, int x, int y, int steps = 6) {
        for (int i = 1; i <= steps; ++i) moveTo(fromX + (x - fromX) * i / steps, fromY + (y - fromY) * i / steps);
    }
    void button(unsigned b, bool down) {
        XTestFakeButtonEvent(display, b, down ? True : False, CurrentTime);
        waitIdle();
    }
    void click(int x, int y, unsigned b = Button1) {
        moveTo(x, y);
        button(b, true);
        button(b, false);
    }
    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, CurrentTime);
        waitIdle();
    }
    void tap(KeySym sym) {
        key(sym, true);
        key(sym, false);
    }
    // Far outside the host window.
    void parkPointer() {
        XTestFakeMotionEvent(display, DefaultScreen(display), std::max(1200, kWidth + 200),
                             std::max(1000, kHeight + 200), CurrentTime);
        XSync(display, False);
    }

    // ---- the plug-in's side ----

    int parameter(const char* name) {
        for (int i = 0; i < effect->numParams; ++i)
            if (textOf(effect, vst::kEffGetParamName, i) == name) return i;
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }
    float value(int index) { return effect->getParameter(effect, index); }

    // ---- the screen ----

    std::vector<uint32_t> shot() {
        XSync(display, False);
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(display, editor, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (!image) return pixels;
        pixels.reserve(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return pixels;
    }
    // Equal within a step or two per channel. The panel's background is blended over whatever
    // the back buffer held (a 32-bit picture at full alpha: weight 255 does not reach the source
    // exactly), so the same area repainted can come out one step darker. Anything left behind
    // (a readout's box, a menu, a control's picture) differs by far more.
    static bool same(uint32_t p, uint32_t q) {
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
            if (d > kTolerance || d < -kTolerance) return false;
        }
        return true;
    }
    static constexpr int kTolerance = 3;

    // Pixels inside `area` (clipped to the window) that differ between a and b, skipping those
    // inside `except` (a control whose own picture may rightly have changed).
    int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Rect& area,
                  const Rect& except = Rect()) {
        const Rect r = area.intersection(Rect(0, 0, kWidth, kHeight));
        int n = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                if (except.contains(x, y)) continue;
                const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
                n += !same(a[i], b[i]);
            }
        return n;
    }
    std::string diffBounds(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
                if (same(a[i], b[i])) continue;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        if (x1 < 0) return "(nothing)";
        return "x " + std::to_string(x0) + ".." + std::to_string(x1) + ", y " + std::to_string(y0) + ".." +
               std::to_string(y1);
    }
    Rect whole() const { return Rect(0, 0, kWidth, kHeight); }
    // Where a control's hover readout can appear: the control and a margin around it.
    static Rect around(const Rect& control) {
        return Rect(control.x - 60, control.y - 40, control.width + 160, control.height + 80);
    }

    // The end of every case: the pointer goes away, the host sets every parameter back, and the
    // panel must then read back exactly as it did before the case: no readout, menu or pressed
    // state left behind.
    void expectUntouchedPanel(const char* when) {
        parkPointer();
        for (int i = 0; i < effect->numParams; ++i)
            if (value(i) != initialValues[static_cast<size_t>(i)])
                effect->setParameter(effect, i, initialValues[static_cast<size_t>(i)]);
        waitIdle(250);  // the next timer ticks bring the controls back and repaint them
        const std::vector<uint32_t> now = shot();
        ASSERT_EQ(now.size(), reference.size());
        const int n = differing(reference, now, whole());
        EXPECT_EQ(n, 0) << when << ": the panel differs from the untouched one within " << diffBounds(reference, now)
                        << "; see " << save(now, when) << " and " << save(reference, "untouched");
    }

    // Writes a read-back as a binary PPM into the test's temporary directory.
    std::string save(const std::vector<uint32_t>& pixels, const std::string& name) {
        std::string file = name;
        for (char& c : file)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        const auto path = std::filesystem::temp_directory_path() / ("quorvelan-input-" + file + ".ppm");
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
            for (uint32_t p : pixels) {
                const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                              static_cast<unsigned char>(p)};
                std::fwrite(rgb, 1, 3, f);
            }
            std::fclose(f);
        }
        return path.string();
    }

    // Top-level windows that popup menus map (override-redirect, viewable).
    std::vector<Window> menuWindows() {
        std::vector<Window> menus;
        for (Window w : childrenOf(DefaultRootWindow(display))) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, w, &a) && a.override_redirect && a.map_state == IsViewable)
                menus.push_back(w);
        }
        return menus;
    }
    // Waits for a menu to show; false if none came within a second.
    bool waitForMenu(XWindowAttributes& pane) {
        for (int i = 0; i < 100; ++i) {
            const std::vector<Window> menus = menuWindows();
            if (!menus.empty() && XGetWindowAttributes(display, menus.back(), &pane)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool waitForNoMenu() {
        for (int i = 0; i < 100; ++i) {
            if (menuWindows().empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::vector<Window> childrenOf(Window w) { return TestDisplay::childrenOf(display, w); }

    Window makeHostWindow() {
        const int screen = DefaultScreen(display);
        Window w = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                       static_cast<unsigned>(std::max(900, kWidth + 32)),
                                       static_cast<unsigned>(std::max(540, kHeight + 33)), 0,
                                       BlackPixel(display, screen), BlackPixel(display, screen));
        XMapWindow(display, w);
        XSync(display, False);
        return w;
    }

    Display* display = nullptr;
    AutomationLog automation;
    std::unique_ptr<PluginHost> plugin;  // after the log it reports to: closed before it goes
    vst::AEffect* effect = nullptr;
    Window hostWindow = 0;
    Window editor = 0;
    std::vector<float> initialValues;
    std::vector<uint32_t> reference;
    int lockFile = -1;
    std::filesystem::path configDir;
    bool menuOpen = false;  // set by a case while it expects a popup menu's loop to run

    std::thread gui;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::function<void()>> tasks;
    uint64_t tasksPosted = 0;
    uint64_t tasksRun = 0;
    uint64_t idleCalls = 0;
};
