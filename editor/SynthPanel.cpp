// editor/SynthPanel.cpp: the panel's layout data and its construction.
#include "editor/SynthPanel.h"

#include "frame/ParameterBinding.h"
#include "frame/SynthParameterSet.h"
#include "gui/BitmapView.h"
#include "gui/ColourRect.h"
#include "gui/FocusPainter.h"
#include "gui/HostWindow.h"
#include "gui/Layer.h"
#include "gui/RootProxy.h"

namespace {
using Row = SynthPanel::LayoutRow;
constexpr int32_t K = SynthPanel::kKnobKind;
constexpr int32_t F = SynthPanel::kFaderKind;
constexpr int32_t L = SynthPanel::kListKind;
constexpr int32_t S = SynthPanel::kSwitchKind;

// Where each control sits over the background artwork. Knobs: centre; faders: the handle's
// centre at the top of the travel is 13 pixels below (x, y); list selectors: one pixel right
// and two down from the top-left corner; switches: the top-left corner. The "-Dummy"
// parameters have no row and no control.
const Row kLayout[] = {
    {"Wave1", 45, 135, L},     {"Tune1", 42, 181, K},     {"PW1", 84, 181, K},
    {"Fine1", 42, 237, K},     {"PWM1", 84, 237, K},
    {"Wave2", 150, 135, L},    {"Tune2", 145, 181, K},    {"PW2", 187, 181, K},
    {"Fine2", 145, 237, K},    {"PWM2", 187, 237, K},
    {"Wave3", 253, 135, L},    {"Tune3", 249, 181, K},    {"PW3", 291, 181, K},
    {"Fine3", 249, 237, K},    {"PWM3", 291, 237, K},
    {"VibRate", 358, 150, K},  {"VibDepth", 400, 150, K}, {"Glide", 442, 150, K},
    {"Analog", 526, 150, K},   {"VibWheel", 484, 150, K},
    {"Mix1", 574, 129, F},     {"Mix2", 589, 129, F},     {"Mix3", 604, 129, F},
    {"MixNoise", 619, 129, F}, {"MixRMod", 634, 129, F},  {"MixExt", 649, 129, F},
    {"VCAWarm", 732, 140, S},  {"VCAVel", 754, 180, K},   {"VCAAmount", 754, 236, K},
    {"VCAAtt", 678, 129, F},   {"VCADec", 693, 129, F},   {"VCASus", 708, 129, F},
    {"VCARel", 723, 129, F},
    {"Chorus", 798, 140, S},   {"CHRate", 820, 180, K},   {"CHDepth", 820, 236, K},
    {"Voices", 352, 239, L},   {"PlayMode", 396, 239, L}, {"TrigMode", 442, 239, L},
    {"ResetMode", 486, 239, L},
    {"F1Mode", 20, 330, L},    {"F1Warm", 19, 353, S},    {"F1Cutoff", 42, 396, K},
    {"F1Reso", 42, 448, K},    {"F1Env", 84, 346, K},     {"F1Key", 84, 396, K},
    {"F1Vel", 84, 448, K},
    {"DistMode", 149, 333, L}, {"DistDrive", 167, 376, K}, {"Routing", 133, 451, L},
    {"F2Mode", 225, 330, L},   {"F2Warm", 225, 353, S},   {"F2Cutoff", 250, 396, K},
    {"F2Reso", 250, 448, K},   {"F2Env", 292, 346, K},    {"F2Key", 292, 396, K},
    {"F2Vel", 292, 448, K},
    {"VCFAtt", 346, 330, F},   {"VCFDec", 361, 330, F},   {"VCFSus", 376, 330, F},
    {"VCFRel", 391, 330, F},
    {"LFOWave", 473, 335, L},  {"LFORate", 449, 386, K},  {"LFOPitch2", 492, 386, K},
    {"LFOFlt1", 492, 445, K},  {"LFOPitch3", 535, 386, K}, {"LFOFlt2", 535, 445, K},
    {"LFOTrem", 449, 445, K},
    {"ModAtt", 721, 330, F},   {"ModDec", 736, 330, F},   {"ModSus", 751, 330, F},
    {"ModRel", 766, 330, F},
    {"ModFlt2", 601, 346, K},  {"ModPWM", 645, 346, K},   {"ModPitch3", 645, 405, K},
    {"ModPitch2", 601, 405, K}, {"ModVibAmt", 688, 346, K}, {"ModNoise", 688, 405, K},
    {"Chord1", 401, 257, L},   {"Chord2", 428, 257, L},   {"Chord3", 455, 257, L},
    {"Chord4", 482, 257, L},   {"Chord5", 509, 257, L},
};

const SynthPanel::FilmstripRow kFilmstrips[] = {
    {"Wave1", "oscwaves"},       {"Wave2", "oscwaves"},    {"Wave3", "oscwaves"},
    {"VCAWarm", "warm"},         {"F1Warm", "warm"},       {"F2Warm", "warm"},
    {"Chorus", "chorusswitch"},  {"F1Mode", "filtermodes"}, {"F2Mode", "filtermodes"},
    {"DistMode", "shapermodes"}, {"Routing", "routing"},   {"LFOWave", "lfowaves"},
    {"Voices", "voices"},        {"PlayMode", "voicemode"}, {"TrigMode", "trigmode"},
    {"Chord1", "chord"},         {"Chord2", "chord"},      {"Chord3", "chord"},
    {"Chord4", "chord"},         {"Chord5", "chord"},      {"ResetMode", "resetmode"},
};

struct FrameCount {
    const char* bitmap;
    int32_t frames;
};
const FrameCount kFrameCounts[] = {
    {"knob", 129},      {"button", 2},      {"slider", 1},       {"routing", 5},
    {"filtermodes", 6}, {"shapermodes", 6}, {"lfowaves", 6},     {"oscwaves", 7},
    {"warm", 2},        {"chorusswitch", 2}, {"voices", 4},      {"voicemode", 4},
    {"trigmode", 6},    {"chord", 37},      {"resetmode", 2},
};

// The menu spells out the trigger modes that the host's short display texts abbreviate.
const char* const kTrigModeMenu =
    "Staccato / Always glide;Legato / Always glide;Staccato / Fingered glide;"
    "Legato / Fingered glide;Staccato / No glide;Legato / No glide";

const char* const kHintFont = "arial11";
const char* const kBackground = "background";
const Colour kMissingBackground{128, 0, 0};
}  // namespace

