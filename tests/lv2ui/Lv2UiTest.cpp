// tests/lv2ui/Lv2UiTest.cpp: the built LV2 user interface as an LV2 host uses it: found through
// lv2ui_descriptor, opened into the host's X11 window with the parent, URID map and resize
// features, fed port events, driven by real pointer input (XTest) and idled by the host.
#include "tests/editor/XHostFixture.h"

#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <string>

#include "frame/SynthParameterSet.h"
#include "frame/lv2/Lv2PortMap.h"

namespace {

constexpr int kWidth = 868;
constexpr int kHeight = 507;
constexpr int kProgram = 46;
constexpr const char* kPluginUri = "urn:quorvelan:synth";
constexpr const char* kUiUri = "urn:quorvelan:synth#ui";

// Panel geometry: the F1Cutoff knob (40 x 40 around its centre) and an area without controls.
struct Area {
    int x, y, width, height;
};
constexpr int kCutoffX = 42, kCutoffY = 396;
constexpr Area kCutoffKnob{kCutoffX - 20, kCutoffY - 20, 40, 40};
constexpr int kBackgroundX = 820, kBackgroundY = 480;
constexpr Area kWhole{0, 0, kWidth, kHeight};

struct PortWrite {
    uint32_t port;
    uint32_t size;
    uint32_t format;
    float value;
};

// Equal within a step or two per channel, as the editor tests compare: the panel's background
// is blended over the back buffer and can come out a step darker where it is repainted.
bool same(uint32_t p, uint32_t q) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
        if (std::abs(d) > 3) return false;
    }
    return true;
}
int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Area& area,
              const Area& except = Area{0, 0, 0, 0}) {
    int n = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (x >= except.x && x < except.x + except.width && y >= except.y && y < except.y + except.height) continue;
            const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
            n += !same(a[i], b[i]);
        }
    return n;
}

class Lv2UiHost : public XHostFixture {
protected:
    void SetUp() override {
        XHostFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // No remembered zoom of the person running the tests (a folder that does not exist).
        setenv("XDG_CONFIG_HOME", "/nonexistent/quorvelan-test-config", 1);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
            GTEST_SKIP() << "the X server has no XTest extension";
        uiLibrary = dlopen(QV_LV2_UI_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(uiLibrary, nullptr) << dlerror();
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(uiLibrary, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        for (uint32_t i = 0; const LV2UI_Descriptor* d = entry(i); ++i)
            if (std::strcmp(d->URI, kUiUri) == 0) descriptor = d;
        ASSERT_NE(descriptor, nullptr);
        ASSERT_NE(descriptor->extension_data, nullptr);
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idleInterface, nullptr);
        // The pointer waits off the windows.
        XTestFakeMotionEvent(display, DefaultScreen(display), 1200, 1000, CurrentTime);
        // The VST 2 build at the same program: its values are the host's port values, its
        // editor the panel to compare with.
        reference = createInstance();
        ASSERT_NE(reference, nullptr);
        dispatch(reference, vst::kEffSetProgram, 0, kProgram);
    }

    void TearDown() override {
        if (ui) descriptor->cleanup(ui);
        if (display) {
            for (unsigned b = 1; b <= 3; ++b) XTestFakeButtonEvent(display, b, False, CurrentTime);
            if (parent) XDestroyWindow(display, parent);
        }
        XHostFixture::TearDown();
        if (uiLibrary) dlclose(uiLibrary);
    }

    // ---- the host's side of the LV2 interface ----

    static void writeFunction(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                              const void* buffer) {
        float value = NAN;
        if (size == sizeof value) std::memcpy(&value, buffer, sizeof value);
        static_cast<Lv2UiHost*>(controller)->writes.push_back({port, size, format, value});
    }
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto& uris = static_cast<Lv2UiHost*>(handle)->uris;
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    static int resize(LV2UI_Feature_Handle handle, int width, int height) {
        auto* host = static_cast<Lv2UiHost*>(handle);
        host->resizedWidth = width;
        host->resizedHeight = height;
        return 0;
    }

    // Instantiates the UI into `into` with the features a host gives; null when it refuses.
    // scale > 0: the host's ui:scaleFactor among the options.
    LV2UI_Handle instantiate(Window into, const char* pluginUri = kPluginUri, bool withParent = true,
                             float scale = 0.0f) {
        LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(into)};
        LV2_Feature mapFeature{LV2_URID__map, &uridMap};
        LV2_Feature resizeFeature{LV2_UI__resize, &resizeData};
        scaleValue = scale;
        const LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, mapUri(this, LV2_UI__scaleFactor),
                                               sizeof(float), mapUri(this, LV2_ATOM__Float), &scaleValue},
                                              {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
        const LV2_Feature* features[] = {withParent ? &parentFeature : &mapFeature, &mapFeature, &resizeFeature,
                                         scale > 0.0f ? &optionsFeature : nullptr, nullptr};
        widget = nullptr;
        return descriptor->instantiate(descriptor, pluginUri, "/nonexistent/Quorvelan.lv2/", &writeFunction, this,
                                       &widget, features);
    }
    // Opens the UI into the parent and sends every control port its value, as hosts do.
    void open() {
        if (!parent) parent = makeHostWindow();
        ui = instantiate(parent);
        ASSERT_NE(ui, nullptr);
        sendAllPorts();
        pump(250);
    }

