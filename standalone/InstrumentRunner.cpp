// standalone/InstrumentRunner.cpp: MIDI to instrument events, one block at a time.
#include "standalone/InstrumentRunner.h"

#include <algorithm>

// Picks the event by the message's status kind and keeps the message's 0-based channel and frame.
// System messages and unknown kinds return false and leave event untouched.
bool InstrumentRunner::translate(const MidiMessage& message, InstrumentEvent& event) {
    if (!message.isChannelMessage()) return false;
    const int channel = message.channel();
    const int frame = message.frame;
    switch (message.kind()) {
        case 0x90:
            if (message.data2 > 0) {
                event = InstrumentEvent::noteOn(frame, message.data1, message.data2, channel);
                return true;
            }
            [[fallthrough]];  // velocity 0 is a note off by MIDI's running-status convention
        case 0x80: event = InstrumentEvent::noteOff(frame, message.data1, channel); return true;
        case 0xA0:
            event =
                InstrumentEvent::midi(frame, InstrumentEventType::KeyPressure, message.data1, message.data2, channel);
            return true;
        case 0xB0:
            event =
                InstrumentEvent::midi(frame, InstrumentEventType::Controller, message.data1, message.data2, channel);
            return true;
        case 0xC0:
            event = InstrumentEvent::midi(frame, InstrumentEventType::ProgramChange, message.data1, 0, channel);
            return true;
        case 0xD0:
            event = InstrumentEvent::midi(frame, InstrumentEventType::ChannelPressure, 0, message.data1, channel);
            return true;
        case 0xE0:
            event = InstrumentEvent::midi(frame, InstrumentEventType::PitchBend, 0,
                                          ((message.data2 & 0x7F) << 7 | (message.data1 & 0x7F)) - 8192, channel);
            return true;
        default: return false;
    }
}

// Deactivates before activating again, so the new rate and block size are applied to a stopped
// instrument. It does nothing while no instrument is attached.
void InstrumentRunner::prepare(double sampleRate, int maxFrames) {
    if (!instrument) return;
    instrument->deactivate();
    instrument->activateWith(sampleRate, maxFrames);
}

// When filter is set, messages the channel filter rejects are dropped; so are messages translate
// refuses. The given frame replaces the message's own. Once kMaxEvents events are stored for this
// block, the rest are only counted in dropped.
void InstrumentRunner::take(const MidiMessage& message, bool filter, int frame) {
    if (filter && !ChannelFilter(channelFilter.load(std::memory_order_relaxed)).accepts(message)) return;
    InstrumentEvent event;
    if (!translate(message, event)) return;
    event.frame = frame;
    if (blockEventCount < kMaxEvents) blockEvents[static_cast<std::size_t>(blockEventCount++)] = event;
    else dropped.fetch_add(1, std::memory_order_relaxed);
}

void InstrumentRunner::process(const MidiMessage* events, int eventCount, const float* const* inputs,
                               float* const* outputs, int frames) {
    // The previous block's events are discarded by resetting the count; the fixed array is reused,
    // so the audio thread does not allocate.
    blockEventCount = 0;
    MidiMessage queued;
    // Queued messages come first, at frame 0: the driver's are sorted and none is earlier.
    // The window's piano plays whatever the channel: it is not a MIDI port.
    while (uiQueue.pop(queued)) take(queued, false, 0);
    // Frames are clamped into [0, frames-1], or to 0 for an empty block, so no event lies past the
    // end of the block.
    for (int i = 0; i < eventCount; ++i) take(events[i], true, std::clamp(events[i].frame, 0, std::max(frames - 1, 0)));
    if (!instrument) {
        for (int c = 0; c < 2; ++c) std::fill(outputs[c], outputs[c] + frames, 0.0f);
        return;
    }
    ProcessBlock block;
    block.frames = frames;
    block.events = blockEvents.data();
    block.eventCount = blockEventCount;
    block.inputs = inputs;
    block.outputs = outputs;
    // Events are gathered before this check, so the UI queue is still emptied while the instrument
    // is inactive; those messages are then lost.
    if (!instrument->isActive()) {
        for (int c = 0; c < 2; ++c) std::fill(outputs[c], outputs[c] + frames, 0.0f);
        return;
    }
    instrument->process(block);
}

bool InstrumentRunner::requestEditorResize(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return false;
    // Both sizes are positive, so the packed value is never 0, the value takeEditorResize reads as
    // "none". For example, 800x600 packs as 800<<32 | 600.
    editorResize = static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height);
    return true;
}

bool InstrumentRunner::takeEditorResize(int& width, int& height) {
    // exchange reads and clears in one step, so each request is handed out once, even when a new
    // request arrives at the same moment.
    const std::uint64_t size = editorResize.exchange(0);
    if (size == 0) return false;
    width = static_cast<int>(size >> 32);
    height = static_cast<int>(size & 0xFFFFFFFFu);
    return true;
}
