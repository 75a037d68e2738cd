// tools/validate/Rig.h: one plug-in instance on the validator's bench: the shared host code
// (PluginHost) plus audio buffers, MIDI helpers, the raw effect record for calls no
// well-behaved host makes, and the output rules every block must keep.
#pragma once

#include "host/PluginHost.h"

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

// +24 dBFS: no block may exceed it.
constexpr float kMaxPeak = 15.848932f;

class Rig {
public:
    // Opens the plug-in at rateHz announcing maxBlock frames, and resumes it unless told not to.
    Rig(const std::string& path, double rateHz = 44100.0, int maxBlock = 512, bool start = true);

    PluginHost& host() { return pluginHost; }
    vst::AEffect* raw() { return pluginHost.rawEffect(); }
    vst::intptr dispatch(std::int32_t opcode, std::int32_t index = 0, vst::intptr value = 0, void* ptr = nullptr,
                         float opt = 0.0f);

    // Suspends, applies rate and announced block size, resumes.
    void configure(double rateHz, int maxBlock);
    double rate() const { return rateHz; }
    int maxBlock() const { return blockMax; }

    // Queues MIDI for the next block (offsets inside that block).
    void midi(int offset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void chord(int offset, const std::vector<int>& notes, int velocity = 100);
    // Note off for every note started, then controllers 64 (0), 120 and 123 on all channels.
    void allNotesOff(int offset = 0);

    // Renders one block with processReplacing, or with the accumulating process when asked
    // (and the plug-in has it). Checks the block and returns its peak; throws CheckFailure.
    float block(int frames, bool accumulating = false);
    // Renders seconds of audio in blocks of frames; returns the peak.
    float run(double seconds, int frames = 0);
    // After all notes off: renders until one second stays below silenceLevel, or throws after
    // limitSeconds. Returns the seconds it took.
    double runToSilence(double limitSeconds, float silenceLevel = 1e-4f);

    // The last block's channels, frames long.
    const std::vector<std::vector<float>>& outputs() const { return out; }
    int lastFrames() const { return lastBlock; }
    // Low-level noise on the inputs (for plug-ins that listen to them) or silence.
    void setInputNoise(float level);
    // The highest peak a block may reach before the check fails (+24 dBFS unless raised).
    void setPeakLimit(float limit) { peakLimit = limit; }
    float highestPeak() const { return highest; }
    // Every sample rendered so far, appended (for comparing renders); off by default.
    void record(bool on) { recording = on; }
    const std::vector<float>& recorded() const { return tape; }

private:
    // The queued MIDI as one processEvents call of our own (the accumulating path).
    void sendEvents();

    PluginHost pluginHost;
    double rateHz;
    int blockMax;
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPointers, outPointers;
    std::vector<BlockMidiEvent> pending;
    std::set<int> sounding;  // channel * 128 + note of every note on not yet ended
    int lastBlock = 0;
    float inputNoise = 0.0f;
    float peakLimit = kMaxPeak;
    float highest = 0.0f;
    std::minstd_rand noise{7};
    bool recording = false;
    std::vector<float> tape;
};
