// editor/SynthPanel.cpp: the panel's construction from the layout table (editor/PanelLayout).
#include "editor/SynthPanel.h"

#include "editor/PanelLayout.h"
#include "frame/ParameterBinding.h"
#include "frame/SynthParameterSet.h"
#include "gui/BitmapView.h"
#include "gui/ColourRect.h"
#include "gui/FocusPainter.h"
#include "gui/HostWindow.h"
#include "gui/Layer.h"
#include "gui/RootProxy.h"

namespace {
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
    if (CountedRef<Bitmap> bitmap = factory.getBitmap(kBackground)) {
        background = new BitmapView(bitmap.get(), 0, 0);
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
    for (int i = 0; i < PanelLayout::frameCountCount(); ++i) {
        const PanelLayout::FrameCount& f = PanelLayout::frameCounts()[i];
        factory.registerFilmstrip(f.bitmap, f.frames);
    }
    factory.registerTemplate(ControlDescriptor::kKnob, "knob");
    factory.registerTemplate(ControlDescriptor::kVerticalFader, "slider");
    factory.registerTemplate(ControlDescriptor::kSwitchButton, "button");
    for (int i = 0; i < parameters.count(); ++i) {
        const PanelLayout::Row* row = PanelLayout::find(parameters.parameter(i).getName());
        if (row && (row->x != 0 || row->y != 0)) addControl(i, *row);
    }
}

void SynthPanel::addControl(int index, const PanelLayout::Row& row) {
    ParameterBinding* binding = parameters.binding(index);
    switch (row.kind) {
        case PanelLayout::kKnobKind:
            factory.addDescriptor(index, row.x, row.y, ControlDescriptor::kKnob, binding);
            break;
        case PanelLayout::kFaderKind: {
            ControlDescriptor& d = factory.addDescriptor(index, row.x, row.y + PanelLayout::kFaderAnchorDrop,
                                                         ControlDescriptor::kVerticalFader, binding);
            d.height = PanelLayout::kFaderTravel;
            break;
        }
        case PanelLayout::kListKind: {
            const char* bitmap = PanelLayout::filmstrip(row.name);
            if (!bitmap) break;
            ControlDescriptor& d = factory.addDescriptor(index, row.x - 1, row.y - 2,
                                                         ControlDescriptor::kListSelector, binding, bitmap);
            d.width = PanelLayout::kListSelectorSize;
            d.height = PanelLayout::kListSelectorSize;
            d.menuText = menuText(parameters, index);
            break;
        }
        case PanelLayout::kSwitchKind: {
            const char* bitmap = PanelLayout::filmstrip(row.name);
            if (!bitmap) break;
            factory.addDescriptor(index, row.x, row.y, ControlDescriptor::kSwitchButton, binding, bitmap);
            break;
        }
        default:
            break;
    }
}
