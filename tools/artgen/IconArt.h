// tools/artgen/IconArt.h: the program's icon for desktop menus: the maker's mark from the
// panel's corner plate (the initial in a ring) on the panel's dark face, at any pixel size.
#pragma once

#include <cairo.h>

class ArtPainter;

class IconArt {
public:
    explicit IconArt(const ArtPainter& painter) : painter(painter) {}
    // A square ARGB picture of size pixels; the caller destroys it. size >= 16.
    cairo_surface_t* draw(int size) const;

private:
    const ArtPainter& painter;
};
