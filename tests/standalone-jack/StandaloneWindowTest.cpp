// tests/standalone-jack/StandaloneWindowTest.cpp: the program's window in a real X server: it
// opens with the panel painted, a piano key typed through XTest plays its note through JACK, and
// a program saved from the strip loads back into another slot and saves to the same bytes; a zoom
// chosen on the panel's badge grows the window to the zoomed panel and the strip below it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "SignalAnalysis.h"
#include "StandaloneRig.h"
#include "tools/render/FxFile.h"

namespace {

using namespace standalonetest;

constexpr int kStripHeight = 56;

void pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

class Screen {
public:
    Screen() : display(XOpenDisplay(nullptr)) {}
    ~Screen() {
        if (display) XCloseDisplay(display);
    }
    bool usable() {
        int event = 0, error = 0, major = 0, minor = 0;
        return display && XTestQueryExtension(display, &event, &error, &major, &minor);
    }
    // The top-level window whose title starts with prefix, or 0.
    Window find(const std::string& prefix, std::string* title = nullptr) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) && name) {
                if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0) {
                    found = children[i];
                    if (title) *title = name;
                }
                XFree(name);
            }
        }
        if (children) XFree(children);
        return found;
    }
    bool waitForTitle(const std::string& prefix, double seconds, std::string* title = nullptr) {
        for (int i = 0; i < seconds * 20; ++i) {
            if (find(prefix, title)) return true;
            pause(0.05);
        }
        return false;
    }
    void moveTo(Window window, int x, int y) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
        XSync(display, False);
        pause(0.05);
    }
    void click(Window window, int x, int y) {
        moveTo(window, x, y);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
        pause(0.2);
    }
    void key(KeySym keysym, bool press) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), press, 0);
        XSync(display, False);
    }
    void tap(KeySym keysym) {
        key(keysym, true);
        key(keysym, false);
        pause(0.01);
    }
    // Letters, digits, '/', '.', '-' only: no shift needed.
    void type(const std::string& text) {
        for (char c : text) {
            if (c == '/') tap(XK_slash);
            else if (c == '.') tap(XK_period);
            else if (c == '-') tap(XK_minus);
            else tap(XStringToKeysym(std::string(1, c).c_str()));
        }
    }
    void clearLine() {
        key(XK_Control_L, true);
        tap(XK_u);
        key(XK_Control_L, false);
    }
    // Distinct colours in a rectangle: a painted panel has many, an empty window one.
    std::size_t colours(Window window, int width, int height) {
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        std::set<unsigned long> seen;
        if (!image) return 0;
        for (int y = 0; y < height; y += 3)
            for (int x = 0; x < width; x += 3) seen.insert(XGetPixel(image, x, y));
        XDestroyImage(image);
        return seen.size();
    }

    // Shown windows that bypass the window manager: the panel's popup menus.
    std::vector<Window> menus() {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<Window> found;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, children[i], &a) && a.override_redirect && a.map_state == IsViewable)
                found.push_back(children[i]);
        }
        if (children) XFree(children);
        return found;
    }
    unsigned long pixel(Window window, int x, int y) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return value;
    }
    bool size(Window window, int& width, int& height) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes)) return false;
        width = attributes.width;
        height = attributes.height;
        return true;
    }

    Display* display;
};

TEST(StandaloneWindow, ShowsThePanelPlaysFromTheKeyboardAndRoundTripsAProgramFile) {
    Screen screen;
    if (!screen.usable()) GTEST_SKIP() << "no X display with XTest (CI runs this under xvfb-run)";
    JackServer server(256);
    ASSERT_TRUE(server.running()) << server.log();
    // Only characters typed without shift: the strip's file prompt receives them through XTest.
    const std::string dir = "/tmp/qvwin" + std::to_string(::getpid());
    ASSERT_EQ(std::system(("rm -rf " + dir + " && mkdir -p " + dir + "/home").c_str()), 0);
    const std::string sine = dir + "/sine.fxp";
    writeSineProgram(sine);
    ProgramRun program(dir + "/home", {"--fresh", sine});
    ASSERT_TRUE(program.waitForPorts()) << program.errors();
    std::string title;
    ASSERT_TRUE(screen.waitForTitle("Quorvelan - 001 Test Sine", 10.0, &title)) << program.errors();
    const Window window = screen.find("Quorvelan - ");
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(screen.display, window, &attributes));
    const int width = attributes.width, height = attributes.height;
    const int stripTop = height - kStripHeight;
    pause(1.0);
    EXPECT_GT(screen.colours(window, width, stripTop), 50u) << "the panel is not painted";

    // A piano key: 'a' is middle C at the start.
    JackRig rig({}, 1.6);
    std::string error;
    ASSERT_TRUE(rig.open(error)) << error;
    screen.moveTo(window, width / 2, stripTop + 40);
    // Focus on our window too: keys reach it even if another test moves the pointer meanwhile.
    XSetInputFocus(screen.display, window, RevertToParent, CurrentTime);
    XSync(screen.display, False);
    rig.start();
    pause(0.2);
    screen.key(XK_a, true);
    pause(0.8);
    screen.key(XK_a, false);
    ASSERT_TRUE(rig.waitDone());
    const auto& left = rig.left();
    std::size_t onset = 0;
    while (onset < left.size() && std::fabs(left[onset]) < 1e-3f) ++onset;
    ASSERT_LT(onset + static_cast<std::size_t>(0.6 * rig.sampleRate()), left.size()) << "the key played nothing";
    const double hz =
        analysis::zeroCrossingFrequency(left, onset + static_cast<std::size_t>(0.1 * rig.sampleRate()),
                                        onset + static_cast<std::size_t>(0.6 * rig.sampleRate()), rig.sampleRate());
    EXPECT_NEAR(analysis::cents(hz, analysis::noteHz(60)), 0.0, 1.0) << hz << " Hz";

    // Save program 1, step to program 2, load the file into it, save it again: the same bytes.
    auto saveAs = [&](const std::string& path) {
        screen.click(window, 62 + 30, stripTop + 12);
        screen.clearLine();
        screen.type(path);
        screen.tap(XK_Return);
        for (int i = 0; i < 100 && !fileExists(path); ++i) pause(0.05);
    };
    saveAs(dir + "/a.fxp");
    ASSERT_TRUE(fileExists(dir + "/a.fxp")) << program.errors();
    screen.click(window, 648 + 10, stripTop + 12);
    ASSERT_TRUE(screen.waitForTitle("Quorvelan - 002", 5.0, &title)) << title;
    EXPECT_EQ(title.find("Test Sine"), std::string::npos) << title;
    screen.click(window, 6 + 20, stripTop + 12);
    screen.clearLine();
    screen.type(dir + "/a.fxp");
    screen.tap(XK_Return);
    EXPECT_TRUE(screen.waitForTitle("Quorvelan - 002 Test Sine", 5.0, &title)) << title << "\n" << program.errors();
    saveAs(dir + "/b.fxp");
    ASSERT_TRUE(fileExists(dir + "/b.fxp")) << program.errors();
    EXPECT_EQ(readText(dir + "/a.fxp"), readText(dir + "/b.fxp"));
    FxPreset saved;
    const std::string bytes = readText(dir + "/a.fxp");
    ASSERT_TRUE(FxFile::parse(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), saved, error)) << error;
    EXPECT_EQ(saved.name, "Test Sine");

    EXPECT_EQ(program.stop(), 0) << program.errors();
    std::system(("rm -rf " + dir).c_str());
}

