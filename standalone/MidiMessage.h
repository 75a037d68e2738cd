// standalone/MidiMessage.h: one complete short MIDI message as it arrives from a port, with the
// frame in the current block where it takes effect.
#pragma once

#include <cstdint>

struct MidiMessage {
    std::int32_t frame = 0;
    std::uint8_t status = 0;  // 0x80..0xFF; the channel is the low nibble for channel messages
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;

    bool isChannelMessage() const { return status >= 0x80 && status < 0xF0; }
    int channel() const { return status & 0x0F; }
    int kind() const { return status & 0xF0; }
};
