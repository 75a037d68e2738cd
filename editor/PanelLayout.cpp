// editor/PanelLayout.cpp: the panel's layout table, filmstrips and frame counts.
#include "editor/PanelLayout.h"

namespace {
using Row = PanelLayout::Row;
// One-letter kinds keep the table's columns narrow.
constexpr ControlKind K = ControlKind::Knob;
constexpr ControlKind F = ControlKind::Fader;
constexpr ControlKind L = ControlKind::List;
constexpr ControlKind S = ControlKind::Switch;

// The "-Dummy" parameters have no row and no control.
const Row kLayout[] = {
    {"Wave1", 45, 135, L},      {"Tune1", 42, 181, K},      {"PW1", 84, 181, K},        {"Fine1", 42, 237, K},
    {"PWM1", 84, 237, K},       {"Wave2", 150, 135, L},     {"Tune2", 145, 181, K},     {"PW2", 187, 181, K},
    {"Fine2", 145, 237, K},     {"PWM2", 187, 237, K},      {"Wave3", 253, 135, L},     {"Tune3", 249, 181, K},
    {"PW3", 291, 181, K},       {"Fine3", 249, 237, K},     {"PWM3", 291, 237, K},      {"VibRate", 358, 150, K},
    {"VibDepth", 400, 150, K},  {"Glide", 442, 150, K},     {"Analog", 526, 150, K},    {"VibWheel", 484, 150, K},
    {"Mix1", 574, 129, F},      {"Mix2", 589, 129, F},      {"Mix3", 604, 129, F},      {"MixNoise", 619, 129, F},
    {"MixRMod", 634, 129, F},   {"MixExt", 649, 129, F},    {"VCAWarm", 732, 140, S},   {"VCAVel", 754, 180, K},
    {"VCAAmount", 754, 236, K}, {"VCAAtt", 678, 129, F},    {"VCADec", 693, 129, F},    {"VCASus", 708, 129, F},
    {"VCARel", 723, 129, F},    {"Chorus", 798, 140, S},    {"CHRate", 820, 180, K},    {"CHDepth", 820, 236, K},
    {"Voices", 352, 239, L},    {"PlayMode", 396, 239, L},  {"TrigMode", 442, 239, L},  {"ResetMode", 486, 239, L},
    {"F1Mode", 20, 330, L},     {"F1Warm", 19, 353, S},     {"F1Cutoff", 42, 396, K},   {"F1Reso", 42, 448, K},
    {"F1Env", 84, 346, K},      {"F1Key", 84, 396, K},      {"F1Vel", 84, 448, K},      {"DistMode", 149, 333, L},
    {"DistDrive", 167, 376, K}, {"Routing", 133, 451, L},   {"F2Mode", 225, 330, L},    {"F2Warm", 225, 353, S},
    {"F2Cutoff", 250, 396, K},  {"F2Reso", 250, 448, K},    {"F2Env", 292, 346, K},     {"F2Key", 292, 396, K},
    {"F2Vel", 292, 448, K},     {"VCFAtt", 346, 330, F},    {"VCFDec", 361, 330, F},    {"VCFSus", 376, 330, F},
    {"VCFRel", 391, 330, F},    {"LFOWave", 473, 335, L},   {"LFORate", 449, 386, K},   {"LFOPitch2", 492, 386, K},
    {"LFOFlt1", 492, 445, K},   {"LFOPitch3", 535, 386, K}, {"LFOFlt2", 535, 445, K},   {"LFOTrem", 449, 445, K},
    {"ModAtt", 721, 330, F},    {"ModDec", 736, 330, F},    {"ModSus", 751, 330, F},    {"ModRel", 766, 330, F},
    {"ModFlt2", 601, 346, K},   {"ModPWM", 645, 346, K},    {"ModPitch3", 645, 405, K}, {"ModPitch2", 601, 405, K},
    {"ModVibAmt", 688, 346, K}, {"ModNoise", 688, 405, K},  {"Chord1", 401, 257, L},    {"Chord2", 428, 257, L},
    {"Chord3", 455, 257, L},    {"Chord4", 482, 257, L},    {"Chord5", 509, 257, L},
};

// Filmstrips of list selectors and switches, by parameter name; several parameters share one
// strip. Every List and Switch row of kLayout has an entry here, so bitmapOf finds a bitmap for
// every row.
const PanelLayout::FilmstripRow kFilmstrips[] = {
    {"Wave1", "oscwaves"},      {"Wave2", "oscwaves"},       {"Wave3", "oscwaves"},      {"VCAWarm", "warm"},
    {"F1Warm", "warm"},         {"F2Warm", "warm"},          {"Chorus", "chorusswitch"}, {"F1Mode", "filtermodes"},
    {"F2Mode", "filtermodes"},  {"DistMode", "shapermodes"}, {"Routing", "routing"},     {"LFOWave", "lfowaves"},
    {"Voices", "voices"},       {"PlayMode", "voicemode"},   {"TrigMode", "trigmode"},   {"Chord1", "chord"},
    {"Chord2", "chord"},        {"Chord3", "chord"},         {"Chord4", "chord"},        {"Chord5", "chord"},
    {"ResetMode", "resetmode"},
};

// Keyed by bitmap name; every bitmap that bitmapOf can return for a kLayout row has a count here.
// "slider" has one frame, so its frame is the whole image.
const PanelLayout::FrameCount kFrameCounts[] = {
    {"knob", 129},      {"button", 2},    {"slider", 1},   {"routing", 5}, {"filtermodes", 6},
    {"shapermodes", 6}, {"lfowaves", 6},  {"oscwaves", 7}, {"warm", 2},    {"chorusswitch", 2},
    {"voices", 4},      {"voicemode", 4}, {"trigmode", 6}, {"chord", 37},  {"resetmode", 2},
};
}  // namespace

