// editor/SynthPanel.cpp: the panel's construction from the layout table (editor/PanelLayout).
#include "editor/SynthPanel.h"

#include "editor/PanelLayout.h"
#include "editor/ProgramStrip.h"
#include "frame/ParameterBinding.h"
#include "frame/PluginBase.h"
#include "frame/SynthParameterSet.h"
#include "gui/BitmapView.h"
#include "gui/ColourRect.h"
#include "gui/EditorBinding.h"
#include "gui/SharedArtwork.h"
#include "gui/Zoom.h"
#include "gui/FocusPainter.h"
#include "gui/HostWindow.h"
#include "gui/Layer.h"
#include "gui/RootProxy.h"

namespace {
const char* const kHintFont = "arial11";
const char* const kBackground = "background";
const Colour kMissingBackground{128, 0, 0};
}  // namespace

SynthPanel::SynthPanel(SynthPlugin* plugin_, SynthParameterSet& parameters_, HostWindow* editorBinding_,
                       PluginBase* programs_, ZoomPreference preference_)
    : plugin(plugin_),
      parameters(parameters_),
      editorBinding(editorBinding_),
      window(dynamic_cast<EditorBinding*>(editorBinding_)),
      programs(programs_),
      preference(std::move(preference_)) {
    RootProxy* root = editorBinding ? editorBinding->rootProxy() : nullptr;
    if (!root) return;
    // The panel marks no focused control.
    root->setFocusPainter(new FocusPainter());
    int32_t level = window ? window->getZoom() : 0;
    if (level == 0) level = preference.read();
    if (window) {
        window->setZoomCallback([](void* context, int32_t z) { static_cast<SynthPanel*>(context)->build(z); }, this);
        // A remembered level is the window's from the start; else the window settles the
        // desktop's when first sized or opened, and the panel is built again then if it differs.
        if (level != 0) window->setZoom(level);
    }
    build(level != 0 ? level : Zoom::kDefault);
}

SynthPanel::~SynthPanel() {
    if (window) window->setZoomCallback(nullptr, nullptr);
    delete editorBinding;
    editorBinding = nullptr;
}

void SynthPanel::build(int32_t level) {
    RootProxy* root = editorBinding ? editorBinding->rootProxy() : nullptr;
    if (!root || !Zoom::isLevel(level) || level == zoom) return;
    const bool rebuilding = controlLayer != nullptr;
    zoom = level;
    // The controls before the readouts their hover hints show and hide.
    if (controlLayer) root->removeLayer(controlLayer);
    if (overlayLayer) root->removeLayer(overlayLayer);
    if (backgroundLayer) root->removeLayer(backgroundLayer);
    overlayLayer = controlLayer = backgroundLayer = nullptr;
    strip = nullptr;
    factory.clearDescriptors();
    factory.setZoom(level);
    layout();
    View* background = nullptr;
    if (CountedRef<Bitmap> bitmap = factory.getBitmap(kBackground)) {
        background = new BitmapView(bitmap.get(), 0, 0);
    } else {
        background = new ColourRect(Rect(0, 0, Zoom::scale(800, level), Zoom::scale(600, level)), kMissingBackground);
    }
    backgroundLayer = new Layer(background);
    controlLayer = new Layer();
    overlayLayer = new Layer();
    root->addLayer(backgroundLayer);
    root->addLayer(controlLayer);
    root->addLayer(overlayLayer);
    factory.buildControls(*controlLayer, *overlayLayer);
    // New controls show nothing until their parameter notifies them. The first build gets
    // that from the window's first refresh, which reports every parameter; a rebuild comes
    // later, when only changed parameters are reported, so its controls are told now.
    if (rebuilding) {
        for (const auto& entry : factory.getDescriptors())
            if (entry.second.binding) entry.second.binding->notifyAll();
    }
    if (programs) {
        strip = new ProgramStrip(
            programs, factory.getHintFont(), level,
            [](void* context, int32_t z) { static_cast<SynthPanel*>(context)->chooseZoom(z); }, this);
        controlLayer->addView(strip);
    }
}

void SynthPanel::setZoom(int32_t level) {
    if (window) window->setZoom(level);  // the window calls back into build once it may
    else build(level);
}

void SynthPanel::chooseZoom(int32_t level) {
    if (!Zoom::isLevel(level)) return;
    if (programs) {
        programs->setEditorState(level);
        appliedState = level;
    }
    preference.write(level);
    setZoom(level);
}

void SynthPanel::tick() {
    if (!programs) return;
    if (strip) strip->tick();
    const int32_t kept = programs->getEditorState();
    if (kept == appliedState) return;
    appliedState = kept;
    if (Zoom::isLevel(kept)) setZoom(kept);
}

std::string SynthPanel::menuText(const ParameterSet& set, int index) {
    if (!set.isValidIndex(index)) return std::string();
    const Parameter& p = set.parameter(index);
    std::string text;
    if (p.getName() == "TrigMode") {
        // The menu spells out the trigger modes that the host's short display texts abbreviate.
        for (const TriggerMode& mode : SynthParameterSet::kTriggerModes) {
            if (!text.empty()) text += ';';
            text += mode.menuEntry;
        }
        return text;
    }
    // 1.01 rather than 1 so a range a hair short of a whole number still counts its last step.
    const int n = static_cast<int>(p.getMaximum() - p.getMinimum() + 1.01f);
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
    factory.registerTemplate(ControlKind::Knob, "knob");
    factory.registerTemplate(ControlKind::Fader, "slider");
    factory.registerTemplate(ControlKind::Switch, "button");
    for (int i = 0; i < parameters.count(); ++i) {
        const PanelLayout::Row* row = PanelLayout::find(parameters.parameter(i).getName());
        if (row && (row->x != 0 || row->y != 0)) addControl(i, *row);
    }
}

void SynthPanel::addControl(int index, const PanelLayout::Row& row) {
    ParameterBinding* binding = parameters.binding(index);
    const auto at = [this](int32_t v) { return Zoom::scale(v, zoom); };
    switch (row.kind) {
        case ControlKind::Knob: factory.addDescriptor(index, at(row.x), at(row.y), ControlKind::Knob, binding); break;
        case ControlKind::Fader: {
            ControlDescriptor& d = factory.addDescriptor(index, at(row.x), at(row.y + PanelLayout::kFaderAnchorDrop),
                                                         ControlKind::Fader, binding);
            d.height = at(PanelLayout::kFaderTravel);
            break;
        }
        case ControlKind::List: {
            const char* bitmap = PanelLayout::filmstrip(row.name);
            if (!bitmap) break;
            ControlDescriptor& d =
                factory.addDescriptor(index, at(row.x - 1), at(row.y - 2), ControlKind::List, binding, bitmap);
            d.width = PanelLayout::kListSelectorSize;
            d.height = PanelLayout::kListSelectorSize;
            d.menuText = menuText(parameters, index);
            break;
        }
        case ControlKind::Switch: {
            const char* bitmap = PanelLayout::filmstrip(row.name);
            if (!bitmap) break;
            factory.addDescriptor(index, at(row.x), at(row.y), ControlKind::Switch, binding, bitmap);
            break;
        }
        default: break;
    }
}
