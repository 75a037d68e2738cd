// tools/artgen/PanelArt.cpp: the background picture and where its texts go.
#include "PanelArt.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
using Box = PanelLayout::Box;
using Face = ArtPainter::Face;

// Below puts the label's ink under the control, Above ends it just over the control, and Rotated
// stands it on end under the control, reading upward.
enum class Place { Below, Above, Rotated };

// The constructor matches a layout row to this table by exact parameter name; when a name appears
// twice the later entry wins, because the search does not stop at the first match.
struct LabelRow {
    const char* parameter;
    const char* text;
    Place place;
};

// The printed name of every control and where it sits against the control.
const LabelRow kLabels[] = {
    {"Wave1", "WAVE", Place::Above},
    {"Tune1", "TUNE", Place::Below},
    {"PW1", "PW", Place::Below},
    {"Fine1", "FINE", Place::Below},
    {"PWM1", "PWM", Place::Below},
    {"Wave2", "WAVE", Place::Above},
    {"Tune2", "TUNE", Place::Below},
    {"PW2", "PW", Place::Below},
    {"Fine2", "FINE", Place::Below},
    {"PWM2", "PWM", Place::Below},
    {"Wave3", "WAVE", Place::Above},
    {"Tune3", "TUNE", Place::Below},
    {"PW3", "PW", Place::Below},
    {"Fine3", "FINE", Place::Below},
    {"PWM3", "PWM", Place::Below},
    {"VibRate", "RATE", Place::Below},
    {"VibDepth", "DEPTH", Place::Below},
    {"Glide", "GLIDE", Place::Below},
    {"VibWheel", "WHEEL", Place::Below},
    {"Analog", "ANALOG", Place::Below},
    {"Mix1", "OSC 1", Place::Rotated},
    {"Mix2", "OSC 2", Place::Rotated},
    {"Mix3", "OSC 3", Place::Rotated},
    {"MixNoise", "NOISE", Place::Rotated},
    {"MixRMod", "RING", Place::Rotated},
    {"MixExt", "EXT IN", Place::Rotated},
    {"VCAWarm", "TONE", Place::Above},
    {"VCAVel", "VELOCITY", Place::Below},
    {"VCAAmount", "LEVEL", Place::Below},
    {"VCAAtt", "A", Place::Below},
    {"VCADec", "D", Place::Below},
    {"VCASus", "S", Place::Below},
    {"VCARel", "R", Place::Below},
    {"Chorus", "ON / OFF", Place::Above},
    {"CHRate", "RATE", Place::Below},
    {"CHDepth", "DEPTH", Place::Below},
    {"Voices", "VOICES", Place::Above},
    {"PlayMode", "MODE", Place::Above},
    {"TrigMode", "TRIGGER", Place::Above},
    {"ResetMode", "RESET", Place::Above},
    {"Chord1", "1", Place::Below},
    {"Chord2", "2", Place::Below},
    {"Chord3", "3", Place::Below},
    {"Chord4", "4", Place::Below},
    {"Chord5", "5", Place::Below},
    {"F1Mode", "TYPE", Place::Above},
    {"F1Warm", "TONE", Place::Above},
    {"F1Cutoff", "CUTOFF", Place::Below},
    {"F1Reso", "RESO", Place::Below},
    {"F1Env", "ENV", Place::Below},
    {"F1Key", "KEY", Place::Below},
    {"F1Vel", "VEL", Place::Below},
    {"DistMode", "SHAPE", Place::Above},
    {"DistDrive", "DRIVE", Place::Below},
    {"Routing", "ROUTING", Place::Above},
    {"F2Mode", "TYPE", Place::Above},
    {"F2Warm", "TONE", Place::Above},
    {"F2Cutoff", "CUTOFF", Place::Below},
    {"F2Reso", "RESO", Place::Below},
    {"F2Env", "ENV", Place::Below},
    {"F2Key", "KEY", Place::Below},
    {"F2Vel", "VEL", Place::Below},
    {"VCFAtt", "A", Place::Below},
    {"VCFDec", "D", Place::Below},
    {"VCFSus", "S", Place::Below},
    {"VCFRel", "R", Place::Below},
    {"LFOWave", "WAVE", Place::Above},
    {"LFORate", "RATE", Place::Below},
    {"LFOPitch2", "PITCH 2", Place::Below},
    {"LFOPitch3", "PITCH 3", Place::Below},
    {"LFOTrem", "TREMOLO", Place::Below},
    {"LFOFlt1", "FILT A", Place::Below},
    {"LFOFlt2", "FILT B", Place::Below},
    {"ModAtt", "A", Place::Below},
    {"ModDec", "D", Place::Below},
    {"ModSus", "S", Place::Below},
    {"ModRel", "R", Place::Below},
    {"ModFlt2", "FILT B", Place::Below},
    {"ModPWM", "PWM", Place::Below},
    {"ModVibAmt", "VIBRATO", Place::Below},
    {"ModPitch2", "PITCH 2", Place::Below},
    {"ModPitch3", "PITCH 3", Place::Below},
    {"ModNoise", "NOISE", Place::Below},
};

