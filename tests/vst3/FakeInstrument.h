// tests/vst3/FakeInstrument.h: an instrument that records what the VST 3 layer hands it: every
// event with its frame in the whole stream, the pieces it rendered, activation, quality and
// state. Renders each piece as a constant (the number of events seen so far), so tests can see
// which samples were written.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/Instrument.h"
#include "frame/InstrumentHost.h"

class FakeInstrument : public Instrument {
public:
    // One delivered event, with its frame counted from the start of the stream rather than from
    // its block.
    struct Seen {
        std::int64_t frame;  // from the start of the stream
        InstrumentEvent event;
    };

    // The host is stored so a quality change can report latencyChanged. Values start at 0,
    // although parameterInfo reports a default of 0.5.
    explicit FakeInstrument(InstrumentHost* host) : host(host) {
        infoRecord.name = "Fake";
        infoRecord.vendor = "Tests";
        values.assign(kParameters, 0.0f);
    }

    static constexpr int kParameters = 5;  // index 2 is a hidden reserved slot, 3 has 4 steps
    static constexpr int kPrograms = 4;

    const InstrumentInfo& info() const override { return infoRecord; }
    std::int32_t parameterCount() const override { return kParameters; }
    // Ids equal indices. Every parameter spans -10 to 10 except index 3, which spans 0 to 4 in 4
    // steps, and only index 2 is hidden.
    bool parameterInfo(std::int32_t index, ParameterInfo& p) const override {
        if (index < 0 || index >= kParameters) return false;
        p = ParameterInfo{};
        p.id = index;
        std::snprintf(p.name, sizeof p.name, "Param %d", index);
        p.minimum = index == 3 ? 0.0f : -10.0f;
        p.maximum = index == 3 ? 4.0f : 10.0f;
        p.steps = index == 3 ? 4 : 0;
        p.hidden = index == 2;
        p.defaultValue = 0.5f;
        return true;
    }
    float getParameter(std::int32_t index) const override {
        return index >= 0 && index < kParameters ? values[static_cast<size_t>(index)] : 0.0f;
    }
    void setParameter(std::int32_t index, float v) override {
        if (index >= 0 && index < kParameters) values[static_cast<size_t>(index)] = v;
    }
    bool parameterText(std::int32_t index, float v, char* text, std::int32_t size) const override {
        if (index < 0 || index >= kParameters) return false;
        // Maps the normalized value onto -10..10 for every index, index 3 included: 0.75 gives
        // "5.00" and 0.5 gives "0.00".
        std::snprintf(text, static_cast<size_t>(size), "%.2f", -10.0 + 20.0 * v);
        return true;
    }
    bool parameterValue(std::int32_t index, const char* text, float& v) const override {
        double plain = 0.0;
        if (index < 0 || index >= kParameters || std::sscanf(text, "%lf", &plain) != 1) return false;
        // Inverse of parameterText: "5.00" gives (5 + 10) / 20 = 0.75. Text that sscanf cannot
        // read returns false and leaves v unchanged.
        v = static_cast<float>((plain + 10.0) / 20.0);
        return true;
    }
    std::int32_t programCount() const override { return kPrograms; }
    std::int32_t getProgram() override { return program; }
    // Out-of-range numbers are ignored, and programLoads counts only loads that happened, so a
    // test can see that a program loaded exactly once.
    void setProgram(std::int32_t p) override {
        if (p >= 0 && p < kPrograms) {
            program = p;
            ++programLoads;
        }
    }
    void getProgramName(char* text, std::int32_t size) override { getProgramNameIndexed(program, text, size); }
    void setProgramName(const char*) override {}
    bool getProgramNameIndexed(std::int32_t p, char* text, std::int32_t size) override {
        if (p < 0 || p >= kPrograms) return false;
        // Programs are lettered from 'A', so program 3 is "Program D".
        std::snprintf(text, static_cast<size_t>(size), "Program %c", 'A' + p);
        return true;
    }
    std::int32_t getState(const std::uint8_t** data, StateScope) override {
        // 300000 bytes, each (i * 7 + program) cut to one byte. The content depends on the
        // program, and the size is large enough to need many stream reads. The returned pointer
        // stays valid until the next call.
        state.assign(300000, 0);
        for (size_t i = 0; i < state.size(); ++i) state[i] = static_cast<std::uint8_t>(i * 7 + program);
        *data = state.data();
        return static_cast<std::int32_t>(state.size());
    }
    void setState(const std::uint8_t* data, std::int32_t size, StateScope) override {
        // Takes any size, including a stream cut short, and never refuses.
        loaded.assign(data, data + size);
    }
    void setSampleRate(double rateHz) override { rate = rateHz; }
    void setMaxBlockSize(std::int32_t frames) override { maxFrames = frames; }
    void activate() override { active = true; }
    void deactivate() override { active = false; }
    bool isActive() const override { return active; }
    void process(ProcessBlock& block) override {
        for (std::int32_t i = 0; i < block.eventCount; ++i) {
            // Adding position turns the block-relative offset into a frame counted from the start
            // of the stream.
            seen.push_back({position + block.events[i].frame, block.events[i]});
            // Flags any event at or past the block's end. Zero-frame blocks, which only carry
            // changes, are exempt.
            if (block.events[i].frame >= block.frames && block.frames > 0) framesOutside = true;
        }
        // Events are recorded even while inactive, but an inactive instrument writes nothing and
        // its position does not advance.
        if (!active) return;
        pieces.push_back(block.frames);
        if (block.outputs)
            for (std::int32_t f = 0; f < block.frames; ++f) {
                // Left holds the number of events seen so far. Right copies the input's left
                // channel, or -1 when there is no input.
                block.outputs[0][f] = static_cast<float>(seen.size());
                block.outputs[1][f] = block.inputs && block.inputs[0] ? block.inputs[0][f] : -1.0f;
            }
        position += block.frames;
    }
    std::int32_t latency() const override { return quality == RenderQuality::High ? 64 : 24; }
    RenderQuality renderQuality() const override { return quality; }
    // Refused while active. latencyChanged is sent only when the quality really changes, so
    // repeating the same quality causes no restart.
    bool setRenderQuality(RenderQuality q) override {
        if (active) return false;
        if (q != quality) {
            quality = q;
            host->latencyChanged();
        }
        return true;
    }
    bool hasEditor() const override { return true; }
    bool getEditorSize(std::int32_t& w, std::int32_t& h) override {
        // The size follows the scale: 2.0 gives 800 by 600.
        w = static_cast<std::int32_t>(400 * scale);
        h = static_cast<std::int32_t>(300 * scale);
        return true;
    }
    // Opens only with a non-null parent, and records whether it is open.
    bool openEditor(void* parent) override { return (editorOpen = parent != nullptr); }
    void closeEditor() override { editorOpen = false; }
    void editorIdle() override { ++idles; }
    bool setEditorScale(double s) override {
        scale = s;
        return true;
    }

    InstrumentHost* host;
    InstrumentInfo infoRecord;
    std::vector<float> values;
    std::int32_t program = 0;
    int programLoads = 0;
    std::vector<std::uint8_t> state, loaded;
    double rate = 0.0;
    std::int32_t maxFrames = 0;
    bool active = false;
    RenderQuality quality = RenderQuality::Live;
    std::vector<Seen> seen;
    std::vector<std::int32_t> pieces;
    std::int64_t position = 0;
    bool framesOutside = false;
    bool editorOpen = false;
    int idles = 0;
    double scale = 1.0;
};
