// dsp/ChorusPair.h: the stereo chorus: a left and a right unit with different delay ranges,
// their LFOs half a cycle apart.
#pragma once

#include <cstdint>

#include "dsp/Chorus.h"

class ChorusPair {
public:
    // Not for the audio thread. Both units at 44100 Hz, 0.55 Hz, depth 1, all state zero.
    ChorusPair();

    // Passes the host rate to both units.
    void changeSampleRate(int32_t rateHz);
    // Audio thread, at the start of every block: LFO rate in Hz and depth D for both units.
    void setRate(float hz);
    void setDepth(float d);
    // Audio thread. Processes both channels in place; count may be 0.
    void processBlock(float* leftInOut, float* rightInOut, int count) noexcept;

    Chorus left;
    Chorus right;
};
