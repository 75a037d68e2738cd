// tools/artgen/ControlArt.h: the control pictures of the archive: the knob and fader handle,
// the switch and selector filmstrips with their icons, words and numbers.
#pragma once

#include <string>

#include "ArtPainter.h"

typedef struct _cairo_surface cairo_surface_t;

class ControlArt {
public:
    explicit ControlArt(const ArtPainter& painter) : painter(painter) {}

    // Draws the picture called name at width x height (its 100 % size) times zoom / 100, frames
    // stacked top to bottom, into a new ARGB32 surface the caller destroys. Every frame is drawn
    // from its shapes at the zoomed size. Throws std::runtime_error for a name it does not know.
    cairo_surface_t* draw(const std::string& name, int width, int height, int frames, int zoom = 100) const;

private:
    void drawFrame(cairo_t* cr, const std::string& name, int frame, int frames, double w, double h) const;
    void knob(cairo_t* cr, double value, double w, double h) const;
    void fader(cairo_t* cr, double w, double h) const;
    void button(cairo_t* cr, bool on, double w, double h) const;
    // A two-state switch: a plate with its state's word and a lamp lit in the on state.
    void toggle(cairo_t* cr, const std::string& word, bool on, double w, double h) const;
    // A selector window with a word (the menu's arrow at the right when it fits).
    void word(cairo_t* cr, const std::string& text, double w, double h, bool arrow) const;
    void oscWave(cairo_t* cr, int wave, double w, double h) const;
    void lfoWave(cairo_t* cr, int wave, double w, double h) const;
    void shaperCurve(cairo_t* cr, int mode, double w, double h) const;
    void route(cairo_t* cr, int routing, double w, double h) const;

    const ArtPainter& painter;
};
