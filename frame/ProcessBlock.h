// frame/ProcessBlock.h: everything one process call works on: the frame count, the timed input
// events, the optional external stereo input, the stereo output and the list the instrument
// reports ended notes into. The adapter owns every buffer; the call never allocates.
#pragma once

#include <cstdint>

#include "frame/InstrumentEvent.h"
#include "frame/NoteEnd.h"

struct ProcessBlock {
    // 0 is allowed: the events are only taken (queued notes stay due at their frames in the
    // next block), which is how VST 2 delivers events apart from the audio.
    std::int32_t frames = 0;

    // Sorted by frame (stable: equal frames keep their order). An adapter whose host cannot
    // promise the order sorts first; the instrument clamps frames into the block.
    const InstrumentEvent* events = nullptr;
    std::int32_t eventCount = 0;

    // The external input, two channels of frames samples; null (or a null channel) is silence.
    const float* const* inputs = nullptr;
    // Two channels of frames samples, replaced. Null with frames > 0: nothing is rendered.
    float* const* outputs = nullptr;

    // Filled by the call: notes that ended in this block, at most noteEndCapacity of them
    // (more are reported in later blocks). Null capacity 0: the instrument does not report.
    NoteEnd* noteEnds = nullptr;
    std::int32_t noteEndCapacity = 0;
    std::int32_t noteEndCount = 0;
};
