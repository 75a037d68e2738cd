// editor/SynthPanel.h: the synthesizer's editor panel: the background bitmap and one bound
// control per parameter, built once into the editor window's view tree.
#pragma once

#include <cstdint>
#include <string>

#include "editor/ControlFactory.h"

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
    // Placement kinds of the layout table.
    static constexpr int32_t kKnobKind = 1;
    static constexpr int32_t kFaderKind = 2;
    static constexpr int32_t kListKind = 3;
    static constexpr int32_t kSwitchKind = 4;

    struct LayoutRow {
        const char* name;
        int32_t x;
        int32_t y;
        int32_t kind;
    };
    struct FilmstripRow {
        const char* name;
        const char* bitmap;
    };

    static constexpr int32_t kFaderTravel = 105;
    static constexpr int32_t kFaderAnchorDrop = 13;  // the handle's centre below the table's y
    static constexpr int32_t kListSelectorSize = 1;  // makes the anchor the top-left corner

    // Takes ownership of editorBinding (the plug-in's editor window, which owns the view tree);
    // plugin is not used beyond being kept, and may be null, as may editorBinding (no controls
    // are built then). parameters must outlive the panel.
    SynthPanel(SynthPlugin* plugin, SynthParameterSet& parameters, HostWindow* editorBinding);
    SynthPanel(const SynthPanel&) = delete;
    SynthPanel& operator=(const SynthPanel&) = delete;
    // Deletes the editor binding with its views (which stop listening to the parameters), then
    // the factory.
    ~SynthPanel();

    // The row of a parameter name (exact, case-sensitive), or null.
    static const LayoutRow* findLayout(const std::string& name);
    // The bitmap showing a list selector or switch, or null.
    static const char* findFilmstrip(const std::string& name);
    // Entries of a stepped parameter's menu joined with ";", in step order.
    static std::string menuText(const ParameterSet& parameters, int index);

    SynthPlugin* getPlugin() const { return plugin; }
    HostWindow* getEditorBinding() const { return editorBinding; }
    const ControlFactory& getFactory() const { return factory; }

private:
    void layout();
    void addControl(int index, const LayoutRow& row);

    SynthPlugin* plugin;
    SynthParameterSet& parameters;
    HostWindow* editorBinding;
    ControlFactory factory;
};