    void portEvent(uint32_t port, float value) { descriptor->port_event(ui, port, sizeof value, 0, &value); }
    uint32_t portOf(int parameter) const { return static_cast<uint32_t>(ports.portForParameter(parameter)); }
    // The port value of a normalized parameter value, from the table's ranges.
    float realValue(int parameter, float normalized) const {
        const Parameter& p = table.parameter(parameter);
        return p.isStepped() ? static_cast<float>(p.rounded(normalized)) : p.plain(normalized);
    }
    // The VST 2 reference's value of a parameter as a port value.
    float referencePortValue(int parameter) {
        return realValue(parameter, reference->getParameter(reference, parameter));
    }
    void sendAllPorts() {
        for (int i = 0; i < table.count(); ++i)
            if (ports.portForParameter(i) >= 0) portEvent(portOf(i), referencePortValue(i));
    }

    // The host's GUI loop: the UI's idle call, and the VST 2 editor's when one is open.
    void pump(int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            XSync(display, False);
            if (ui) {
                EXPECT_EQ(idleInterface->idle(ui), 0);
            }
            if (reference) dispatch(reference, vst::kEffEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
    }

    // ---- the person at the mouse (positions in the UI's window) ----

    void moveTo(int x, int y) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, uiWindow(), DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        pump(15);
    }
    void glideTo(int fromX, int fromY, int x, int y, int steps) {
        for (int i = 1; i <= steps; ++i) moveTo(fromX + (x - fromX) * i / steps, fromY + (y - fromY) * i / steps);
    }
    void button(bool down) {
        XTestFakeButtonEvent(display, Button1, down ? True : False, CurrentTime);
        pump(15);
    }

    // ---- the screen ----

    Window uiWindow() const { return static_cast<Window>(reinterpret_cast<uintptr_t>(widget)); }
    std::vector<uint32_t> uiPixels() { return pixelsOf(uiWindow(), kWidth, kHeight); }

    // The VST 2 editor's pixels at a program. Its host window takes the UI's place on the screen
    // for a moment (a covered window reads back undefined), and is gone afterwards.
    std::vector<uint32_t> referencePanel(int program) {
        const Window w = makeHostWindow();
        dispatch(reference, vst::kEffSetProgram, 0, program);
        dispatch(reference, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(w));
        pump(250);
        const Window editor = editorChildOf(w);
        std::vector<uint32_t> pixels;
        if (editor) pixels = pixelsOf(editor, kWidth, kHeight);
        dispatch(reference, vst::kEffEditClose);
        XDestroyWindow(display, w);
        XSync(display, False);
        return pixels;
    }

    void* uiLibrary = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    Window parent = 0;
    std::vector<PortWrite> writes;
    std::vector<std::string> uris;
    LV2_URID_Map uridMap{this, &mapUri};
    LV2UI_Resize resizeData{this, &resize};
    float scaleValue = 0.0f;
    int resizedWidth = 0;
    int resizedHeight = 0;
    vst::AEffect* reference = nullptr;
    SynthParameterSet table{nullptr};
    Lv2PortMap ports{table};
};

TEST_F(Lv2UiHost, ShowsTheEditorsPanelInTheParentAtTheHostsPortValues) {
    const std::vector<uint32_t> program0 = referencePanel(0);
    const std::vector<uint32_t> expected = referencePanel(kProgram);
    ASSERT_EQ(expected.size(), static_cast<size_t>(kWidth) * kHeight);
    // The UI's own plug-in object starts at program 0: only the port values can show the other.
    ASSERT_GT(differing(program0, expected, kWhole), 1000) << "the two programs look alike; pick others";
    open();
    ASSERT_NE(widget, nullptr);
    const std::vector<Window> children = childrenOf(parent);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], uiWindow()) << "the widget is the editor's window inside the parent";
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, uiWindow(), &attributes));
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(resizedWidth, kWidth);
    EXPECT_EQ(resizedHeight, kHeight);
    // The program strip's window shows the UI's own program: an LV2 host tells the UI port
    // values, not which program it loaded.
    EXPECT_EQ(differing(expected, uiPixels(), kWhole, Area{796, 352, 58, 82}), 0)
        << "the panel differs from the VST 2 editor's";
    EXPECT_TRUE(writes.empty()) << "port events came back as " << writes.size() << " writes";
}

