// tests/engine/FakeVoice.h: a voice that records what the renderers ask of it and sounds a
// constant level while it is not free, so allocation and timing show in the output.
#pragma once

#include <vector>

#include "engine/AbstractVoice.h"
#include "engine/VoicePass.h"

class FakeVoice : public AbstractVoice {
public:
    void setRate(int r) override { rate = r; }
    void kill() override {
        state = VoiceState::Free;
        ++kills;
    }
    void noteOn(int n, int v) override {
        note = n;
        velocity = v;
        state = VoiceState::GateOn;
        ++noteOns;
    }
    void noteOff() override {
        if (state != VoiceState::Free) state = VoiceState::Released;
        ++noteOffs;
    }
    void legatoNote(int n, int v) override {
        note = n;
        velocity = v;
        state = VoiceState::GateOn;
        ++legatoNotes;
    }
    void setGlide(bool on) override { glide = on; }
    void setBend(float b) override { bend = b; }
    void setModWheel(float w) override { wheel = w; }
    void setPressure(float p) override { pressure = p; }
    int noteNumber() const override { return note; }
    float pan() const override { return panPosition; }
    VoiceState voiceState() const override { return state; }
    void render(float* out, int n, const float* ext) override {
        for (int k = 0; k < n; ++k) out[k] = level;
        extSeen.push_back(ext ? ext[0] : -1.0f);
        ++renders;
    }
    void idleTick() override { ++idleTicks; }

    // The amplitude release has ended.
    void finishRelease() {
        if (state == VoiceState::Released) state = VoiceState::Free;
    }

    int rate = 0;
    int note = -1, velocity = 0;
    VoiceState state = VoiceState::Free;
    bool glide = false;
    float bend = 0.0f, wheel = 0.0f, pressure = 0.0f;
    float panPosition = 0.0f;
    float level = 1.0f;
    int kills = 0, noteOns = 0, noteOffs = 0, legatoNotes = 0;
    int renders = 0, idleTicks = 0;
    std::vector<float> extSeen;  // first external sample of each render, -1 when none
};

// Twelve fakes and the pointer array the renderers take.
struct FakeVoiceBank {
    FakeVoiceBank() {
        for (int i = 0; i < 12; ++i) pointers[i] = &voices[i];
    }
    FakeVoice voices[12];
    AbstractVoice* pointers[12];
};

// A voice pass that renders each voice on its own and counts the shared state's advances.
struct CountingPass : VoicePass {
    void advanceSharedState() noexcept override { ++advances; }
    int advances = 0;
};
