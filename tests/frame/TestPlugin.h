// A PluginBase over the synth's parameter table with a recording host, for frame tests.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/PluginBase.h"
#include "frame/SynthParameterSet.h"

struct HostCall {
    std::int32_t opcode;
    std::int32_t index;
    float opt;
};

// One recording host per test: plug-ins reach it through their callback.
class RecordingHost {
public:
    RecordingHost() { current = this; }
    ~RecordingHost() { current = nullptr; }
    int count(std::int32_t opcode) const {
        int n = 0;
        for (const HostCall& c : calls) n += c.opcode == opcode;
        return n;
    }
    static vst::intptr VSTCALL callback(vst::AEffect*, std::int32_t opcode, std::int32_t index,
                                        vst::intptr, void*, float opt) {
        if (current) current->calls.push_back({opcode, index, opt});
        return opcode == vst::kHostVersion ? 2400 : 0;
    }
    std::vector<HostCall> calls;
    static inline RecordingHost* current = nullptr;
};

class TestPlugin : public PluginBase {
public:
    TestPlugin() : PluginBase(&RecordingHost::callback, 128, kSynthParamCount), set(this) {
        initFrame(&set, true, "Quorvelan", "RZB", "RZP", 24);
    }
    void renderBlock(float**, float** outputs, std::int32_t frames) override {
        ++renders;
        for (std::int32_t i = 0; i < frames; ++i) {
            outputs[0][i] = 0.25f;
            outputs[1][i] = -0.5f;
        }
    }
    SynthParameterSet set;
    int renders = 0;
};
