// editor/SynthPanel.h: the synthesizer's editor panel: the background bitmap, one bound control
// per parameter and the program strip, built into the editor window's view tree at the
// window's zoom level and built again when the level changes.
#pragma once

#include <cstdint>
#include <string>

#include "editor/ControlFactory.h"
#include "editor/PanelLayout.h"
#include "editor/ZoomPreference.h"

class EditorBinding;
class HostWindow;
class Layer;
class ParameterSet;
class PluginBase;
class ProgramStrip;
class SynthParameterSet;
class SynthPlugin;

// After construction the panel does nothing by itself: every control talks to its parameter's
// binding, and changes made elsewhere reach the controls through the bindings' notifications
// (the editor window's timer refreshes the changed parameters). Built on the thread that
// constructs the plug-in; used on the UI thread afterwards.
//
// The zoom level: the one kept in the instance's state (programs' editor state), else the
// musician's remembered default (ZoomPreference), else the host's or the desktop's scale,
// which the editor window settles when it is first sized or opened. A host's scale call
// arriving later still wins: the window takes it and the panel follows.
class SynthPanel {
public:
    // Takes ownership of editorBinding (the plug-in's editor window, which owns the view tree);
    // plugin is not used beyond being kept, and may be null, as may editorBinding (no controls
    // are built then). parameters must outlive the panel. programs (may be null: no program
    // strip) is the plug-in whose programs the strip shows and which keeps the zoom in its state.
    SynthPanel(SynthPlugin* plugin, SynthParameterSet& parameters, HostWindow* editorBinding,
               PluginBase* programs = nullptr,
               ZoomPreference preference = ZoomPreference(ZoomPreference::defaultPath()));
    SynthPanel(const SynthPanel&) = delete;
    SynthPanel& operator=(const SynthPanel&) = delete;
    // Deletes the editor binding with its views (which stop listening to the parameters), then
    // the factory.
    ~SynthPanel();

    // Entries of a stepped parameter's menu joined with ";", in step order.
    static std::string menuText(const ParameterSet& parameters, int index);

    SynthPlugin* getPlugin() const { return plugin; }
    HostWindow* getEditorBinding() const { return editorBinding; }
    const ControlFactory& getFactory() const { return factory; }
    ProgramStrip* getProgramStrip() const { return strip; }
    // The level the view tree is built at.
    int32_t getZoom() const { return zoom; }

    // The musician's choice in the zoom menu: shown from now on, kept in the instance's state
    // and remembered as the default for new editors.
    void chooseZoom(int32_t level);
    // The editor window's timer: a zoom kept in state that was loaded since (a host restoring
    // a session) is applied.
    void tick();

private:
    void build(int32_t level);
    void layout();
    void addControl(int index, const PanelLayout::Row& row);
    void setZoom(int32_t level);

    SynthPlugin* plugin;
    SynthParameterSet& parameters;
    HostWindow* editorBinding;
    EditorBinding* window = nullptr;  // editorBinding when it is the toolkit's editor window
    PluginBase* programs;
    ZoomPreference preference;
    ControlFactory factory;
    int32_t zoom = 0;
    int32_t appliedState = 0;  // the programs' editor state last applied
    Layer* backgroundLayer = nullptr;
    Layer* controlLayer = nullptr;
    Layer* overlayLayer = nullptr;
    ProgramStrip* strip = nullptr;
};