// The host's ui:scaleFactor: the editor opens at that zoom and the host is asked for the size.
TEST_F(Lv2UiHost, OpensAtTheHostsScaleFactor) {
    parent = makeHostWindow();
    XResizeWindow(display, parent, 1800, 1100);
    ui = instantiate(parent, kPluginUri, true, 2.0f);
    ASSERT_NE(ui, nullptr);
    pump(100);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, uiWindow(), &attributes));
    EXPECT_EQ(attributes.width, 2 * kWidth);
    EXPECT_EQ(attributes.height, 2 * kHeight);
    EXPECT_EQ(resizedWidth, 2 * kWidth);
    EXPECT_EQ(resizedHeight, 2 * kHeight);
}

TEST_F(Lv2UiHost, APortEventMovesItsKnobOnlyAndWritesNothingBack) {
    open();
    const std::vector<uint32_t> opened = uiPixels();
    const uint32_t port = portOf(kF1Cutoff);
    for (float value : {0.0f, 12.0f, 3.5f}) {
        SCOPED_TRACE(value);
        const std::vector<uint32_t> last = uiPixels();
        portEvent(port, value);
        pump(120);
        const std::vector<uint32_t> now = uiPixels();
        const int atKnob = differing(last, now, kCutoffKnob);
        EXPECT_GT(atKnob, 20) << "the knob did not move";
        EXPECT_EQ(differing(last, now, kWhole), atKnob) << "pixels outside the knob changed";
    }
    // Back to the value the panel opened with: it reads as it did.
    portEvent(port, referencePortValue(kF1Cutoff));
    pump(120);
    EXPECT_EQ(differing(opened, uiPixels(), kWhole), 0);
    EXPECT_TRUE(writes.empty());
}

// The knob's drag from press to release: each step written to the knob's own port, inside its
// range, and nothing once the button is up, wherever the pointer goes then.
TEST_F(Lv2UiHost, DraggingAKnobWritesItsPortUntilTheRelease) {
    open();
    const uint32_t port = portOf(kF1Cutoff);
    const float start = referencePortValue(kF1Cutoff);
    const int dy = start > 6.0f ? 8 : -8;  // down lowers the knob, up raises it: toward the far end
    moveTo(kCutoffX, kCutoffY);
    button(true);
    glideTo(kCutoffX, kCutoffY, kCutoffX, kCutoffY + dy, 4);
    button(false);
    ASSERT_FALSE(writes.empty()) << "the drag wrote nothing";
    for (const PortWrite& w : writes) {
        EXPECT_EQ(w.port, port);
        EXPECT_EQ(w.size, sizeof(float));
        EXPECT_EQ(w.format, 0u);
        EXPECT_GE(w.value, 0.0f);
        EXPECT_LE(w.value, 12.0f);
    }
    if (dy > 0) {
        EXPECT_LT(writes.back().value, start);
    } else {
        EXPECT_GT(writes.back().value, start);
    }
    const size_t released = writes.size();
    glideTo(kCutoffX, kCutoffY + dy, kCutoffX, 20, 4);  // up over the panel
    glideTo(kCutoffX, 20, kBackgroundX, kBackgroundY, 4);
    EXPECT_EQ(writes.size(), released) << "writes after the release";
}

int xErrors = 0;
int countError(Display*, XErrorEvent*) {
    ++xErrors;
    return 0;
}

TEST_F(Lv2UiHost, CleanupTakesTheWindowAwayAlsoWhenTheHostDestroyedTheParentFirst) {
    XErrorHandler previous = XSetErrorHandler(&countError);
    xErrors = 0;
    for (int round = 0; round < 2; ++round) {  // a host closes the UI and opens it again
        SCOPED_TRACE(round);
        open();
        ASSERT_EQ(childrenOf(parent).size(), 1u);
        descriptor->cleanup(ui);
        ui = nullptr;
        XSync(display, False);
        EXPECT_TRUE(childrenOf(parent).empty());
    }
    // The host's window goes first, the UI's with it; the idle call and the cleanup cope.
    open();
    XDestroyWindow(display, parent);
    parent = 0;
    pump(60);
    descriptor->cleanup(ui);
    ui = nullptr;
    XSync(display, False);
    EXPECT_EQ(xErrors, 0);
    XSetErrorHandler(previous);
}

TEST_F(Lv2UiHost, RefusesWithoutAUsableParentOrForAnotherPlugin) {
    parent = makeHostWindow();
    EXPECT_EQ(instantiate(parent, kPluginUri, false), nullptr) << "no parent feature";
    EXPECT_EQ(instantiate(parent, "urn:example:other"), nullptr);
    EXPECT_EQ(instantiate(0), nullptr);
    EXPECT_EQ(instantiate(0x7FFFFFF0), nullptr) << "a window id that does not exist";
    XSync(display, False);
    EXPECT_TRUE(childrenOf(parent).empty());
    auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(uiLibrary, "lv2ui_descriptor"));
    EXPECT_EQ(entry(1), nullptr);
    EXPECT_EQ(descriptor->extension_data("urn:example:nothing"), nullptr);
}

}  // namespace
