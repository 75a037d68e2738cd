// tests/bank/ProgramTake.h: plays factory programs the way a musician tries them in a host and
// measures the results.
#pragma once

#include <cstdint>
#include <string>

#include "TimelineHost.h"

struct ProgramTake {
    std::string name;
    bool usesInput = false;   // MixExt above 0: played with a tone at the audio inputs
    bool polyphonic = false;  // "Poly": played as a three-note chord, else as one note
    // Louder channel's RMS over its loudest 50 ms while the keys are down, dBFS: the level a
    // listener hears, for a slow pad as for a hi-hat that is over in 40 ms.
    double loudestDb = -300.0;
    double peak = 0.0;  // largest magnitude over the whole take, both channels
    bool finite = true;
    double releaseEndDb = -300.0;  // level of the take's last 0.1 s, dBFS
    // Seconds from the keys' release until the output stays below -80 dBFS. Measured, or
    // extrapolated from the release's decay when that promises an end within 6 s; infinite
    // when still sounding 12 s after the release.
    double silentAfter = 0.0;
};

// One plug-in instance that auditions program after program, as a host's preset browser does.
class ProgramAuditioner {
public:
    bool loaded() const { return host.loaded(); }
    // Silences whatever still sounds, selects the program at slot, plays it (keys down for
    // 0.6 s at velocity 127, then 0.9 s of release) and measures. Needs loaded().
    ProgramTake play(int slot);

private:
    StereoAudio render(std::size_t frames, bool withInput);

    TimelineHost host;
    std::int64_t position = 0;  // frames rendered so far
};
