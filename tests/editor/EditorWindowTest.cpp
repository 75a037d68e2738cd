// tests/editor/EditorWindowTest.cpp: the built plug-in's editor in a real X server: size, child
// window, painting, input, bogus parents, several instances and closing orders.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "XHostFixture.h"

namespace {

constexpr int kWidth = 868;
constexpr int kHeight = 507;

int parameterIndex(vst::AEffect* e, const std::string& name) {
    for (int i = 0; i < e->numParams; ++i)
        if (textOf(e, vst::kEffGetParamName, i) == name) return i;
    return -1;
}

size_t blackPixels(const std::vector<uint32_t>& pixels) {
    return static_cast<size_t>(std::count(pixels.begin(), pixels.end(), 0u));
}

using EditorWindow = XHostFixture;

TEST_F(EditorWindow, OpensAPaintedChildOfTheHostWindowAndClosesIt) {
    vst::AEffect* e = createInstance();
    ASSERT_NE(e, nullptr);
    vst::ERect* rect = nullptr;
    ASSERT_EQ(dispatch(e, vst::kEffEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, kHeight);
    EXPECT_EQ(rect->right, kWidth);

    const Window parent = makeHostWindow();
    for (int round = 0; round < 2; ++round) {  // open and close twice: the second open starts afresh
        SCOPED_TRACE(round);
        ASSERT_EQ(dispatch(e, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
        idleFor(150);
        const std::vector<Window> children = childrenOf(parent);
        ASSERT_EQ(children.size(), 1u);
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display, children[0], &attributes));
        EXPECT_EQ(attributes.width, kWidth);
        EXPECT_EQ(attributes.height, kHeight);
        EXPECT_EQ(attributes.map_state, IsViewable);
        const std::vector<uint32_t> pixels = pixelsOf(children[0], kWidth, kHeight);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
        // The host window is black: a painted editor covers it, with the panel's artwork (an
        // empty view tree would leave one flat colour).
        EXPECT_LT(blackPixels(pixels), pixels.size() / 2);
        const std::set<uint32_t> colours(pixels.begin(), pixels.end());
        EXPECT_GT(colours.size(), 16u) << "the editor shows a uniform area, not the panel";

        dispatch(e, vst::kEffEditClose);
        XSync(display, False);
        EXPECT_TRUE(childrenOf(parent).empty());
    }
    XDestroyWindow(display, parent);
}

int recordingHandler(Display*, XErrorEvent*) {
    return 0;
}

TEST_F(EditorWindow, BogusParentsFailCleanlyAndLeaveTheErrorHandlerAlone) {
    vst::AEffect* e = createInstance();
    ASSERT_NE(e, nullptr);
    XSetErrorHandler(&recordingHandler);
    // A window id that existed once and is gone now.
    const Window gone = makeHostWindow(10, 10);
    XDestroyWindow(display, gone);
    XSync(display, False);
    for (Window bogus : {Window(0), gone, Window(0x7FFFFFF0)}) {
        SCOPED_TRACE(bogus);
        EXPECT_EQ(dispatch(e, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(bogus)), 0);
        dispatch(e, vst::kEffEditIdle);
        dispatch(e, vst::kEffEditClose);
    }
    EXPECT_EQ(XSetErrorHandler(nullptr), &recordingHandler) << "the plug-in did not restore the host's handler";
    // Still usable with a real parent afterwards.
    const Window parent = makeHostWindow();
    EXPECT_EQ(dispatch(e, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    idleFor(60);
    dispatch(e, vst::kEffEditClose);
    XDestroyWindow(display, parent);
}

TEST_F(EditorWindow, DraggingAKnobAutomatesItsParameterAndTheWheelStepsIt) {
    vst::AEffect* e = createInstance();
    ASSERT_NE(e, nullptr);
    const int cutoff = parameterIndex(e, "F1Cutoff");
    ASSERT_GE(cutoff, 0);
    e->setParameter(e, cutoff, 0.25f);
    const Window parent = makeHostWindow();
    ASSERT_EQ(dispatch(e, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    idleFor(100);
    const Window editor = editorChildOf(parent);
    ASSERT_NE(editor, 0u);

    // The F1Cutoff knob is centred at (42, 396); dragging up 30 pixels turns it up a quarter.
    sendButton(editor, ButtonPress, Button1, 42, 396);
    for (int dy = 5; dy <= 30; dy += 5) sendMotion(editor, 42, 396 - dy, Button1Mask);
    sendButton(editor, ButtonRelease, Button1, 42, 366, Button1Mask);
    idleFor(100);
    EXPECT_GT(host.count(vst::kHostAutomate), 0);
    EXPECT_NEAR(e->getParameter(e, cutoff), 0.5f, 0.02f);

    // The click gave the knob the focus; wheel notches go to it.
    const float before = e->getParameter(e, cutoff);
    sendButton(editor, ButtonPress, Button5, 42, 396);
    sendButton(editor, ButtonRelease, Button5, 42, 396);
    idleFor(60);
    EXPECT_LT(e->getParameter(e, cutoff), before);
    dispatch(e, vst::kEffEditClose);
    XDestroyWindow(display, parent);
}

TEST_F(EditorWindow, TwoInstancesShowTheirEditorsAtOnceAndCloseInEitherOrder) {
    vst::AEffect* first = createInstance();
    vst::AEffect* second = createInstance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // One above the other, both on a 1280 x 1024 screen: read-back needs them fully visible.
    const Window hostA = makeHostWindow(kWidth, kHeight);
    const Window hostB = makeHostWindow(kWidth, kHeight, 0, kHeight + 3);
    ASSERT_EQ(dispatch(first, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(hostA)), 1);
    ASSERT_EQ(dispatch(second, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(hostB)), 1);
    idleFor(120);
    const Window editorA = editorChildOf(hostA);
    const Window editorB = editorChildOf(hostB);
    ASSERT_NE(editorA, 0u);
    ASSERT_NE(editorB, 0u);
    EXPECT_LT(blackPixels(pixelsOf(editorA, kWidth, kHeight)), static_cast<size_t>(kWidth) * kHeight / 2);
    EXPECT_LT(blackPixels(pixelsOf(editorB, kWidth, kHeight)), static_cast<size_t>(kWidth) * kHeight / 2);

    // The first instance goes while its editor is open: its window goes with it.
    closeInstance(first);
    XSync(display, False);
    EXPECT_TRUE(childrenOf(hostA).empty());
    // The second one still runs: it repaints an area the host cleared.
    XClearArea(display, editorB, 0, 0, 200, 200, True);
    idleFor(120);
    EXPECT_LT(blackPixels(pixelsOf(editorB, 200, 200)), 200u * 200u / 2);
    dispatch(second, vst::kEffEditClose);
    XSync(display, False);
    EXPECT_TRUE(childrenOf(hostB).empty());
    XDestroyWindow(display, hostA);
    XDestroyWindow(display, hostB);
}

TEST_F(EditorWindow, EightInstancesOpenTheirEditorsAtOnceAndEachPaintsThePanel) {
    // Instances share one decoded copy of the artwork: opening many editors at once must still
    // give each its own complete picture.
    constexpr int kInstances = 8;
    std::vector<vst::AEffect*> instances;
    std::vector<Window> hosts;
    for (int i = 0; i < kInstances; ++i) {
        vst::AEffect* e = createInstance();
        ASSERT_NE(e, nullptr);
        instances.push_back(e);
        hosts.push_back(makeHostWindow(kWidth, kHeight));  // all at one place: same pointer, same hover
    }
    for (int i = 0; i < kInstances; ++i)
        ASSERT_EQ(dispatch(instances[i], vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(hosts[i])), 1);
    idleFor(150);
    std::vector<uint32_t> reference;
    for (int i = 0; i < kInstances; ++i) {
        SCOPED_TRACE(i);
        // Each editor is read back alone on the screen (the others' hosts hidden, their editors
        // still open): covered parts of a window read back undefined.
        for (int k = 0; k < kInstances; ++k)
            if (k != i) XUnmapWindow(display, hosts[k]);
        XMapRaised(display, hosts[i]);
        XSync(display, False);
        const Window editor = editorChildOf(hosts[i]);
        ASSERT_NE(editor, 0u);
        // Read until two reads agree: the repaint may take a few idle calls.
        std::vector<uint32_t> pixels, previous;
        for (int attempt = 0; attempt < 20 && (pixels.empty() || pixels != previous); ++attempt) {
            idleFor(60);
            previous = pixels;
            pixels = pixelsOf(editor, kWidth, kHeight);
        }
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
        EXPECT_LT(blackPixels(pixels), pixels.size() / 2);
        if (reference.empty()) {
            reference = pixels;
            const std::set<uint32_t> colours(pixels.begin(), pixels.end());
            EXPECT_GT(colours.size(), 16u);
        } else {
            // Same program, same panel: the same picture. A channel may be off by one: the
            // background is blended onto the reused tile, and a blend at full weight keeps a
            // trace of what the previous tile left there.
            size_t differing = 0;
            int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
            for (size_t k = 0; k < pixels.size(); ++k) {
                bool near = true;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int a = static_cast<int>((pixels[k] >> shift) & 0xFF);
                    const int b = static_cast<int>((reference[k] >> shift) & 0xFF);
                    near = near && std::abs(a - b) <= 1;
                }
                if (near) continue;
                ++differing;
                const int x = static_cast<int>(k % kWidth), y = static_cast<int>(k / kWidth);
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
            EXPECT_EQ(differing, 0u) << "differing within " << x0 << "," << y0 << " .. " << x1 << "," << y1;
        }
    }
    for (int i = 0; i < kInstances; ++i) dispatch(instances[i], vst::kEffEditClose);
    XSync(display, False);
    for (Window host : hosts) {
        EXPECT_TRUE(childrenOf(host).empty());
        XDestroyWindow(display, host);
    }
}

TEST_F(EditorWindow, AHostThatDestroysItsWindowBeforeClosingTheEditorIsSurvived) {
    vst::AEffect* e = createInstance();
    ASSERT_NE(e, nullptr);
    const Window parent = makeHostWindow();
    ASSERT_EQ(dispatch(e, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    idleFor(60);
    XDestroyWindow(display, parent);
    XSync(display, False);
    idleFor(60);
    dispatch(e, vst::kEffEditClose);
    // The editor opens again into a new window.
    const Window again = makeHostWindow();
    EXPECT_EQ(dispatch(e, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(again)), 1);
    idleFor(60);
    EXPECT_EQ(childrenOf(again).size(), 1u);
    closeInstance(e);
    XSync(display, False);
    EXPECT_TRUE(childrenOf(again).empty());
    XDestroyWindow(display, again);
}

// Hosts call the editor opcodes in every order; each sequence must leave at most one child
// window in the host window and a plug-in that still opens its editor afterwards.
TEST_F(EditorWindow, OddHostCallOrdersLeaveOneWindowOrNone) {
    struct Case {
        const char* name;
        std::vector<std::string> calls;  // "open", "close", "idle", "destroy" (the host window)
        size_t children;                 // editor windows left in the host window
    };
    const Case cases[] = {
        {"open twice without a close", {"open", "idle", "open", "idle"}, 1},
        {"close twice", {"open", "idle", "close", "close", "idle"}, 0},
        {"idle after close", {"open", "close", "idle", "idle"}, 0},
        {"close and idle before ever opening", {"close", "idle"}, 0},
        {"host window destroyed, close before any idle", {"open", "idle", "destroy", "close", "idle"}, 0},
        {"host window destroyed, open again at once", {"open", "destroy", "open"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vst::AEffect* e = createInstance();
        ASSERT_NE(e, nullptr);
        Window parent = makeHostWindow();
        for (const std::string& call : c.calls) {
            if (call == "open") {
                EXPECT_EQ(dispatch(e, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
            } else if (call == "close") {
                dispatch(e, vst::kEffEditClose);
            } else if (call == "idle") {
                idleFor(60);
            } else if (call == "destroy") {
                XDestroyWindow(display, parent);
                XSync(display, False);
                parent = makeHostWindow();
            }
        }
        XSync(display, False);
        EXPECT_EQ(childrenOf(parent).size(), c.children);
        closeInstance(e);
        XSync(display, False);
        EXPECT_TRUE(childrenOf(parent).empty()) << "effClose left the editor window behind";
        XDestroyWindow(display, parent);
        XSync(display, False);
    }
}

}  // namespace