// Frames are in units of the 100 % panel as {x, y, width, height}; the constructor copies them
// into frames, and each gets a plate and a centred title.
const PanelSection kSections[] = {
    {"OSCILLATOR 1", {8, 96, 104, 198}},   {"OSCILLATOR 2", {116, 96, 100, 198}},
    {"OSCILLATOR 3", {220, 96, 100, 198}}, {"VIBRATO / GLIDE / ANALOG", {328, 96, 224, 90}},
    {"VOICE", {328, 190, 224, 104}},       {"MIXER", {558, 96, 104, 198}},
    {"AMPLIFIER", {666, 96, 116, 198}},    {"CHORUS", {786, 96, 74, 198}},
    {"FILTER A", {8, 300, 104, 199}},      {"SHAPER / ROUTING", {116, 300, 100, 199}},
    {"FILTER B", {220, 300, 100, 199}},    {"FILTER ENV", {324, 300, 88, 199}},
    {"LFO", {416, 300, 150, 199}},         {"MOD ENVELOPE", {570, 300, 216, 199}},
};
// The corner plate is not a section, so it gets an outline but no plate fill and no title bar.
const Box kBrandPlate{790, 300, 70, 199};
constexpr int kTitleBar = 16;  // rows of a section's title bar

// Turns text extents measured from the pen into a whole-pixel box that covers all the ink. For
// rotated text the horizontal extents swap axes: top and height run along x, and left and width
// run upward from the baseline.
Box inkBox(double penX, double baseline, const TextExtents& e, bool vertical) {
    double x0, y0, x1, y1;
    if (vertical) {
        x0 = penX + e.top;
        x1 = penX + e.top + e.height;
        y0 = baseline - e.left - e.width;
        y1 = baseline - e.left;
    } else {
        x0 = penX + e.left;
        x1 = penX + e.left + e.width;
        y0 = baseline + e.top;
        y1 = baseline + e.top + e.height;
    }
    // The start is floored and the end ceiled so a partly covered pixel is inside the box: x0 10.5
    // and x1 30.7 give x 10 and width 21.
    const int32_t bx = static_cast<int32_t>(std::floor(x0)), by = static_cast<int32_t>(std::floor(y0));
    return {bx, by, static_cast<int32_t>(std::ceil(x1)) - bx, static_cast<int32_t>(std::ceil(y1)) - by};
}
}  // namespace

// These boxes lie inside the corner plate (x 790 to 860), with the window above the two buttons.
const PanelLayout::Box PanelArt::kProgramWindow{796, 352, 58, 82};
const PanelLayout::Box PanelArt::kPreviousButton{796, 442, 28, 22};
const PanelLayout::Box PanelArt::kNextButton{826, 442, 28, 22};

