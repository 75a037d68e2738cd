// tests/lv2/Lv2Host.h: a minimal LV2 host on lilv for the LV2 tests: finds the plug-in by URI
// in the build's bundle, connects its ports, feeds MIDI through the atom port and collects the
// audio, with presets and state through lilv as real hosts use them.
#pragma once

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TimelineHost.h"  // StereoAudio, TimedMidi

class Lv2Host {
public:
    // Instantiates the plug-in at rateHz, announcing maxBlock as the longest run (0: offering
    // no options at all, as some hosts do), connects every port (controls at their defaults,
    // the optional inputs left out) and activates it.
    explicit Lv2Host(double rateHz = 44100.0, int maxBlock = 512);
    ~Lv2Host();
    Lv2Host(const Lv2Host&) = delete;
    Lv2Host& operator=(const Lv2Host&) = delete;

    bool loaded() const { return instance != nullptr; }

    // The process's lilv world with the build's bundle loaded, and the plug-in in it.
    static LilvWorld* world();
    static const LilvPlugin* plugin();
    static LV2_URID_Map* map();

    void midi(std::int64_t frame, unsigned char status, unsigned char data1, unsigned char data2);
    void noteOn(std::int64_t frame, int note, int velocity = 100) {
        midi(frame, 0x90, static_cast<unsigned char>(note), static_cast<unsigned char>(velocity));
    }
    void noteOff(std::int64_t frame, int note) { midi(frame, 0x80, static_cast<unsigned char>(note), 0); }

    // Runs of the given lengths, cycled; each event goes into the run holding its frame.
    StereoAudio render(int frames, const std::vector<int>& runLengths);

    // The value buffer of a control port (by symbol); null for an unknown symbol.
    float* control(const std::string& symbol);
    float latency() const { return latencyValue; }

    // Applies preset index (urn:quorvelan:synth#preset-NNN) as a host does: lilv reads it and
    // sets the ports. False when lilv cannot find it.
    bool applyPreset(int index);
    // The instance's state with its port values, written out as Turtle text.
    std::string saveState();
    // Restores a state saved by saveState; false when lilv cannot read it.
    bool restoreState(const std::string& text);

private:
    void runOnce(int frames, std::int64_t position, std::vector<TimedMidi>& events, float* left, float* right);
    static void setPortValue(const char* symbol, void* host, const void* value, std::uint32_t size, std::uint32_t type);
    static const void* getPortValue(const char* symbol, void* host, std::uint32_t* size, std::uint32_t* type);

    struct Features;  // the feature records the instance keeps pointers to
    std::unique_ptr<Features> features;
    LilvInstance* instance = nullptr;
    int maxBlock;
    std::vector<float> controls;          // one per port; audio and atom ports leave theirs unused
    std::vector<std::uint64_t> sequence;  // atom sequence buffer, 8-byte aligned
    float latencyValue = -1.0f;
    std::int64_t position = 0;
    std::vector<TimedMidi> pending;
};
