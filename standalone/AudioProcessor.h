// standalone/AudioProcessor.h: what an audio driver drives: the instrument with its MIDI intake.
#pragma once

#include "standalone/MidiMessage.h"

class AudioProcessor {
public:
    virtual ~AudioProcessor() = default;
    // Main thread, while no process call runs: the rate and the longest block to expect
    // (longer blocks may still come and are split).
    virtual void prepare(double sampleRate, int maxFrames) = 0;
    // Audio thread. events are sorted by frame, all in [0, frames). inputs: two channels of
    // external input, or null. outputs: two channels, replaced.
    virtual void process(const MidiMessage* events, int eventCount, const float* const* inputs, float* const* outputs,
                         int frames) = 0;
};
