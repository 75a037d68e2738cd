// editor/SynthPanel.h: the synthesizer's editor panel: the background bitmap and one bound
// control per parameter, built once into the editor window's view tree.
#pragma once

#include <cstdint>
#include <string>

#include "editor/ControlFactory.h"
#include "editor/PanelLayout.h"

class HostWindow;
class ParameterSet;
class SynthParameterSet;
class SynthPlugin;

// After construction the panel does nothing by itself: every control talks to its parameter's
// binding, and changes made elsewhere reach the controls through the bindings' notifications
// (the editor window's timer refreshes the changed parameters). Built on the thread that
// constructs the plug-in; used on the UI thread afterwards.
class SynthPanel {
public:
    // Takes ownership of editorBinding (the plug-in's editor window, which owns the view tree);
    // plugin is not used beyond being kept, and may be null, as may editorBinding (no controls
    // are built then). parameters must outlive the panel.
    SynthPanel(SynthPlugin* plugin, SynthParameterSet& parameters, HostWindow* editorBinding);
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

private:
    void layout();
    void addControl(int index, const PanelLayout::Row& row);

    SynthPlugin* plugin;
    SynthParameterSet& parameters;
    HostWindow* editorBinding;
    ControlFactory factory;
};
