// fuzz/FuzzPlugin.h: one synthesizer instance per fuzzing process, built the way the library's
// entry point builds it but without an editor window, for the targets that feed it chunks and
// events.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <memory>

#include "frame/ParameterSet.h"
#include "frame/vst/InstrumentEffect.h"
#include "frame/vst/VstAbi.h"
#include "plugin/PluginLibrary.h"
#include "plugin/SynthPlugin.h"

inline vst::intptr VSTCALL fuzzHost(vst::AEffect*, std::int32_t opcode, std::int32_t, vst::intptr, void*, float) {
    return opcode == vst::kHostVersion ? 2400 : 0;
}

// The synthesizer in the VST 2 adapter, as the entry point builds it, with its table at hand.
class FuzzSynth : public InstrumentEffect {
public:
    FuzzSynth() : InstrumentEffect(&fuzzHost, SynthPlugin::kProgramCount, kSynthParamCount) {
        auto synth = std::make_unique<SynthPlugin>(nullptr, this);
        parameters = synth->getParameterSet();
        attach(std::move(synth));
    }
    ParameterSet* getParameterSet() const { return parameters; }

private:
    ParameterSet* parameters = nullptr;
};

inline FuzzSynth& fuzzPlugin() {
    static FuzzSynth* plugin = [] {
        if (!libraryAttach()) std::abort();
        auto* p = new FuzzSynth;
        p->setSampleRate(44100.0f);
        p->setBlockSize(512);
        p->resume();
        return p;
    }();
    return *plugin;
}

// Every parameter must read back as a finite normalized value whatever was loaded.
inline void requireSaneParameters(FuzzSynth& plugin) {
    for (std::int32_t i = 0; i < plugin.getAeffect()->numParams; ++i) {
        const float v = plugin.getParameter(i);
        if (!(v >= 0.0f && v <= 1.0f)) __builtin_trap();
    }
}

// Renders one short block and requires finite output.
inline void requireFiniteBlock(FuzzSynth& plugin, std::int32_t frames) {
    static float left[4096], right[4096], inL[4096], inR[4096];
    float* in[2] = {inL, inR};
    float* out[2] = {left, right};
    plugin.processReplacing(in, out, frames);
    for (std::int32_t i = 0; i < frames; ++i) {
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) __builtin_trap();
    }
}
