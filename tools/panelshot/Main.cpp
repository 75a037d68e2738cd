// tools/panelshot/Main.cpp: renders the plug-in's editor panel to a PNG without a display: the
// real plug-in object and panel, painted by the toolkit into a headless window, with every
// control at the values of one factory program.
// Usage: quorvelan-panelshot [--program NUMBER|NAME] [--zoom PERCENT] [--resources DIR] OUT.png
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HeadlessWindow.h"
#include "base/Resources.h"
#include "gui/EditorBinding.h"
#include "gui/Zoom.h"
#include "plugin/PluginLibrary.h"
#include "plugin/SynthPlugin.h"

namespace {
constexpr int32_t kWidth = 868;
constexpr int32_t kHeight = 507;

std::string resourceDir = QV_RESOURCE_OUT_DIR;
std::vector<char> files[3];
ResourceEntry table[3];

std::vector<char> readFile(const std::string& name) {
    std::ifstream in(resourceDir + "/" + name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A program number in range, or the first program of that exact name; -1 if there is none.
int32_t findProgram(SynthPlugin& plugin, const std::string& wanted) {
    char* end = nullptr;
    const long number = std::strtol(wanted.c_str(), &end, 10);
    if (!wanted.empty() && *end == '\0') return number >= 0 && number < SynthPlugin::kProgramCount ? number : -1;
    for (int32_t i = 0; i < SynthPlugin::kProgramCount; ++i) {
        char name[64] = {};
        if (plugin.getProgramNameIndexed(i, name, sizeof name) && wanted == name) return i;
    }
    return -1;
}

bool writePng(const HeadlessWindow& window, const std::string& path) {
    const int32_t kWidth = window.getWidth(), kHeight = window.getHeight();
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int32_t y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int32_t x = 0; x < kWidth; ++x) row[x] = window.pixels()[static_cast<size_t>(y) * kWidth + x];
    }
    cairo_surface_mark_dirty(image);
    const bool ok = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    return ok;
}
}  // namespace

// The plug-in library's resources, here read from the files the build packed.
void installEmbeddedResources() {
    const char* names[3] = {"archive-directory.xml", "archive-data.bin", "factory-bank.fxb"};
    const char* types[3] = {"xRes", "xDat", "xDat"};
    const int ids[3] = {101, 102, 103};
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        files[i] = readFile(names[i]);
        if (files[i].empty()) continue;
        table[count++] = {types[i], ids[i], reinterpret_cast<const uint8_t*>(files[i].data()), files[i].size()};
    }
    installResources(table, count);
}

int main(int argc, char** argv) {
    std::string program = "0", out;
    bool usable = true;
    int32_t zoom = 100;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--program" && i + 1 < argc) program = argv[++i];
        else if (a == "--zoom" && i + 1 < argc) {
            zoom = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10));
            usable = usable && Zoom::isLevel(zoom);
        } else if (a == "--resources" && i + 1 < argc) resourceDir = argv[++i];
        else if (out.empty() && a.rfind("--", 0) != 0) out = a;
        else usable = false;
    }
    if (!usable || out.empty()) {
        std::fprintf(stderr,
                     "usage: quorvelan-panelshot [--program NUMBER|NAME] [--zoom 100|125|150|175|200|250|300] "
                     "[--resources DIR] OUT.png\n");
        return 2;
    }
    if (!libraryAttach()) {
        std::fprintf(stderr, "panelshot: no resource archive in %s\n", resourceDir.c_str());
        return 1;
    }
    auto* window = new HeadlessWindow(kWidth, kHeight);
    auto* binding = new EditorBinding(kWidth, kHeight, window);
    // Chosen before the panel exists, so neither the user's remembered level nor the desktop's
    // has a say in the picture.
    binding->setZoom(zoom);
    auto* plugin = new SynthPlugin(binding, nullptr);
    int status = 0;
    const int32_t index = findProgram(*plugin, program);
    if (index < 0) {
        std::fprintf(stderr, "panelshot: no program %s\n", program.c_str());
        status = 1;
    } else {
        plugin->setProgram(index);
        // The editor's timer tick: the controls take the program's values.
        SynthPlugin::refreshChangedParameters(plugin);
        binding->open(window);
        window->paintAll();
        if (!writePng(*window, out)) {
            std::fprintf(stderr, "panelshot: cannot write %s\n", out.c_str());
            status = 1;
        }
        binding->close();
    }
    delete plugin;  // deletes the panel and the binding with its window
    libraryDetach();
    return status;
}