// Pointer to the static table, valid for the program's whole run; rowCount gives its length.
const PanelLayout::Row* PanelLayout::rows() {
    return kLayout;
}
int PanelLayout::rowCount() {
    // Counted from the array's size, so adding a row needs no other change.
    return static_cast<int>(sizeof kLayout / sizeof kLayout[0]);
}
const PanelLayout::FrameCount* PanelLayout::frameCounts() {
    return kFrameCounts;
}
int PanelLayout::frameCountCount() {
    return static_cast<int>(sizeof kFrameCounts / sizeof kFrameCounts[0]);
}

// Linear, case-sensitive search; the first row with the name wins.
const PanelLayout::Row* PanelLayout::find(const std::string& name) {
    for (const Row& row : kLayout)
        if (name == row.name) return &row;
    return nullptr;
}

// Returns null for knobs, faders and unknown names, which have no entry; otherwise a static string
// that lasts the whole run.
const char* PanelLayout::filmstrip(const std::string& name) {
    for (const FilmstripRow& row : kFilmstrips)
        if (name == row.name) return row.bitmap;
    return nullptr;
}

// Returns 0 when the bitmap is unregistered. ControlFactory's frameHeight treats 0 as one frame
// that shows the whole image.
int32_t PanelLayout::frames(const std::string& bitmap) {
    for (const FrameCount& f : kFrameCounts)
        if (bitmap == f.bitmap) return f.frames;
    return 0;
}

// Knobs and faders use fixed template names whatever the parameter; list selectors and switches
// look theirs up by name.
const char* PanelLayout::bitmapOf(const Row& row) {
    switch (row.kind) {
        case ControlKind::Knob: return "knob";
        case ControlKind::Fader: return "slider";
        default: return filmstrip(row.name);
    }
}

// A knob at (42, 181) with a 40 x 40 frame gives (22, 161, 40, 40). A fader at (574, 129) with a
// 10 x 20 frame gives (569, 132, 10, 125): the 13-pixel drop moves it lower and the 105-pixel
// travel lengthens it. A list at (45, 135) starts at (44, 133). Switches start at the anchor.
PanelLayout::Box PanelLayout::controlBox(const Row& row, int32_t w, int32_t h) {
    switch (row.kind) {
        case ControlKind::Knob: return {row.x - w / 2, row.y - h / 2, w, h};
        case ControlKind::Fader: return {row.x - w / 2, row.y + kFaderAnchorDrop - h / 2, w, h + kFaderTravel};
        case ControlKind::List: return {row.x - 1, row.y - 2, w, h};
        default: return {row.x, row.y, w, h};
    }
}