SynthPanel::SynthPanel(SynthPlugin* plugin_, SynthParameterSet& parameters_,
                       HostWindow* editorBinding_)
    : plugin(plugin_), parameters(parameters_), editorBinding(editorBinding_) {
    RootProxy* root = editorBinding ? editorBinding->rootProxy() : nullptr;
    if (!root) return;
    // The panel marks no focused control.
    root->setFocusPainter(new FocusPainter());
    layout();
    View* background = nullptr;
    if (Bitmap* bitmap = factory.getBitmap(kBackground)) {
        background = new BitmapView(bitmap, 0, 0);
    } else {
        background = new ColourRect(Rect(0, 0, 800, 600), kMissingBackground);
    }
    auto* backgroundLayer = new Layer(background);
    auto* controlLayer = new Layer();
    auto* overlayLayer = new Layer();
    root->addLayer(backgroundLayer);
    root->addLayer(controlLayer);
    root->addLayer(overlayLayer);
    factory.buildControls(*controlLayer, *overlayLayer);
}

SynthPanel::~SynthPanel() {
    delete editorBinding;
    editorBinding = nullptr;
}

const SynthPanel::LayoutRow* SynthPanel::findLayout(const std::string& name) {
    for (const LayoutRow& row : kLayout)
        if (name == row.name) return &row;
    return nullptr;
}

const char* SynthPanel::findFilmstrip(const std::string& name) {
    for (const FilmstripRow& row : kFilmstrips)
        if (name == row.name) return row.bitmap;
    return nullptr;
}

std::string SynthPanel::menuText(const ParameterSet& set, int index) {
    if (!set.isValidIndex(index)) return std::string();
    const Parameter& p = set.parameter(index);
    if (p.getName() == "TrigMode") return kTrigModeMenu;
    // 1.01 rather than 1 so a range a hair short of a whole number still counts its last step.
    const int n = static_cast<int>(p.getMaximum() - p.getMinimum() + 1.01f);
    std::string text;
    for (int j = 0; j < n; ++j) {
        char entry[64];
        const float x = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f;
        set.formatValue(index, x, entry, sizeof entry);
        if (j > 0) text += ';';
        text += entry;
    }
    return text;
}

void SynthPanel::layout() {
    factory.setHintFont(kHintFont);
    for (const FrameCount& f : kFrameCounts) factory.registerFilmstrip(f.bitmap, f.frames);
    factory.registerTemplate(ControlDescriptor::kKnob, "knob");
    factory.registerTemplate(ControlDescriptor::kVerticalFader, "slider");
    factory.registerTemplate(ControlDescriptor::kSwitchButton, "button");
    for (int i = 0; i < parameters.count(); ++i) {
        const LayoutRow* row = findLayout(parameters.parameter(i).getName());
        if (row && (row->x != 0 || row->y != 0)) addControl(i, *row);
    }
}

void SynthPanel::addControl(int index, const LayoutRow& row) {
    ParameterBinding* binding = parameters.binding(index);
    switch (row.kind) {
        case kKnobKind:
            factory.addDescriptor(index, row.x, row.y, ControlDescriptor::kKnob, binding);
            break;
        case kFaderKind: {
            ControlDescriptor& d = factory.addDescriptor(index, row.x, row.y + kFaderAnchorDrop,
                                                         ControlDescriptor::kVerticalFader, binding);
            d.height = kFaderTravel;
            break;
        }
        case kListKind: {
            const char* bitmap = findFilmstrip(row.name);
            if (!bitmap) break;
            ControlDescriptor& d = factory.addDescriptor(index, row.x - 1, row.y - 2,
                                                         ControlDescriptor::kListSelector, binding, bitmap);
            d.width = kListSelectorSize;
            d.height = kListSelectorSize;
            d.menuText = menuText(parameters, index);
            break;
        }
        case kSwitchKind: {
            const char* bitmap = findFilmstrip(row.name);
            if (!bitmap) break;
            factory.addDescriptor(index, row.x, row.y, ControlDescriptor::kSwitchButton, binding, bitmap);
            break;
        }
        default:
            break;
    }
}