// Builds words at 100 % in draw order: one label for each layout row, then each section's title,
// then the chord caption; textsAt and draw both rely on this list.
PanelArt::PanelArt(const ArtPainter& painter_, const ArtManifest& manifest_) : painter(painter_), manifest(manifest_) {
    frames.assign(std::begin(kSections), std::end(kSections));
    // Every layout row needs a label and a picture; a missing one throws here rather than leaving
    // a gap in the panel.
    for (int i = 0; i < PanelLayout::rowCount(); ++i) {
        const PanelLayout::Row& row = PanelLayout::rows()[i];
        const LabelRow* label = nullptr;
        for (const LabelRow& l : kLabels)
            if (std::string(l.parameter) == row.name) label = &l;
        if (!label) throw std::runtime_error(std::string("no label for ") + row.name);
        const Box c = controlBox(row);
        const double cx = c.x + c.width / 2.0;
        if (label->place == Place::Above) {
            // Ink ends one empty row above the control.
            const TextExtents e = painter.measure(Face::Label, kLabelSize, label->text);
            // Ink ends at baseline + top + height, so that value is pinned at c.y - 1 and floored:
            // with c.y 120, top -7 and height 7, the baseline is 119 and the row just above the
            // control stays empty.
            const double baseline = std::floor(c.y - 1 - (e.top + e.height));
            // place is used only for its centring on cx; the baseline and box are then replaced by
            // the values above.
            PanelText t = place(label->text, row.name, kLabelSize, Face::Label, cx, 0, false);
            t.baseline = baseline;
            t.box = inkBox(t.penX, t.baseline, e, false);
            words.push_back(t);
        } else {
            // Below and Rotated labels start one row under the control's bottom edge.
            words.push_back(place(label->text, row.name, kLabelSize, Face::Label, cx, c.y + c.height + 1,
                                  label->place == Place::Rotated));
        }
    }
    for (const PanelSection& s : frames) {
        const TextExtents e = painter.measure(Face::Title, kTitleSize, s.title);
        PanelText t;
        t.text = s.title;
        t.size = kTitleSize;
        t.face = Face::Title;
        // Centres the title's ink across the frame and within the title bar: a frame at x 8 and
        // width 104, with ink width 60 and left 1, gives a pen at 29.
        t.penX = std::round(s.frame.x + (s.frame.width - e.width) / 2 - e.left);
        t.baseline = std::round(s.frame.y + (kTitleBar - e.height) / 2 - e.top);
        t.box = inkBox(t.penX, t.baseline, e, false);
        words.push_back(t);
    }
    // The chord slots' caption, right-aligned before the first slot.
    const Box first = controlBox(*PanelLayout::find("Chord1"));
    const TextExtents e = painter.measure(Face::Label, kLabelSize, "CHORD");
    PanelText chord;
    chord.text = "CHORD";
    // The ink's right edge sits 5 units left of the first slot; the floor can only push it further
    // left.
    chord.penX = std::floor(first.x - 5 - e.width - e.left);
    // The caption's ink is centred vertically on the first slot.
    chord.baseline = std::round(first.y + (first.height - e.height) / 2 - e.top);
    chord.box = inkBox(chord.penX, chord.baseline, e, false);
    words.push_back(chord);
}

// Takes the size of one frame from the picture's strip in the manifest: a strip 40 wide and 1600
// tall with 40 frames gives a 40 by 40 frame for the layout to place.
PanelLayout::Box PanelArt::controlBox(const PanelLayout::Row& row) const {
    const char* bitmap = PanelLayout::bitmapOf(row);
    const ArtRecord* r = bitmap ? manifest.find(bitmap) : nullptr;
    const int32_t frameCount = bitmap ? PanelLayout::frames(bitmap) : 0;
    // A row with no picture name, no manifest record or no positive frame count throws, which also
    // keeps the division below from dividing by zero.
    if (!r || frameCount <= 0) throw std::runtime_error(std::string("no picture for ") + row.name);
    return PanelLayout::controlBox(row, r->width, r->height / frameCount);
}

// Horizontal text is centred on centreX, and the ceil on the baseline keeps its ink top at or
// below top. Rotated text has its ink column centred on centreX, with the upper end of its ink at
// top + 1 or lower.
PanelText PanelArt::place(const std::string& text, const std::string& parameter, double size, Face face, double centreX,
                          double top, bool vertical) const {
    const TextExtents e = painter.measure(face, size, text);
    PanelText t;
    t.text = text;
    t.parameter = parameter;
    t.size = size;
    t.face = face;
    t.vertical = vertical;
    if (vertical) {
        t.penX = std::round(centreX - e.top - e.height / 2);
        t.baseline = std::ceil(top + 1 + e.left + e.width);
    } else {
        t.penX = std::round(centreX - e.width / 2 - e.left);
        t.baseline = std::ceil(top - e.top);
    }
    t.box = inkBox(t.penX, t.baseline, e, vertical);
    return t;
}

