// tools/artgen/ControlArt.cpp: knob, fader, switches and selector filmstrips.
#include "ControlArt.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {
using Ink = ArtPainter;

// A repeatable stream of values in [0, 1) for the noise and sample-and-hold icons.
struct Lcg {
    uint32_t state;
    double next() {
        // Unsigned arithmetic wraps modulo 2^32. The fixed seeds at each use make the noise
        // pictures identical on every run.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 lie in [0, 1), never reaching 1.
        return static_cast<double>(state >> 8) / 16777216.0;
    }
};

// Plots y = f(t) for t in [0, 1] inside a box, f in [-1, 1] (up), sampled at quarter pixels.
// Jumps are drawn as straight vertical strokes by the sampling.
void plot(cairo_t* cr, double x, double y, double w, double h, const std::function<double(double)>& f) {
    // Four samples per pixel of width, truncated; t runs from 0 to 1 with both ends included.
    const int steps = static_cast<int>(w * 4);
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // f=1 maps to the box's top edge y, f=0 to its middle and f=-1 to y+h.
        const double py = y + h / 2 - f(t) * h / 2;
        if (i == 0) cairo_move_to(cr, x + t * w, py);
        else cairo_line_to(cr, x + t * w, py);
    }
}

// Plots a polyline given as (t, value) corners, values in [-1, 1].
void corners(cairo_t* cr, double x, double y, double w, double h, const std::vector<std::pair<double, double>>& pts) {
    for (size_t i = 0; i < pts.size(); ++i) {
        const double px = x + pts[i].first * w, py = y + h / 2 - pts[i].second * h / 2;
        if (i == 0) cairo_move_to(cr, px, py);
        else cairo_line_to(cr, px, py);
    }
}

