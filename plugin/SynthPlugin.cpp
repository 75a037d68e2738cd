// plugin/SynthPlugin.cpp: construction, factory bank, sample rate and block render.
#include "plugin/SynthPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/Resources.h"
#include "editor/SynthPanel.h"
#include "frame/InstrumentHost.h"
#include "frame/ParameterSet.h"
#include "gui/EditorBinding.h"
#include "gui/platform/PlatformWindow.h"
#include "plugin/FxFormat.h"

namespace {
constexpr int kFactoryBankId = 103;
}  // namespace

SynthPlugin::SynthPlugin(EditorBinding* editorWindow, InstrumentHost* host)
    : PluginBase(host, kProgramCount, kSynthParamCount) {
    parameters = std::make_unique<SynthParameterSet>(host);
    initFrame(parameters.get(), true, "Quorvelan", SynthParameterSet::kBankMagic, SynthParameterSet::kProgramMagic,
              kLiveDelay);
    try {
        panel.reset(new SynthPanel(this, *parameters, editorWindow, this));
    } catch (...) {
        delete editorWindow;  // ours from the call on, and nobody else has it yet
        throw;
    }
    if (editorWindow) setEditor(editorWindow);
    loadFactoryBank();
    setProgram(0);
    identity.uniqueId = kPluginUniqueId;
    identity.identifier = "com.marrowbyaudio.quorvelan";
    identity.inputChannels = 2;
    identity.outputChannels = 2;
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
    if (size < FxFormat::kBankChunkOffset || std::memcmp(data, FxFormat::kFileMagic, 4) != 0) return;
    readBankChunk(data + FxFormat::kBankChunkOffset, static_cast<std::int64_t>(size - FxFormat::kBankChunkOffset));
}

void SynthPlugin::setSampleRate(double rateHz) {
    PluginBase::setSampleRate(rateHz);
    float rate = static_cast<float>(rateHz);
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

void SynthPlugin::setMaxBlockSize(std::int32_t maxFrames) {
    PluginBase::setMaxBlockSize(maxFrames);
    ScopedLock hold(getParameterSet()->getLock());
    engine->setBlockSize(maxFrames);
}

RenderQuality SynthPlugin::renderQuality() const {
    return engine->quality() == SynthEngine::Quality::High ? RenderQuality::High : RenderQuality::Live;
}

bool SynthPlugin::setRenderQuality(RenderQuality quality) {
    if (isActive()) return false;
    if (quality != renderQuality()) {
        {
            ScopedLock hold(getParameterSet()->getLock());
            engine->setQuality(quality == RenderQuality::High ? SynthEngine::Quality::High
                                                              : SynthEngine::Quality::Live);
            setLatency(kLiveDelay + engine->extraDelayFrames());
        }
        if (InstrumentHost* host = getHost()) host->latencyChanged();
    }
    return true;
}

bool SynthPlugin::isKeySounding(std::int32_t key) const {
    for (int v = 0; v < SynthEngine::kVoiceCount; ++v) {
        const Voice& voice = engine->voice(v);
        if (voice.voiceState() != VoiceState::Free && voice.noteNumber() == key) return true;
    }
    return false;
}

void SynthPlugin::renderBlock(const float* const* inputs, float* const* outputs, std::int32_t frames) {
    engine->renderBlock(inputs, outputs, frames);
}

SynthPlugin* SynthPlugin::createWithEditor(InstrumentHost* host, EditorBinding** editor) {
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
        plugin = new (memory) SynthPlugin(binding, host);
    } catch (...) {
        ::operator delete(memory);
        return nullptr;  // out of memory while building the instance
    }
    binding->setIdleCallback([](void* context) { refreshChangedParameters(static_cast<SynthPlugin*>(context)); },
                             plugin);
    if (editor) *editor = binding;
    return plugin;
}

void SynthPlugin::refreshChangedParameters(SynthPlugin* plugin) {
    if (plugin && plugin->getParameterSet()) plugin->getParameterSet()->refreshChanged();
    if (plugin && plugin->panel) plugin->panel->tick();
}
