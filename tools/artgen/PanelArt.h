// tools/artgen/PanelArt.h: the panel's background: product name, section frames with titles,
// one label per control, fader slots and scales. Positions come from the panel's layout table.
#pragma once

#include <string>
#include <vector>

#include "ArtManifest.h"
#include "ArtPainter.h"
#include "editor/PanelLayout.h"

typedef struct _cairo_surface cairo_surface_t;

struct PanelText {
    std::string text;
    std::string parameter;  // the control it names; empty for titles and captions
    double penX = 0, baseline = 0, size = 11;
    bool vertical = false;  // read bottom to top
    ArtPainter::Face face = ArtPainter::Face::Label;
    PanelLayout::Box box{};  // whole pixels covering the ink
};

struct PanelSection {
    std::string title;
    PanelLayout::Box frame;
};

class PanelArt {
public:
    static constexpr double kLabelSize = 11;
    static constexpr double kTitleSize = 11.5;

    // The manifest gives the frame size of every control's bitmap. Throws std::runtime_error
    // when a control of the layout table has no label or its bitmap no record.
    PanelArt(const ArtPainter& painter, const ArtManifest& manifest);

    const std::vector<PanelSection>& sections() const { return frames; }
    // Control labels first (one per layout row), then titles and captions.
    const std::vector<PanelText>& texts() const { return words; }
    // The rectangle the control of a layout row covers on the panel.
    PanelLayout::Box controlBox(const PanelLayout::Row& row) const;

    // The background at the panel's size times zoom / 100, in a new ARGB32 surface (opaque
    // everywhere). The layout is the 100 % one; cairo renders shapes and glyphs at the zoomed
    // size (hinted in device pixels), so nothing is a scaled-up picture.
    cairo_surface_t* draw(int zoom = 100) const;
    // texts() as they land at a zoom level: pen, baseline and ink boxes in the level's pixels.
    // At a drawn level (100 and the manifest's drawn-zooms) the ink is measured at the zoomed
    // size; any other level is its source set (the next larger drawn one, else the largest)
    // scaled, boxes widened to whole pixels. Equal to texts() at 100.
    std::vector<PanelText> textsAt(int zoom) const;
    // The program strip's parts drawn on the plate at the lower right (100 % pixels): the
    // program window and the previous / next buttons. The panel's program strip lays out the
    // same rectangles.
    static const PanelLayout::Box kProgramWindow;
    static const PanelLayout::Box kPreviousButton;
    static const PanelLayout::Box kNextButton;

private:
    PanelText place(const std::string& text, const std::string& parameter, double size, ArtPainter::Face face,
                    double centreX, double top, bool vertical) const;
    void drawSection(struct _cairo* cr, const PanelSection& s) const;
    void drawFaderSlot(struct _cairo* cr, const PanelLayout::Box& b) const;
    void drawText(struct _cairo* cr, const PanelText& t, const ArtColour& colour) const;

    const ArtPainter& painter;
    const ArtManifest& manifest;
    std::vector<PanelSection> frames;
    std::vector<PanelText> words;
};