void strokeInk(cairo_t* cr, double width = 1.4) {
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A soft glow under the line, as on a lit display.
    Ink::colour(cr, Ink::kDisplayInk, 0.22);
    cairo_set_line_width(cr, width + 1.6);
    // The glow is stroked 1.6 wider at 22 % opacity, and the path is kept so the full-strength
    // line can be stroked over it. Both strokes consume the caller's path.
    cairo_stroke_preserve(cr);
    Ink::colour(cr, Ink::kDisplayInk);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void centreLine(cairo_t* cr, double x, double y, double w, double h) {
    // Flooring and adding 0.5 centres the 1-pixel line on a pixel row. For example, a midpoint of
    // 19.5 or 19.8 both draw at 19.5.
    cairo_move_to(cr, x, std::floor(y + h / 2) + 0.5);
    cairo_line_to(cr, x + w, std::floor(y + h / 2) + 0.5);
    Ink::colour(cr, Ink::kDisplayDim, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}
}  // namespace

cairo_surface_t* ControlArt::draw(const std::string& name, int width, int height, int frames, int zoom) const {
    // Worked example with height 100, frames 3 and zoom 150: the integer division gives 33, scaled
    // to 49.5 and rounded to 50. The strip is then 150 tall, while the drawing space keeps a frame
    // height of 33.33.
    const double scale = zoom / 100.0;
    // Whole frames at the level: each frame's height is the 100 % one scaled and rounded.
    const int zoomedFrame = static_cast<int>(std::lround(height / frames * scale));
    const int zoomedWidth = static_cast<int>(std::lround(width * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, zoomedWidth, zoomedFrame * frames);
    cairo_t* cr = cairo_create(surface);
    const double frameHeight = static_cast<double>(height) / frames;
    try {
        for (int k = 0; k < frames; ++k) {
            cairo_save(cr);
            // The translation is in output pixels and happens before scaling, so each frame starts
            // on an exact row of the strip whatever the rounding of the scaled height.
            cairo_translate(cr, 0, k * zoomedFrame);
            cairo_scale(cr, scale, scale);
            // The clip is in 100 % units and keeps each frame's drawing out of its neighbours.
            cairo_rectangle(cr, 0, 0, width, frameHeight);
            cairo_clip(cr);
            drawFrame(cr, name, k, frames, width, frameHeight);
            cairo_restore(cr);
        }
    } catch (...) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_destroy(cr);
    // Flushing finishes cairo's drawing before the caller reads the surface's pixels.
    cairo_surface_flush(surface);
    return surface;
}

void ControlArt::drawFrame(cairo_t* cr, const std::string& name, int k, int frames, double w, double h) const {
    // The modulo indexing below wraps when a strip has more frames than labels. For example,
    // filtermodes frame 7 shows "BP24", and resetmode alternates SMART and RESET.
    static const char* const kFilterModes[] = {"LP24", "BP24", "LP12", "BP12", "HP12", "OFF"};
    static const char* const kVoices[] = {"1", "2", "6", "12"};
    static const char* const kPlayModes[] = {"POLY", "MONO", "UNISON", "CHORD"};
    static const char* const kTrigModes[] = {"ST GLIDE", "LG GLIDE", "ST FING", "LG FING", "STACC", "LEGATO"};
    static const char* const kResetModes[] = {"SMART", "RESET"};
    // Frame k of n is knob value k/(n-1): the first frame is 0 and the last is 1. For example, 101
    // frames at k=50 give 0.5, and a single frame always gives 0.
    if (name == "knob") knob(cr, frames > 1 ? static_cast<double>(k) / (frames - 1) : 0.0, w, h);
    else if (name == "slider") fader(cr, w, h);
    else if (name == "button") button(cr, k == 1, w, h);
    else if (name == "warm") toggle(cr, k == 1 ? "WARM" : "CLEAN", k == 1, w, h);
    else if (name == "chorusswitch") toggle(cr, k == 1 ? "ON" : "OFF", k == 1, w, h);
    else if (name == "resetmode") word(cr, kResetModes[k % 2], w, h, true);
    else if (name == "filtermodes") word(cr, kFilterModes[k % 6], w, h, true);
    else if (name == "voices") word(cr, kVoices[k % 4], w, h, true);
    else if (name == "voicemode") word(cr, kPlayModes[k % 4], w, h, true);
    else if (name == "trigmode") word(cr, kTrigModes[k % 6], w, h, false);
    else if (name == "chord") word(cr, std::to_string(k), w, h, false);
    else if (name == "oscwaves") oscWave(cr, k, w, h);
    else if (name == "lfowaves") lfoWave(cr, k, w, h);
    else if (name == "shapermodes") shaperCurve(cr, k, w, h);
    else if (name == "routing") route(cr, k, w, h);
    else throw std::runtime_error("no artwork for a picture called " + name);
}

void ControlArt::knob(cairo_t* cr, double value, double w, double h) const {
    const double cx = w / 2, cy = h / 2;
    // With y pointing down, angles grow clockwise and 0.75π lies at the lower left. The travel is
    // 1.5π (270°), so value 0.5 gives end = 1.5π, pointing straight up.
    const double start = 0.75 * M_PI;               // lower left
    const double end = start + 1.5 * M_PI * value;  // clockwise through the top
    // The scale ring: the whole travel dark, the value part lit.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, 2.5);
    cairo_arc(cr, cx, cy, 17.25, start, start + 1.5 * M_PI);
    Ink::colour(cr, {0.035, 0.039, 0.047});
    cairo_stroke(cr);
    // At value 0 the lit arc would have no length, so only the dark ring is drawn.
    if (value > 0) {
        cairo_arc(cr, cx, cy, 17.25, start, end);
        Ink::colour(cr, Ink::kAccent);
        cairo_stroke(cr);
    }
    // Drop shadow to the lower right: the light comes from the upper left.
    cairo_arc(cr, cx + 1.0, cy + 1.6, 13.8, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    // Skirt.
    cairo_arc(cr, cx, cy, 13.5, 0, 2 * M_PI);
    cairo_pattern_t* skirt = cairo_pattern_create_linear(cx - 10, cy - 12, cx + 10, cy + 12);
    cairo_pattern_add_color_stop_rgb(skirt, 0, 0.42, 0.44, 0.47);
    cairo_pattern_add_color_stop_rgb(skirt, 1, 0.09, 0.10, 0.11);
    cairo_set_source(cr, skirt);
    cairo_fill(cr);
    cairo_pattern_destroy(skirt);
    // Cap, a little inset, with a soft highlight towards the light.
    cairo_arc(cr, cx, cy, 11.2, 0, 2 * M_PI);
    // The highlight's focus sits 4 px left of and 5 px above the centre, which brightens the
    // upper-left of the cap.
    cairo_pattern_t* cap = cairo_pattern_create_radial(cx - 4, cy - 5, 1, cx, cy, 12);
    cairo_pattern_add_color_stop_rgb(cap, 0, 0.36, 0.38, 0.41);
    cairo_pattern_add_color_stop_rgb(cap, 1, 0.17, 0.18, 0.20);
    cairo_set_source(cr, cap);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(cap);
    cairo_set_line_width(cr, 0.8);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_stroke(cr);
    // Pointer.
    const double dx = std::cos(end), dy = std::sin(end);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx + dx * 4.0, cy + dy * 4.0);
    cairo_line_to(cr, cx + dx * 12.0, cy + dy * 12.0);
    cairo_set_line_width(cr, 2.2);
    Ink::colour(cr, {0.96, 0.96, 0.94});
    cairo_stroke(cr);
}

void ControlArt::fader(cairo_t* cr, double w, double h) const {
    // The dark copy sits half a pixel lower than the body drawn next, leaving a shadow line along
    // the bottom.
    Ink::roundedRect(cr, 0.5, 1, w - 1, h - 2, 1.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    Ink::roundedRect(cr, 0.5, 0.5, w - 1, h - 2, 1.5);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.62, 0.64, 0.67);
    // The close stops at 0.48 and 0.52 make a sharp light-to-dark step across the handle's middle.
    cairo_pattern_add_color_stop_rgb(body, 0.48, 0.36, 0.38, 0.40);
    cairo_pattern_add_color_stop_rgb(body, 0.52, 0.30, 0.31, 0.33);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.20, 0.21, 0.23);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
    cairo_stroke(cr);
    // Grip ridges and the white index line at the handle's centre.
    for (int i = -3; i <= 3; ++i) {
        // Ridges sit 3, 6 and 9 px above and below the centre. Step 0 is left for the 2-pixel
        // white index line drawn after the loop.
        if (i == 0) continue;
        const double y = std::floor(h / 2) + i * 3 + 0.5;
        cairo_move_to(cr, 2, y);
        cairo_line_to(cr, w - 2, y);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, 1, std::floor(h / 2) - 0.5, w - 2, 2);
    Ink::colour(cr, {0.97, 0.97, 0.95});
    cairo_fill(cr);
}

void ControlArt::button(cairo_t* cr, bool on, double w, double h) const {
    // Opaque picture: it sits on a section's plate.
    cairo_rectangle(cr, 0, 0, w, h);
    Ink::colour(cr, Ink::kSection);
    cairo_fill(cr);
    Ink::roundedRect(cr, 1.5, 2.5, w - 3, h - 4, 2);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(body, 0, on ? 0.30 : 0.38, on ? 0.31 : 0.40, on ? 0.33 : 0.43);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.16, 0.17, 0.19);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.06);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The lamp drops 1 px when on, so the pressed frame looks pushed in.
    cairo_arc(cr, w / 2, h / 2 + (on ? 1 : 0), 3, 0, 2 * M_PI);
    if (on) Ink::colour(cr, Ink::kAccent);
    else cairo_set_source_rgb(cr, 0.22, 0.17, 0.10);
    cairo_fill(cr);
}

