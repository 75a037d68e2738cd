// plugin/SynthPlugin.cpp: construction, factory bank, sample rate and block render.
#include "plugin/SynthPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/Resources.h"
#include "editor/SynthPanel.h"
#include "frame/ParameterSet.h"
#include "frame/vst/AEffEditor.h"
#include "frame/vst/HostText.h"
#include "gui/EditorBinding.h"
#include "gui/platform/PlatformWindow.h"
#include "plugin/RenderQualityCall.h"

namespace {
constexpr int kFactoryBankId = 103;
constexpr std::size_t kFxbHeaderBytes = 160;  // the bank chunk starts here
}  // namespace

SynthPlugin::SynthPlugin(EditorBinding* editorWindow, vst::HostCallback audioMaster)
    : PluginBase(audioMaster, kProgramCount, kSynthParamCount) {
    parameters = std::make_unique<SynthParameterSet>(this);
    initFrame(parameters.get(), true, "Quorvelan", "RZB", "RZP", kLiveDelay);
    if (editorWindow) setEditor(editorWindow);
    panel.reset(new SynthPanel(this, *parameters, editorWindow, this));
    loadFactoryBank();
    setProgram(0);
    isSynth(false);  // hosts still see an instrument: canDo answers yes to MIDI input
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kPluginUniqueId);
    integerSampleRate = 0;
    engineSettings = std::make_unique<EngineSettingsMapper>(*parameters);
    engineEvents = std::make_unique<EngineEventFeed>(getEventQueue());
    engine = std::make_unique<SynthEngine>(*engineSettings, *engineEvents);
}

SynthPlugin::~SynthPlugin() {
    // The editor goes first, while the parameters it listens to still exist.
    panel.reset();
    engine.reset();
    parameters.reset();
}

void SynthPlugin::PanelRelease::operator()(SynthPanel* p) const {
    delete p;
    owner->setEditor(nullptr);
}

void SynthPlugin::loadFactoryBank() {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!findResource("XDAT", kFactoryBankId, &data, &size)) return;
    if (size < kFxbHeaderBytes || std::memcmp(data, "CcnK", 4) != 0) return;
    readBankChunk(data + kFxbHeaderBytes, static_cast<std::int64_t>(size - kFxbHeaderBytes));
}

void SynthPlugin::setSampleRate(float rate) {
    PluginBase::setSampleRate(rate);
    if (rate == static_cast<float>(integerSampleRate)) return;
    // A rate no host can mean (NaN, infinite, below 1 Hz) is ignored and absurdly high ones
    // are capped, so the truncation below stays defined; the engine keeps its last good rate.
    if (!std::isfinite(rate) || rate < 1.0f) return;
    rate = std::min(rate, 1.0e6f);
    integerSampleRate = static_cast<std::int32_t>(rate);
    // Held against a render on another thread: the voices' rate-dependent state changes.
    ScopedLock hold(getParameterSet()->getLock());
    engine->setSampleRate(rate);
}

void SynthPlugin::setBlockSize(std::int32_t size) {
    PluginBase::setBlockSize(size);
    ScopedLock hold(getParameterSet()->getLock());
    engine->setBlockSize(size);
}

void SynthPlugin::setBlockSizeAndSampleRate(std::int32_t size, float rate) {
    PluginBase::setBlockSizeAndSampleRate(size, rate);
    ScopedLock hold(getParameterSet()->getLock());
    engine->setBlockSize(size);
}

void SynthPlugin::resume() {
    PluginBase::resume();
    suspended.store(false, std::memory_order_relaxed);
}

void SynthPlugin::suspend() { suspended.store(true, std::memory_order_relaxed); }

vst::intptr SynthPlugin::vendorSpecific(std::int32_t index, vst::intptr value, void*, float) {
    if (index != kRenderQualityCall) return 0;
    const bool high = engine->quality() == SynthEngine::Quality::High;
    if (value == kQualityAsk) return high ? kQualityHigh : kQualityLive;
    if (value != kQualityLive && value != kQualityHigh) return 0;
    if (!suspended.load(std::memory_order_relaxed)) return 0;
    if ((value == kQualityHigh) != high) {
        {
            ScopedLock hold(getParameterSet()->getLock());
            engine->setQuality(value == kQualityHigh ? SynthEngine::Quality::High : SynthEngine::Quality::Live);
            setInitialDelay(kLiveDelay + engine->extraDelayFrames());
        }
        ioChanged();
    }
    return 1;
}

bool SynthPlugin::getVendorString(char* text) {
    vst::copyText(text, "Marrowby Audio", vst::kScratchTextBytes);
    return true;
}

void SynthPlugin::renderBlock(float** inputs, float** outputs, std::int32_t frames) {
    engine->renderBlock(inputs, outputs, frames);
}

SynthPlugin* SynthPlugin::createWithEditor(vst::HostCallback audioMaster, EditorBinding** editor) {
    EditorBinding* binding = nullptr;
    try {
        binding = new EditorBinding(kEditorWidth, kEditorHeight, createPlatformWindow());
    } catch (...) {
        return nullptr;
    }
    // The object's memory first: without it the window is still ours to destroy. Once the
    // constructor runs it owns the window, and cleans it up itself should it fail.
    void* memory = ::operator new(sizeof(SynthPlugin), std::nothrow);
    if (!memory) {
        delete binding;
        return nullptr;
    }
    SynthPlugin* plugin = nullptr;
    try {
        plugin = new (memory) SynthPlugin(binding, audioMaster);
    } catch (...) {
        ::operator delete(memory);
        return nullptr;  // out of memory while building the instance
    }
    binding->setIdleCallback(
        [](void* context) { refreshChangedParameters(static_cast<SynthPlugin*>(context)); }, plugin);
    if (editor) *editor = binding;
    return plugin;
}

void SynthPlugin::refreshChangedParameters(SynthPlugin* plugin) {
    if (plugin && plugin->getParameterSet()) plugin->getParameterSet()->refreshChanged();
    if (plugin && plugin->panel) plugin->panel->tick();
}