TEST(StandaloneWindow, FollowsTheZoomChosenOnThePanelAndKeepsTheStripWorking) {
    Screen screen;
    if (!screen.usable()) GTEST_SKIP() << "no X display with XTest (CI runs this under xvfb-run)";
    JackServer server(256);
    ASSERT_TRUE(server.running()) << server.log();
    const std::string dir = scratchDir();
    ProgramRun program(dir + "/home", {"--fresh"});
    ASSERT_TRUE(program.waitForPorts()) << program.errors();
    ASSERT_TRUE(screen.waitForTitle("Quorvelan - 001", 10.0)) << program.errors();
    const Window window = screen.find("Quorvelan - ");
    int width = 0, height = 0;
    ASSERT_TRUE(screen.size(window, width, height));
    const int panelWidth = width, panelHeight = height - kStripHeight;
    pause(1.0);

    // A fresh user on a screen that gives no scale: 100 %, so the badge is where the panel's
    // artwork has it. Its menu lists 100, 125, 150, 175, 200, 250 and 300 %.
    screen.click(window, 790 + 24 + 11, 300 + 13 + 11);
    std::vector<Window> menus;
    for (int i = 0; i < 100 && (menus = screen.menus()).empty(); ++i) pause(0.02);
    ASSERT_EQ(menus.size(), 1u) << "no zoom menu on the badge";
    XWindowAttributes pane{};
    ASSERT_TRUE(XGetWindowAttributes(screen.display, menus.back(), &pane));
    const int row = pane.height / 7;
    screen.click(DefaultRootWindow(screen.display), pane.x + pane.width / 2, pane.y + 1 + row * 4 + row / 2);

    const int zoomedWidth = panelWidth * 2, zoomedHeight = panelHeight * 2 + kStripHeight;
    for (int i = 0; i < 100 && (width != zoomedWidth || height != zoomedHeight); ++i) {
        pause(0.05);
        ASSERT_TRUE(screen.size(window, width, height));
    }
    ASSERT_EQ(width, zoomedWidth) << program.errors();
    ASSERT_EQ(height, zoomedHeight) << program.errors();
    pause(1.0);
    const int stripTop = height - kStripHeight;
    // Painted out to the new corner, not only where the panel was before.
    EXPECT_GT(screen.colours(window, width, stripTop), 50u) << "the zoomed panel is not painted";

    // A key typed over the zoomed panel lights its key on the strip's piano, drawn at the new right edge.
    screen.moveTo(window, width / 2, stripTop / 2);
    XSetInputFocus(screen.display, window, RevertToParent, CurrentTime);
    XSync(screen.display, False);
    const int pianoLeft = width - 8 * 9 - 6;
    screen.key(XK_a, true);
    unsigned long lit = 0;
    for (int i = 0; i < 40 && (lit = screen.pixel(window, pianoLeft + 4, stripTop + 26 + 20)) != 0xF0A030; ++i)
        pause(0.05);
    screen.key(XK_a, false);
    EXPECT_EQ(lit, 0xF0A030u) << "the piano's key is not lit at the new width";
    // The strip's buttons take clicks where it now is.
    screen.click(window, 648 + 10, stripTop + 12);
    EXPECT_TRUE(screen.waitForTitle("Quorvelan - 002", 5.0)) << program.errors();

    EXPECT_EQ(program.stop(), 0) << program.errors();
    // The level is the musician's choice from now on, in the panel's own file.
    EXPECT_NE(readText(dir + "/home/.config/quorvelan/editor.conf").find("zoom=200"), std::string::npos);
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