void ControlArt::toggle(cairo_t* cr, const std::string& text, bool on, double w, double h) const {
    Ink::roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2.5);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.33, 0.35, 0.38);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.18, 0.19, 0.21);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0.04, 0.04, 0.05);
    cairo_stroke(cr);
    // The lamp.
    const double lx = 8, ly = h / 2;
    if (on) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(lx, ly, 0, lx, ly, 6);
        cairo_pattern_add_color_stop_rgba(glow, 0, Ink::kAccent.r, Ink::kAccent.g, Ink::kAccent.b, 0.55);
        cairo_pattern_add_color_stop_rgba(glow, 1, Ink::kAccent.r, Ink::kAccent.g, Ink::kAccent.b, 0);
        cairo_arc(cr, lx, ly, 6, 0, 2 * M_PI);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    cairo_arc(cr, lx, ly, 2.6, 0, 2 * M_PI);
    if (on) Ink::colour(cr, {1.0, 0.83, 0.45});
    else cairo_set_source_rgb(cr, 0.10, 0.08, 0.06);
    cairo_fill(cr);
    painter.centredText(cr, ArtPainter::Face::Display, 10, 13, 0, w - 14, h, text, on ? Ink::kLabel : Ink::kDimLabel);
}

void ControlArt::word(cairo_t* cr, const std::string& text, double w, double h, bool arrow) const {
    Ink::displayWindow(cr, 0, 0, w, h);
    // When the arrow is drawn, the text is centred in the width left of it, 10 px narrower.
    double textWidth = w;
    if (arrow) {
        // The menu's arrow, at the right.
        const double ax = w - 6.5, ay = h / 2 + 1.5;
        cairo_move_to(cr, ax - 2.5, ay - 2);
        cairo_line_to(cr, ax + 2.5, ay - 2);
        cairo_line_to(cr, ax, ay + 1);
        cairo_close_path(cr);
        Ink::colour(cr, Ink::kDisplayDim);
        cairo_fill(cr);
        textWidth = w - 10;
    }
    painter.centredText(cr, ArtPainter::Face::Display, 11, 1, 0, textWidth, h, text, Ink::kDisplayInk);
}

