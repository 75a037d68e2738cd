// tools/artgen/IconArt.cpp: drawn in a 256-unit square and scaled, so every size has the same
// proportions; the ring's width never drops below a pixel and a half so small sizes stay legible.
#include "IconArt.h"

#include <algorithm>
#include <cmath>

#include "ArtPainter.h"

cairo_surface_t* IconArt::draw(int size) const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    const double unit = size / 256.0;
    // The face: the panel's gradient in a rounded square, with its edge.
    cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, 0, size);
    cairo_pattern_add_color_stop_rgb(face, 0, ArtPainter::kPanelTop.r, ArtPainter::kPanelTop.g,
                                     ArtPainter::kPanelTop.b);
    cairo_pattern_add_color_stop_rgb(face, 1, ArtPainter::kPanelBottom.r, ArtPainter::kPanelBottom.g,
                                     ArtPainter::kPanelBottom.b);
    ArtPainter::roundedRect(cr, 8 * unit, 8 * unit, 240 * unit, 240 * unit, 44 * unit);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    ArtPainter::colour(cr, ArtPainter::kSectionEdge);
    cairo_set_line_width(cr, std::max(1.0, 4 * unit));
    cairo_stroke(cr);
    // The grille of the maker's plate, below the mark.
    for (int i = 0; i < 3; ++i) {
        ArtPainter::roundedRect(cr, 64 * unit, (196 + i * 14) * unit, 128 * unit, std::max(1.0, 6 * unit), 3 * unit);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_fill(cr);
    }
    // The mark: the initial in a ring.
    const double cx = 128 * unit, cy = 112 * unit;
    cairo_arc(cr, cx, cy, 70 * unit, 0, 2 * M_PI);
    ArtPainter::colour(cr, ArtPainter::kAccent);
    cairo_set_line_width(cr, std::max(1.5, 12 * unit));
    cairo_stroke(cr);
    const double letter = 96 * unit;
    const TextExtents q = painter.measure(ArtPainter::Face::Brand, letter, "Q");
    painter.text(cr, ArtPainter::Face::Brand, letter, cx - q.width / 2 - q.left, cy - q.height / 2 - q.top, "Q",
                 ArtPainter::kAccent);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}
