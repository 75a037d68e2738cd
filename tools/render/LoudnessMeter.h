// tools/render/LoudnessMeter.h: programme loudness as broadcasters and streaming services
// measure it: integrated loudness (LUFS, gated) and true peak (dBTP) of interleaved audio,
// through libebur128.
#pragma once

#include <cstdint>

class LoudnessMeter {
public:
    // channels 1 or 2 (as left and right); rateHz the audio's rate.
    LoudnessMeter(int channels, long rateHz);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    bool valid() const { return state != nullptr; }
    // frames of interleaved samples; non-finite samples count as silence.
    void add(const float* interleaved, std::int64_t frames);
    // Integrated loudness in LUFS; -infinity when everything was below the absolute gate.
    double integratedLufs() const;
    // Largest true peak of all channels in dBTP (4x oversampled at 44.1/48 kHz); -infinity for
    // silence.
    double truePeakDb() const;

private:
    void* state = nullptr;  // ebur128_state*, whose type the C header cannot declare ahead
    int channelCount;
};

// "  loudness -18.3 LUFS   true peak -2.1 dBTP": the renderer's summary line, from a meter's
// integratedLufs() and truePeakDb().
void printLoudness(double lufs, double truePeakDb);