void ControlArt::oscWave(cairo_t* cr, int wave, double w, double h) const {
    Ink::displayWindow(cr, 0, 0, w, h);
    // The wave box is inset 5 px on every side, while its centre line spans wider, from 3 px in.
    const double x = 5, y = 5, pw = w - 10, ph = h - 10;
    centreLine(cr, 3, y, w - 6, ph);
    const double sync = 1.6;  // the synced oscillator's pitch against the master's
    switch (wave) {
        // Each wave shows two cycles across the box. Cases 0 to 2 are corner lists: a falling jump
        // at 0.5 and 1, square steps every quarter, and a zig-zag starting and ending at the
        // centre.
        case 0: corners(cr, x, y, pw, ph, {{0, -1}, {0.5, 1}, {0.5, -1}, {1, 1}, {1, -1}}); break;
        case 1:
            corners(cr, x, y, pw, ph,
                    {{0, -1}, {0, 1}, {0.25, 1}, {0.25, -1}, {0.5, -1}, {0.5, 1}, {0.75, 1}, {0.75, -1}, {1, -1}});
            break;
        case 2: corners(cr, x, y, pw, ph, {{0, 0}, {0.125, 1}, {0.375, -1}, {0.625, 1}, {0.875, -1}, {1, 0}}); break;
        case 3: plot(cr, x, y, pw, ph, [](double t) { return std::sin(4 * M_PI * t); }); break;
        case 4:
            plot(cr, x, y, pw, ph, [sync](double t) {
                // The slave restarts with every master cycle. For example, t=0.3 gives m=0.6 and a
                // value of 2·0.96-1=0.92, while t=0.4 gives m=0.8, 1.28 mod 1=0.28, and a value of
                // -0.44: a drop in mid-cycle.
                const double m = std::fmod(t * 2, 1.0);  // master phase, two cycles
                return 2 * std::fmod(m * sync, 1.0) - 1;
            });
            break;
        case 5:
            plot(cr, x, y, pw, ph, [sync](double t) {
                const double m = std::fmod(t * 2, 1.0);
                return std::fmod(m * sync, 1.0) < 0.5 ? 1.0 : -1.0;
            });
            break;
        default: {
            // The fixed seed gives the same 21 random corners on every run.
            Lcg rng{12345u};
            std::vector<std::pair<double, double>> pts;
            for (int i = 0; i <= 20; ++i) pts.push_back({i / 20.0, rng.next() * 2 - 1});
            corners(cr, x, y, pw, ph, pts);
            break;
        }
    }
    strokeInk(cr);
}