// Draws in this order: a shadow offset by (1, 2), the plate with a gradient slightly lighter at
// the top than the bottom, the title bar with an accent rule under it, and the edge last so
// nothing covers it.
void PanelArt::drawSection(cairo_t* cr, const PanelSection& s) const {
    const Box& f = s.frame;
    // Shadow, plate, title bar, edge.
    ArtPainter::roundedRect(cr, f.x + 1, f.y + 2, f.width, f.height, 5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    ArtPainter::roundedRect(cr, f.x, f.y, f.width, f.height, 5);
    cairo_pattern_t* plate = cairo_pattern_create_linear(0, f.y, 0, f.y + f.height);
    cairo_pattern_add_color_stop_rgb(plate, 0, ArtPainter::kSection.r + 0.02, ArtPainter::kSection.g + 0.02,
                                     ArtPainter::kSection.b + 0.02);
    cairo_pattern_add_color_stop_rgb(plate, 1, ArtPainter::kSection.r - 0.015, ArtPainter::kSection.g - 0.015,
                                     ArtPainter::kSection.b - 0.015);
    cairo_set_source(cr, plate);
    cairo_fill(cr);
    cairo_pattern_destroy(plate);
    // The title bar and rule are clipped to the rounded plate so the bar's top corners follow the
    // plate's; restore removes the clip before the edge is stroked.
    cairo_save(cr);
    ArtPainter::roundedRect(cr, f.x, f.y, f.width, f.height, 5);
    cairo_clip(cr);
    cairo_rectangle(cr, f.x, f.y, f.width, kTitleBar);
    ArtPainter::colour(cr, ArtPainter::kTitleBar);
    cairo_fill(cr);
    cairo_rectangle(cr, f.x, f.y + kTitleBar, f.width, 1);
    ArtPainter::colour(cr, ArtPainter::kAccent, 0.55);
    cairo_fill(cr);
    cairo_restore(cr);
    // The half-unit inset puts a 1-unit stroke on whole pixels at 100 % size.
    ArtPainter::roundedRect(cr, f.x + 0.5, f.y + 0.5, f.width - 1, f.height - 1, 4.5);
    ArtPainter::colour(cr, ArtPainter::kSectionEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The groove reaches 3 units past each end of the handle's travel, with a faint highlight along
// its right side; the scale sits left of the control's box.
void PanelArt::drawFaderSlot(cairo_t* cr, const Box& b) const {
    // The handle's centre travels from 15 below the top of the control over its travel.
    const double cx = b.x + b.width / 2.0;
    const double top = b.y + 15, bottom = b.y + 15 + PanelLayout::kFaderTravel;
    ArtPainter::roundedRect(cr, cx - 2, top - 3, 4, bottom - top + 6, 2);
    ArtPainter::colour(cr, ArtPainter::kGroove);
    cairo_fill(cr);
    cairo_move_to(cr, cx + 2.5, top - 2);
    cairo_line_to(cr, cx + 2.5, bottom + 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Scale: eleven ticks beside the slot, longer at 0, 5 and 10.
    for (int i = 0; i <= 10; ++i) {
        // Tick 0 is at the bottom of the travel and tick 10 at the top; each y is rounded and
        // moved half a unit so the 1-unit line stays sharp.
        const double y = std::round(bottom - i * (bottom - top) / 10.0) + 0.5;
        const bool major = i % 5 == 0;
        // Ticks end at the control box's left edge: the major ones at 0, 5 and 10 are 3 units long
        // and brighter, the rest 2 units long.
        cairo_move_to(cr, b.x - (major ? 3 : 2), y);
        cairo_line_to(cr, b.x, y);
        ArtPainter::colour(cr, major ? ArtPainter::kLabel : ArtPainter::kScale, major ? 0.8 : 0.7);
        cairo_stroke(cr);
    }
}

void PanelArt::drawText(cairo_t* cr, const PanelText& t, const ArtColour& colour) const {
    if (!t.vertical) {
        painter.text(cr, t.face, t.size, t.penX, t.baseline, t.text, colour);
        return;
    }
    // For a rotated word the pen point becomes the origin, and the -90° turn makes the text read
    // from bottom to top, matching the swapped axes in inkBox.
    cairo_save(cr);
    cairo_translate(cr, t.penX, t.baseline);
    cairo_rotate(cr, -M_PI / 2);
    painter.text(cr, t.face, t.size, 0, 0, t.text, colour);
    cairo_restore(cr);
}

// The drawn zooms plus 100 are the source sets. A source zoom is remeasured at its own size, while
// any other zoom takes the smallest source above it, or the largest source if none is above, and
// scales that result. With sources 100 and 200, zoom 150 uses 200 with r = 0.75, zoom 300 uses 200
// with r = 1.5, and zoom 50 uses 100 with r = 0.5.
std::vector<PanelText> PanelArt::textsAt(int zoom) const {
    // A level that is not drawn is its source set resampled: the texts are where the source
    // has them, scaled, their ink boxes widened to whole pixels.
    int source = zoom;
    if (zoom != 100) {
        std::vector<int> drawn = manifest.drawnZooms();
        drawn.push_back(100);
        std::sort(drawn.begin(), drawn.end());
        if (std::find(drawn.begin(), drawn.end(), zoom) == drawn.end()) {
            const auto above = std::upper_bound(drawn.begin(), drawn.end(), zoom);
            source = above != drawn.end() ? *above : drawn.back();
        }
    }
    if (source != zoom) {
        // The recursion goes one level only, because source is in the drawn list and so takes the
        // remeasuring path.
        std::vector<PanelText> out = textsAt(source);
        const double r = static_cast<double>(zoom) / source;
        for (PanelText& t : out) {
            const double x0 = t.box.x * r, y0 = t.box.y * r, x1 = (t.box.x + t.box.width) * r,
                         y1 = (t.box.y + t.box.height) * r;
            t.penX *= r;
            t.baseline *= r;
            t.size *= r;
            // The scaled box is widened outward to whole pixels, so it still covers all of the
            // resampled ink.
            const int32_t bx = static_cast<int32_t>(std::floor(x0)), by = static_cast<int32_t>(std::floor(y0));
            t.box = {bx, by, static_cast<int32_t>(std::ceil(x1)) - bx, static_cast<int32_t>(std::ceil(y1)) - by};
        }
        return out;
    }
    const double s = zoom / 100.0;
    std::vector<PanelText> out;
    // Each word is copied, then scaled and remeasured at the zoomed font size, so its box matches
    // the ink the renderer actually draws rather than a scaled 100 % box.
    for (PanelText t : words) {
        const TextExtents e = painter.measure(t.face, t.size * s, t.text);
        t.penX *= s;
        t.baseline *= s;
        t.size *= s;
        t.box = inkBox(t.penX, t.baseline, e, t.vertical);
        out.push_back(t);
    }
    return out;
}

// The surface is the panel size times zoom / 100, rounded; cairo_scale lets everything below be
// drawn in 100 % units. Text comes last so it lies on top of the plates and slots.
cairo_surface_t* PanelArt::draw(int zoom) const {
    const int w = PanelLayout::kPanelWidth, h = PanelLayout::kPanelHeight;
    const double scale = zoom / 100.0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(w * scale)),
                                                          static_cast<int>(std::lround(h * scale)));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_pattern_t* base = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(base, 0, ArtPainter::kPanelTop.r, ArtPainter::kPanelTop.g,
                                     ArtPainter::kPanelTop.b);
    cairo_pattern_add_color_stop_rgb(base, 1, ArtPainter::kPanelBottom.r, ArtPainter::kPanelBottom.g,
                                     ArtPainter::kPanelBottom.b);
    cairo_set_source(cr, base);
    cairo_paint(cr);
    cairo_pattern_destroy(base);
    // Header: the product's name, its line and the maker.
    painter.text(cr, Face::Brand, 38, 18, 62, "QUORVELAN", ArtPainter::kLabel);
    const TextExtents name = painter.measure(Face::Brand, 38, "QUORVELAN");
    // The accent rule under the name starts 2 units right of the pen and is 4 units shorter than
    // the name's advance.
    cairo_rectangle(cr, 20, 74, name.advance - 4, 2);
    ArtPainter::colour(cr, ArtPainter::kAccent);
    cairo_fill(cr);
    const std::string line = "POLYPHONIC ANALOG SYNTHESIZER";
    const TextExtents le = painter.measure(Face::Title, 13, line);
    // Both header lines are right-aligned so their ink ends at x 860, the right edge of the
    // rightmost section and the corner plate.
    painter.text(cr, Face::Title, 13, std::round(860 - le.width - le.left), 50, line, ArtPainter::kDimLabel);
    const TextExtents ve = painter.measure(Face::Title, 11, "MARROWBY AUDIO");
    painter.text(cr, Face::Title, 11, std::round(860 - ve.width - ve.left), 68, "MARROWBY AUDIO", ArtPainter::kAccent);

    for (const PanelSection& s : frames) drawSection(cr, s);
    // The maker's plate in the corner: a grille of slots.
    ArtPainter::roundedRect(cr, kBrandPlate.x + 0.5, kBrandPlate.y + 0.5, kBrandPlate.width - 1, kBrandPlate.height - 1,
                            4.5);
    ArtPainter::colour(cr, ArtPainter::kSectionEdge, 0.6);
    cairo_stroke(cr);
    // The program strip: its caption, the window for the program's number and name (drawn by
    // the panel at run time) and the previous / next buttons; a few slots of grille below.
    const TextExtents pe = painter.measure(Face::Title, 9, "PROGRAM");
    // The caption is centred across the plate, with its baseline 4 units above the program window.
    painter.text(cr, Face::Title, 9, std::round(kBrandPlate.x + (kBrandPlate.width - pe.width) / 2 - pe.left),
                 kProgramWindow.y - 4, "PROGRAM", ArtPainter::kDimLabel);
    ArtPainter::displayWindow(cr, kProgramWindow.x, kProgramWindow.y, kProgramWindow.width, kProgramWindow.height);
    for (const Box* b : {&kPreviousButton, &kNextButton}) {
        ArtPainter::roundedRect(cr, b->x + 0.5, b->y + 0.5, b->width - 1, b->height - 1, 3);
        ArtPainter::colour(cr, ArtPainter::kTitleBar);
        cairo_fill_preserve(cr);
        ArtPainter::colour(cr, ArtPainter::kSectionEdge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        const double cx = b->x + b->width / 2.0, cy = b->y + b->height / 2.0;
        // d turns the triangle: the tip is 4 units from the centre toward d, and the base 3 units
        // the other way, so previous points left and next points right.
        const double d = b == &kPreviousButton ? -1 : 1;
        cairo_move_to(cr, cx + d * 4, cy);
        cairo_line_to(cr, cx - d * 3, cy - 5);
        cairo_line_to(cr, cx - d * 3, cy + 5);
        cairo_close_path(cr);
        ArtPainter::colour(cr, ArtPainter::kAccent);
        cairo_fill(cr);
    }
    for (int i = 0; i < 3; ++i) {
        // The three grille slots sit at 174, 182 and 190 below the plate's top, inset 14 units on
        // each side.
        ArtPainter::roundedRect(cr, kBrandPlate.x + 14, kBrandPlate.y + 174 + i * 8, kBrandPlate.width - 28, 3, 1.5);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        cairo_fill(cr);
    }
    // The maker's mark: the initial in a ring.
    const double mx = kBrandPlate.x + kBrandPlate.width / 2.0, my = kBrandPlate.y + 24;
    cairo_arc(cr, mx, my, 11, 0, 2 * M_PI);
    ArtPainter::colour(cr, ArtPainter::kAccent);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const TextExtents q = painter.measure(Face::Brand, 13, "Q");
    painter.text(cr, Face::Brand, 13, std::round(mx - q.width / 2 - q.left), std::round(my - q.height / 2 - q.top), "Q",
                 ArtPainter::kAccent);

    for (int i = 0; i < PanelLayout::rowCount(); ++i) {
        const PanelLayout::Row& row = PanelLayout::rows()[i];
        // Only fader rows get a slot; it is drawn here so the labels drawn next stay on top of it.
        if (row.kind == ControlKind::Fader) drawFaderSlot(cr, controlBox(row));
    }
    // Section titles are drawn in the accent colour; control labels and the chord caption use the
    // label colour.
    for (const PanelText& t : words) drawText(cr, t, t.face == Face::Title ? ArtPainter::kAccent : ArtPainter::kLabel);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}
