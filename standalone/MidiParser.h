// standalone/MidiParser.h: turns a raw MIDI byte stream (a sequencer port's bytes, a JACK event)
// into complete short messages: running status, real-time bytes in the middle of a message, and
// system-exclusive data skipped. No allocation: the caller's sink receives each message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standalone/MidiMessage.h"

class MidiParser {
public:
    // Any thread, but one parser per stream. Bytes may split a message across calls.
    // Sink: any callable taking const MidiMessage&.
    template <typename Sink>
    void feed(const std::uint8_t* bytes, std::size_t count, std::int32_t frame, Sink&& sink) {
        for (std::size_t i = 0; i < count; ++i) {
            MidiMessage message;
            if (take(bytes[i], frame, message)) sink(message);
        }
    }
    // A new, unrelated stream: forget running status and any partial message.
    void reset();

    // Number of data bytes that follow a status byte; -1 for system-exclusive data.
    static int dataLength(std::uint8_t status);

private:
    // True when byte completes a message, written to out.
    bool take(std::uint8_t byte, std::int32_t frame, MidiMessage& out);

    std::uint8_t runningStatus = 0;  // 0: none; data bytes are ignored until a status arrives
    std::uint8_t pending[2] = {};
    int pendingCount = 0;
    bool inSysex = false;
};