void ControlArt::lfoWave(cairo_t* cr, int wave, double w, double h) const {
    Ink::displayWindow(cr, 0, 0, w, h);
    const double x = 5, y = 5, pw = w - 10, ph = h - 10;
    centreLine(cr, 3, y, w - 6, ph);
    switch (wave) {
        // The LFO pictures show one cycle each. Cases 2 and 3 jump between levels at 0.5 and again
        // at 1.
        case 0: plot(cr, x, y, pw, ph, [](double t) { return std::sin(2 * M_PI * t); }); break;
        case 1: corners(cr, x, y, pw, ph, {{0, 0}, {0.25, 1}, {0.75, -1}, {1, 0}}); break;
        case 2: corners(cr, x, y, pw, ph, {{0, 1}, {0.5, 1}, {0.5, -1}, {1, -1}, {1, 1}}); break;
        case 3: corners(cr, x, y, pw, ph, {{0, 1}, {0.5, 1}, {0.5, 0}, {1, 0}, {1, 1}}); break;
        // Each of the six fixed levels is held for a sixth of the width by two corners with the
        // same value. The vertical jumps come from adjacent pairs.
        case 4: {
            const double levels[] = {0.3, -0.7, 0.9, -0.2, 0.6, -0.9};
            std::vector<std::pair<double, double>> pts;
            for (int i = 0; i < 6; ++i) {
                pts.push_back({i / 6.0, levels[i]});
                pts.push_back({(i + 1) / 6.0, levels[i]});
            }
            corners(cr, x, y, pw, ph, pts);
            break;
        }
        default: {
            // The fixed seed gives 25 identical random corners on every run, from a different
            // stream than the oscillator's noise.
            Lcg rng{777u};
            std::vector<std::pair<double, double>> pts;
            for (int i = 0; i <= 24; ++i) pts.push_back({i / 24.0, rng.next() * 2 - 1});
            corners(cr, x, y, pw, ph, pts);
            break;
        }
    }
    strokeInk(cr);
}

