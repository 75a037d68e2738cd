// tests/editor/PanelShotTest.cpp: the headless panel picture (quorvelan-panelshot) against the
// editor the built plug-in paints in a real X server, at the same factory program.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "XHostFixture.h"

namespace {
constexpr int kWidth = 868;
constexpr int kHeight = 507;

// Pixels of a PNG as 0xRRGGBB, or nothing when it cannot be read.
std::vector<uint32_t> readPng(const std::string& path) {
    std::vector<uint32_t> pixels;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(image) == kWidth &&
        cairo_image_surface_get_height(image) == kHeight) {
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
    }
    cairo_surface_destroy(image);
    return pixels;
}

std::string shot(const std::string& program, const std::string& file) {
    const std::string path = (std::filesystem::temp_directory_path() / file).string();
    std::filesystem::remove(path);
    const std::string command =
        std::string("\"") + QV_PANELSHOT_PATH + "\" --program \"" + program + "\" \"" + path + "\"";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

using PanelShot = XHostFixture;

TEST_F(PanelShot, ShowsTheSamePixelsAsTheEditorForTheSameProgram) {
    vst::AEffect* e = createInstance();
    ASSERT_NE(e, nullptr);
    constexpr int kProgram = 10;  // far from the defaults: many controls off their rest
    dispatch(e, vst::kEffSetProgram, 0, kProgram);
    const std::string name = textOf(e, vst::kEffGetProgramNameIndexed, kProgram);
    // Keep the real pointer away, so no hover readout shows.
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, 1270, 1010);
    const Window parent = makeHostWindow(kWidth, kHeight);
    ASSERT_EQ(dispatch(e, vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    idleFor(200);  // the timer shows the program's values
    const std::vector<uint32_t> editor = pixelsOf(editorChildOf(parent), kWidth, kHeight);
    dispatch(e, vst::kEffEditClose);
    XDestroyWindow(display, parent);
    ASSERT_EQ(editor.size(), static_cast<size_t>(kWidth) * kHeight);

    const std::string byNumber = shot(std::to_string(kProgram), "quorvelan-panelshot-number.png");
    ASSERT_FALSE(byNumber.empty()) << "the panel command failed";
    const std::vector<uint32_t> picture = readPng(byNumber);
    ASSERT_EQ(picture.size(), editor.size());
    // The toolkit's blend (weight 255 falls short of the source by one when the tile held a
    // darker pixel) and its unrecycled tile memory leave the lowest bit to the paint history:
    // a window painted in several passes may differ from one painted at once by one step per
    // channel, never more. A wrong frame, a control out of place or a missing label would.
    size_t differ = 0;
    int firstX = -1, firstY = -1;
    for (size_t i = 0; i < picture.size(); ++i) {
        bool near = true;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((picture[i] >> shift) & 0xFF),
                      b = static_cast<int>((editor[i] >> shift) & 0xFF);
            near = near && std::abs(a - b) <= 1;
        }
        if (near) continue;
        if (differ++ == 0) firstX = static_cast<int>(i % kWidth), firstY = static_cast<int>(i / kWidth);
    }
    EXPECT_EQ(differ, 0u) << "first at " << firstX << ", " << firstY;
    // The default program (0) looks different: the command really set the program.
    const std::vector<uint32_t> first = readPng(shot("0", "quorvelan-panelshot-first.png"));
    ASSERT_EQ(first.size(), picture.size());
    EXPECT_NE(first, picture);
    // Asked by name, the command finds the program too.
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(readPng(shot(name, "quorvelan-panelshot-name.png")), picture) << name;
    EXPECT_TRUE(shot("no such program", "quorvelan-panelshot-none.png").empty());
    std::filesystem::remove(byNumber);
}
}  // namespace
