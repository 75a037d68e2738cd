// tests/vst3plugin/Vst3EditorTest.cpp: the VST 3 editor in a real X server, opened into a host
// window of ours and run only by our host's run loop (its timer and the display connection it
// watches): it shows, takes a real drag (XTest) as edits sent to the host (performEdit, inside
// beginEdit and endEdit where the control reports its gesture), and leaves no window, timer or
// handler behind. Skipped without a display; CI runs it under xvfb-run.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "host/Vst3Host.h"
#include "tests/editor/TestDisplay.h"

using namespace vst3;

namespace {
constexpr int kCutoffX = 42, kCutoffY = 396;  // the F1Cutoff knob's centre on the panel

// Writes the window's pixels as a binary PPM in the temporary folder; returns its path.
std::string savePicture(Display* d, Window w, int width, int height, const char* name) {
    const auto path = std::filesystem::temp_directory_path() / (std::string("quorvelan-vst3-") + name + ".ppm");
    XImage* image =
        XGetImage(d, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return "";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                              static_cast<unsigned char>(p)};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
    }
    XDestroyImage(image);
    return path.string();
}

// Distinct colours in the window: a panel has many, an empty window one.
int colourCount(Display* d, Window w, int width, int height) {
    XImage* image =
        XGetImage(d, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return 0;
    std::vector<unsigned long> seen;
    for (int y = 0; y < height && seen.size() < 64; y += 7)
        for (int x = 0; x < width && seen.size() < 64; x += 7) {
            const unsigned long p = XGetPixel(image, x, y);
            if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
        }
    XDestroyImage(image);
    return static_cast<int>(seen.size());
}
}  // namespace

TEST(Vst3Editor, ShowsInTheHostWindowSendsADragAsEditsAndLeavesNothingBehind) {
    Display* display = TestDisplay::open();
    if (!display) GTEST_SKIP() << "no X display";
    const int lock = TestDisplay::lock(display);
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 900, 540, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    {
        Vst3Host host(QV_VST3_BUNDLE);
        ParamID cutoff = kNoParamId;
        for (const vst3::ParameterInfo& p : host.parameters())
            if (toUtf8(p.title) == "F1Cutoff") cutoff = p.id;
        ASSERT_NE(cutoff, kNoParamId);
        ViewRect size{};
        ASSERT_TRUE(host.openEditor(reinterpret_cast<void*>(parent), size));
        EXPECT_EQ(size.right - size.left, 868);
        EXPECT_EQ(size.bottom - size.top, 507);
        // No thread of its own: it runs when our loop calls it.
        EXPECT_EQ(host.frame().timerCount(), 1 + 1);  // the view's timer and the controller's
        EXPECT_EQ(host.frame().handlerCount(), 1);    // the display connection
        host.runEditor(400);
        EXPECT_GT(host.frame().timerCalls(), 5);
        const std::vector<Window> children = TestDisplay::childrenOf(display, parent);
        ASSERT_EQ(children.size(), 1u);
        XWindowAttributes a{};
        XGetWindowAttributes(display, children[0], &a);
        EXPECT_EQ(a.width, 868);
        EXPECT_EQ(a.height, 507);
        EXPECT_GT(colourCount(display, children[0], a.width, a.height), 8)
            << "blank panel; see " << savePicture(display, children[0], a.width, a.height, "editor");
        savePicture(display, children[0], a.width, a.height, "editor");

        // A drag up on the cutoff knob, with the real pointer.
        int rootX = 0, rootY = 0;
        Window ignored;
        XTranslateCoordinates(display, children[0], DefaultRootWindow(display), kCutoffX, kCutoffY, &rootX, &rootY,
                              &ignored);
        const double before = host.controller()->getParamNormalized(cutoff);
        const int fdCallsBefore = host.frame().fdCalls();
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XSync(display, False);
        host.runEditor(80);
        XTestFakeButtonEvent(display, Button1, True, CurrentTime);
        XSync(display, False);
        host.runEditor(80);
        for (int step = 1; step <= 4; ++step) {
            XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY - 10 * step, CurrentTime);
            XSync(display, False);
            host.runEditor(60);
        }
        XTestFakeButtonEvent(display, Button1, False, CurrentTime);
        XSync(display, False);
        host.runEditor(150);
        EXPECT_GT(host.frame().fdCalls(), fdCallsBefore) << "input arrived through the watched connection";

        std::vector<Vst3ComponentHandler::Edit> edits;
        for (const auto& e : host.handler().edits())
            if (e.id == cutoff) edits.push_back(e);
        ASSERT_FALSE(edits.empty()) << "the drag reached no edit";
        // Gestures, where the control reports them, enclose the values: as many ends as begins,
        // never an end before its begin.
        int open = 0, begins = 0;
        for (const auto& e : edits) {
            if (e.kind == Vst3ComponentHandler::EditKind::kBegin) ++open, ++begins;
            if (e.kind == Vst3ComponentHandler::EditKind::kEnd) --open;
            ASSERT_GE(open, 0);
        }
        EXPECT_EQ(open, 0);
        if (begins > 0) {
            EXPECT_EQ(edits.front().kind, Vst3ComponentHandler::EditKind::kBegin);
            EXPECT_EQ(edits.back().kind, Vst3ComponentHandler::EditKind::kEnd);
        }
        const double after = host.controller()->getParamNormalized(cutoff);
        EXPECT_GT(after, before);
        const auto lastPerform = std::find_if(edits.rbegin(), edits.rend(), [](const Vst3ComponentHandler::Edit& e) {
            return e.kind == Vst3ComponentHandler::EditKind::kPerform;
        });
        ASSERT_NE(lastPerform, edits.rend());
        EXPECT_NEAR(lastPerform->value, after, 1e-6);

        host.closeEditor();
        XSync(display, False);
        EXPECT_EQ(host.frame().handlerCount(), 0);
        EXPECT_EQ(host.frame().timerCount(), 1);  // the controller's stays while it lives
        EXPECT_TRUE(TestDisplay::childrenOf(display, parent).empty());
        // A second opening works as the first.
        ASSERT_TRUE(host.openEditor(reinterpret_cast<void*>(parent), size));
        host.runEditor(100);
        host.closeEditor();
    }
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
    if (lock >= 0) close(lock);
}
