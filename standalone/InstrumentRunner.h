// standalone/InstrumentRunner.h: the instrument behind the audio drivers: MIDI from the ports
// (after the channel filter) and from the window's piano, turned into
// the instrument's events, and its host side for the program (edits and program changes the
// window should show again).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "frame/Instrument.h"
#include "frame/InstrumentHost.h"
#include "standalone/AudioProcessor.h"
#include "standalone/ChannelFilter.h"
#include "standalone/SpscQueue.h"

class InstrumentRunner : public AudioProcessor, public InstrumentHost {
public:
    static constexpr int kMaxEvents = 1024;  // per block, driver and queued together
    static constexpr std::size_t kQueueSize = 512;

    // The instrument must outlive the runner; build it with this runner as its host.
    InstrumentRunner() = default;
    void attach(Instrument* instrument_) { instrument = instrument_; }
    Instrument* getInstrument() const { return instrument; }

    // Any thread. 0: omni, else 1..16.
    void setChannel(int channel) { channelFilter.store(channel); }
    int getChannel() const { return channelFilter.load(); }

    // UI thread (the window's piano, its program list): played at the start of the next block.
    // False when the queue is full.
    bool queueFromUi(const MidiMessage& message) { return uiQueue.push(message); }

    // Main thread: whether programs or values changed outside the window since the last call.
    bool takeChanged() { return changed.exchange(false); }
    std::uint64_t droppedEvents() const { return dropped.load(); }

    // A message as the instrument's event; false for those it does not take (system messages).
    static bool translate(const MidiMessage& message, InstrumentEvent& event);

    void prepare(double sampleRate, int maxFrames) override;
    void process(const MidiMessage* events, int eventCount, const float* const* inputs, float* const* outputs,
                 int frames) override;

    // InstrumentHost: a MIDI program change arrives on the audio thread; only a flag is set.
    void parametersChanged() override { changed = true; }
    // InstrumentHost: the panel asks for a new size (its zoom changed). Kept for the window,
    // which fits itself on its own loop, whichever thread asked. False for an empty size.
    bool requestEditorResize(std::int32_t width, std::int32_t height) override;
    // Main thread: the size the panel last asked for, once; false when it asked for none since.
    bool takeEditorResize(int& width, int& height);

private:
    void take(const MidiMessage& message, bool filter, int frame);

    Instrument* instrument = nullptr;
    std::atomic<int> channelFilter{0};
    SpscQueue<MidiMessage, kQueueSize> uiQueue;
    std::array<InstrumentEvent, kMaxEvents> blockEvents{};
    int blockEventCount = 0;
    std::atomic<bool> changed{false};
    std::atomic<std::uint64_t> editorResize{0};  // width in the high half, height in the low; 0: none
    std::atomic<std::uint64_t> dropped{0};
};
