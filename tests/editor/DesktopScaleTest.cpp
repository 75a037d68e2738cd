// tests/editor/DesktopScaleTest.cpp: a VST 2 host that sends no scale gets the desktop's: Xft.dpi
// from the display's resource database (set here on the test display), else GDK_SCALE.
#include "XHostFixture.h"
#include "gui/platform/PlatformWindowX11.h"

#include <X11/Xatom.h>

namespace {

// Table of scaleFrom: a readable Xft.dpi divided by 96 is the scale and wins over GDK_SCALE (144
// with GDK_SCALE 3 gives 1.5); an Xft.dpi that does not parse falls through to GDK_SCALE ("big"
// then "2" gives 2.0); a zero, an unparsable value or a differently named key ("Xft.dpix") gives
// 0.0.
TEST(DesktopScaleText, XftDpiThenGdkScaleElseNothing) {
    struct Case {
        const char* resources;
        const char* gdk;
        double scale;
    };
    for (const Case& c :
         {Case{"Xft.dpi:\t192\n", nullptr, 2.0}, Case{"Xcursor.size: 24\nXft.dpi: 144\n", "3", 1.5},
          Case{"Xft.antialias:\t1\nXft.dpi:\t120.5\n", nullptr, 120.5 / 96}, Case{"Xft.dpi:\tbig\n", "2", 2.0},
          Case{"Xft.dpi:\t0\n", nullptr, 0.0}, Case{"Xft.dpix:\t192\n", nullptr, 0.0}, Case{nullptr, "2", 2.0},
          Case{nullptr, "0", 0.0}, Case{nullptr, "many", 0.0}, Case{nullptr, nullptr, 0.0}, Case{"", "", 0.0}}) {
        EXPECT_DOUBLE_EQ(PlatformWindowX11::scaleFrom(c.resources, c.gdk), c.scale)
            << (c.resources ? c.resources : "(none)") << " / " << (c.gdk ? c.gdk : "(none)");
    }
}

// Each case runs against the test display with a resource database and GDK_SCALE set per case;
// SetUp keeps the root window's database and TearDown puts it back or deletes it, and
// XDG_CONFIG_HOME points at a per-process folder that TearDown removes.
class DesktopScale : public XHostFixture {
protected:
    void SetUp() override {
        XHostFixture::SetUp();
        // Without a display nothing here is set up; TearDown checks the display too.
        if (!display) return;
        config = std::filesystem::temp_directory_path() / ("quorvelan-desktop-" + std::to_string(getpid()));
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        unsetenv("GDK_SCALE");
        root = DefaultRootWindow(display);
        // Keep what the display had, to put it back.
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The length argument counts 32-bit units, so up to four megabytes are read; only a
        // Success with data counts as a database to restore.
        if (XGetWindowProperty(display, root, XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING, &type, &format, &items,
                               &after, &data) == Success &&
            data) {
            // With format 8, items is the number of bytes.
            saved.assign(reinterpret_cast<char*>(data), items);
            hadResources = true;
            XFree(data);
        }
    }
    void TearDown() override {
        if (display) {
            if (hadResources) setResources(saved);
            else XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
            XSync(display, False);
        }
        unsetenv("GDK_SCALE");
        std::error_code ignored;
        std::filesystem::remove_all(config, ignored);
        XHostFixture::TearDown();
    }
    void setResources(const std::string& text) {
        // PropModeReplace swaps the whole database; XSync makes the server hold it before the next
        // instance reads it.
        XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        XSync(display, False);
    }
    std::pair<int, int> editorSize(vst::AEffect* e) {
        vst::ERect* r = nullptr;
        // No rectangle gives {0, 0}, which matches no case.
        if (dispatch(e, vst::kEffEditGetRect, 0, 0, &r) != 1 || !r) return {0, 0};
        return {r->right - r->left, r->bottom - r->top};
    }

    Window root = 0;
    std::string saved;
    bool hadResources = false;
    std::filesystem::path config;
};

// Expected sizes are the 868 x 507 panel scaled: Xft.dpi 144 gives 150 %, 1302 x 761 (760.5 rounds
// up); 192 or GDK_SCALE 2 gives 1736 x 1014; neither gives 868 x 507.
TEST_F(DesktopScale, AHostWithoutAScaleGetsTheDesktops) {
    struct Case {
        const char* resources;  // null: no resource database
        const char* gdk;
        int width, height;
    };
    for (const Case& c : {Case{"Xft.dpi:\t144\n", nullptr, 1302, 761}, Case{"Xft.dpi:\t192\n", "3", 1736, 1014},
                          Case{nullptr, "2", 1736, 1014}, Case{nullptr, nullptr, 868, 507}}) {
        SCOPED_TRACE(std::string(c.resources ? c.resources : "no Xft.dpi") + ", GDK_SCALE " +
                     (c.gdk ? c.gdk : "unset"));
        if (c.resources) setResources(c.resources);
        else XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
        XSync(display, False);
        if (c.gdk) setenv("GDK_SCALE", c.gdk, 1);
        else unsetenv("GDK_SCALE");
        vst::AEffect* e = createInstance();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(editorSize(e), std::make_pair(c.width, c.height));
        // Opened, the window has that size.
        const Window host = makeHostWindow(c.width + 20, c.height + 20);
        ASSERT_EQ(dispatch(e, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(host)), 1);
        idleFor(100);
        const Window editor = editorChildOf(host);
        ASSERT_NE(editor, 0u);
        XWindowAttributes a{};
        ASSERT_TRUE(XGetWindowAttributes(display, editor, &a));
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(a.height, c.height);
        // Editor, instance and host window are closed in each pass, so the next case opens from
        // nothing.
        dispatch(e, vst::kEffEditClose);
        closeInstance(e);
        XDestroyWindow(display, host);
    }
}

}  // namespace
