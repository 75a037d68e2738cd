// tests/editor-panel/PanelFixture.h: the synth panel built headless over the archive the build
// packs, in a fake editor window, with a host that records what the plug-in automates.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Listener.h"
#include "editor/SynthPanel.h"
#include "frame/ParameterBinding.h"
#include "frame/SynthParameterSet.h"
#include "frame/vst/AudioEffect.h"
#include "frame/vst/VstAbi.h"
#include "gui/HoverHint.h"
#include "gui/Layer.h"
#include "gui/MenuButton.h"
#include "gui/ResourceArchive.h"
#include "gui/StateView.h"
#include "gui/SwitchButton.h"
#include "gui/ValueReadout.h"
#include "tests/gui/FakeHostWindow.h"

namespace panel_test {

// The archive as the plug-in embeds it; the archive keeps pointing into these bytes.
inline void openShippedArchive() {
    static const auto read = [](const char* name) {
        std::ifstream in(std::string(QV_RESOURCE_OUT_DIR) + "/" + name, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    static const std::vector<char> directory = read("archive-directory.xml");
    static const std::vector<char> data = read("archive-data.bin");
    ASSERT_FALSE(directory.empty());
    ASSERT_FALSE(data.empty());
    ResourceArchive::openArchive(directory.data(), directory.size(), reinterpret_cast<const uint8_t*>(data.data()),
                                 data.size());
}

struct Automation {
    int32_t index;
    float value;
};
// What the host was told, in order.
inline std::vector<Automation>& automations() {
    static std::vector<Automation> calls;
    return calls;
}
inline vst::intptr VSTCALL recordingHost(vst::AEffect*, int32_t opcode, int32_t index, vst::intptr, void*, float opt) {
    if (opcode == vst::kHostAutomate) automations().push_back({index, opt});
    return 0;
}

struct PanelFixture : testing::Test {
    AudioEffect effect{&recordingHost, 1, kSynthParamCount};
    SynthParameterSet parameters{&effect};
    FakeHostWindow* window = new FakeHostWindow();  // owned by the panel
    std::unique_ptr<SynthPanel> panel;

    void SetUp() override {
        openShippedArchive();
        automations().clear();
        // No settings file: the zoom of the person running the tests has no say.
        panel = std::make_unique<SynthPanel>(nullptr, parameters, window, nullptr, ZoomPreference(std::string()));
        // The editor window's first timer tick: every control takes its parameter's value.
        parameters.refreshChanged();
    }
    void TearDown() override {
        panel.reset();
        ResourceArchive::closeArchive();
    }

    RootFrame& root() { return window->rootFrame(); }
    // Background, controls, overlay: bottom to top.
    Layer& layer(size_t i) { return *root().getLayers().at(i); }

    // The part of a control view that listens to the parameter.
    static Listener* listenerOf(View* view) {
        if (auto* hint = dynamic_cast<HoverHint*>(view)) view = &hint->wrappedView();
        if (auto* button = dynamic_cast<SwitchButton*>(view)) view = &button->stateView();
        return dynamic_cast<Listener*>(view);
    }
    // The control bound to a parameter (its outermost view in the control layer), or null.
    View* control(int index) {
        ParameterBinding* b = parameters.binding(index);
        for (View* v : layer(1).getDrawOrder()) {
            Listener* l = listenerOf(v);
            if (l && (b->valuePort().isAttached(l) || b->stepPort().isAttached(l))) return v;
        }
        return nullptr;
    }
    // The inner control of a hover hint, cast to its type.
    template <typename T>
    T* inner(int index) {
        View* v = control(index);
        if (auto* hint = dynamic_cast<HoverHint*>(v)) v = &hint->wrappedView();
        return dynamic_cast<T*>(v);
    }

    // The hover readout of a parameter, or null.
    ValueReadout* readout(int index) {
        for (View* v : layer(2).getDrawOrder()) {
            auto* r = dynamic_cast<ValueReadout*>(v);
            if (r && parameters.binding(index)->textPort().isAttached(r)) return r;
        }
        return nullptr;
    }
    // The menu button of a list selector, or null.
    MenuButton* menuButton(int index) {
        for (View* v : layer(1).getDrawOrder()) {
            auto* m = dynamic_cast<MenuButton*>(v);
            if (m && m->getTarget() == &parameters.binding(index)->stepPort()) return m;
        }
        return nullptr;
    }
    std::string displayText(int index) { return parameters.binding(index)->textPort().getText(); }

    static MouseEvent mouse(int32_t x, int32_t y, uint8_t flags = 0) {
        MouseEvent e;
        e.x = x;
        e.y = y;
        e.flags = flags;
        return e;
    }
};

}  // namespace panel_test