void ControlArt::shaperCurve(cairo_t* cr, int mode, double w, double h) const {
    Ink::displayWindow(cr, 0, 0, w, h);
    // Transfer curves: input left to right, output bottom to top, over a faint cross.
    const double x = 9, y = 4, pw = w - 18, ph = h - 8;
    // This draws the vertical axis at the box's centre column, and centreLine adds the horizontal
    // one.
    cairo_move_to(cr, std::floor(x + pw / 2) + 0.5, y);
    cairo_line_to(cr, std::floor(x + pw / 2) + 0.5, y + ph);
    Ink::colour(cr, Ink::kDisplayDim, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    centreLine(cr, x, y, pw, ph);
    const std::function<double(double)> curves[] = {
        [](double v) { return v; },
        [](double v) { return std::tanh(2.5 * v) / std::tanh(2.5); },
        [](double v) { return v > 0 ? (1 - std::exp(-3 * v)) / (1 - std::exp(-3.0)) : 0.35 * v; },
        [](double v) { return std::max(-1.0, std::min(1.0, 1.8 * v)); },
        [](double v) { return std::sin(1.5 * M_PI * v); },
        [](double v) { return 2 * std::fabs(v) - 1; },
    };
    // The mode picks the curve modulo 6, while the dimmed style below tests for mode 0 alone.
    const auto& f = curves[mode % 6];
    // Plot's t in [0, 1] becomes input v = 2t-1, so the left edge shows input -1 and the right
    // edge input 1.
    plot(cr, x, y, pw, ph, [&f](double t) { return f(2 * t - 1); });
    if (mode == 0) {
        // Off: the straight line, dimmed.
        cairo_set_line_width(cr, 1.2);
        Ink::colour(cr, Ink::kDisplayDim);
        cairo_stroke(cr);
        return;
    }
    strokeInk(cr, 1.3);
}

void ControlArt::route(cairo_t* cr, int routing, double w, double h) const {
    Ink::displayWindow(cr, 0, 0, w, h);
    struct Block {
        const char* name;
        double x, y;
    };
    // Blocks are 13 by 10 px, and their letters are centred at size 9.
    const double bw = 13, bh = 10;
    auto block = [&](const Block& b) {
        Ink::roundedRect(cr, b.x + 0.5, b.y + 0.5, bw - 1, bh - 1, 1.5);
        Ink::colour(cr, Ink::kDisplayInk, 0.12);
        cairo_fill_preserve(cr);
        Ink::colour(cr, Ink::kDisplayInk);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        painter.centredText(cr, ArtPainter::Face::Display, 9, b.x, b.y, bw, bh, b.name, Ink::kDisplayInk);
    };
    auto arrow = [&](double x0, double y0, double x1, double y1) {
        cairo_move_to(cr, x0, y0);
        // The shaft stops short of the end point so that the head drawn next covers its end.
        cairo_line_to(cr, x1 - 2.5, y1 - (y1 - y0) * 2.5 / std::hypot(x1 - x0, y1 - y0));
        Ink::colour(cr, Ink::kDisplayInk, 0.85);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The head is a filled triangle whose two sides are 3.5 px long, at ±0.5 rad either side
        // of the shaft's direction.
        const double a = std::atan2(y1 - y0, x1 - x0);
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x1 - 3.5 * std::cos(a - 0.5), y1 - 3.5 * std::sin(a - 0.5));
        cairo_line_to(cr, x1 - 3.5 * std::cos(a + 0.5), y1 - 3.5 * std::sin(a + 0.5));
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    // mid is the top of a block whose centre sits at floor(h/2).
    const double mid = std::floor(h / 2) - bh / 2;
    // Routings 0 to 2 are serial chains whose order comes from kChains. The blocks at 8, 29 and
    // 50, each 13 wide, leave 8 px between them for the arrows.
    if (routing <= 2) {
        static const char* const kChains[3][3] = {{"A", "S", "B"}, {"S", "A", "B"}, {"A", "B", "S"}};
        const double xs[3] = {8, 29, 50};
        for (int i = 0; i < 3; ++i) block({kChains[routing][i], xs[i], mid});
        arrow(2.5, h / 2, xs[0] - 0.5, h / 2);
        arrow(xs[0] + bw, h / 2, xs[1] - 0.5, h / 2);
        arrow(xs[1] + bw, h / 2, xs[2] - 0.5, h / 2);
        arrow(xs[2] + bw, h / 2, w - 2, h / 2);
        return;
    }
    // The parallel layouts put their two stacked blocks 3 px from the top and bottom edges.
    const double top = 3, bottom = h - 3 - bh;
    if (routing == 3) {
        // The shaper feeds both filters, whose outputs are summed.
        block({"S", 10, mid});
        block({"A", 38, top});
        block({"B", 38, bottom});
        arrow(2.5, h / 2, 9.5, h / 2);
        arrow(23, h / 2, 37.5, top + bh / 2);
        arrow(23, h / 2, 37.5, bottom + bh / 2);
        // A's and B's right edges end at 38+13=51, and their lines meet at x=58 before the output
        // arrow.
        cairo_move_to(cr, 51, top + bh / 2);
        cairo_line_to(cr, 58, h / 2);
        cairo_line_to(cr, 51, bottom + bh / 2);
        Ink::colour(cr, Ink::kDisplayInk, 0.85);
        cairo_stroke(cr);
        arrow(58, h / 2, w - 2, h / 2);
        return;
    }
    // Both filters in parallel, summed into the shaper.
    block({"A", 10, top});
    block({"B", 10, bottom});
    block({"S", 46, mid});
    cairo_move_to(cr, 2.5, h / 2);
    cairo_line_to(cr, 6, h / 2);
    Ink::colour(cr, Ink::kDisplayInk, 0.85);
    cairo_stroke(cr);
    arrow(6, h / 2, 9.5, top + bh / 2);
    arrow(6, h / 2, 9.5, bottom + bh / 2);
    cairo_move_to(cr, 23, top + bh / 2);
    cairo_line_to(cr, 32, h / 2);
    cairo_line_to(cr, 23, bottom + bh / 2);
    cairo_stroke(cr);
    arrow(32, h / 2, 45.5, h / 2);
    arrow(59, h / 2, w - 2, h / 2);
}
