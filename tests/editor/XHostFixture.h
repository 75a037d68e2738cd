// tests/editor/XHostFixture.h: a minimal X11 editor host: a display, host windows to open the
// plug-in's editor into, the host's idle loop, synthetic input and pixel read-back.
#pragma once

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/editor/TestDisplay.h"
#include "tests/plugin/PluginLoader.h"

class XHostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        display = TestDisplay::open();
        if (!display) GTEST_SKIP() << "no X display; run under xvfb-run -a";
        lockFile = TestDisplay::lock(display);
        // No remembered zoom of the person running the tests: a settings folder that is not there.
        setenv("XDG_CONFIG_HOME", "/nonexistent/quorvelan-test-config", 1);
    }

    void TearDown() override {
        instances.clear();  // effClose for each
        if (display) XCloseDisplay(display);
        if (lockFile >= 0) close(lockFile);  // releases the lock
    }

    // A new instance of the built plug-in, or null (with a test failure) when there is none.
    vst::AEffect* createInstance() {
        try {
            instances.push_back(host.create(QV_PLUGIN_PATH));
        } catch (const HostError& error) {
            ADD_FAILURE() << error.what();
            return nullptr;
        }
        return instances.back()->rawEffect();
    }
    // effClose, and forget the instance.
    void closeInstance(vst::AEffect* e) {
        instances.erase(
            std::remove_if(instances.begin(), instances.end(), [e](const auto& i) { return i->rawEffect() == e; }),
            instances.end());
    }

    // A mapped top-level host window with a black background, so anything unpainted reads black.
    Window makeHostWindow(int width = 900, int height = 540, int x = 0, int y = 0) {
        const int screen = DefaultScreen(display);
        Window w = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                       BlackPixel(display, screen));
        XMapWindow(display, w);
        XSync(display, False);
        return w;
    }

    std::vector<Window> childrenOf(Window w) { return TestDisplay::childrenOf(display, w); }

    // The one child window the editor created in host, or 0.
    Window editorChildOf(Window host) {
        const std::vector<Window> children = childrenOf(host);
        return children.size() == 1 ? children[0] : 0;
    }

    // The host's GUI loop: effEditIdle on every instance every 10 ms for a while.
    void idleFor(int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            for (const auto& i : instances) dispatch(i->rawEffect(), vst::kEffEditIdle);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < end);
    }

    // Pixels of a window as 0xRRGGBB.
    std::vector<uint32_t> pixelsOf(Window w, int width, int height) {
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(display, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image) return pixels;
        pixels.reserve(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return pixels;
    }

    void sendButton(Window w, int type, unsigned button, int x, int y, unsigned state = 0) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = w;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.x = x;
        event.xbutton.y = y;
        rootPosition(w, x, y, event.xbutton.x_root, event.xbutton.y_root);
        event.xbutton.button = button;
        event.xbutton.state = state;
        event.xbutton.same_screen = True;
        XSendEvent(display, w, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XFlush(display);
    }

    void sendMotion(Window w, int x, int y, unsigned state) {
        XEvent event{};
        event.xmotion.type = MotionNotify;
        event.xmotion.display = display;
        event.xmotion.window = w;
        event.xmotion.root = DefaultRootWindow(display);
        event.xmotion.x = x;
        event.xmotion.y = y;
        rootPosition(w, x, y, event.xmotion.x_root, event.xmotion.y_root);
        event.xmotion.state = state;
        event.xmotion.same_screen = True;
        XSendEvent(display, w, False, PointerMotionMask, &event);
        XFlush(display);
    }

    void rootPosition(Window w, int x, int y, int& rootX, int& rootY) {
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    }

    Display* display = nullptr;
    TestHost host;
    std::vector<std::unique_ptr<PluginHost>> instances;
    int lockFile = -1;
};
