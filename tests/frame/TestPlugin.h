// The VST 2 adapter over a core with the synth's parameter table and a recording host, for
// frame tests: the tests speak to it as a VST 2 host does and look into the core behind it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/PluginBase.h"
#include "frame/SynthParameterSet.h"
#include "frame/vst/InstrumentEffect.h"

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
    static vst::intptr VSTCALL callback(vst::AEffect*, std::int32_t opcode, std::int32_t index, vst::intptr, void*,
                                        float opt) {
        if (current) current->calls.push_back({opcode, index, opt});
        return opcode == vst::kHostVersion ? 2400 : 0;
    }
    std::vector<HostCall> calls;
    static inline RecordingHost* current = nullptr;
};

class TestPlugin : public InstrumentEffect {
public:
    TestPlugin() : InstrumentEffect(&RecordingHost::callback, 128, kSynthParamCount), set(adopt(*this)) {}

    // Called by the core for every rendered part.
    virtual void renderBlock(float**, float** outputs, std::int32_t frames) {
        ++renders;
        for (std::int32_t i = 0; i < frames; ++i) {
            outputs[0][i] = 0.25f;
            outputs[1][i] = -0.5f;
        }
    }
    EventQueue& getEventQueue() { return core().getEventQueue(); }
    bool isBlockGateClosed() const { return core().isBlockGateClosed(); }
    std::int32_t getEditorState() const { return core().getEditorState(); }
    void setEditorState(std::int32_t word) { core().setEditorState(word); }
    // For what takes the instrument itself.
    operator Instrument&() { return getInstrument(); }

    SynthParameterSet& set;
    int renders = 0;

private:
    class Core : public PluginBase {
    public:
        explicit Core(TestPlugin& owner) : PluginBase(&owner, 128, kSynthParamCount), table(&owner), owner(owner) {
            initFrame(&table, true, "Quorvelan", SynthParameterSet::kBankMagic, SynthParameterSet::kProgramMagic, 24);
        }
        void renderBlock(const float* const* inputs, float* const* outputs, std::int32_t frames) override {
            owner.renderBlock(const_cast<float**>(inputs), const_cast<float**>(outputs), frames);
        }
        SynthParameterSet table;
        TestPlugin& owner;
    };
    static SynthParameterSet& adopt(TestPlugin& self) {
        auto core = std::make_unique<Core>(self);
        SynthParameterSet& table = core->table;
        self.attach(std::move(core));
        return table;
    }
    Core& core() const { return static_cast<Core&>(getInstrument()); }
};
