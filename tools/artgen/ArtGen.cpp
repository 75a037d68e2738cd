// tools/artgen/ArtGen.cpp: draws every bitmap the archive manifest lists into the art directory
// the packer reads (the background from the panel's layout table, the controls' filmstrips).
// Usage: artgen MANIFEST CONDENSED_FONT_DIR BRAND_FONT OUT_DIR
//        artgen --icon CONDENSED_FONT_DIR BRAND_FONT SIZE OUT.png   (the program's desktop icon)
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "ArtManifest.h"
#include "IconArt.h"
#include "ArtPainter.h"
#include "ControlArt.h"
#include "PamFile.h"
#include "PanelArt.h"

namespace {

// Main has already checked that argc is 6, so argv[2] is the condensed font directory, argv[3] the
// brand font, argv[4] the size and argv[5] the output path. std::atoi gives 0 for text that is not
// a number, so a size such as "abc" fails the 16 to 1024 check and exits with 2, like a usage
// error.
int drawIcon(char** argv) {
    const int size = std::atoi(argv[4]);
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "artgen: an icon is 16 to 1024 pixels, not %s\n", argv[4]);
        return 2;
    }
    // Opening the fonts can throw std::runtime_error. Main catches it and exits with 1.
    const ArtPainter painter(argv[2], argv[3]);
    cairo_surface_t* picture = IconArt(painter).draw(size);
    const cairo_status_t status = cairo_surface_write_to_png(picture, argv[5]);
    // The surface is released before the write status is checked, so a failed write does not leave
    // it behind.
    cairo_surface_destroy(picture);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "artgen: cannot write %s: %s\n", argv[5], cairo_status_to_string(status));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Icon mode is tested first because it takes six arguments. Any other six-argument call falls
    // through to the argc check and gets the usage message.
    if (argc == 6 && std::string(argv[1]) == "--icon") {
        try {
            return drawIcon(argv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "artgen: %s\n", e.what());
            return 1;
        }
    }
    if (argc != 5) {
        std::fprintf(stderr, "usage: artgen MANIFEST CONDENSED_FONT_DIR BRAND_FONT OUT_DIR\n");
        return 2;
    }
    try {
        const ArtManifest manifest(argv[1]);
        const ArtPainter painter(argv[2], argv[3]);
        const PanelArt panel(painter, manifest);
        const ControlArt controls(painter);
        // Level 100 always comes first, followed by the manifest's drawn zooms in file order. If
        // the manifest also lists 100, every picture is drawn a second time to the same file.
        std::vector<int> levels{100};
        levels.insert(levels.end(), manifest.drawnZooms().begin(), manifest.drawnZooms().end());
        for (int zoom : levels) {
            for (const ArtRecord& r : manifest.records()) {
                cairo_surface_t* picture = nullptr;
                // Only the record named "background" comes from the panel's layout. Every other
                // name goes to ControlArt, which throws for a name it has no artwork for.
                if (r.name == "background") {
                    picture = panel.draw(zoom);
                    // The size is checked only at level 100, where the panel's own size must equal
                    // the manifest's width and height. Other levels are scaled and cannot be
                    // compared directly.
                    if (zoom == 100 && (cairo_image_surface_get_width(picture) != r.width ||
                                        cairo_image_surface_get_height(picture) != r.height)) {
                        cairo_surface_destroy(picture);
                        throw std::runtime_error("the manifest's background is not the panel's size");
                    }
                } else {
                    picture = controls.draw(r.name, r.width, r.height, r.frames, zoom);
                }
                // PamFile::write can throw. The catch releases the surface before the exception
                // reaches the outer handler.
                try {
                    PamFile::write(picture, r.depth, std::string(argv[4]) + "/" + ArtManifest::levelFile(r.file, zoom));
                } catch (...) {
                    cairo_surface_destroy(picture);
                    throw;
                }
                cairo_surface_destroy(picture);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
