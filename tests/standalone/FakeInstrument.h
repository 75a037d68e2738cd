// tests/standalone/FakeInstrument.h: an instrument that records what reaches it, for the tests of
// what the program puts in front of the real one.
#pragma once

#include <algorithm>
#include <array>

#include "frame/Instrument.h"

// Keeps the events of the last block; renders a constant so the outputs can be checked.
class FakeInstrument : public Instrument {
public:
    // Returns the default-constructed identity member.
    const InstrumentInfo& info() const override { return identity; }
    std::int32_t parameterCount() const override { return 0; }
    // Reports no parameters and a single program. getProgramName writes only a terminator, so
    // callers read an empty name.
    bool parameterInfo(std::int32_t, ParameterInfo&) const override { return false; }
    float getParameter(std::int32_t) const override { return 0.0f; }
    void setParameter(std::int32_t, float) override {}
    bool parameterText(std::int32_t, float, char*, std::int32_t) const override { return false; }
    bool parameterValue(std::int32_t, const char*, float&) const override { return false; }
    std::int32_t programCount() const override { return 1; }
    std::int32_t getProgram() override { return 0; }
    void setProgram(std::int32_t) override {}
    void getProgramName(char* text, std::int32_t) override { text[0] = 0; }
    void setProgramName(const char*) override {}
    bool getProgramNameIndexed(std::int32_t, char*, std::int32_t) override { return false; }
    // getState returns 0 bytes and never sets the pointer it is given.
    std::int32_t getState(const std::uint8_t**, StateScope) override { return 0; }
    void setState(const std::uint8_t*, std::int32_t, StateScope) override {}
    // The rate, block size and active flag are kept so tests can check what the runner passed in,
    // such as prepare's 44100.
    void setSampleRate(double rateHz) override { rate = rateHz; }
    void setMaxBlockSize(std::int32_t frames) override { maxFrames = frames; }
    void activate() override { active = true; }
    void deactivate() override { active = false; }
    bool isActive() const override { return active; }
    // seenCount is replaced on each call, not added to, and is capped at the 64 slots of seen.
    // Both outputs get 0.5 on every frame, which is how tests tell rendered audio from the
    // runner's silence (0) and from untouched buffers.
    void process(ProcessBlock& block) override {
        seenCount = std::min<std::size_t>(static_cast<std::size_t>(block.eventCount), seen.size());
        std::copy(block.events, block.events + seenCount, seen.begin());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.frames; ++i) block.outputs[c][i] = 0.5f;
    }
    std::int32_t latency() const override { return 0; }
    RenderQuality renderQuality() const override { return RenderQuality::Live; }
    bool setRenderQuality(RenderQuality) override { return true; }
    bool hasEditor() const override { return false; }
    bool getEditorSize(std::int32_t&, std::int32_t&) override { return false; }
    bool openEditor(void*) override { return false; }
    void closeEditor() override {}
    void editorIdle() override {}

    InstrumentInfo identity;
    std::array<InstrumentEvent, 64> seen{};  // fixed: the heap test counts every allocation
    std::size_t seenCount = 0;
    double rate = 0.0;
    std::int32_t maxFrames = 0;
    bool active = false;
};
