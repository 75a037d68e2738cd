// tools/artgen/ArtPainter.h: the artwork's palette, type faces and the drawing steps that the
// panel and the control pictures share (text, rounded plates, display windows).
#pragma once

#include <memory>
#include <string>

#include "ArtFont.h"

typedef struct _cairo cairo_t;

struct ArtColour {
    double r, g, b;  // 0 to 1
};

// Ink extents of a text set at the pen position (0, 0) on the baseline, in pixels.
struct TextExtents {
    double left = 0, top = 0, width = 0, height = 0, advance = 0;
};

class ArtPainter {
public:
    enum class Face { Label, Title, Display, Brand };

    // Palette.
    static constexpr ArtColour kPanelTop{0.153, 0.165, 0.184};
    static constexpr ArtColour kPanelBottom{0.106, 0.114, 0.129};
    static constexpr ArtColour kSection{0.188, 0.204, 0.227};
    static constexpr ArtColour kSectionEdge{0.302, 0.325, 0.357};
    static constexpr ArtColour kTitleBar{0.239, 0.259, 0.290};
    static constexpr ArtColour kLabel{0.890, 0.906, 0.925};
    static constexpr ArtColour kDimLabel{0.620, 0.647, 0.682};
    static constexpr ArtColour kAccent{0.976, 0.659, 0.227};
    static constexpr ArtColour kScale{0.541, 0.569, 0.604};
    static constexpr ArtColour kDisplay{0.059, 0.067, 0.078};
    static constexpr ArtColour kDisplayInk{1.000, 0.733, 0.329};
    static constexpr ArtColour kDisplayDim{0.420, 0.333, 0.200};
    static constexpr ArtColour kGroove{0.055, 0.059, 0.067};

    // fontDir holds RobotoCondensed-{Regular,Bold}.ttf; brandFont is a bold face for the name.
    // Throws std::runtime_error when a font is missing.
    ArtPainter(const std::string& condensedDir, const std::string& brandFont);

    // Selects a face at a pixel size, grey anti-aliasing, slight hinting (crisp baselines and
    // cap heights at small sizes), metrics on whole pixels.
    void useFont(cairo_t* cr, Face face, double size) const;
    TextExtents measure(Face face, double size, const std::string& text) const;
    // Draws text with its pen at (x, baseline).
    void text(cairo_t* cr, Face face, double size, double x, double baseline, const std::string& text,
              const ArtColour& colour) const;
    // Centres text in a box, shrinking the size (down to 8) until it fits the width less 4.
    void centredText(cairo_t* cr, Face face, double size, double x, double y, double w, double h,
                     const std::string& text, const ArtColour& colour) const;

    static void colour(cairo_t* cr, const ArtColour& c, double alpha = 1.0);
    static void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
    // A recessed display window (dark glass with a thin bevel), the look of every selector.
    static void displayWindow(cairo_t* cr, double x, double y, double w, double h);

private:
    const ArtFont& font(Face face) const;

    std::unique_ptr<ArtFont> regular, bold, brand;
};
