// tools/artgen/ArtPainter.cpp: shared drawing steps of the artwork.
#include "ArtPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

// All three fonts are opened up front. If any file is missing, ArtFont throws, and the unique_ptrs
// already built release their fonts.
ArtPainter::ArtPainter(const std::string& condensedDir, const std::string& brandFont)
    : regular(std::make_unique<ArtFont>(condensedDir + "/RobotoCondensed-Regular.ttf")),
      bold(std::make_unique<ArtFont>(condensedDir + "/RobotoCondensed-Bold.ttf")),
      brand(std::make_unique<ArtFont>(brandFont)) {}

const ArtFont& ArtPainter::font(Face face) const {
    // Label, Title and Display all use the bold face. The regular face is reached only after the
    // switch, when face holds a value outside the enum.
    switch (face) {
        case Face::Label: return *bold;
        case Face::Title: return *bold;
        case Face::Display: return *bold;
        case Face::Brand: return *brand;
    }
    return *regular;
}

void ArtPainter::useFont(cairo_t* cr, Face face, double size) const {
    cairo_set_font_face(cr, font(face).face());
    cairo_set_font_size(cr, size);
    // The options are set on every call, so text gets the same anti-aliasing and hinting whatever
    // the target surface's defaults are. Hint metrics on rounds advances to whole pixels.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

TextExtents ArtPainter::measure(Face face, double size, const std::string& text) const {
    // Measuring runs through the same useFont settings as drawing, so the hinted extents match
    // what text() later puts on the page. A 1 by 1 surface is enough to host the context.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    useFont(cr, face, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return {e.x_bearing, e.y_bearing, e.width, e.height, e.x_advance};
}

void ArtPainter::text(cairo_t* cr, Face face, double size, double x, double baseline, const std::string& text,
                      const ArtColour& c) const {
    useFont(cr, face, size);
    colour(cr, c);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
    // cairo_show_text leaves a current point after the text. Clearing the path keeps the next
    // shape from joining onto it.
    cairo_new_path(cr);
}

void ArtPainter::centredText(cairo_t* cr, Face face, double size, double x, double y, double w, double h,
                             const std::string& s, const ArtColour& c) const {
    TextExtents e = measure(face, size, s);
    // The size drops in half-pixel steps until the ink fits 4 pixels inside the box, but never
    // below 8. Text still too wide at 8 is drawn overflowing.
    while (e.width > w - 4 && size > 8) {
        size -= 0.5;
        e = measure(face, size, s);
    }
    // Whole-pixel pen positions keep the hinted glyphs sharp.
    const double penX = std::round(x + (w - e.width) / 2 - e.left);
    const double baseline = std::round(y + (h - e.height) / 2 - e.top);
    text(cr, face, size, penX, baseline, s, c);
}

void ArtPainter::colour(cairo_t* cr, const ArtColour& c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void ArtPainter::roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is clamped to half the smaller side so the corner arcs cannot overlap. For
    // example, w=4 with r=2.5 draws with r=2.
    r = std::min({r, w / 2, h / 2});
    // A new sub-path starts the outline without a line from any earlier current point. The arcs
    // then run clockwise, since y points down, from the top-right corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ArtPainter::displayWindow(cairo_t* cr, double x, double y, double w, double h) {
    // Bevel: dark above and left, a faint light edge below and right.
    roundedRect(cr, x, y, w, h, 2.5);
    colour(cr, {0.02, 0.02, 0.025});
    cairo_fill(cr);
    // The inset of half a pixel puts the 1-pixel bevel stroke onto whole pixel rows and columns.
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 2);
    cairo_pattern_t* glass = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(glass, 0, kDisplay.r + 0.035, kDisplay.g + 0.035, kDisplay.b + 0.04);
    cairo_pattern_add_color_stop_rgb(glass, 1, kDisplay.r, kDisplay.g, kDisplay.b);
    cairo_set_source(cr, glass);
    // The path is kept after the glass fill so the same outline can be stroked as the light edge.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(glass);
    cairo_set_line_width(cr, 1);
    colour(cr, {0.33, 0.35, 0.38}, 0.55);
    cairo_stroke(cr);
}
